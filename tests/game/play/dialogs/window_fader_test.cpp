// The window fader: the dialog shown on its first update, the quarter-second
// zoom and fade in and out, presses swallowed while it fades (keys and moves
// pass), the hand-over of the dialog's removed flag, and the dimming it draws.
#include "game/play/dialogs/WindowFader.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace game::test {
namespace {

// Counts what reaches it. It covers x 400 to 1000 and y 200 to 600, so the point (700, 400) used
// by the tests is its middle. The input methods return true, which reports the event as handled.
class ProbeDialog final : public vx::gui::CBaseWindow {
public:
    ProbeDialog() : CBaseWindow("probe")
    {
        SetPosition(400.0f, 200.0f);
        SetSize(600.0f, 400.0f);
    }
    int shows = 0, presses = 0, keys = 0, moves = 0;
    void OnShow() override { ++shows; }
    bool OnMouseDown(const vx::misc::IntVector&, int, int, bool) override
    {
        ++presses;
        return true;
    }
    bool OnKeyDown(int, int, std::uint32_t, bool) override
    {
        ++keys;
        return true;
    }
    bool OnMouseMove(const vx::misc::IntVector&, int, bool) override
    {
        ++moves;
        return true;
    }
};

// Frames of 25 ms: five make the 0.125 s.
constexpr int kFrameMs = 25;

class WindowFaderTest : public ::testing::Test {
protected:
    // The parameter lets a test open a fader derived from CWindowFader through the same steps; a
    // plain Open() uses the base one.
    template <class Fader = CWindowFader>
    void Open()
    {
        // The fixture keeps its own references to the dialog and the fader, so a test can still
        // look at both after the owner has let them go.
        dialog = new ProbeDialog;
        held = new Fader(vx::gui::WindowPtr(dialog));
        fader = held.get();
        owner->ShowModal(held);
    }
    // The clock moves first, then the tree is updated with that frame's time. The first frame
    // after Open only shows the dialog, so five frames' worth of fading, 0.125 s, takes six frames
    // in all.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            env.Step(kFrameMs);
            owner->UpdateTree();
        }
    }
    // Goes through the owner and the fader, as a real press does, so the fader can swallow it. The
    // point lies inside the probe.
    void Press() { owner->OnMouseDown({700, 400}, 0, 0, false); }

    vx::test::EngineEnvironment env;
    boost::intrusive_ptr<vx::gui::CBaseWindow> owner{new vx::gui::CBaseWindow("owner")};
    boost::intrusive_ptr<ProbeDialog> dialog;
    boost::intrusive_ptr<CWindowFader> held;
    CWindowFader* fader = nullptr;
};

// Counted from the frame that shows the dialog, five frames are half of the 0.25 s: alpha is
// 127.5, cut to 127, and the scale is 0.85, which fits a zoom running evenly from 0.7 to 1. Ten
// frames reach the end of both.
TEST_F(WindowFaderTest, ShowsTheDialogOnItsFirstUpdateAndFadesInOverAQuarterSecond)
{
    Open();
    EXPECT_EQ(dialog->shows, 0) << "not at construction";
    EXPECT_EQ(fader->GetSize(), vx::misc::FloatVector(1920.0f, 1080.0f));
    Frames(1);
    EXPECT_EQ(dialog->shows, 1);
    EXPECT_EQ(fader->GetModalWindow().get(), dialog.get());
    EXPECT_EQ(dialog->GetParentWindow(), fader);
    // The frame that shows the dialog does not count towards the fade.
    EXPECT_FLOAT_EQ(fader->GetTime(), 0.0f);
    Frames(5);
    EXPECT_EQ(static_cast<int>(fader->GetAlpha()), 127);
    EXPECT_NEAR(fader->GetScale(), 0.85f, 1e-4f);
    Frames(5);
    EXPECT_EQ(static_cast<int>(fader->GetAlpha()), 255);
    EXPECT_NEAR(fader->GetScale(), 1.0f, 1e-4f);
    // Steps clearly past the end before asking whether the fade-in is over, as ten added steps of
    // 0.025 s need not make exactly 0.25 in floats.
    Frames(2);
    EXPECT_FALSE(fader->IsFadingIn());
    EXPECT_FLOAT_EQ(fader->GetAlpha(), 255.0f);
    EXPECT_FLOAT_EQ(fader->GetScale(), 1.0f);
    Frames(20);
    EXPECT_FLOAT_EQ(fader->GetAlpha(), 255.0f) << "stays until the dialog closes";
    EXPECT_EQ(dialog->shows, 1);
}

TEST_F(WindowFaderTest, PressesWaitForTheFadeInAndStopAtTheFadeOutWhileKeysAndMovesPass)
{
    Open();
    Frames(1);
    Press();
    owner->OnKeyDown(65, 0, 0, false);
    owner->OnMouseMove({700, 400}, 0, false);
    EXPECT_EQ(dialog->presses, 0) << "swallowed while fading in";
    EXPECT_EQ(dialog->keys, 1);
    EXPECT_EQ(dialog->moves, 1);
    // 12 frames are 0.3 s, past the quarter second of the fade-in.
    Frames(12);
    ASSERT_FALSE(fader->IsFadingIn());
    Press();
    EXPECT_EQ(dialog->presses, 1);
    // Only the removed flag is set, not the disabled one. The dialog itself could still take
    // input, so it is the fader that stops the press below, and the key must get through.
    dialog->AddFlags(vx::gui::CBaseWidget::kRemoved);
    // The fader notices the flag on its next update, not when it is set.
    Frames(1);
    EXPECT_TRUE(fader->IsFadingOut());
    Press();
    EXPECT_EQ(dialog->presses, 1) << "swallowed while fading out";
    owner->OnKeyDown(65, 0, 0, false);
    EXPECT_EQ(dialog->keys, 2);
}

TEST_F(WindowFaderTest, FadesOutWhenTheDialogAsksAndThenLeavesItsOwner)
{
    Open();
    Frames(13);
    // The two flags a generic dialog sets when one of its buttons is pressed.
    dialog->AddFlags(vx::gui::CBaseWidget::kDisabled | vx::gui::CBaseWidget::kRemoved);
    Frames(1);
    EXPECT_TRUE(fader->IsFadingOut());
    // The fader takes the flag off for the time of the fade. A child that keeps it is dropped from
    // the tree on update, and the dialog would vanish before it had faded.
    EXPECT_EQ(dialog->GetFlags() & vx::gui::CBaseWidget::kRemoved, 0u) << "it stays through the fade-out";
    EXPECT_NE(dialog->GetFlags() & vx::gui::CBaseWidget::kDisabled, 0u) << "and takes no input";
    EXPECT_EQ(fader->GetModalWindow().get(), dialog.get());
    // Half of the fade-out gives the same alpha and scale as half of the fade-in. The frame that
    // noticed the flag did not count towards it.
    Frames(5);
    EXPECT_EQ(static_cast<int>(fader->GetAlpha()), 127);
    EXPECT_NEAR(fader->GetScale(), 0.85f, 1e-4f);
    EXPECT_EQ(owner->GetModalWindow().get(), fader);
    // With the five before, this makes 11 frames or 0.275 s, just past the end of the fade-out.
    Frames(6);
    EXPECT_EQ(owner->GetModalWindow(), nullptr) << "the owner dropped the fader";
    EXPECT_EQ(fader->GetDialog(), nullptr);
    // The owner no longer refers to the fader here; the fixture's own reference keeps this pointer
    // valid.
    EXPECT_NE(fader->GetFlags() & vx::gui::CBaseWidget::kRemoved, 0u);
    EXPECT_NE(dialog->GetFlags() & vx::gui::CBaseWidget::kRemoved, 0u) << "the dialog has its flag back";
    EXPECT_EQ(dialog->GetParentWindow(), nullptr) << "and was released by the fader";
}

TEST_F(WindowFaderTest, TheDarkFaderNeverZooms)
{
    Open<CDarkWindowFader>();
    // 14 frames cover the one that shows the dialog and 0.325 s after it, so the scale is checked
    // throughout the fade-in and beyond its end.
    for (int frame = 0; frame < 14; ++frame) {
        Frames(1);
        SCOPED_TRACE(frame);
        EXPECT_FLOAT_EQ(fader->GetScale(), 1.0f);
    }
    EXPECT_FALSE(fader->IsFadingIn());
}

TEST_F(WindowFaderTest, DimsTheWholeDesignSpaceFollowingItsAlpha)
{
    Open();
    env.BeginFrame();
    owner->Render(env.Renderer());
    EXPECT_TRUE(env.Vertices().empty()) << "nothing before the dialog is shown";
    Frames(1);
    // The counts add up: the fader is drawn 4, 7 and 13 frames after the dialog is shown, at 0.1,
    // 0.175 and 0.325 s. That is twice during the fade and once at full strength.
    for (int frames : {4, 3, 6}) {
        SCOPED_TRACE(frames);
        Frames(frames);
        env.BeginFrame();
        owner->Render(env.Renderer());
        EXPECT_EQ(env.QuadCount(), 1u) << "filled, not outlined";
        const std::vector<vx::graphics::RenderVertex> vertices = env.Vertices();
        ASSERT_GE(vertices.size(), 6u);
        // Starts beyond any real coordinate, so the first vertex replaces all four values. Six
        // vertices are the two triangles of the one quad.
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        for (std::size_t i = 0; i < 6; ++i) {
            left = std::min(left, vertices[i].X);
            top = std::min(top, vertices[i].Y);
            right = std::max(right, vertices[i].X);
            bottom = std::max(bottom, vertices[i].Y);
            EXPECT_EQ(vertices[i].Diffuse & 0x00FFFFFFu, 0u) << "black";
            const int alpha = static_cast<int>(vertices[i].Diffuse >> 24);
            // The dimming reaches 200, not 255, at full strength. At 0.1 s the fader's alpha is
            // about 102, which gives 200 * 102 / 255 = 80. One step of leeway covers the rounding.
            EXPECT_NEAR(alpha, 200.0f * static_cast<int>(fader->GetAlpha()) / 255.0f, 1.0f);
        }
        // The renderer keeps a fill on the back buffer, whose last pixel
        // centre is half a pixel in: the whole of it is dimmed.
        EXPECT_LE(left, 0.0f);
        EXPECT_LE(top, 0.0f);
        EXPECT_GE(right, 1919.5f);
        EXPECT_GE(bottom, 1079.5f);
    }
}

} // namespace
} // namespace game::test
