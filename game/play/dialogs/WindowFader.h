#pragma once
// The frame every dialog is shown in: a full-screen window, shown modally by
// the dialog's owner, that dims what lies behind it and zooms and fades the
// dialog in over a quarter of a second, waits until the dialog marks itself
// removed, fades and shrinks it out again and then marks itself removed, so
// the owner drops it. Presses are swallowed while it fades; other input
// passes. The dialog is shown (its OnShow runs) on the fader's first update.
//
//     owner.ShowModal(vx::gui::WindowPtr(new CWindowFader(dialog)));
#include "gui/Window.h"

namespace game {

class CWindowFader : public vx::gui::CBaseWindow {
public:
    static constexpr float kFadeSeconds = 0.25f;
    static constexpr float kMinScale = 0.7f;
    static constexpr int kDimAlpha = 200;

    explicit CWindowFader(const vx::gui::WindowPtr& dialog);
    ~CWindowFader() override;

    // Held until the end of the fade-out; empty afterwards.
    const vx::gui::WindowPtr& GetDialog() const { return m_Dialog; }
    float GetTime() const { return m_Time; }
    float GetAlpha() const { return m_Alpha; }
    float GetScale() const { return m_Scale; }
    bool IsFadingIn() const { return m_FadingIn; }
    bool IsFadingOut() const { return m_FadingOut; }

    bool OnMouseDown(const vx::misc::IntVector& point, int button, int modifiers, bool phase) override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    void Update() override;

protected:
    // One step of the fade; the scale follows the alpha unless `zoom` is off.
    void Step(bool zoom);

private:
    vx::gui::WindowPtr m_Dialog;
    float m_Time = 0.0f;
    bool m_FadingIn = true;
    bool m_FadingOut = false;
    float m_Alpha = 0.0f;
    float m_Scale = 0.0f;
};

// The same fader without the zoom. Nothing in the game opens one.
class CDarkWindowFader final : public CWindowFader {
public:
    using CWindowFader::CWindowFader;
    void Update() override { Step(false); }
};

} // namespace game
