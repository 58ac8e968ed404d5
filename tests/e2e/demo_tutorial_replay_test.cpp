// The real vxgame, headless, played by recordings through the demo's tutorial
// and diary from a player who was never asked about tutorials: the hall's
// notice board adds two pages and asks, "yes" turns tutorials on, clicks off
// the expected step are swallowed (the save keeps the lantern in the hall and
// the main scene the hall), the book opens the diary and its close button
// closes it, and the run quits during the close-up step. A second run resumes
// the tutorial there with the close-up open, plays it to its end and opens,
// turns and closes the diary the shelf fills. A hard player's notice board
// leaves the book glowing. No run shows a message box: the demo's navigation
// arrows match its level.
#include "tests/e2e/GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::test::GameHome;
using vx::test::Recording;

constexpr const char* kUid = "tutor001";

struct Point {
    int x, y;
};
// The controls window's "Play" and the tutorial question's yes.
constexpr Point kPlay{260 + 752 + 150, 190 + 680 + 28}, kYes{800, 668};
// The hall's notice board, shelf, lantern, arch, door, window, clock and chair.
constexpr Point kNoticeBoard{960, 820}, kShelf{325, 680}, kLantern{700, 640}, kArch{800, 220}, kDoor{1600, 600},
    kWindow{425, 340}, kClock{1040, 450}, kChair{1390, 800};
// The book button, the hint button, the strip's first cell and the lantern
// close-up's button (its 800 by 600 frame stands at (512, 165)).
constexpr Point kBook{173, 1021}, kHint{1835, 1025}, kCell0{555, 1025}, kCloseupClose{1360, 213};
// The diary's close button, turning areas and bookmark (its scene stands at
// (260, 35)), and a place beside the book.
constexpr Point kDiaryClose{1620, 75}, kDiaryLeft{360, 830}, kDiaryRight{1560, 830}, kBookmark{1510, 125},
    kBesideTheBook{100, 500};

Recording& Click(Recording& r, std::int32_t at, Point p, int button = 0) { return r.Click(at, p.x, p.y, button); }

using vx::test::PlayThenQuit;

std::int32_t I32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(v);
}

std::string Int32s(const std::vector<std::int32_t>& values)
{
    std::string bytes;
    for (std::int32_t v : values)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
    return bytes;
}

// A name as the level's records hold it, with its terminating zero.
std::string KeyName(const char* text) { return std::string(text) + '\0'; }

// The saved game's tutorial block, the last the blocks write: the running
// flag, the name, the held object's path and each step's flags (a simple
// step's done and diary, the parallel step's done and its three clicks').
// The name is written nowhere else, so a block without it runs nothing.
struct TutorialBlock {
    bool running = false;
    std::string held;
    std::vector<std::int32_t> flags;
};

TutorialBlock ReadTutorialBlock(const std::string& save)
{
    TutorialBlock block;
    const std::string name = "demo_intro";
    std::size_t at = save.find(Int32s({1, static_cast<std::int32_t>(name.size())}) + name);
    if (at == std::string::npos) return block;
    block.running = true;
    at += 8 + name.size();
    const auto next = [&] {
        const std::int32_t v = at + 4 <= save.size() ? I32(save, at) : -1;
        at += 4;
        return v;
    };
    if (next() == 1) {
        const std::int32_t length = next();
        block.held = save.substr(at, static_cast<std::size_t>(length));
        at += static_cast<std::size_t>(length);
    }
    // Eight steps: seven simple ones of two flags, the parallel one of four.
    for (int i = 0; i < 7 * 2 + 4; ++i) block.flags.push_back(next());
    return block;
}

// The diary's part of the HUD block, then the book's glow: the count, the
// added page indices and the glow flag, as the HUD block holds them.
bool HudHoldsDiary(const std::string& save, const std::vector<std::int32_t>& pages, bool glow)
{
    const std::size_t hud = 212 + static_cast<std::size_t>(I32(save, 192));
    std::vector<std::int32_t> fields{static_cast<std::int32_t>(pages.size())};
    fields.insert(fields.end(), pages.begin(), pages.end());
    fields.push_back(glow ? 1 : 0);
    const std::size_t found = save.find(Int32s(fields), hud);
    return found != std::string::npos && found < hud + static_cast<std::size_t>(I32(save, 196));
}

struct TutorialHome {
    explicit TutorialHome(int difficulty) { home.WriteProfile(kUid, "Learner", difficulty, 0); }
    std::string Save() const { return vx::test::ReadFileBytes(home.SavesFolder() + kUid + ".save"); }
    std::string Profile() const { return vx::test::ReadFileBytes(home.SavesFolder() + kUid + ".prf"); }
    void Run(const Recording& recording) const
    {
        ASSERT_TRUE(vx::test::RunRecording(home, recording, {game::kDemoControlsOption})) << home.Log();
        ExpectCleanLog();
    }
    // Runs the recording until the saved game shows what is waited for, then
    // quits as the system asks a program to (the quit writes the save again).
    void RunUntil(const Recording& recording, const std::function<bool(const std::string&)>& saved) const
    {
        home.dir.WriteFile("replay", recording.Bytes());
        vx::platform::CChildProcess game;
        ASSERT_TRUE(game.Start({vx::test::kGame, game::kSeedOption, "1", game::kFixedStepOption,
                                game::kDemoControlsOption, "--replay", home.dir.Utf8("replay")},
                               home.Environment(vx::test::Headless())));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end && game.IsRunning() && !saved(Save()))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(game.Terminate());
        int code = -1;
        ASSERT_TRUE(game.Wait(30000, &code));
        EXPECT_EQ(code, 0) << home.Log();
        ExpectCleanLog();
    }
    void ExpectCleanLog() const
    {
        const std::string log = home.Log();
        EXPECT_EQ(log.find("[message]["), std::string::npos) << "no message box\n" << log;
        EXPECT_EQ(log.find("Command is not registered"), std::string::npos) << log;
    }
    GameHome home;
};

TEST(DemoTutorialReplay, TheTutorialSwallowsOffStepClicksAndResumesAtItsCloseupStep)
{
    TutorialHome player(1);
    // 1. Asked and answered yes; the lantern and the arch are off the step;
    // the book opens the diary, whose turning is off the step too; its close
    // button closes it; the door opens the close-up, and the run quits.
    Recording first;
    Click(first, 1500, kPlay);
    Click(first, 3500, kNoticeBoard);
    Click(first, 5000, kYes);
    Click(first, 6500, kLantern);
    Click(first, 7000, kArch);
    Click(first, 8500, kBook);
    Click(first, 10000, kDiaryRight);
    Click(first, 10500, kDiaryClose);
    Click(first, 12000, kDoor);
    // Any press outside the close-up would count as its close: the system's quit ends the run.
    player.RunUntil(first, [](const std::string& save) {
        const TutorialBlock tutorial = ReadTutorialBlock(save);
        return tutorial.flags.size() > 4 && tutorial.flags[4] == 1;
    });
    EXPECT_NE(player.Profile().find("tutorial=\"1\""), std::string::npos) << "yes turned tutorials on";
    std::string save = player.Save();
    ASSERT_GE(save.size(), 212u + 256u) << player.home.Log();
    EXPECT_EQ(std::string(save.c_str() + 96 + 8), "hall") << "the arch was swallowed";
    EXPECT_EQ(save.find(KeyName("hall/lantern")), std::string::npos) << "the lantern was not taken";
    EXPECT_TRUE(HudHoldsDiary(save, {0, 1}, false)) << "two pages; opening the diary ended the glow";
    TutorialBlock tutorial = ReadTutorialBlock(save);
    ASSERT_TRUE(tutorial.running) << "demo_intro is saved";
    EXPECT_EQ(tutorial.held, "");
    // The book, the diary's close (its diary flag) and the door are done; the close-up's button is not.
    EXPECT_EQ(tutorial.flags, (std::vector<std::int32_t>{1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // 2. The tutorial resumes with the close-up open: its button, the hint,
    // the lantern, the three clicks in another order than their arrows' and
    // the lantern's cell end it. The lantern flies back to its cell; the
    // shelf's pages open the diary, which turns back, to the bookmark and
    // closes beside the book; the arch then leads to the porch.
    player.Run(PlayThenQuit(24000, [](Recording& r) {
        Click(r, 3500, kCloseupClose);
        Click(r, 5000, kHint);
        Click(r, 6500, kLantern);
        Click(r, 8500, kChair);
        Click(r, 9000, kWindow);
        Click(r, 9500, kClock);
        Click(r, 11000, kCell0);
        Click(r, 12500, kLantern, 1);
        Click(r, 14500, kShelf);
        Click(r, 16000, kDiaryLeft);
        Click(r, 17000, kBookmark);
        Click(r, 18000, kBesideTheBook);
        Click(r, 19500, kArch);
    }));
    save = player.Save();
    ASSERT_GE(save.size(), 212u + 256u) << player.home.Log();
    EXPECT_EQ(std::string(save.c_str() + 96 + 8), "porch") << "the diary closed, so the arch was the scene's";
    EXPECT_NE(save.find(KeyName("hall/lantern")), std::string::npos) << "the lantern is in the inventory";
    EXPECT_TRUE(HudHoldsDiary(save, {0, 1, 2, 3}, false)) << "the shelf's pages, the last one opened";
    tutorial = ReadTutorialBlock(save);
    EXPECT_FALSE(tutorial.running) << "the tutorial ended";
}

TEST(DemoTutorialReplay, AHardPlayersNoticeBoardLeavesTheBookGlowing)
{
    TutorialHome player(2);
    player.Run(PlayThenQuit(5000, [](Recording& r) { Click(r, 3500, kNoticeBoard); }));
    EXPECT_NE(player.Profile().find("tutorial=\"2\""), std::string::npos) << "a hard player is asked nothing";
    const std::string save = player.Save();
    ASSERT_GE(save.size(), 212u + 256u) << player.home.Log();
    EXPECT_TRUE(HudHoldsDiary(save, {0, 1}, true)) << "two pages and the book's glow";
    EXPECT_FALSE(ReadTutorialBlock(save).running);
}

} // namespace
