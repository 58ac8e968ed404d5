#pragma once
// The frame every dialog is shown in: it fades and zooms the dialog in and
// out. The owner shows the fader modally. Stand-in: the dialog is shown
// modally over the fader at once, without fading, and the fader closes when
// the dialog has closed.
#include "gui/Window.h"

namespace game {

class CWindowFader final : public vx::gui::CBaseWindow {
public:
    explicit CWindowFader(const vx::gui::WindowPtr& dialog);

    const vx::gui::WindowPtr& GetDialog() const { return m_Dialog; }

    void OnShow() override;
    void Update() override;

private:
    vx::gui::WindowPtr m_Dialog;
};

} // namespace game
