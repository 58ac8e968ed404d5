// The real vxgame from its main menu, three runs in one user folder with a
// normal-difficulty player, each driven by a recording at the fixed frame step:
//  1. clicks skip the splash, Play starts the demo quest in the hall, the
//     arch leads to the porch (the switch writes the save), the HUD's menu
//     button opens the in-game menu, whose "menu" goes back to the main menu
//     (and writes again), and Quit, answered yes, ends the run;
//  2. Play resumes at the porch (and the in-game menu's exit, answered yes,
//     ends the run);
//  3. with the save cut by one byte, Play starts nothing and shows the
//     unusable-save dialog, the file is kept as ".bad", and after the dialog's
//     OK the next Play starts the first level.
#include "frame/InputReplay.h"
#include "game/app/Version.h"
#include "platform/Process.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/UntimedLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using vx::core::InputRecord;
using vx::core::InputRecordType;
using vx::platform::CChildProcess;
using vx::test::GameHome;

constexpr const char* kUid = "menu0001";
constexpr const char* kSaves = "data/Vellmora Demo/Lanterns of Vellmora/saves/";

// Design units, as "properties/gui.xml" and the HUD place them.
struct Point {
    int x, y;
};
constexpr Point kAnywhere{960, 540};
constexpr Point kPlay{960, 408};    // "play_button"
constexpr Point kQuit{960, 750};    // "quit_button"
constexpr Point kArch{800, 220};    // the hall's way to the porch
constexpr Point kHudMenu{65, 1020}; // the HUD's menu button at (5, 978), 120 by 84
constexpr Point kToMainMenu{960, 588};
constexpr Point kExit{960, 678}; // "menu" of the centred in-game menu (480 by 440)
constexpr Point kYes{800, 668};  // "yes_button" of the centred question (800 by 400)
constexpr Point kOk{960, 668};   // "ok_button", centred alone on the yes button's row

class Recording {
public:
    Recording& Move(std::int32_t at, Point p)
    {
        Add(at, InputRecordType::MouseMove, p);
        return *this;
    }
    // A click at that time: a move, a press 30 ms later, a release 30 ms after it.
    Recording& Click(std::int32_t at, Point p)
    {
        Add(at, InputRecordType::MouseMove, p);
        Add(at + 30, InputRecordType::MouseDown, p);
        Add(at + 60, InputRecordType::MouseUp, p);
        return *this;
    }
    // Three logos and the end of the splash, then the menu fades in.
    Recording& SkipSplash()
    {
        for (int i = 0; i < 4; ++i) Click(300 + 200 * i, kAnywhere);
        return *this;
    }
    std::string Bytes() const
    {
        const std::vector<unsigned char> bytes = vx::core::EncodeInputRecords(m_Records);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    void Add(std::int32_t at, InputRecordType type, Point p)
    {
        InputRecord r;
        r.time = at;
        r.typeAndModifiers = static_cast<std::uint8_t>(type);
        r.data = static_cast<std::uint16_t>(p.x) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.y)) << 16);
        m_Records.push_back(r);
    }
    std::vector<InputRecord> m_Records;
};

std::uint32_t U32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

// A user folder with the normal-difficulty player, and runs of vxgame in it.
struct PlayerHome {
    PlayerHome()
    {
        home.WriteSettings(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GameSettings screen_mode=\"1\" "
                                       "current_profile_uid=\"") +
                           kUid + "\" />\n");
        home.dir.WriteFile(std::string(kSaves) + kUid + ".prf",
                           std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profile name=\"Ada\" uid=\"") +
                               kUid +
                               "\" sound_vol=\"70\" music_vol=\"70\" custom_cursors=\"true\" difficulty=\"1\" "
                               "flags=\"0\" tutorial=\"2\" />\n");
    }
    std::string SavePath() const { return home.dir.Utf8(std::string(kSaves) + kUid + ".save"); }
    // Runs vxgame on the recording, which ends with a quit; the log of the run.
    std::string Run(const Recording& recording)
    {
        home.dir.WriteFile("replay", recording.Bytes());
        // Each run writes a log of its own.
        std::filesystem::remove(home.LogPath());
        CChildProcess game;
        EXPECT_TRUE(game.Start(
            {vx::test::kGame, game::kSeedOption, "1", game::kFixedStepOption, "--replay", home.dir.Utf8("replay")},
            home.Environment(vx::test::Headless())));
        int code = -1;
        EXPECT_TRUE(game.Wait(120000, &code)) << "the run did not end\n" << home.Log();
        EXPECT_EQ(code, 0);
        return home.Log();
    }

    GameHome home;
};

class DemoMenuReplay : public ::testing::Test {
protected:
    std::string SavePath() const { return player.SavePath(); }
    std::string Run(const Recording& recording) { return player.Run(recording); }

    PlayerHome player;
    GameHome& home = player.home;
};

TEST_F(DemoMenuReplay, PlaySaveBackToTheMenuQuitResumeAndAnUnusableSave)
{
    const std::string hall = "game window: level \"demo_level\" at scene \"hall\"";
    const std::string porch = "saved game: level \"demo_level\" at scene \"porch\"";

    // 1. Play, the porch, the in-game menu back to the main menu, Quit and yes.
    Recording first;
    first.SkipSplash()
        .Click(1500, kPlay)
        .Click(4000, kArch)
        .Click(7000, kHudMenu)
        .Click(8000, kToMainMenu)
        .Click(10000, kQuit)
        .Click(11000, kYes);
    std::string log = Run(first);
    EXPECT_NE(log.find(hall), std::string::npos) << log;
    EXPECT_NE(log.find("[game][1]: fixed frame step 16 ms"), std::string::npos);
    const std::string save = vx::test::ReadFileBytes(SavePath());
    ASSERT_GE(save.size(), 212u) << log;
    // Each name field holds the name as the engine stores it: length, hash, then the text.
    EXPECT_EQ(std::string(save.c_str() + 8), "demo_level");
    EXPECT_EQ(std::string(save.c_str() + 96 + 8), "porch") << "the scene the switch led to";
    const std::uint32_t level = U32(save, 192), hud = U32(save, 196), minigames = U32(save, 200),
                        tutorial = U32(save, 204), music = U32(save, 208);
    EXPECT_EQ(hud, 2337u);
    EXPECT_EQ(minigames, 7684u);
    EXPECT_EQ(tutorial, 256u);
    EXPECT_EQ(music, 128u);
    EXPECT_EQ(save.size(), 10617u + level);
    // The run ended by itself: the Quit that was answered is the main menu's,
    // so the in-game menu led back to it.
    EXPECT_NE(log.find("splash: logo \"branch/logo2.jpg\" is 2x2, skipped"), std::string::npos) << log;

    // 2. Play resumes at the porch.
    Recording second;
    second.SkipSplash().Click(1500, kPlay).Click(5000, kHudMenu).Click(6000, kExit).Click(7000, kYes);
    log = Run(second);
    EXPECT_NE(log.find(porch), std::string::npos) << log;
    EXPECT_EQ(log.find(hall), std::string::npos) << log;

    // 3. One byte short: the dialog, the file kept aside, then the first level.
    const std::string kept = vx::test::ReadFileBytes(SavePath());
    ASSERT_FALSE(kept.empty());
    home.dir.WriteFile(std::string(kSaves) + kUid + ".save", kept.substr(0, kept.size() - 1));
    Recording third;
    third.SkipSplash()
        .Click(1500, kPlay)
        .Click(3500, kOk)
        .Click(4500, kPlay)
        .Click(8000, kHudMenu)
        .Click(9000, kExit)
        .Click(10000, kYes);
    log = Run(third);
    EXPECT_NE(log.find(hall), std::string::npos) << log;
    EXPECT_NE(log.find("saved game: the unusable file is kept as"), std::string::npos) << log;
    EXPECT_EQ(log.find(porch), std::string::npos) << log;
    EXPECT_EQ(log.find(hall), log.rfind(hall)) << "one game started";
    EXPECT_EQ(vx::test::ReadFileBytes(SavePath() + ".bad"), kept.substr(0, kept.size() - 1));
}

// The pointer rests on Play from the first frame, nudged every 100 ms as a
// hand does: the hand cursor of its hover shows only once the splash is over
// (the splash would take the press), and a click with the first nudge after
// the splash's end starts the game. Unskipped, the demo's splash (4000 +
// 4000 + 8100 ms and the 350 ms fade) ends just before 16500 ms.
TEST_F(DemoMenuReplay, PlayShowsItsHoverOnlyOnceTheSplashIsOverAndThenTakesThePress)
{
    constexpr std::int32_t kFirstAfterSplash = 16500;
    Recording r;
    for (std::int32_t at = 100; at < kFirstAfterSplash; at += 100) r.Move(at, {kPlay.x + at / 100 % 2, kPlay.y});
    r.Click(kFirstAfterSplash, kPlay).Click(19000, kHudMenu).Click(20000, kExit).Click(21000, kYes);
    const std::string log = Run(r);
    const std::size_t over = log.find("splash: over");
    const std::size_t hand = log.find("try to change windows cursor to 12");
    const std::size_t game = log.find("game window: level \"demo_level\" at scene \"hall\"");
    ASSERT_NE(over, std::string::npos) << log;
    ASSERT_NE(hand, std::string::npos) << log;
    EXPECT_GT(hand, over) << "no hover under the splash\n" << log;
    EXPECT_GT(game, hand) << "the hovered Play took the click\n" << log;
    EXPECT_NE(game, std::string::npos) << log;
}

// "--seed" and "--fixed-step": the same recording in two fresh user folders
// gives the same log, line for line, and the same save, byte for byte.
TEST(DemoMenuReplayTwice, TheSameRecordingGivesTheSameLogAndTheSameSave)
{
    Recording recording;
    recording.SkipSplash()
        .Click(1500, kPlay)
        .Click(4000, kArch)
        .Click(7000, kHudMenu)
        .Click(8000, kToMainMenu)
        .Click(10000, kQuit)
        .Click(11000, kYes);
    std::vector<std::string> logs[2];
    std::string saves[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        PlayerHome folder;
        logs[run] = vx::test::UntimedLog(folder.Run(recording), folder.home.dir.Utf8());
        saves[run] = vx::test::ReadFileBytes(folder.SavePath());
    }
    ASSERT_FALSE(saves[0].empty());
    EXPECT_TRUE(saves[0] == saves[1]) << "the saves differ";
    ASSERT_EQ(logs[0].size(), logs[1].size());
    for (std::size_t i = 0; i < logs[0].size(); ++i) EXPECT_EQ(logs[0][i], logs[1][i]) << "line " << i;
}

} // namespace
