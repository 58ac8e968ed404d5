// The game's puzzle names as minigame blocks meet them.
#include "core/misc/Random.h"
#include "game/minigames/BardachekMinigame.h"
#include "game/minigames/BlocksMinigame.h"
#include "game/minigames/CakeMinigame.h"
#include "game/minigames/CameraProvodaMinigame.h"
#include "game/minigames/CrossMinigame.h"
#include "game/minigames/DoskaMinigame.h"
#include "game/minigames/DragonMinigame.h"
#include "game/minigames/GlassMinigame.h"
#include "game/minigames/HogMinigame.h"
#include "game/minigames/LiansMinigame.h"
#include "game/minigames/Lock2Minigame.h"
#include "game/minigames/LockMinigame.h"
#include "game/minigames/LotteryMinigame.h"
#include "game/minigames/LukMinigame.h"
#include "game/minigames/MermaidMinigame.h"
#include "game/minigames/MicroMinigame.h"
#include "game/minigames/Nochniki.h"
#include "game/minigames/OpenKolbi.h"
#include "game/minigames/PuzzleCommon.h"
#include "game/minigames/RosaryMinigame.h"
#include "game/minigames/SecurityMinigame.h"
#include "game/minigames/SixMinigame.h"
#include "game/minigames/TruckMinigame.h"
#include "game/play/minigame/Hog.h"
#include "scene/scripts/blocks/MinigameBlock.h"
#include "tests/game/minigames/luk_ring.h"
#include "tests/game/minigames/nochniki_scene.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Row {
    const char* name;
    bool (*isIt)(game::CMinigame*);
    // What the type needs to stay: a hidden-object scene with nothing to
    // find completes at once.
    const char* objects = "";
    const char* arguments = "";
};

// The stained glass's 28 pieces in their four colours and its "front".
const char* GlassWindow()
{
    static const std::string objects = [] {
        std::string out = game::puzzletest::Image("front", "p", 5, 5, 10, 10);
        for (int n = 1; n <= game::CGlassMinigame::kPieceCount; ++n)
            for (const char* key : game::CGlassPiece::kColorKeys)
                out += game::puzzletest::Image(std::string(key) + "_" + std::to_string(n), "p", 50, 50, 10, 10);
        return out;
    }();
    return objects.c_str();
}

// The flasks' lamps, screens, background and front, which it looks up.
constexpr const char* kFlaskParts[] = {"yes", "no", "screens", "background2", "front2"};
const char* FlaskParts()
{
    static const std::string objects = [] {
        std::string out;
        for (const char* id : kFlaskParts) out += game::puzzletest::Image(id, "p", 5, 5, 10, 10);
        return out;
    }();
    return objects.c_str();
}

// The night-lights' sixteen tiles and lamps.
const char* NochnikiBoard()
{
    static const std::string objects = game::puzzletest::NochnikiBoard();
    return objects.c_str();
}

// The seven vines, each with one flower.
const char* Vines()
{
    static const std::string objects = [] {
        std::string out;
        for (const char* letter : game::CLiansMinigame::kLetters) {
            const std::string l = letter;
            out += game::puzzletest::Image(l + "_lian", "p", 5, 5, 10, 10) + "<group id=\"" + l + "_1\" guid=\"" + l +
                   "_1\" offset=\"0 0\" size=\"0 0\">" + game::puzzletest::Image(l + "_01_1", "p", 5, 5, 10, 10) +
                   game::puzzletest::Image(l + "_01_2", "p", 5, 5, 10, 10) + "</group>";
        }
        return out;
    }();
    return objects.c_str();
}

// The ball ring lock's buttons, which it looks up before it reads its tracks.
const char* BallRingButtons()
{
    static const std::string objects = [] {
        std::string out;
        for (int b = 0; b < game::CSecurityMinigame::ButtonCount; ++b) {
            const std::string name = game::CSecurityMinigame::ButtonName(b);
            for (const char* part : {"_arrow", "_light", "_panel"})
                out += game::puzzletest::Image(name + part, "p", 5, 5, 10, 10);
            out += game::puzzletest::Area(name + "_area", 0, 0, 10, 10);
        }
        return out;
    }();
    return objects.c_str();
}

// The ball routing board's reset button, its light and its three textures.
const char* RoutingBoardParts()
{
    static const std::string objects = [] {
        std::string out;
        for (const char* id : {"button_reset", "light_reset", "shadow", "white_light", "red_light"})
            out += game::puzzletest::Image(id, "p", 5, 5, 10, 10);
        return out;
    }();
    return objects.c_str();
}

// The crossword's spare areas and finished picture.
constexpr const char* kCrosswordParts =
    R"(<area id="left" guid="left" offset="0 0" size="0 0"><point offset="0 0"/><point offset="9 0"/>)"
    R"(<point offset="9 9"/></area><area id="right" guid="right" offset="0 0" size="0 0"><point offset="0 0"/>)"
    R"(<point offset="9 0"/><point offset="9 9"/></area><image id="puzzle" guid="pz" image_id="p" )"
    R"(color="#255 255 255 255" offset="5 5" size="10 10"/>)";

// The suns' reset button, both suns and their final places.
const char* SunsParts()
{
    static const std::string objects = [] {
        std::string out;
        for (const char* id : {"reset", "left_sun1", "right_sun1", "left_sun2", "right_sun2"})
            out += game::puzzletest::Image(id, "p", 5, 5, 10, 10);
        return out;
    }();
    return objects.c_str();
}

template <class T>
bool Is(game::CMinigame* m)
{
    return dynamic_cast<T*>(m) != nullptr;
}

class RegistrationTest : public game::puzzletest::PuzzleTest, public ::testing::WithParamInterface<Row> {};

TEST_P(RegistrationTest, TheNameCreatesItsClass)
{
    AddPicture("p", 10, 10);
    blockArguments = GetParam().arguments;
    Start(GetParam().objects, GetParam().name);
    ASSERT_NE(Puzzle(), nullptr);
    EXPECT_TRUE(GetParam().isIt(Puzzle()));
    EXPECT_NE(Puzzle()->GetBlock(), nullptr);
    EXPECT_TRUE(MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, RegistrationTest,
    ::testing::Values(
        Row{"lians", &Is<game::CLiansMinigame>, Vines()}, Row{"cake", &Is<game::CCakeMinigame>},
        Row{"camera_provoda", &Is<game::CCameraProvodaMinigame>}, Row{"bardachek", &Is<game::CBardachekMinigame>},
        Row{"blocks", &Is<game::CBlocksMinigame>}, Row{"doska", &Is<game::CDoskaMinigame>},
        Row{"crossword", &Is<game::CCrossMinigame>, kCrosswordParts},
        Row{"dragon", &Is<game::CDragonMinigame>, SunsParts()},
        Row{"truck", &Is<game::CTruckMinigame>, RoutingBoardParts()},
        Row{"security", &Is<game::CSecurityMinigame>, BallRingButtons()}, Row{"six", &Is<game::CSixMinigame>},
        Row{"luk", &Is<game::CLukMinigame>, game::luktest::RingObjects()}, Row{"rusalki", &Is<game::CMermaidMinigame>},
        Row{"micro", &Is<game::CMicroMinigame>}, Row{"hog_me", &Is<game::CHogMinigame>},
        Row{"nochniki", &Is<game::CNochniki>, NochnikiBoard()}, Row{"kolbi", &Is<game::COpenKolbi>, FlaskParts()},
        Row{"hog", &Is<game::CHog>,
            R"(<image id="hog1_coin" guid="c" hint="Coin" image_id="p" )"
            R"(color="#255 255 255 255" offset="100 100" size="10 10"/>)",
            R"(<arguments><a key="index" value="1"/></arguments>)"},
        Row{"glass", &Is<game::CGlassMinigame>, GlassWindow()}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Two papers of one number, so the board is not done at once.
constexpr const char* kPapers = R"(<image id="1a" guid="1a" image_id="p" color="#255 255 255 255" offset="200 200" )"
                                R"(size="10 10"/><image id="1b" guid="1b" image_id="p" color="#255 255 255 255" )"
                                R"(offset="500 200" size="10 10"/>)";

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Every puzzle whose skip solves it. The play's last step is what each
// puzzle calls when its winning moves end (SolvePuzzle); a skip pressed
// before that, or after it, must not solve the puzzle a second time.
class SkipDuringPlayTest : public game::puzzletest::PuzzleTest, public ::testing::WithParamInterface<Row> {
protected:
    void StartIt()
    {
        AddPicture("p", 10, 10);
        blockArguments = GetParam().arguments;
        Start(GetParam().objects, GetParam().name);
        ASSERT_NE(Puzzle(), nullptr);
        m_Completions = ka::scripts::CMinigameBlock::GetCompletionCount();
    }
    void PlayEnds() { game::SolvePuzzle(*Puzzle(), GetParam().name); }
    int SolvedLines() { return env.CountLog(std::string(GetParam().name) + ": solved"); }
    // One finish effect (its sound), one completion of the block; the log
    // line of the play only when play solved it.
    void ExpectFinishedOnce(int solvedLines)
    {
        Run(5000, 100);
        EXPECT_TRUE(BlockCompleted());
        EXPECT_EQ(Puzzle(), nullptr);
        EXPECT_EQ(CountStarted("mini_completed"), 1);
        EXPECT_EQ(ka::scripts::CMinigameBlock::GetCompletionCount() - m_Completions, 1u);
        EXPECT_EQ(SolvedLines(), solvedLines);
    }

private:
    std::uint64_t m_Completions = 0;
};

TEST_P(SkipDuringPlayTest, ASkipWhileTheWinningMovesRunFinishesThePuzzleOnce)
{
    StartIt();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(Puzzle()->IsSolved());
    EXPECT_TRUE(Minigames().Skip());
    Run(200);
    // Most skips solve at once; the vines, the crossword and the flasks
    // first play their own ending, which the play's end may overtake.
    const bool skipped = Puzzle()->IsSolved();
    PlayEnds();
    ExpectFinishedOnce(skipped ? 0 : 1);
}

TEST_P(SkipDuringPlayTest, ASkipDuringTheFinishEffectOfPlayDoesNothing)
{
    StartIt();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(Puzzle()->IsSolved());
    PlayEnds();
    Run(200);
    ASSERT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_FALSE(Minigames().Skip());
    PlayEnds();
    ExpectFinishedOnce(1);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SkipDuringPlayTest,
    ::testing::Values(
        Row{"lians", &Is<game::CLiansMinigame>, Vines()}, Row{"cake", &Is<game::CCakeMinigame>},
        Row{"camera_provoda", &Is<game::CCameraProvodaMinigame>}, Row{"blocks", &Is<game::CBlocksMinigame>},
        Row{"doska", &Is<game::CDoskaMinigame>, kPapers}, Row{"crossword", &Is<game::CCrossMinigame>, kCrosswordParts},
        Row{"dragon", &Is<game::CDragonMinigame>, SunsParts()},
        Row{"truck", &Is<game::CTruckMinigame>, RoutingBoardParts()},
        Row{"security", &Is<game::CSecurityMinigame>, BallRingButtons()}, Row{"six", &Is<game::CSixMinigame>},
        Row{"luk", &Is<game::CLukMinigame>, game::luktest::RingObjects()}, Row{"rusalki", &Is<game::CMermaidMinigame>},
        Row{"micro", &Is<game::CMicroMinigame>}, Row{"nochniki", &Is<game::CNochniki>, NochnikiBoard()},
        Row{"kolbi", &Is<game::COpenKolbi>, FlaskParts()}, Row{"glass", &Is<game::CGlassMinigame>, GlassWindow()},
        Row{"lock", &Is<game::CLockMinigame>}, Row{"lock2", &Is<game::CLock2Minigame>},
        Row{"lottery", &Is<game::CLotteryMinigame>}, Row{"rosary", &Is<game::CRosaryMinigame>}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Puzzles whose hint points nowhere inside them, though their scene has
// objects (the base answers with the first).
class NoHintTest : public game::puzzletest::PuzzleTest, public ::testing::WithParamInterface<Row> {};

TEST_P(NoHintTest, AHintInsideThePuzzleMarksNoObject)
{
    AddPicture("p", 10, 10);
    Start(GetParam().objects, GetParam().name);
    ASSERT_NE(Puzzle(), nullptr);
    ASSERT_NE(Scene().FindObject(GetParam().arguments), nullptr);
    EXPECT_EQ(Puzzle()->GetHintObject(""), nullptr);
    EXPECT_EQ(Puzzle()->GetHintObject(GetParam().arguments), nullptr);
}

// The first object of each scene, named in `arguments`.
INSTANTIATE_TEST_SUITE_P(
    Names, NoHintTest,
    ::testing::Values(Row{"lock2", &Is<game::CLock2Minigame>,
                          R"(<image id="tongue" guid="t" image_id="p" color="#255 255 255 255" offset="5 5" )"
                          R"(size="10 10"/>)",
                          "tongue"},
                      Row{"lock", &Is<game::CLockMinigame>,
                          R"(<area id="1" guid="a1" offset="0 0" size="0 0"><point offset="0 0"/>)"
                          R"(<point offset="9 0"/><point offset="9 9"/></area>)",
                          "1"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

class UnregisteredTest : public game::puzzletest::PuzzleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnregisteredTest, TheNameGetsTheRegistrysMessageAndNoPuzzle)
{
    // Names are matched letter for letter, and no stub stands in for a
    // puzzle that is not built.
    Start("", GetParam());
    EXPECT_EQ(Puzzle(), nullptr);
    EXPECT_EQ(Minigames().GetCreatedCount(), 0u);
    const auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, std::string("Minigame is not registered: '") + GetParam() + "'");
    // The level plays on.
    Frame(16);
    EXPECT_NE(window->GetLevel(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Names, UnregisteredTest, ::testing::Values("Bardachek", "nosuch", "Lock", "Dragon"));

class TwoBlocksTest : public game::puzzletest::PuzzleTest {};

TEST_F(TwoBlocksTest, TwoBlocksOfOneTypeGetTwoObjectsEachWithItsBlock)
{
    Start("", "doska", "1200 900", 1, 2);
    ASSERT_EQ(Minigames().GetCreatedCount(), 2u);
    game::CMinigame* first = Minigames().GetCreated(0);
    game::CMinigame* second = Minigames().GetCreated(1);
    EXPECT_NE(first, second);
    EXPECT_NE(first->GetBlock(), second->GetBlock());
    EXPECT_TRUE(Is<game::CDoskaMinigame>(first));
    EXPECT_TRUE(Is<game::CDoskaMinigame>(second));
}

// Notes the generator's next number when its Init runs.
class SeedProbe final : public game::CMinigame {
public:
    void Init() override { drawn = vx::core::CRandom::Instance().Next(); }
    void Solve() override {}
    void Update() override {}
    bool OnPointerDown(const vx::misc::IntVector&) override { return false; }
    bool OnPointerMove(const vx::misc::IntVector&) override { return false; }
    static inline std::int32_t drawn = -1;
};

class HarnessTest : public game::puzzletest::PuzzleTest {};

TEST_F(HarnessTest, TheSeedIsTheGeneratorsStateWhenThePuzzlesInitRuns)
{
    // The shuffled puzzles draw from it in Init: a test's layout is the seed's.
    ka::CMinigameRegistry::Instance().Register(
        "seed_probe", [](const vx::misc::CHashedString&) -> ka::CMinigameBase* { return new SeedProbe; });
    Start("", "seed_probe", "1200 900", 4711);
    ASSERT_NE(Puzzle(), nullptr);
    vx::core::CRandom expected(4711);
    EXPECT_EQ(SeedProbe::drawn, expected.Next());
}

} // namespace
