/*
 * Times how long the pointer rests on a widget and has the enclosing window show or hide the
 * tooltip. Phase 0 moves start the clock and record the point; phase 1 moves, which arrive
 * wherever the pointer is, reveal that it has left. Update compares the clock with the delay, so
 * showing waits for a frame while hiding happens in the event. A start time of 0 means no hover is
 * being timed.
 */
#include "gui/ToolTipHelperWidget.h"

#include "core/time/TimeSystem.h"
#include "gui/GuiHost.h"
#include "gui/Window.h"

namespace vx::gui {

namespace {
std::int32_t Now() { return core::CTimeSystem::Instance().GetTime(); }
} // namespace

CToolTipHelperWidget::CToolTipHelperWidget() : CWidget("ToolTipHelperWidget", 0, kMouseMove) { SetFlags(kHidden); }

void CToolTipHelperWidget::SetParent(CBaseWidget* parent)
{
    CWidget::SetParent(parent);
    SetAnchor(kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom);
}

bool CToolTipHelperWidget::Inside(const misc::IntVector& p) const
{
    return p.X >= 0 && static_cast<float>(p.X) < m_Size.X && p.Y >= 0 && static_cast<float>(p.Y) < m_Size.Y;
}

bool CToolTipHelperWidget::OnMouseMove(const misc::IntVector& point, int, bool phase)
{
    const bool inside = Inside(point);
    if (!phase) {
        if (inside) {
            if (m_HoverStart == 0) m_HoverStart = Now();
            m_LastPoint = point;
        }
        return false;
    }
    if (!inside) {
        if (m_Shown) {
            if (auto* window = dynamic_cast<CWindow*>(GetTopWindow())) window->HideToolTip();
            m_Shown = false;
        }
        m_HoverStart = 0;
    }
    return false;
}

void CToolTipHelperWidget::Update()
{
    if (m_HoverStart == 0 || m_Shown) return;
    // A rest of exactly 500 ms still waits; 501 shows.
    if (Now() - m_HoverStart <= kDelayMs) return;
    // Turns the helper's local point into window coordinates.
    const misc::IntVector relative(GetAbsolutePosition(false));
    CBaseWindow* top = GetTopWindow();
    CBaseWidget* up = GetParent();
    CBaseWindow* own = nullptr;
    while (up && !own) {
        own = dynamic_cast<CBaseWindow*>(up);
        auto* w = dynamic_cast<CWidget*>(up);
        up = w ? w->GetParent() : nullptr;
    }
    if (own && own == top)
        if (auto* window = dynamic_cast<CWindow*>(own))
            window->ShowToolTip(m_LastPoint + relative + misc::IntVector(0, kOffsetBelow), m_Text.Expanded());
    m_HoverStart = 0;
    // Set even if no window qualified, so nothing is retried until the pointer leaves.
    m_Shown = true;
}

} // namespace vx::gui
