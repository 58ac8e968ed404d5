/*
 * Shows the dialog modally once shown itself, then flags itself removed in the update that finds
 * no modal window left.
 */
#include "game/play/WindowFader.h"

namespace game {

CWindowFader::CWindowFader(const vx::gui::WindowPtr& dialog) : CBaseWindow("window_fader"), m_Dialog(dialog) {}

void CWindowFader::OnShow() { ShowModal(m_Dialog); }

void CWindowFader::Update()
{
    CBaseWindow::Update();
    if (!GetModalWindow()) AddFlags(kRemoved);
}

} // namespace game
