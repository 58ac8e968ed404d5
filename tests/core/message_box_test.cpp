/*
 * Checks that message boxes leave their text in the log and reach the platform layer, which here
 * keeps a record that can be read back. The log and the record are shared by the whole process, so
 * a test clears the record before it counts boxes.
 */
#include "core/diag/MessageBox.h"
#include "core/log/Log.h"
#include "core/text/Utf.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
namespace fs = std::filesystem;

TEST(MessageBox, IsLoggedAsTwoLinesBeforeItIsShown)
{
    // The process id in the name keeps test runs at the same time from writing to one file.
    const fs::path file = fs::path(::testing::TempDir()) / ("vxbox_" + std::to_string(::getpid()) + ".vxlog");
    auto& log = vx::core::CLog::Instance();
    ASSERT_TRUE(log.Open(vx::core::Utf8ToUtf16(file.string()).c_str()));
    vx::platform::ClearRecordedMessageBoxes();

    vx::diag::ShowMessageBox("Error", "game.pack is invalid");
    vx::diag::ShowMessageBoxW(u"Warning", u"wide \u00e9");
    vx::diag::ShowInfoMessage("hello");

    // Logged and flushed before the box is shown: the file already has it.
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    EXPECT_NE(text.find("[message][1]: caption: Error\nmessage: game.pack is invalid\n"), std::string::npos);
    // The wide text is logged as UTF-8, where U+00E9 is the two bytes C3 A9.
    EXPECT_NE(text.find("caption: Warning\nmessage: wide \xC3\xA9\n"), std::string::npos);

    const auto boxes = vx::platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[2].caption, "Message");
    log.Close();
    fs::remove(file);
}

TEST(MessageBox, FormattedTextIsCutAt2047AndSuppressionOnlyLogs)
{
    vx::platform::ClearRecordedMessageBoxes();
    const std::string longText(3000, 'x');
    vx::diag::ShowFormattedMessage("Error", "%s", longText.c_str());
    vx::diag::SuppressMessageBoxes(true);
    vx::diag::ShowMessageBox("Error", "not shown");
    // Turned off again so that later tests in this process still get their boxes recorded.
    vx::diag::SuppressMessageBoxes(false);
    const auto boxes = vx::platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.size(), 2047u);
}

} // namespace
