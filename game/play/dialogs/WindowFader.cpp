/*
 * Runs a dialog's time on screen from one clock, m_Time, which drives both its opacity and its
 * scale. Update calls Step, which shows the dialog, moves the fade on and then lets the base
 * window update; Draw only reads the values Step left behind. The dialog's kRemoved flag is the
 * request to close: Step takes it back, plays the fade-out and sets it again at the end, together
 * with the fader's own.
 */
#include "game/play/dialogs/WindowFader.h"

#include "core/math/Matrix.h"
#include "core/math/Quad.h"
#include "game/play/FrameTime.h"
#include "graphics/Renderer.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
constexpr float kDesignWidth = 1920.0f;
constexpr float kDesignHeight = 1080.0f;
} // namespace

CWindowFader::CWindowFader(const vx::gui::WindowPtr& dialog) : CBaseWindow(""), m_Dialog(dialog)
{
    SetSize(kDesignWidth, kDesignHeight);
}

CWindowFader::~CWindowFader() = default;

void CWindowFader::Update() { Step(true); }

void CWindowFader::Step(bool zoom)
{
    // A long frame counts as at most 0.1 s, so a pause cannot skip the fade: 0.25 s takes at least
    // three steps.
    m_Time += std::min(static_cast<float>(GetFrameDeltaMs()) / 1000.0f, 0.1f);
    if (!GetModalWindow() && m_Dialog) {
        ShowModal(m_Dialog);
        m_Time = 0.0f;
        // A dialog that closed itself while it was shown (it could not be
        // used) is never drawn: the fader leaves with it at once.
        if (m_Dialog->GetFlags() & kRemoved) {
            m_Dialog.reset();
            AddFlags(kRemoved);
        }
    } else if (m_FadingIn || m_FadingOut) {
        const float t = m_FadingIn ? m_Time : kFadeSeconds - m_Time;
        // Halfway, at t = 0.125, the alpha is 127.5 and the scale 0.7 + 0.3 * 0.5 = 0.85. The last
        // step may overshoot (t = -0.05 gives an alpha of -51), which the clamps below catch.
        m_Alpha = 255.0f * t / kFadeSeconds;
        m_Scale = kMinScale + (1.0f - kMinScale) * t / kFadeSeconds;
    }
    m_Alpha = std::clamp(m_Alpha, 0.0f, 255.0f);
    m_Scale = zoom ? std::clamp(m_Scale, 0.0f, 1.0f) : 1.0f;
    if (m_Dialog && (m_Dialog->GetFlags() & kRemoved)) {
        // It stays through the fade-out; its other flags (disabled) stay too.
        // A second request during the fade-out does not start it again.
        if (!m_FadingOut) m_Time = 0.0f;
        m_FadingOut = true;
        m_Dialog->ClearFlags(kRemoved);
    }
    if (m_Dialog && m_FadingOut && m_Time > kFadeSeconds) {
        m_Dialog->AddFlags(kRemoved);
        m_Dialog.reset();
        AddFlags(kRemoved);
    }
    // The clock also runs while the dialog is open, so the fade-out sets it back to 0 itself.
    if (m_FadingIn && m_Time > kFadeSeconds) {
        m_FadingIn = false;
        m_Time = 0.0f;
    }
    CBaseWindow::Update();
}

bool CWindowFader::OnMouseDown(const vx::misc::IntVector& point, int button, int modifiers, bool phase)
{
    if (m_FadingIn || m_FadingOut) return true;
    return CBaseWindow::OnMouseDown(point, button, modifiers, phase);
}

void CWindowFader::Draw(vx::graphics::CRenderer& renderer)
{
    renderer.PushState();
    if (m_Dialog && m_Dialog->GetParentWindow()) {
        renderer.SetColor(vx::misc::Color(static_cast<int>(m_Alpha), 255, 255, 255));
        // Filled, not outlined: an outline this size lies wholly off the screen.
        renderer.FillQuad(vx::misc::FloatQuad(vx::misc::FloatRect(-kDesignWidth, -kDesignHeight, 2.0f * kDesignWidth,
                                                                  2.0f * kDesignHeight)),
                          vx::misc::Color(kDimAlpha, 0, 0, 0));
        const vx::misc::FloatVector parent = m_Dialog->GetParentWindow()->GetAbsolutePosition(true);
        const vx::misc::FloatVector position = m_Dialog->GetAbsolutePosition(true);
        const vx::misc::FloatVector size = m_Dialog->GetSize();
        const float cx = position.X - parent.X + size.X / 2.0f;
        const float cy = position.Y - parent.Y + size.Y / 2.0f;
        // Move the dialog's centre to the origin, scale, move it back: the centre stays put while
        // the edges shrink towards it.
        renderer.MultiplyTransform(vx::misc::FloatMatrix::MakeTranslation(-cx, -cy) *
                                   vx::misc::FloatMatrix::MakeScale(m_Scale, m_Scale) *
                                   vx::misc::FloatMatrix::MakeTranslation(cx, cy));
        CBaseWindow::Draw(renderer);
    }
    renderer.PopState();
}

} // namespace game
