// The demo's puzzle hall from game.pack in the real game window with its
// standard parts: the hall's door on the right leads to the puzzle hall,
// whose three doors open the lock, the bricks and the board; each is solved
// as a player would, by pointer events in design space, and its block is done
// after the finish effect. The note in the hall shows the lock's code.
#include "core/text/StringTable.h"
#include "game/minigames/BardachekMinigame.h"
#include "game/minigames/BlocksMinigame.h"
#include "game/minigames/DoskaMinigame.h"
#include "game/minigames/Lock2Minigame.h"
#include "game/minigames/LockMinigame.h"
#include "game/minigames/LukMinigame.h"
#include "game/minigames/MicroMinigame.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/minigames/RosaryMinigame.h"
#include "game/minigames/SafeCodeMinigame.h"
#include "game/play/commands/GameCommands.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/views/MinisceneView.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "scene/ImageObject.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/scripts/blocks/MinigameBlock.h"
#include "tests/game/minigames/bardachek_shown.h"
#include "tests/game/minigames/demo_hall_fixture.h"
#include "tests/game/minigames/luk_ring.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::CGameWindow;
using vx::misc::IntVector;

using DemoPuzzles = game::demotest::DemoHallTest;

TEST_F(DemoPuzzles, TheHallsThreeCloseupsAreSolvedInTurn)
{
    ASSERT_EQ(MainScene(), "hall");
    Click({1830, 575});
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    for (const char* closeup : {"23_Bardachek", "bricks", "papers"})
        EXPECT_EQ(Block(closeup), nullptr) << closeup << ": each block starts with its close-up";

    // The lock: the note's code, each wheel turned up from 9.
    ASSERT_TRUE(OpenCloseup({400, 480}, "23_Bardachek"));
    auto* lock = dynamic_cast<game::CBardachekMinigame*>(window->GetMinigameManager().GetActive(0));
    ASSERT_NE(lock, nullptr);
    ka::scripts::CMinigameBlock* lockBlock = Block("23_Bardachek");
    // The lock cannot be skipped: the HUD offers the hint.
    EXPECT_FALSE(window->GetHud().GetSkipButton().IsEnabled());
    int code = game::CBardachekMinigame::kTargetCode;
    for (int wheel = 4; wheel >= 1; --wheel, code /= 10)
        for (int i = 0; i < (code % 10 + 1) % 10; ++i) Click(At(100 + 200 * wheel, 330));
    EXPECT_EQ(lock->GetCode(), game::CBardachekMinigame::kTargetCode);
    Frames(2);
    Finish(lockBlock);
    // With the puzzle gone the scene's own digits show the code; their flags
    // are what a saved game keeps.
    EXPECT_EQ(game::bardachektest::ShownCode(*window->GetLevel()->FindScene("23_Bardachek")),
              game::CBardachekMinigame::kTargetCode);

    // The bricks: brick1 up, the first magic brick right, brick2 right, the
    // second magic brick down.
    ASSERT_TRUE(OpenCloseup({960, 480}, "bricks"));
    ka::scripts::CMinigameBlock* bricksBlock = Block("bricks");
    // Each magic brick's place is marked where the brick lights up.
    for (const char* n : {"1", "2"}) {
        SCOPED_TRACE(n);
        const ka::CScene* bricks = Closeup()->GetScene();
        const ka::CSceneObject* mark = bricks->FindObject((std::string("mark_") + n).c_str());
        const ka::CSceneObject* lit = bricks->FindObject((std::string("magic_bricks") + n + "_light").c_str());
        ASSERT_NE(mark, nullptr);
        ASSERT_NE(lit, nullptr);
        EXPECT_TRUE(mark->IsActive());
        EXPECT_EQ(mark->GetPosition().X, lit->GetPosition().X);
        EXPECT_EQ(mark->GetPosition().Y, lit->GetPosition().Y);
    }
    Drag(At(450, 450), At(450, 200));
    Drag(At(200, 450), At(700, 450));
    Drag(At(1025, 450), At(1225, 450));
    Drag(At(1000, 250), At(1000, 650));
    Finish(bricksBlock);

    // The board: its three pairs.
    ASSERT_TRUE(OpenCloseup({1520, 480}, "papers"));
    ka::scripts::CMinigameBlock* papersBlock = Block("papers");
    for (IntVector p : {At(250, 250), At(600, 650), At(600, 250), At(950, 650), At(950, 250), At(250, 650)}) Click(p);
    Frames(30);
    Finish(papersBlock);
    EXPECT_TRUE(env.MessageBoxes().empty());
}

TEST_F(DemoPuzzles, TheSafeWakesOnceThePrescriptionIsReadAndOpensToItsCode)
{
    using game::CSafeCodeMinigame;
    Click({1830, 575});
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    const IntVector apteka{1300, 160}, safeDoor{1560, 160};
    // Digit d's key in the keypad's close-up: 1 to 5 above, 6 to 9 and 0 below.
    const auto key = [&](int d) { return At(200 + 200 * ((d + 9) % 10 % 5), (d + 9) % 10 < 5 ? 300 : 480); };

    // Still asleep: a key does not light.
    ASSERT_TRUE(OpenCloseup(safeDoor, "17_Apteka_Code"));
    auto* safe = dynamic_cast<CSafeCodeMinigame*>(window->GetMinigameManager().GetActive(0));
    ASSERT_NE(safe, nullptr);
    ka::scripts::CMinigameBlock* safeBlock = Block("17_Apteka_Code");
    // Only play opens it: the HUD offers the hint.
    EXPECT_FALSE(window->GetHud().GetSkipButton().IsEnabled());
    EXPECT_TRUE(window->GetHud().GetHintButton().IsEnabled());
    Click(key(7));
    EXPECT_EQ(safe->GetDigitCount(), 0);
    EXPECT_TRUE(window->GetLevel()->FindScene("17_Apteka_Code")->FindObject("7light")->HasFlag(2));
    Click({100, 500});
    Frames(60);

    // The prescription in the shop wakes it.
    Click(apteka);
    for (int i = 0; i < 200 && !Closeup(); ++i) Frames(1);
    Frames(40);
    ASSERT_NE(Closeup(), nullptr);
    ka::CSceneObject* gate = window->GetLevel()->FindScene("17_Apteka")->FindObject("code_area");
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->HasFlag(64));
    Click(At(600, 450));
    Frames(5);
    EXPECT_FALSE(gate->HasFlag(64));
    Click({100, 500});
    Frames(60);

    // The prescription's code, 0 7 1 8.
    ASSERT_TRUE(OpenCloseup(safeDoor, "17_Apteka_Code"));
    for (int d : {0, 7, 1, 8}) Click(key(d));
    EXPECT_EQ(safe->GetEnteredValue(), CSafeCodeMinigame::kCode);
    Frames(40);
    Finish(safeBlock);
    EXPECT_TRUE(env.MessageBoxes().empty());
}

TEST_F(DemoPuzzles, ThePadlockOpensToTheFlipOrderOfItsNote)
{
    Click({1830, 575});
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    ASSERT_TRUE(OpenCloseup({1800, 160}, "padlock"));
    auto* padlock = dynamic_cast<game::CLock2Minigame*>(window->GetMinigameManager().GetActive(0));
    ASSERT_NE(padlock, nullptr);
    ka::scripts::CMinigameBlock* padlockBlock = Block("padlock");
    for (game::CLock2Minigame::Lever lever : game::CLock2Minigame::kFlipOrder) {
        Click(lever == game::CLock2Minigame::Left ? At(250, 650) : At(950, 650));
        Frames(20);
    }
    EXPECT_TRUE(padlock->IsOpening());
    Frames(140);
    Finish(padlockBlock);
    EXPECT_TRUE(env.MessageBoxes().empty());
}

TEST_F(DemoPuzzles, TheSuitcaseLockOpensOnceItsTagIsReadAndClosesAfterItsFinish)
{
    Click({1830, 575});
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    const IntVector suitcase{1040, 160}, lockDoor{200, 160};
    ASSERT_TRUE(OpenCloseup(lockDoor, "06_Lock"));
    auto* lock = dynamic_cast<game::CLockMinigame*>(window->GetMinigameManager().GetActive(0));
    ASSERT_NE(lock, nullptr);
    ka::scripts::CMinigameBlock* lockBlock = Block("06_Lock");
    // Each wheel forward from 0 to its digit, pressed below its middle.
    const auto enter = [&] {
        for (int w = 1; w <= 4; ++w)
            for (int i = lock->GetWheel(w).GetDigit(); i != game::CLockMinigame::kCombination[w - 1];
                 i = (i + 1) % 10) {
                Click(At(200 * w + 100, 480));
                Frames(25);
            }
    };
    enter();
    Frames(30);
    EXPECT_FALSE(lock->IsSolved()) << "the tag is not read yet";
    Click({100, 500});
    Frames(60);
    ASSERT_EQ(window->GetViewManager().GetCloseupCount(), 0);

    // The tag read, the lock opens to the same digits.
    ASSERT_TRUE(OpenCloseup(suitcase, "06_Chemodan"));
    Click(At(600, 450));
    Frames(10);
    EXPECT_FALSE(window->GetLevel()->FindObjectByPath("06_Chemodan/lock_area")->HasFlag(64));
    Click({100, 500});
    Frames(60);
    ASSERT_TRUE(OpenCloseup(lockDoor, "06_Lock"));
    lock = dynamic_cast<game::CLockMinigame*>(window->GetMinigameManager().GetActive(0));
    ASSERT_NE(lock, nullptr);
    enter();
    Frames(2);
    EXPECT_TRUE(lock->IsSolved());
    ASSERT_TRUE(window->GetMinigameManager().IsFinishEffectRunning());
    Frames(50, 100);
    EXPECT_TRUE(lockBlock->IsCompleted());
    Frames(60);
    EXPECT_EQ(window->GetViewManager().GetCloseupCount(), 0);
    // Without the puzzle, which drew them, the scene shows the case, its
    // plate and the combination in its windows.
    for (const char* name : {"back", "open_digits", "castle", "shadow"}) {
        const ka::CSceneObject* shown = window->GetLevel()->FindScene("06_Lock")->FindObject(name);
        ASSERT_NE(shown, nullptr) << name;
        EXPECT_TRUE(shown->IsActive()) << name;
    }
    EXPECT_TRUE(env.MessageBoxes().empty());
}

TEST_F(DemoPuzzles, TheRosaryOpensWithItsCaseAndItsSkipSolvesIt)
{
    Click({1830, 575});
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    const IntVector police{520, 160}, rosaryDoor{780, 160};

    // The frame is locked: a bead does not follow the pointer.
    ASSERT_TRUE(OpenCloseup(rosaryDoor, "rosary"));
    auto* rosary = dynamic_cast<game::CRosaryMinigame*>(window->GetMinigameManager().GetActive(0));
    ASSERT_NE(rosary, nullptr);
    ASSERT_EQ(rosary->GetBeadCount(), 16u);
    ka::scripts::CMinigameBlock* rosaryBlock = Block("rosary");
    const vx::misc::FloatVector bead = rosary->GetBead(0).Image->GetPosition();
    Drag(At(static_cast<int>(bead.X), static_cast<int>(bead.Y)), At(static_cast<int>(bead.X) + 40, 100));
    EXPECT_EQ(rosary->GetBead(0).Image->GetPosition().X, bead.X);
    Click({100, 500});
    Frames(60);

    // The case in the police station opens it.
    Click(police);
    for (int i = 0; i < 200 && !Closeup(); ++i) Frames(1);
    Frames(40);
    ASSERT_NE(Closeup(), nullptr);
    Click(At(600, 450));
    Frames(5);
    EXPECT_FALSE(window->GetLevel()->FindObjectByPath(game::CRosaryMinigame::kGatePath)->HasFlag(64));
    Click({100, 500});
    Frames(60);

    // Back at the frame the HUD offers the skip, which solves it.
    ASSERT_TRUE(OpenCloseup(rosaryDoor, "rosary"));
    EXPECT_TRUE(window->GetHud().GetSkipButton().IsEnabled());
    window->GetMinigameManager().Skip();
    Frames(2);
    Finish(rosaryBlock);
    EXPECT_TRUE(env.MessageBoxes().empty());
}

// The gates of other close-ups: a click on each shows it done (the tag
// turned over, the case open, the lever up) as it frees its puzzle.
struct Gate {
    const char* closeup;
    IntVector door, press;
    const char* path;  // the object that carries the puzzle's flag 64
    const char* shown; // the object of the close-up that shows it done
};

class DemoGates : public DemoPuzzles, public ::testing::WithParamInterface<Gate> {};

INSTANTIATE_TEST_SUITE_P(
    Closeups, DemoGates,
    ::testing::Values(
        Gate{"06_Chemodan", {1040, 160}, {600, 450}, "06_Chemodan/lock_area", "tag_face"},
        Gate{"20_Police_Level_1", {520, 160}, {600, 450}, "20_Police_Level_1/rosary_area", "rosary_case_open"},
        Gate{"16_Mart_Level_1", {1240, 760}, {300, 450}, "16_Mart_Level_1/nochniki_area", "fuse_box_on"}),
    [](const ::testing::TestParamInfo<Gate>& info) { return std::string(info.param.closeup); });

TEST_P(DemoGates, AClickOpensTheGateAndShowsItDone)
{
    const Gate& gate = GetParam();
    Click({1830, 575});
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    Click(gate.door);
    for (int i = 0; i < 200 && !Closeup(); ++i) Frames(1);
    Frames(40);
    ASSERT_NE(Closeup(), nullptr);
    ASSERT_EQ(Closeup()->GetScene()->GetName(), gate.closeup);
    ka::CSceneObject* flagged = window->GetLevel()->FindObjectByPath(gate.path);
    const ka::CSceneObject* shown = Closeup()->GetScene()->FindObject(gate.shown);
    ASSERT_NE(flagged, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(flagged->HasFlag(64));
    EXPECT_FALSE(shown->IsActive());
    Click(At(gate.press.X, gate.press.Y));
    Frames(30);
    EXPECT_FALSE(flagged->HasFlag(64));
    EXPECT_TRUE(shown->IsActive());
    EXPECT_TRUE(env.MessageBoxes().empty());
}

} // namespace

// The button rows and the lift panel: their doors below the hall's middle
// row, each solved by the presses its clue in the hall shows.
struct PressedCloseup {
    const char* scene;
    IntVector door;
    std::vector<IntVector> presses; // scene points of the close-up
};

class DemoPressedPuzzles : public DemoPuzzles, public ::testing::WithParamInterface<PressedCloseup> {};

INSTANTIATE_TEST_SUITE_P(
    Closeups, DemoPressedPuzzles,
    ::testing::Values(
        // Row r's button i at (200 + 180 (i - 1), 180 + 180 r): lamps 3, 1, 5, 2.
        PressedCloseup{"09_Train_Buttons", {400, 760}, {{560, 180}, {200, 360}, {920, 540}, {380, 720}}},
        // Figure i's button at (150 + 180 i, 650): moon, fish, key, bird.
        PressedCloseup{"28_Lift_Panel", {640, 760}, {{150, 650}, {510, 650}, {690, 650}, {1050, 650}}}),
    [](const ::testing::TestParamInfo<PressedCloseup>& info) { return std::string(info.param.scene); });

TEST_P(DemoPressedPuzzles, TheCluesPressesSolveIt)
{
    const PressedCloseup& closeup = GetParam();
    Click({1830, 575});
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    ASSERT_TRUE(OpenCloseup(closeup.door, closeup.scene));
    ka::scripts::CMinigameBlock* block = Block(closeup.scene);
    for (IntVector p : closeup.presses) {
        Click(At(p.X, p.Y));
        Frames(5);
    }
    // The panel judges half a second after the fourth figure.
    Frames(40);
    Finish(block);
    EXPECT_TRUE(env.MessageBoxes().empty());
    EXPECT_EQ(env.CountLog(": solved"), 1) << "solved by the presses, not skipped";
}

// The ring of tokens, its door between the top row's first two: solved by the
// swaps its shuffle asks for, each slot clicked where its number stands.
TEST_F(DemoPuzzles, TheTokensGoHomeSwapBySwap)
{
    Click({1830, 575});
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    ASSERT_TRUE(OpenCloseup({350, 140}, "luk_ring"));
    ka::scripts::CMinigameBlock* block = Block("luk_ring");
    auto* luk = dynamic_cast<game::CLukMinigame*>(window->GetMinigameManager().GetActive(0));
    ASSERT_NE(luk, nullptr);
    std::array<int, 7> tokens{};
    for (int n = 1; n <= 7; ++n) tokens[static_cast<std::size_t>(n - 1)] = std::stoi(luk->TokenOnSlot(n)->GetName());
    for (const auto& [a, b] : game::luktest::PlanLukSwaps(tokens)) {
        for (int slot : {a, b}) {
            const IntVector p = game::luktest::SlotPoint(slot);
            Click(At(p.X, p.Y));
        }
        for (int i = 0; i < 200 && luk->GetSwap(); ++i) Frames(1);
    }
    Finish(block);
    EXPECT_TRUE(env.MessageBoxes().empty());
    EXPECT_EQ(env.CountLog("luk: solved"), 1);
}

// The mermaid stones, each holder showing the colours of the pair it wants:
// three swaps bring every stone to its own.
TEST_F(DemoPuzzles, TheMermaidStonesGoToTheHoldersOfTheirColours)
{
    Click({1830, 575});
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    ASSERT_TRUE(OpenCloseup({1060, 745}, "mermaid_stones"));
    ka::scripts::CMinigameBlock* block = Block("mermaid_stones");
    // Holder h at x = 250 + 350 h, its stones at y 300 and 540.
    const IntVector swaps[][2] = {{{250, 300}, {600, 300}}, {{250, 540}, {950, 300}}, {{600, 540}, {950, 540}}};
    for (const auto& pair : swaps) {
        for (IntVector p : pair) Click(At(p.X, p.Y));
        Frames(30);
    }
    Finish(block);
    EXPECT_TRUE(env.MessageBoxes().empty());
    EXPECT_EQ(env.CountLog("rusalki: solved"), 1);
}

// The three rings: dragged about their centre into line, which sharpens the
// sample and opens the table's tube.
TEST_F(DemoPuzzles, TheRingsTurnIntoLineAndOpenTheTube)
{
    Click({1830, 575});
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    ASSERT_TRUE(OpenCloseup({195, 690}, "micro_rings"));
    ka::scripts::CMinigameBlock* block = Block("micro_rings");
    auto* micro = dynamic_cast<game::CMicroMinigame*>(window->GetMinigameManager().GetActive(0));
    ASSERT_NE(micro, nullptr);
    ka::CSceneObject* tube = window->GetLevel()->FindObjectByPath("29_Table/tube_m");
    ASSERT_NE(tube, nullptr);
    EXPECT_TRUE(tube->HasFlag(64));
    // Ring 1 (radius 250 to 350) and ring 3 (up to 150) about (600, 450).
    for (int round = 0; round < 4 && micro->IsActive(); ++round) {
        const float d1 = micro->GetRing(1).Angle - micro->GetRing(2).Angle;
        const float d3 = micro->GetRing(3).Angle - micro->GetRing(2).Angle;
        const float y = -(d1 + d3) / 3.0f;
        const float x = -d1 - y;
        for (const auto& [radius, turn] : {std::pair<float, float>{300, x}, std::pair<float, float>{100, y}}) {
            const int steps = static_cast<int>(std::ceil(std::fabs(turn))) + 1;
            window->OnMouseMove(At(600 + static_cast<int>(radius), 450), 0, false);
            window->OnMouseDown(At(600 + static_cast<int>(radius), 450), 0, 0, false);
            for (int i = 1; i <= steps; ++i) {
                const float a = turn * static_cast<float>(i) / static_cast<float>(steps);
                window->OnMouseMove(At(600 + static_cast<int>(std::lround(radius * std::cos(a))),
                                       450 + static_cast<int>(std::lround(radius * std::sin(a)))),
                                    0, false);
            }
            window->OnMouseUp(At(600, 450), 0, 0, false);
            Frames(1);
        }
    }
    EXPECT_FALSE(micro->IsActive());
    Frames(2);
    Finish(block);
    EXPECT_FALSE(tube->HasFlag(64));
    EXPECT_TRUE(env.MessageBoxes().empty());
    EXPECT_EQ(env.CountLog("micro: solved"), 1);
}
