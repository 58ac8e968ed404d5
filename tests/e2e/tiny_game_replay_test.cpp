// The game of tests/tiny_game, an author's own project built by the recipe
// the demo is built by, played by recordings in the real vxgame from its
// first room to its end (its saved game is deleted).
#include "game/app/Version.h"
#include "game/play/window/GameWindow.h"
#include "tests/e2e/GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using vx::test::GameHome;
using vx::test::Recording;

constexpr const char* kTinyGame = VX_TINY_GAME_DIR "/vxgame";
// The controls window's "Play", as the demo's "properties/gui.xml" places it.
constexpr int kPlayX = 260 + 752 + 150, kPlayY = 190 + 680 + 28;

class TinyGameReplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(VX_TINY_GAME_DIR "/game.pack")) << "build the tiny_game target";
        home.game = kTinyGame;
        home.product = "Tiny Lantern";
        home.WriteProfile("tiny0001", "Tia", 2, 0);
    }
    std::string SavePath() const { return home.SavesFolder() + "tiny0001.save"; }

    GameHome home;
};

// The room's lantern, the board's puzzle and the door in one run (its quit
// saves the garden); resumed there, the shed's search and its reward, then
// the lantern from the strip on the gate, which ends the game.
TEST_F(TinyGameReplay, ThePuzzleTheSearchAndTheLanternOnTheGateEndTheGame)
{
    // The board's close-up, 800 by 600, stands at (560, 205).
    // The finish effect takes four seconds before the puzzle's block completes.
    const Recording toGarden = vx::test::PlayThenQuit(16000, [](Recording& r) {
        r.Click(4000, 400, 700);
        r.Click(5000, 1400, 400);
        r.Click(6500, 560 + 200, 205 + 300);
        r.Click(7000, 560 + 600, 205 + 300);
        r.Key(13000, static_cast<std::uint16_t>(game::CGameWindow::kKeyEscape));
        r.Click(14000, 950, 500);
    });
    ASSERT_TRUE(vx::test::RunRecording(home, toGarden, {game::kDemoControlsOption})) << home.Log();
    const std::string first = home.Log();
    EXPECT_NE(first.find("game window: level \"tiny_level\" at scene \"room\""), std::string::npos) << first;
    EXPECT_NE(first.find("doska: solved"), std::string::npos) << first;
    EXPECT_EQ(first.find("Command is not registered"), std::string::npos) << first;
    const std::string save = vx::test::ReadFileBytes(SavePath());
    ASSERT_GE(save.size(), 128u) << first;
    EXPECT_EQ(std::string(save.c_str() + 96 + 8), "garden") << "the quit saved the garden\n" << first;

    // Resumed in the garden: the shed's coin and key, the reward's button
    // (which leaves for the garden), the lantern's cell, the gate.
    Recording toEnd;
    toEnd.Click(1500, kPlayX, kPlayY);
    toEnd.Click(4000, 300, 500);
    toEnd.Click(6000, 500, 500);
    toEnd.Click(6500, 1300, 500);
    toEnd.Click(9000, 960, 575);
    toEnd.Click(14000, 555, 1030);
    toEnd.Click(15000, 1650, 400);
    vx::platform::CChildProcess run;
    ASSERT_TRUE(vx::test::StartRecording(run, home, toEnd, {game::kDemoControlsOption}, vx::test::Headless()));
    // The log is written through a buffer: it is read once the game has ended.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::filesystem::exists(SavePath()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(SavePath())) << "end_game deleted the saved game\n" << home.Log();
    ASSERT_TRUE(run.Terminate());
    int code = -1;
    ASSERT_TRUE(run.Wait(30000, &code));
    EXPECT_EQ(code, 0) << home.Log();
    EXPECT_NE(home.Log().find("saved game: level \"tiny_level\" at scene \"garden\""), std::string::npos) << home.Log();
    EXPECT_FALSE(std::filesystem::exists(SavePath())) << "the quit after the end saves no game";
}

} // namespace
