// The bottom panel: the light's cycle with the rock's runs, the inventory
// rectangle carried by the rock, the back strip, and a panel whose clips
// lack the objects it needs.
#include "tests/game/play/hud/hud_fixture.h"

#include <cmath>

namespace game::hudtest {
namespace {

using vx::misc::IntVector;

// Adds the waits that most of these tests share. They step in 25 ms frames, so a state is seen up
// to one frame after it is due.
class HudPanelTest : public HudTest {
protected:
    // Frames of 25 ms until the rock's run has ended.
    void EndRun()
    {
        // Waits until the run time is past rockMs, not just equal to it. The cap of 200 frames, 5
        // s, turns a run that does not end into a failed check in the caller instead of a hang. It
        // returns at once if the run is already over.
        for (int i = 0; i < 200 && Panel().GetRunTime() <= rockMs; ++i) Frame(25);
    }
    // From lit to dark: the light switched off and the run ended.
    void GoDark()
    {
        // ResetLight refuses while the rock is running, so the current run has to end before the
        // light can be switched off; the second wait is for the run that the reset starts.
        EndRun();
        ASSERT_TRUE(Panel().ResetLight());
        EndRun();
        ASSERT_EQ(Panel().GetLightState(), CHudPanel::kDark);
    }
};

// Follows lit, going dark, dark, lighting and back to lit. Going dark takes the rock's 1000 ms of
// the 1200 ms idle time, so the dark state lasts roughly 200 ms.
TEST_F(HudPanelTest, TheLightGoesRoundItsCycle)
{
    Start();
    EXPECT_EQ(Panel().GetLightState(), CHudPanel::kLit);
    EXPECT_FALSE(Panel().ResetLight()) << "the rock is still on its first run";
    EndRun();
    ASSERT_TRUE(Panel().ResetLight());
    EXPECT_EQ(Panel().GetLightState(), CHudPanel::kGoingDark);
    EndRun();
    EXPECT_EQ(Panel().GetLightState(), CHudPanel::kDark) << "after the rock's 1000 ms";

    // 1.2 s idle since the reset: the light starts coming on.
    while (Panel().GetLightState() == CHudPanel::kDark && Panel().GetIdleTime() <= 1300) Frame(25);
    // The loop above also stops at 1300 ms idle, so a light that fails to come on ends here. The
    // new run begins at 0 in the very frame the state changes, which makes the count below exact.
    ASSERT_EQ(Panel().GetLightState(), CHudPanel::kLighting);
    ASSERT_EQ(Panel().GetRunTime(), 0);
    // 35 frames of 25 ms reach 875, halfway through the last quarter of the 1000 ms run. Half of
    // 255 is 127.5, and dropping the fraction gives 127.
    for (int i = 0; i < 35; ++i) Frame(25);
    ASSERT_EQ(Panel().GetRunTime(), 875);
    // E = 250: (875 - 750) / 250 of full alpha, truncated.
    EXPECT_EQ(Panel().GetLightClip().GetColor().A, 127);
    EndRun();
    EXPECT_EQ(Panel().GetLightState(), CHudPanel::kLit);
}

// Each case gets a new window and tutor from Start, so no mode or step carries over.
TEST_F(HudPanelTest, TheLightStaysOffWhereItIsNotAllowed)
{
    struct Case {
        const char* what;
        int mode;
        const char* step;
    };
    const Case cases[] = {
        {"minigame mode", CHud::kMinigameMode, ""},
        {"hidden-object mode", CHud::kHogMode, ""},
        {"a tutorial step on the panel", CHud::kSceneMode, "panel_key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        // Going dark comes before the mode is pushed, because a push of these modes switches the
        // light off by itself.
        GoDark();
        if (c.mode != CHud::kSceneMode) Hud().PushMode(c.mode);
        // Set after Start, which makes a new tutor. Its running flag stays false: the step's name
        // alone holds the light back.
        tutor->step = c.step;
        // Well beyond the 1200 ms after which the light would otherwise come on.
        Run(4000, 25);
        EXPECT_EQ(Panel().GetLightState(), CHudPanel::kDark);
    }
}

TEST_F(HudPanelTest, HoveringTheRockKeepsTheLightOffUntil1200MsAfterItLeaves)
{
    Start();
    GoDark();
    const vx::misc::FloatVector rock = Panel().GetRockPosition();
    // The position is the middle of a 100 by 40 picture, so losing the fraction keeps the point on
    // the rock.
    const IntVector on{static_cast<int>(rock.X), static_cast<int>(rock.Y)};
    for (int i = 0; i < 100; ++i) {
        Hud().OnPointerMove(on);
        Frame(25);
    }
    EXPECT_EQ(Panel().GetLightState(), CHudPanel::kDark) << "2.5 s on the rock";
    Hud().OnPointerMove({300, 300});
    // Two waits bracket the limit: 1100 ms is still short of 1200, and 200 more make 1300.
    Run(1100, 25);
    EXPECT_EQ(Panel().GetLightState(), CHudPanel::kDark) << "1.1 s after leaving";
    Run(200, 25);
    EXPECT_EQ(Panel().GetLightState(), CHudPanel::kLighting);
}

TEST_F(HudPanelTest, TheInventoryRectangleFollowsTheRockAndStaysWhereTheRunEnded)
{
    Start();
    EndRun();
    ASSERT_TRUE(Panel().ResetLight());
    vx::misc::IntRect last;
    int checked = 0;
    while (Panel().GetRunTime() < rockMs) {
        Frame(25);
        // Leaves out the frame in which the run ends, so `last` holds the rectangle of the last
        // frame still running, which is the one expected to stay.
        if (Panel().GetRunTime() >= rockMs) break;
        const vx::misc::FloatVector rock = Panel().GetRockPosition();
        last = Panel().GetInventoryRect();
        SCOPED_TRACE(Panel().GetRunTime());
        EXPECT_EQ(last.Width, 400);
        EXPECT_EQ(last.Height, 60);
        // The rectangle is centred on the rock, half of 400 to the left and half of 60 up, then
        // lifted by 8. A rock at (960, 1000) gives the corner (760, 962).
        EXPECT_EQ(last.X, static_cast<int>(rock.X - 200));
        EXPECT_EQ(last.Y, static_cast<int>(rock.Y - 30 - 8));
        ++checked;
    }
    // Run times from 25 to 975 allow 39 checks; this makes sure the loop did not end early and
    // prove nothing.
    EXPECT_GT(checked, 30);
    Run(150, 25); // short of the next run, 1.2 s after the reset
    EXPECT_EQ(Panel().GetInventoryRect().X, last.X);
    EXPECT_EQ(Panel().GetInventoryRect().Y, last.Y);
    // The strip's origin is the middle of the rectangle's width and 100 below its top.
    EXPECT_EQ(Inventory().GetOrigin().X, last.X + 200) << "the HUD places the strip from it";
    EXPECT_EQ(Inventory().GetOrigin().Y, last.Y + 100);

    // Measured from the stone at (1500, 1030), not from the rock.
    const vx::misc::FloatVector marker = Panel().GetHintMarker().GetPosition();
    EXPECT_EQ(marker.X, 1500 - 5);
    EXPECT_EQ(marker.Y, 1030 + 2);
}

// The light fades over the last quarter of the run, 250 of 1000 ms. A quarter of 3 in whole
// numbers is 0, so no fade is left and the end value holds from the start.
TEST_F(HudPanelTest, ARockShorterThanFourMsSetsTheEndAlphaAtOnce)
{
    rockMs = 3;
    Start();
    EndRun();
    ASSERT_TRUE(Panel().ResetLight());
    // One step of 1 ms to the panel alone: a normal frame of 16 ms would jump past the whole 3 ms
    // run.
    env.Step(1);
    Panel().Update(true);
    ASSERT_LT(Panel().GetRunTime(), 3);
    EXPECT_EQ(Panel().GetLightClip().GetColor().A, 0) << "going dark: transparent at once";
}

TEST_F(HudPanelTest, AMissingObjectLeavesThePanelStandingStill)
{
    struct Case {
        const char* what;
        bool rock, copy, stone;
    };
    const Case cases[] = {
        {"an empty panel_base", false, false, true},
        {"no rock copy 1", true, false, true},
        {"no stone", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case's switches are written by Start itself; for the later ones Start keeps
        // the files, so the clips are rewritten here, after the old window is gone.
        writeRock = c.rock;
        writeRockCopy = c.copy;
        writeStone = c.stone;
        window.reset();
        if (contentWritten) WriteClips();
        // Counted before Start, so the check after it shows one message for one window.
        const int logged = env.CountLog("the panel stands still");
        Start();
        EXPECT_EQ(env.CountLog("the panel stands still"), logged + 1);
        EXPECT_TRUE(Panel().IsStill());
        // Three seconds would end a normal rock's run, yet the reset is still refused, so it is
        // the standstill and not a run that blocks it.
        Run(3000, 50);
        EXPECT_FALSE(Panel().ResetLight());
        // On a working panel this push would start the light going dark.
        Hud().PushMode(CHud::kHogMode);
        Run(500, 50);
        EXPECT_EQ(Panel().GetLightState(), CHudPanel::kLit);
        EXPECT_EQ(Panel().GetInventoryRect().X, 960) << "at the panel's centre";
        EXPECT_EQ(Panel().GetInventoryRect().Y, 540);
        window.reset();
    }
}

// The strip lies under the panel's images: a press on an image is taken by the panel and goes no
// further, whatever the strip would do.
TEST_F(HudPanelTest, TheBackStripLeadsToTheBackSceneOnlyWhenNothingElseHoldsIt)
{
    const IntVector strip{1800, 1000}; // in the strip, off the panel's images
    // On the rock copy and inside the strip as well, so it shows that the image wins.
    const IntVector onImages{960, 1000};
    struct Case {
        const char* what;
        std::function<void(HudPanelTest&)> arrange;
        bool stripResult, imagesResult, opens;
    };
    // The close-up differs from the other blocked cases: the press on the strip is still taken,
    // but no scene is opened. In the other three it is passed on.
    const Case cases[] = {
        {"a close-up open", [](HudPanelTest& t) { t.views->OpenCloseup(&t.Scene("box")); }, true, true, false},
        {"the aura set", [](HudPanelTest& t) { t.Hud().SetAura(3); }, false, true, false},
        {"the scripts busy", [](HudPanelTest& t) { t.window->busy = true; }, false, true, false},
        {"a view switch runs", [](HudPanelTest& t) { t.views->switching = true; }, false, true, false},
        {"nothing else", [](HudPanelTest&) {}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        const vx::misc::IntRect r = Panel().GetBackStrip();
        // Placed from the stone at (1500, 1030), which gives the corner (850, 985). It reaches x
        // 2180, past the right edge of the 1920 screen.
        EXPECT_EQ(r.X, 1500 - 650);
        EXPECT_EQ(r.Y, 1030 - 45);
        EXPECT_EQ(r.Width, 1330);
        EXPECT_EQ(r.Height, 90);
        c.arrange(*this);
        Calls().clear();
        EXPECT_EQ(Panel().OnPointerDown(strip), c.stripResult);
        EXPECT_EQ(minitest::Called("views.open room"), c.opens);
        if (!c.opens) {
            EXPECT_TRUE(Panel().OnPointerDown(onImages));
            EXPECT_FALSE(minitest::Called("views.open room"));
        }
    }
}

TEST_F(HudPanelTest, TheBackStripInAHiddenObjectSceneDropsTheHeldObjectAndLeavesTheMode)
{
    Start(ItemScenes());
    ka::CSceneObject& key = Object("hall", "key");
    // Stands in for the object having left its scene; putting it back has to clear the flag again.
    key.AddFlags(ka::kObjectHidden);
    Hand().TakeWithIcon(&key, nullptr);
    Hud().PushMode(CHud::kHogMode);
    // One press does three things: it puts the held object back, leaves the hidden-object mode and
    // opens the back scene.
    EXPECT_TRUE(Panel().OnPointerDown({1800, 1000}));
    EXPECT_FALSE(key.HasFlag(ka::kObjectHidden)) << "back in its scene";
    EXPECT_TRUE(Hand().IsEmpty());
    EXPECT_EQ(Hud().GetMode(), CHud::kSceneMode);
    EXPECT_TRUE(minitest::Called("views.open room"));
}

// The back scene is kept between queries (the cursor asks on every pointer
// move): a switch of the main scene and a new level read it again.
TEST_F(HudPanelTest, TheBackSceneFollowsTheMainSceneAndTheLevel)
{
    Start();
    const IntVector strip{1800, 1000};
    // The 3 s let the view switch finish; the check then makes sure the main view really shows the
    // scene before the panel is asked.
    const auto openMain = [&](const char* name) {
        views->OpenScene(&Scene(name));
        Run(3000, 50);
        ASSERT_STREQ(views->GetMainView()->GetScene()->GetName().CStr(), name);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* back;
    };
    // The steps run in order on one window, each from the state the last one left. The new levels
    // go through the window's own StartLevel, since the fixture's Start would make a new panel
    // with nothing kept.
    const Step steps[] = {
        {"the hall", [] {}, "room"},
        {"switched to the room", [&] { openMain("room"); }, ""},
        {"back to the hall", [&] { openMain("hall"); }, "room"},
        {"a new level at the room", [&] { ASSERT_TRUE(window->StartLevel("L", "room")); }, ""},
        {"a new level at the hall", [&] { ASSERT_TRUE(window->StartLevel("L", "hall")); }, "room"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The pointer move is what makes the panel look up the back scene and note whether the
        // strip is under the pointer.
        Panel().OnPointerMove(strip);
        EXPECT_EQ(Panel().GetBackScene(), step.back);
        EXPECT_EQ(Panel().GetBackScene(), window->GetBackScene()) << "the file's answer";
        // With no back scene the strip does not count as under the pointer, though the point lies
        // inside it.
        EXPECT_EQ(Panel().IsBackUnderPointer(), *step.back != '\0');
    }
}

} // namespace
} // namespace game::hudtest
