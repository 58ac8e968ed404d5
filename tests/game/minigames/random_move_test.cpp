// The wandering close-up, made by a block through a registration of the
// test's own (the game registers no name for it), on the real close-up.
#include "game/minigames/RandomMoveMinigame.h"
#include "scene/SceneObject.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using game::CRandomMoveMinigame;
using game::puzzletest::Area;
using game::puzzletest::Image;
using vx::misc::FloatVector;

// The name must be the same in the registration and in Start, which finds the class by it.
constexpr const char* kType = "random_move_test";

// Three objects that wander and one area that does not. Image b is hidden by its flag 2 and still
// counts as a wanderer.
std::string Objects()
{
    return Image("a", "pic", 100, 100, 20, 20) + Image("b", "pic", 300, 200, 20, 20, 2) +
           R"(<clip id="c" guid="c" clip_id="spin" color="#255 255 255 255" offset="500 500" size="10 10" )"
           R"(animation_flags="0"/>)" +
           Area("spot", 10, 10, 50, 50);
}

class RandomMoveTest : public game::puzzletest::PuzzleTest {
public:
    void StartWandering(std::uint32_t seed = 1)
    {
        // Registered before Start, because the block made there asks the registry for this name.
        ka::CMinigameRegistry::Instance().Register(
            kType, [](const vx::misc::CHashedString&) -> ka::CMinigameBase* { return new CRandomMoveMinigame; });
        AddPicture("pic", 20, 20);
        AddClip("spin");
        Start(Objects(), kType, "1920 1080", seed);
        wander = PuzzleAs<CRandomMoveMinigame>();
        ASSERT_NE(wander, nullptr);
    }
    // Every wanderer's position, frame by frame.
    std::vector<std::vector<FloatVector>> Track(int frames, int ms)
    {
        // The outer index is the frame and the inner one the wanderer, with positions read after
        // the frame has run. Two tracks can then be compared as a whole.
        std::vector<std::vector<FloatVector>> out;
        for (int f = 0; f < frames; ++f) {
            Frame(ms);
            std::vector<FloatVector>& at = out.emplace_back();
            for (const auto& w : wander->GetWanderers()) at.push_back(w.Object->GetPosition());
        }
        return out;
    }

    CRandomMoveMinigame* wander = nullptr;
};

TEST_F(RandomMoveTest, ImagesAndClipsFollowTheirCurvesByTheFrameTimeAndStartNewLegsAtOne)
{
    StartWandering();
    // A reference to the live list, so clocks and targets are copied before each frame to have
    // something to compare with.
    const auto& wanderers = wander->GetWanderers();
    ASSERT_EQ(wanderers.size(), 3u) << "the two images and the clip; the area stays";
    const FloatVector spot = Object("spot").GetPosition();

    // From a clock of 0, 14 frames of 70 ms reach 0.98 and the 15th ends the leg. Sixty frames
    // therefore cover about four legs and their changes.
    for (int frame = 0; frame < 60; ++frame) {
        std::vector<float> clocks;
        std::vector<FloatVector> targets;
        for (const auto& w : wanderers) {
            clocks.push_back(w.Clock);
            // The curve's value at 1 is the leg's target.
            targets.push_back(w.Path.Evaluate(1.0f));
        }
        Frame(70);
        for (std::size_t i = 0; i < wanderers.size(); ++i) {
            const auto& w = wanderers[i];
            ASSERT_EQ(w.Path.GetKeyCount(), 2u);
            // Decided from the clock before the frame. The overshoot is dropped: 0.98 + 0.07 gives
            // 1.05, and the new leg starts at 0, not at 0.05.
            if (clocks[i] + 0.07f >= 1.0f) {
                // The leg's end: the old target is the new start, the clock at 0.
                EXPECT_FLOAT_EQ(w.Clock, 0.0f);
                EXPECT_EQ(w.Path.GetKey(0).Value, targets[i]);
            } else {
                EXPECT_NEAR(w.Clock, clocks[i] + 0.07f, 1e-4f);
                EXPECT_EQ(w.Path.Evaluate(1.0f), targets[i]) << "the target holds within a leg";
            }
            const FloatVector at = w.Object->GetPosition();
            // Holds on the frame of a change too: at clock 0 the object stands on the new leg's
            // start, which is the old target, so it does not jump.
            EXPECT_EQ(at, w.Path.Evaluate(w.Clock));
            EXPECT_GE(at.X, 0.0f);
            // The upper bounds are exclusive, unlike the lower ones.
            EXPECT_LT(at.X, CRandomMoveMinigame::kWidth);
            EXPECT_GE(at.Y, 0.0f);
            EXPECT_LT(at.Y, CRandomMoveMinigame::kHeight);
        }
    }
    EXPECT_EQ(Object("spot").GetPosition(), spot);
}

TEST_F(RandomMoveTest, TakesEveryPressAndMoveAndCannotBeSolvedOrSaved)
{
    StartWandering();
    // The points include both corners of the scene, one on image a and one far outside, so taking
    // the pointer does not depend on what lies under it.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {110, 110}, {1919, 1079}, {-50, 4000}}) {
        EXPECT_TRUE(Minigames().OnPointerDown({x, y})) << x << "," << y;
        EXPECT_TRUE(Minigames().OnPointerMove({x, y})) << x << "," << y;
    }
    // Solve must have no effect, at once or later: after half a second the same puzzle is still
    // running.
    wander->Solve();
    Run(500);
    EXPECT_FALSE(wander->IsSolved());
    EXPECT_FALSE(BlockCompleted());
    EXPECT_EQ(Puzzle(), wander);

    ka::CSaveWriter writer;
    // Room for 64 bytes, so a write by Save would move the position from 0.
    writer.Allocate(64);
    wander->Save(writer);
    EXPECT_EQ(writer.GetPosition(), 0) << "nothing of its own in a save";
}

TEST_F(RandomMoveTest, TheSameSeedMovesTheObjectsTheSameWay)
{
    StartWandering();
    // Start has already run Init and drawn from the generator, so the seed is set again right
    // before each Init to make the runs comparable.
    vx::core::CRandom::Instance().Seed(7);
    wander->Init();
    // 40 frames of 50 ms are 2 seconds, about two legs, so targets drawn during play are compared
    // as well as those from Init.
    const auto first = Track(40, 50);
    vx::core::CRandom::Instance().Seed(7);
    wander->Init();
    EXPECT_EQ(Track(40, 50), first);
    // Guards against a track that ignores the seed, which would pass the equality check above.
    vx::core::CRandom::Instance().Seed(8);
    wander->Init();
    EXPECT_NE(Track(40, 50), first);
}

} // namespace
