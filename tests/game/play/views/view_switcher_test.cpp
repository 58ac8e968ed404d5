// The switch between main scenes and the close-ups' faders, frame by frame
// at 16 ms and at the 100 ms the game's frame time is capped at.
#include "tests/game/play/views/views_fixture.h"

#include <algorithm>

using namespace game;
using namespace game::test;

namespace {

// One frame's reading of the running switcher, copied out because the switcher can no longer be
// asked once the switch is over.
struct FrameState {
    float elapsed, black, scale;
    bool switched;
};

class ViewSwitcherTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        Start(ViewsQuest());
    }
    // Opens the scene and runs frames of `ms` until the switch is over,
    // noting the switcher after each frame.
    std::vector<FrameState> RunSwitch(const char* scene, int ms)
    {
        // The list ends with the last frame in which a switcher still existed, since the loop
        // breaks before noting a frame without one. The cap of 100 frames, 1.6 s at 16 ms, turns a
        // switch that never ends into failed checks rather than a hang.
        std::vector<FrameState> frames;
        Views().OpenScene(Find(scene));
        for (int i = 0; i < 100; ++i) {
            Frame(ms);
            const CViewSwitcher* s = Switcher();
            if (!s) break;
            // The target and centre are read once, after the first frame. If no switcher ever
            // appears, the list is empty and both fields keep their former values, so they mean
            // something only together with a non-empty list.
            if (frames.empty()) {
                target = s->GetTargetScale();
                centre = s->GetCentre();
            }
            frames.push_back({s->GetElapsed(), s->GetBlack(), s->GetScale(), s->IsSwitched()});
        }
        return frames;
    }

    float target = 0.0f;
    vx::misc::FloatVector centre;
};

// The two steps meet the switch time differently: the first multiple of 16 ms at or past 0.35 s is
// 0.352 s, that of 100 ms is 0.4 s.
const int kSteps[] = {16, 100};

TEST_F(ViewSwitcherTest, ZoomsTowardsTheExitThatLeadsToTheNewScene)
{
    struct Case {
        const char* scene;
        float target;
        vx::misc::FloatVector centre;
        const char* why;
    };
    // The target is the smaller ratio of frame to exit, at most 1.5. For "yard" 1920 / 960 = 2.0
    // and 1080 / 300 = 3.6, so 2.0 is cut to 1.5; for "cellar" 1920 / 200 = 9.6 and 1080 / 800 =
    // 1.35, so 1.35 stays. Rows without a usable exit expect scale 1 about the middle of the
    // frame.
    const Case cases[] = {
        {"yard", 1.5f, {600, 300}, "960 by 300 gives 2.0, limited"},
        {"cellar", 1.35f, {1600, 500}, "200 by 800 gives 1080 / 800"},
        {"attic", 1.5f, {700, 700}, "no size: the limit"},
        {"porch", 1.0f, {960, 540}, "a back_area exit does not zoom"},
        {"far", 1.0f, {960, 540}, "no exit leads there"},
        {"loft", 1.0f, {960, 540}, "its exit is past the first ten"},
    };
    for (int ms : kSteps) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.scene << " at " << ms << " ms: " << c.why);
            // Each case needs a new game: the previous switch left another main scene showing, and
            // the exits measured here are those of "hall".
            Start(ViewsQuest());
            const std::vector<FrameState> frames = RunSwitch(c.scene, ms);
            ASSERT_FALSE(frames.empty());
            EXPECT_NEAR(target, c.target, 1e-5f);
            EXPECT_FLOAT_EQ(centre.X, c.centre.X);
            EXPECT_FLOAT_EQ(centre.Y, c.centre.Y);
            // The peak depends on the step. At 100 ms the last frame before the switch time is at
            // 0.3 s, which gives 3 * 0.3 = 0.9, so a bound of 0.85 holds for both steps where 1.0
            // would not.
            const float darkest = std::max_element(frames.begin(), frames.end(), [](auto& a, auto& b) {
                                      return a.black < b.black;
                                  })->black;
            EXPECT_GT(darkest, 0.85f) << "the black dip runs";
            EXPECT_EQ(MainScene(), c.scene);
        }
    }
}

// The scale moves towards the target and stops there: a target of 1.2 ends
// at 1.2 (not past it), one below 1 zooms out.
TEST_F(ViewSwitcherTest, TheZoomStopsAtItsTargetInEitherDirection)
{
    struct Case {
        const char* scene;
        float target;
    };
    // The widths decide here: 1920 / 1600 = 1.2 for "garden" and 1920 / 2400 = 0.8 for "plain",
    // while "yard" stands at the limit.
    const Case cases[] = {{"garden", 1.2f}, {"plain", 0.8f}, {"yard", 1.5f}};
    for (int ms : kSteps) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.scene << " at " << ms << " ms");
            Start(ViewsQuest());
            const std::vector<FrameState> frames = RunSwitch(c.scene, ms);
            ASSERT_NEAR(target, c.target, 1e-5f);
            float last = 1.0f;
            for (const FrameState& f : frames) {
                // Only the zoom before the change of scenes is compared; the scale afterwards is
                // left open here.
                if (f.switched) break;
                SCOPED_TRACE(f.elapsed);
                if (c.target > 1.0f) {
                    EXPECT_GE(f.scale, last);
                    EXPECT_LE(f.scale, c.target);
                } else {
                    EXPECT_LE(f.scale, last);
                    EXPECT_GE(f.scale, c.target);
                }
                last = f.scale;
            }
            // Arriving exactly is asked only of the two shorter zooms at the fine step. The others
            // have to move the right way and stay between 1 and their target.
            if (ms == 16 && c.target != 1.5f) {
                EXPECT_FLOAT_EQ(last, c.target) << "reached and held";
            }
        }
    }
}

TEST_F(ViewSwitcherTest, BlackRisesAtThreeASecondUntilTheSwitchThenFallsUntilItsEnd)
{
    for (int ms : kSteps) {
        SCOPED_TRACE(ms);
        Start(ViewsQuest());
        const float dt = static_cast<float>(ms) / 1000.0f;
        const std::vector<FrameState> frames = RunSwitch("yard", ms);
        // More than two frames are needed for the look at the last but one below.
        ASSERT_GT(frames.size(), 2u);
        float previous = 0.0f;
        for (const FrameState& f : frames) {
            SCOPED_TRACE(f.elapsed);
            // The rise can be computed from the elapsed time, but the fall has to be followed from
            // the frame before, because its starting height depends on the step. At 100 ms black
            // reaches 0.9 at 0.3 s and is 0.6 at 0.4 s.
            if (f.elapsed < 0.35f) {
                EXPECT_NEAR(f.black, 3.0f * f.elapsed, 1e-4f);
            } else if (f.elapsed < 0.7f) {
                EXPECT_NEAR(f.black, previous - 3.0f * dt, 1e-4f);
            }
            previous = f.black;
        }
        EXPECT_NEAR(frames.back().black, 0.0f, 3.0f * dt + 1e-4f) << "clear again by the end";
        EXPECT_GT(frames.back().elapsed, 0.7f) << "it lasts until past 0.7 s";
        // The small margin covers rounding when seven frames of 100 ms add up to about 0.7 s.
        EXPECT_LE(frames[frames.size() - 2].elapsed, 0.7f + 1e-4f) << "and no longer";
    }
}

TEST_F(ViewSwitcherTest, TheScenesChangeOnceInTheFirstFrameAtOrPastTheSwitchTime)
{
    for (int ms : kSteps) {
        SCOPED_TRACE(ms);
        Start(ViewsQuest());
        // Cleared after the start, so that marks from the opening of "hall" do not mix with those
        // of the switch.
        Marks().clear();
        const std::vector<FrameState> frames = RunSwitch("yard", ms);
        const auto first = std::find_if(frames.begin(), frames.end(), [](auto& f) { return f.switched; });
        ASSERT_NE(first, frames.end());
        EXPECT_GE(first->elapsed, 0.35f);
        // The change may not fall in the first frame, otherwise there would be no earlier frame to
        // compare with.
        ASSERT_NE(first, frames.begin());
        EXPECT_LT((first - 1)->elapsed, 0.35f);
        EXPECT_EQ(std::count(Marks().begin(), Marks().end(), "close hall"), 1);
        EXPECT_EQ(std::count(Marks().begin(), Marks().end(), "open yard"), 1);
    }
}

// The frame after the change saves the game, already naming the new scene,
// before the new scene opens (its opening scripts have not run then).
TEST_F(ViewSwitcherTest, TheSaveNamesTheNewSceneBeforeItsScriptsRun)
{
    Marks().clear();
    probes.saves.clear();
    Views().OpenScene(Find("yard"));
    while (!Switcher() || !Switcher()->IsSwitched()) Frame();
    EXPECT_EQ(std::count(probes.saves.begin(), probes.saves.end(), "write"), 0)
        << "nothing written in the frame of the change";
    EXPECT_EQ(Find("yard")->GetOpenCount(), 0) << "shown, not opened";
    // Entries from this index on belong to the one frame that follows. It must add at least two, a
    // build and the write.
    const std::size_t before = probes.saves.size();
    Frame();
    ASSERT_GT(probes.saves.size(), before + 1);
    EXPECT_EQ(probes.saves[before], "build yard [close hall]") << "the new scene, none of its scripts";
    const auto write =
        std::find(probes.saves.begin() + static_cast<std::ptrdiff_t>(before), probes.saves.end(), "write");
    ASSERT_NE(write, probes.saves.end());
    // Each build noted up to the write carries the marks of its moment, so none of them may
    // contain the opening of "yard".
    for (auto it = probes.saves.begin() + static_cast<std::ptrdiff_t>(before); it != write; ++it)
        EXPECT_EQ(it->find("open yard"), std::string::npos) << *it;
    EXPECT_EQ(Find("yard")->GetOpenCount(), 1);
    Settle();
    EXPECT_NE(JoinedMarks().find("open yard"), std::string::npos);
}

TEST_F(ViewSwitcherTest, TheCursorStaysTheArrowUntilTheChange)
{
    SetGameCursor(5);
    Views().OpenScene(Find("yard"));
    Frame();
    EXPECT_EQ(GetGameCursor(), kCursorDefault);
    SetGameCursor(kCursorExitUp);
    EXPECT_EQ(GetGameCursor(), kCursorDefault) << "locked";
    while (!Switcher()->IsSwitched()) Frame();
    SetGameCursor(kCursorExitUp);
    EXPECT_EQ(GetGameCursor(), kCursorExitUp) << "free after the change";
}

// ---- Faders ----

TEST_F(ViewSwitcherTest, FadersZoomAndFadeACloseupInAndOut)
{
    for (int ms : kSteps) {
        SCOPED_TRACE(ms);
        Start(ViewsQuest());
        // The order matters: closing needs the close-up that the first pass opened and settled.
        for (bool opening : {true, false}) {
            SCOPED_TRACE(opening ? "opening" : "closing");
            if (opening)
                Views().OpenScene(Find("c0"));
            else
                Views().CloseCloseup(Find("c0"));
            CViewFader* fader = FaderOf("c0");
            ASSERT_NE(fader, nullptr);
            EXPECT_FLOAT_EQ(fader->GetScale(), opening ? 0.7f : 1.0f);
            EXPECT_FLOAT_EQ(fader->GetAlpha(), opening ? 0.0f : 1.0f);
            EXPECT_FLOAT_EQ(fader->GetCentre().X, 960.0f);
            EXPECT_FLOAT_EQ(fader->GetCentre().Y, 505.0f);
            float e = 0.0f;
            // The fader is read again after the frame that finishes it, so it must outlive that
            // frame's update.
            while (!fader->IsFinished()) {
                Frame(ms);
                e += static_cast<float>(ms) / 1000.0f;
                SCOPED_TRACE(e);
                // Scale and alpha arrive together after a third of a second: 0.3 / 0.9 and 1 / 3.
                // At 0.1 s an opening fader has scale 0.79 and alpha 0.3; later values are held at
                // the ends.
                const float scale = opening ? std::min(0.7f + 0.9f * e, 1.0f) : std::max(1.0f - 0.9f * e, 0.7f);
                const float alpha = opening ? std::min(3.0f * e, 1.0f) : std::max(1.0f - 3.0f * e, 0.0f);
                EXPECT_NEAR(fader->GetScale(), scale, 1e-4f);
                EXPECT_NEAR(fader->GetAlpha(), alpha, 1e-4f);
            }
            EXPECT_GT(e, 0.35f);
            Settle(ms);
        }
    }
}

TEST_F(ViewSwitcherTest, UnderASwitcherFadersAreOpaqueOpeningAndClearClosing)
{
    // Both requests come before any frame, so fader and switcher run side by side. Alone, the
    // fader would have alpha 3 * 0.016 = 0.048 after this frame instead of 1.
    Views().OpenScene(Find("c0"));
    Views().OpenScene(Find("yard"));
    Frame();
    ASSERT_NE(Switcher(), nullptr);
    ASSERT_NE(FaderOf("c0"), nullptr);
    EXPECT_FLOAT_EQ(FaderOf("c0")->GetAlpha(), 1.0f);
    Settle();

    Views().OpenScene(Find("c1"));
    Settle();
    Views().CloseCloseup(Find("c1"));
    Views().OpenScene(Find("hall"));
    Frame();
    ASSERT_NE(Switcher(), nullptr);
    ASSERT_NE(FaderOf("c1"), nullptr);
    EXPECT_FLOAT_EQ(FaderOf("c1")->GetAlpha(), 0.0f);
}

TEST_F(ViewSwitcherTest, TheDipIsDrawnOverTheWholeFrame)
{
    Views().OpenScene(Find("yard"));
    // Twelve frames are 0.192 s, which makes black about 0.58, or 146 of 255: well above the bound
    // below and still before the scenes change.
    for (int i = 0; i < 12; ++i) Frame();
    ASSERT_NE(Switcher(), nullptr);
    const int black = static_cast<int>(std::clamp(Switcher()->GetBlack(), 0.0f, 1.0f) * 255.0f);
    ASSERT_GT(black, 100);
    env.BeginFrame();
    Views().Draw(env.Renderer());
    const std::vector<vx::graphics::RenderVertex> v = env.Vertices();
    ASSERT_GE(v.size(), 6u);
    // The last six vertices are the last quad drawn. Its colour has only an alpha part, for
    // example 0x92000000 for 146, and its corners lie at the left and right edges.
    for (std::size_t i = v.size() - 6; i < v.size(); ++i) {
        EXPECT_EQ(v[i].Diffuse, static_cast<std::uint32_t>(black) << 24) << "black last, over everything";
        EXPECT_TRUE(v[i].X < 1.0f || v[i].X > 1919.0f);
    }
}

} // namespace
