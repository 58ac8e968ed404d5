// The real vxgame on the demo: a recording presses "Play" in the engine's
// controls ("--demo-controls"), the game window starts the demo quest's
// first level at its start scene, F1 and a right click are taken without harm (the right click goes
// to the hand, not to the scene), and
// SIGTERM ends the run through the quit steps with the window idle, which
// try to save the game.
#include "frame/InputReplay.h"
#include "game/app/Version.h"
#include "platform/Process.h"
#include "tests/e2e/GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::core::InputRecord;
using vx::core::InputRecordType;
using vx::platform::CChildProcess;

// The controls window's corner and its "Play" button's centre, as
// "properties/gui.xml" places them.
constexpr int kPlayX = 260 + 752 + 150, kPlayY = 190 + 680 + 28;
constexpr std::uint16_t kKeyF1 = 10015;

InputRecord Record(std::int32_t time, InputRecordType type, std::uint16_t value, int x = 0, int y = 0)
{
    InputRecord r;
    r.time = time;
    r.typeAndModifiers = static_cast<std::uint8_t>(type);
    r.value = value;
    r.data = static_cast<std::uint16_t>(x) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16);
    return r;
}

TEST(DemoGameWindow, PlayStartsTheFirstLevelAndTheQuitTriesToSaveIt)
{
    const std::vector<InputRecord> records = {
        Record(500, InputRecordType::MouseMove, 0, kPlayX, kPlayY),
        Record(600, InputRecordType::MouseDown, 0, kPlayX, kPlayY),
        Record(700, InputRecordType::MouseUp, 0, kPlayX, kPlayY),
        // In the game: the overlay, then a right click on the hall.
        Record(1500, InputRecordType::KeyDown, kKeyF1),
        Record(1600, InputRecordType::KeyUp, kKeyF1),
        Record(1700, InputRecordType::MouseMove, 0, 700, 640),
        Record(1800, InputRecordType::MouseDown, 1, 700, 640),
        Record(1900, InputRecordType::MouseUp, 1, 700, 640),
    };
    vx::test::GameHome home;
    const std::vector<unsigned char> bytes = vx::core::EncodeInputRecords(records);
    home.dir.WriteFile("replay", std::string(bytes.begin(), bytes.end()));
    CChildProcess game;
    ASSERT_TRUE(game.Start({vx::test::kGame, game::kDemoControlsOption, "--replay", home.dir.Utf8("replay")},
                           home.Environment(vx::test::Headless())));
    ASSERT_TRUE(home.WaitForLog("game window: level \"demo_level\" at scene \"hall\"", 60000)) << home.Log();
    // The last records are due 1.2 s after the level started.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_TRUE(game.Terminate());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0);

    const std::string log = home.Log();
    EXPECT_NE(log.find("demo: play"), std::string::npos) << log;
    // The right click reached the real hand, which holds nothing to put back.
    EXPECT_EQ(log.find("CHand: stand-in"), std::string::npos) << log;
    EXPECT_EQ(log.find("no window \"main_game_window\""), std::string::npos) << "the demo declares the window";
    EXPECT_EQ(log.find("no edge-arrow picture"), std::string::npos) << "the demo has the four arrows";
    EXPECT_EQ(log.find("arrows.xml is missing"), std::string::npos);
    // The quit found the window idle and wrote the profile's saved game.
    bool saved = false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(home.UserFolder() + "/saves", ec))
        saved = saved || entry.path().extension() == ".save";
    EXPECT_TRUE(saved) << log;
    EXPECT_NE(log.find("shutdown complete"), std::string::npos) << log;
}

} // namespace
