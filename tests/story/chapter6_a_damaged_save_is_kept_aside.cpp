// Chapter 6: the second player's saved game, cut one byte short. Play shows
// the unusable-save message over the main menu and starts no game; the file
// is kept beside as ".bad" and nothing takes its place; after the message's
// OK the menu's Quit ends the run. The first player's profile stays as it
// was, and the second one stays current. Under Xvfb a snapshot shows the
// message box (its OK alone, centred on its row) over the dimmed menu.
#include "game/app/Version.h"
#include "tests/e2e/GameRun.h"
#include "tests/story/StoryChapter.h"
#include "tests/story/StorySteps.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vx::test::story;
using vx::test::GameHome;
using vx::test::Recording;

// The titled message box (800 by 400), centred: its OK (200 by 56) at
// (300, 300) inside it.
constexpr int kBoxX = (1920 - 800) / 2, kBoxY = (1080 - 400) / 2;
constexpr std::int32_t kPlayAt = 2000, kShotAt = 3000, kOkAt = 3500, kQuitAt = 5000;

constexpr int FrameOf(int ms) { return (ms + game::kFixedStepMs - 1) / game::kFixedStepMs; }

TEST(DemoStoryChapter6, ASavedGameCutOneByteShortIsRefusedOverTheMenuAndKeptAside)
{
    vx::test::ChapterTimer timer(6);
    GameHome home;
    std::string error;
    ASSERT_TRUE(vx::test::StartChapter(home, 6, error)) << error;
    const std::string uid = CurrentUid(home);
    ASSERT_EQ(uid.size(), 8u);
    const std::string savePath = home.SavesFolder() + uid + ".save";
    const std::string whole = vx::test::ReadFileBytes(savePath);
    ASSERT_GT(whole.size(), 212u) << "the chapter before left a saved game";
    const std::string cut = whole.substr(0, whole.size() - 1);
    home.dir.WriteFile("data/Vellmora Demo/Lanterns of Vellmora/saves/" + uid + ".save", cut);
    // Every other player's profile, as the run should leave it.
    std::vector<std::pair<std::string, std::string>> others;
    for (const std::string& name : ProfileFiles(home))
        if (name != uid + ".prf") others.emplace_back(name, vx::test::ReadFileBytes(home.SavesFolder() + name));
    ASSERT_FALSE(others.empty()) << "the first player is there";

    Recording r;
    SkipSplash(r);
    Click(r, kPlayAt, kMenuPlay);
    Click(r, kOkAt, kMessageOk);
    Click(r, kQuitAt, kMenuQuit);
    Click(r, kQuitAt + 1000, kYes);

    vx::test::XvfbServer x;
    const bool onDisplay = x.Start(1920, 1080);
    if (onDisplay) {
        ASSERT_TRUE(vx::test::RunRecording(home, r, {game::kSnapshotFramesOption, std::to_string(FrameOf(kShotAt))},
                                           120000, vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions)))
            << home.Log();
    } else {
        ASSERT_TRUE(vx::test::RunRecording(home, r)) << home.Log();
    }
    const std::string log = home.Log();
    EXPECT_NE(log.find("is unusable: its length is not that of its header"), std::string::npos) << log;
    EXPECT_NE(log.find("saved game: the unusable file is kept as"), std::string::npos) << log;
    EXPECT_EQ(log.find("game window: level"), std::string::npos) << "no game started\n" << log;
    EXPECT_EQ(log.find("saved game: level"), std::string::npos) << log;
    EXPECT_EQ(vx::test::ReadFileBytes(savePath + ".bad"), cut) << "the damaged file is kept as it was";
    EXPECT_FALSE(std::filesystem::exists(savePath)) << "and nothing was saved in its place";
    EXPECT_EQ(CurrentUid(home), uid) << "the second player stays current";
    for (const auto& [name, bytes] : others)
        EXPECT_EQ(vx::test::ReadFileBytes(home.SavesFolder() + name), bytes) << name;

    if (onDisplay) {
        vx::test::RgbImage shot;
        ASSERT_TRUE(vx::test::ReadSnapshot(home, FrameOf(kShotAt), shot, error)) << error;
        // The hall behind the menu, dimmed by the box's fader (the menu's
        // labels and buttons, the box and the pointer's corner left out):
        // the box stands over the menu. The dimmed picture is dark, so the
        // tolerance is tight.
        const vx::test::ReferenceFrame reference = vx::test::ReferenceFrame()
                                                       .Add({"scenes/hall.png", 0, 0})
                                                       .Shade(0, 0, 1920, 1080, 0x000000, 200)
                                                       .Ignore(0, 0, 48, 56)
                                                       .Ignore(80, 40, 440, 280)
                                                       .Ignore(760, 360, 400, 485)
                                                       .Ignore(1480, 900, 320, 72)
                                                       .Ignore(kBoxX, kBoxY, 800, 400);
        EXPECT_TRUE(vx::test::MatchesReference(shot, reference, "story6_unusable_save", 2, 0.001));
        // Of the box's buttons the OK alone, centred on its row: where a
        // question's yes would stand the box is plain.
        const double ok = vx::test::MeanBrightness(shot, kBoxX + 300, kBoxY + 300, 200, 56);
        const double yes = vx::test::MeanBrightness(shot, kBoxX + 140, kBoxY + 300, 150, 56);
        EXPECT_GT(ok, yes + 20.0) << "OK " << ok << ", beside it " << yes;
    } else {
        std::printf("story chapter 6: Xvfb did not start, the screenshot is not checked\n");
    }

    ASSERT_TRUE(vx::test::KeepChapter(home, 6, error)) << error;
}

} // namespace
