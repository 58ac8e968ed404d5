#pragma once
// The invisible child that gives a widget its tooltip: it covers the widget,
// watches the pointer, and once the pointer has rested on it for more than
// 500 ms asks its window to show the text 30 units below the pointer; when
// the pointer leaves it asks the window to hide the tooltip. It is hidden, not
// disabled, so it still updates and sees moves, and it never takes an event.
// Main thread only.
#include "core/text/StringTable.h"
#include "gui/Widget.h"

namespace vx::gui {

class CToolTipHelperWidget : public CWidget {
public:
    static constexpr std::int32_t kDelayMs = 500;
    static constexpr std::int32_t kOffsetBelow = 30;

    CToolTipHelperWidget();

    bool OnMouseMove(const misc::IntVector& point, int modifiers, bool phase) override;
    void Update() override;
    // Anchors to all four edges, so it keeps covering the owner.
    void SetParent(CBaseWidget* parent) override;

    void SetText(std::u16string_view text) { m_Text = text; }
    const std::u16string& GetText() const { return m_Text.Expanded(); }
    void ResetHover() { m_HoverStart = 0; }

private:
    bool Inside(const misc::IntVector& point) const;

    std::int32_t m_HoverStart = 0;
    bool m_Shown = false;
    misc::IntVector m_LastPoint;
    core::CLocalizedString m_Text;
};

} // namespace vx::gui
