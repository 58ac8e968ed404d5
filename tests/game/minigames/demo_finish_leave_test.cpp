// Every puzzle of the demo's puzzle hall, solved in its close-up by play or by
// the skip, then left by a quit (what the application's quit does) or by the
// way back to the menu at three moments: as its finish effect starts, in the
// middle of it, and as the completion's chain runs. The game resumed from the
// file on disk completes the block without making the puzzle again, its
// objects' flags are those of an undisturbed finish, their whole look that of
// the undisturbed finish resumed, and its next save is that finish's save.
#include "game/minigames/BardachekMinigame.h"
#include "game/minigames/KolbiPours.h"
#include "game/minigames/OpenKolbi.h"
#include "game/minigames/SafeCodeMinigame.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "game/play/minigame/Minigame.h"
#include "game/play/saves/SavedGame.h"
#include "scene/GroupObject.h"
#include "scene/QuestLevel.h"
#include "scene/SceneObject.h"
#include "scene/scripts/LevelScripts.h"
#include "tests/game/minigames/demo_hall_fixture.h"
#include "tools/demogen/CakeWiresPictures.h"
#include "tools/demogen/FlaskPictures.h"
#include "tools/demogen/SafePictures.h"
#include "tools/demogen/WindowSearchVinesPictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using vx::misc::IntVector;

constexpr IntVector kPuzzleHallDoor{1830, 575}, kBesideCloseup{100, 500};

// A player's presses in a close-up, in its scene's units, `gap` ms apart.
struct Play {
    std::vector<IntVector> presses;
    int gap = 0;
};

// Each wheel turned up from 9 to its digit of the note.
Play CodeWheels()
{
    Play play{{}, 100};
    int code = game::CBardachekMinigame::kTargetCode;
    for (int wheel = 4; wheel >= 1; --wheel, code /= 10)
        for (int i = 0; i < (code % 10 + 1) % 10; ++i) play.presses.push_back({100 + 200 * wheel, 330});
    return play;
}

// The prescription's code on the keypad.
Play SafeCode()
{
    Play play{{}, 300};
    int code = game::CSafeCodeMinigame::kCode;
    for (int i = 0; i < game::CSafeCodeMinigame::kDigits; ++i, code /= 10)
        play.presses.insert(play.presses.begin(), {demogen::SafeKeyX(code % 10), demogen::SafeKeyY(code % 10)});
    return play;
}

// The stained glass coloured pot by pot in the sketch's colouring.
Play Glass()
{
    namespace glass = demogen::glass;
    const auto adjacency = demogen::GlassAdjacency();
    std::vector<int> colour(glass::kPaneCount + 1, -1);
    demogen::ColourFrom(adjacency, colour, 1);
    Play play{{}, 150};
    for (int c = 0; c < 4; ++c) {
        play.presses.push_back({glass::kPotX, glass::PotY(c)});
        for (int n = 1; n <= glass::kPaneCount; ++n)
            if (colour[n] == c) play.presses.push_back({glass::PaneCentreX(n), glass::PaneCentreY(n)});
    }
    return play;
}

// The flasks by the fewest switches, each pour waiting out its animation.
Play Flasks()
{
    Play play{{}, 1300};
    for (int s : game::kolbi::ShortestSwitches(game::COpenKolbi::kTargetAmount))
        play.presses.push_back({demogen::kFlaskSwitchX[s], demogen::kFlaskSwitchY[s]});
    return play;
}

struct Puzzle {
    const char* closeup;
    IntVector door; // in the puzzle hall
    // A close-up whose press frees the puzzle first, when there is one.
    const char* gate = nullptr;
    IntVector gateDoor{}, gatePress{};
    // Solved by play; without presses by the skip.
    Play play{};
};

void PrintTo(const Puzzle& puzzle, std::ostream* out) { *out << puzzle.closeup; }

const Puzzle kPuzzles[] = {
    {"23_Bardachek", {400, 480}, nullptr, {}, {}, CodeWheels()},
    {"bricks", {960, 480}},
    {"papers", {1520, 480}},
    // The crossword: GATE, NORTH onto NIGHT's place, NIGHT swapped in, NORTH home.
    {"10_Coupe_Train_Lottery",
     {680, 380},
     nullptr,
     {},
     {},
     {{{1080, 300}, {507, 368}, {170, 300}, {453, 356}, {70, 300}, {453, 356}, {637, 519}}, 400}},
    {"19_Dragon", {680, 580}},
    {"glass", {1810, 340}, nullptr, {}, {}, Glass()},
    // The keys and the coins.
    {"search",
     {1810, 480},
     nullptr,
     {},
     {},
     {{{250, 300}, {720, 620}, {1000, 230}, {420, 720}, {860, 360}, {160, 610}}, 150}},
    {"vines", {1810, 620}},
    {"padlock", {1800, 160}},
    {"06_Lock", {200, 160}, "06_Chemodan", {1040, 160}, {600, 450}},
    {"09_Train_Buttons", {400, 760}},
    // Moon, fish, key, bird.
    {"28_Lift_Panel", {640, 760}, nullptr, {}, {}, {{{150, 650}, {510, 650}, {690, 650}, {1050, 650}}, 300}},
    {"luk_ring", {350, 140}},
    {"mermaid_stones", {1060, 745}},
    {"micro_rings", {195, 690}},
    {"17_Apteka_Code", {1560, 160}, "17_Apteka", {1300, 160}, {600, 450}, SafeCode()},
    {"rosary", {780, 160}, "20_Police_Level_1", {520, 160}, {600, 450}},
    {"nochniki_board", {1480, 760}, "16_Mart_Level_1", {1240, 760}, {300, 450}},
    {"kolbi_flasks", {220, 800}, nullptr, {}, {}, Flasks()},
    {"ball_ring", {900, 760}},
    {"gear_train", {1630, 760}},
    {"ball_routing", {1240, 380}},
    {"01_Cake", {1240, 580}},
    {"19_Camera_Provoda",
     {195, 580},
     "19_Front_Police",
     {195, 400},
     {demogen::wires::kStairsX, demogen::wires::kStairsY}},
};

enum class Moment { EffectStarts, MidEffect, Chain };
enum class Way { Quit, Menu };

// What a resumed game shows of an object.
struct Look {
    std::string path;
    std::uint16_t flags;
    float x, y, angle, alpha;
    bool operator==(const Look&) const = default;
};

void AddLooks(const ka::CSceneObject& object, std::vector<Look>& out)
{
    const vx::misc::FloatVector at = object.GetPosition();
    out.push_back({object.GetPath().CStr(), object.GetFlags(), at.X, at.Y, object.GetAngle(), object.GetAlpha()});
    if (object.GetType() == ka::SceneObjectType::Group)
        for (const auto& child : static_cast<const ka::CGroupObject&>(object).GetChildren()) AddLooks(*child, out);
}

std::string Describe(const Look& look)
{
    return look.path + " flags " + std::to_string(look.flags) + " at " + std::to_string(look.x) + "," +
           std::to_string(look.y) + " turned " + std::to_string(look.angle) + " alpha " + std::to_string(look.alpha);
}

class DemoFinishLeave : public game::demotest::DemoHallTest, public ::testing::WithParamInterface<Puzzle> {
protected:
    std::vector<char> ReadSave() const
    {
        std::ifstream in(std::filesystem::path(game::CSavedGame::CurrentSavePath()), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteSave(const std::vector<char>& bytes) const
    {
        std::ofstream out(std::filesystem::path(game::CSavedGame::CurrentSavePath()), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // A new game window, which resumes the saved game on disk.
    void Resume()
    {
        window.reset();
        window = new game::CGameWindow;
        ASSERT_TRUE(window->Init(nullptr));
        window->OnShow();
    }
    // Until the scripts, the finish effect and the views are done.
    void Settle()
    {
        for (int i = 0; i < 400 && (window->IsLevelBusy() || window->GetMinigameManager().IsFinishEffectRunning()); ++i)
            Frames(1);
        Frames(60);
    }
    std::vector<Look> Looks() const
    {
        std::vector<Look> looks;
        const ka::CQuestLevel* level = window->GetLevel();
        for (std::size_t i = 0; level && i < level->GetSceneCount(); ++i)
            for (const auto& object : level->GetScene(i)->GetObjects()) AddLooks(*object, looks);
        return looks;
    }
    bool BlockDone(const char* closeup) const
    {
        const ka::CScene* scene = window->GetLevel() ? window->GetLevel()->FindScene(closeup) : nullptr;
        const auto* scripts = scene ? dynamic_cast<const ka::CSceneScripts*>(scene->GetScripts()) : nullptr;
        return scripts && scripts->GetBlockCount(ka::BlockKind::Minigame) == 1 &&
               static_cast<const ka::scripts::CMinigameBlock&>(scripts->GetBlock(ka::BlockKind::Minigame, 0))
                   .IsCompleted();
    }
    // From the saved game before the puzzle: its close-up opened and the
    // puzzle skipped, up to the first frame its finish effect runs.
    void SkipFrom(const std::vector<char>& before, const Puzzle& puzzle)
    {
        WriteSave(before);
        Resume();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(ReachScene("puzzle_hall"));
        ASSERT_TRUE(OpenCloseup(puzzle.door, puzzle.closeup));
        if (puzzle.play.presses.empty()) {
            ASSERT_TRUE(window->GetMinigameManager().Skip());
        }
        for (const IntVector& p : puzzle.play.presses) {
            Click(At(p.X, p.Y));
            Frames(puzzle.play.gap / 16);
        }
        for (int i = 0; i < 400 && !window->GetMinigameManager().IsFinishEffectRunning(); ++i) Frames(1);
        ASSERT_TRUE(window->GetMinigameManager().IsFinishEffectRunning());
    }
    // The saved game of the window as it is; the hint button's clock, which
    // runs with play time, started again so two games' saves compare.
    std::vector<char> SaveNow()
    {
        window->GetHud().GetHintButton().Restart();
        window->SaveOnLeaving();
        return ReadSave();
    }
    void Leave(Way way)
    {
        if (way == Way::Menu) {
            game::SetMainMenuMaker([](bool, bool) { return vx::gui::WindowPtr(new vx::gui::CBaseWindow("menu")); });
            window->ReturnToMainMenu(false, false);
            game::SetMainMenuMaker({});
        } else {
            window->SaveOnLeaving();
        }
    }
};

INSTANTIATE_TEST_SUITE_P(PuzzleHall, DemoFinishLeave, ::testing::ValuesIn(kPuzzles),
                         [](const ::testing::TestParamInfo<Puzzle>& info) { return std::string(info.param.closeup); });

TEST_P(DemoFinishLeave, LeftAtAnyMomentOfItsFinishItResumesAsAfterAnUndisturbedFinish)
{
    const Puzzle& puzzle = GetParam();
    Click(kPuzzleHallDoor);
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    if (puzzle.gate) {
        Click(puzzle.gateDoor);
        for (int i = 0; i < 200 && !Closeup(); ++i) Frames(1);
        Frames(40);
        ASSERT_NE(Closeup(), nullptr);
        ASSERT_EQ(Closeup()->GetScene()->GetName(), puzzle.gate);
        Click(At(puzzle.gatePress.X, puzzle.gatePress.Y));
        Frames(30);
        Click(kBesideCloseup);
        Frames(60);
    }
    Settle();
    window->SaveOnLeaving();
    const std::vector<char> before = ReadSave();
    ASSERT_FALSE(before.empty());

    // The undisturbed finish; the flags are what a save keeps of the
    // objects, the rest of their look is the record's in any resumed game.
    SkipFrom(before, puzzle);
    ASSERT_FALSE(HasFatalFailure());
    Settle();
    ASSERT_TRUE(BlockDone(puzzle.closeup));
    const std::vector<char> finished = SaveNow();
    const std::vector<Look> flagged = Looks();
    Resume();
    ASSERT_FALSE(HasFatalFailure());
    Settle();
    const std::vector<Look> looks = Looks();
    ASSERT_TRUE(SaveNow() == finished);

    const struct {
        const char* what;
        Moment moment;
    } moments[] = {{"as the effect starts", Moment::EffectStarts},
                   {"in the middle of the effect", Moment::MidEffect},
                   {"as the completion's chain runs", Moment::Chain}};
    for (const auto& [what, moment] : moments) {
        for (Way way : {Way::Quit, Way::Menu}) {
            SCOPED_TRACE(std::string(way == Way::Quit ? "quit " : "the menu ") + what);
            SkipFrom(before, puzzle);
            ASSERT_FALSE(HasFatalFailure());
            if (moment == Moment::MidEffect) Frames(125);
            if (moment == Moment::Chain) {
                for (int i = 0; i < 400 && window->GetMinigameManager().IsFinishEffectRunning(); ++i) Frames(1);
                Frames(1);
                ASSERT_TRUE(BlockDone(puzzle.closeup));
                ASSERT_TRUE(window->GetLevel()->IsRunningChain()) << "the door's seal fades in";
            }
            Leave(way);

            Resume();
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_FALSE(window->GetMinigameManager().HasMinigameInScene(puzzle.closeup))
                << "a puzzle whose completion was asked for is not made again";
            Settle();
            EXPECT_TRUE(BlockDone(puzzle.closeup));
            const std::vector<Look> resumed = Looks();
            ASSERT_EQ(resumed.size(), looks.size());
            for (std::size_t i = 0; i < looks.size(); ++i) {
                EXPECT_EQ(resumed[i].flags, flagged[i].flags)
                    << Describe(resumed[i]) << ", undisturbed " << Describe(flagged[i]);
                EXPECT_EQ(resumed[i], looks[i])
                    << Describe(resumed[i]) << ", undisturbed and resumed " << Describe(looks[i]);
            }
            EXPECT_TRUE(SaveNow() == finished) << "the next save is the undisturbed finish's";
        }
    }
}

} // namespace
