/*
 * Builds a strip of buttons and a stack of equally sized panels from settings, and shows the panel
 * of the selected tab. Load creates the button and panel pairs, sizes the panels, fits the
 * background around them and makes the first selection. Later a button's "pressed" event reaches
 * OnEvent, which finds the tab by its button and passes the index to SelectPanel. SelectPanel
 * swaps flags and layers between the old and the new tab; m_Selected, -1 until the first
 * selection, tells it which tab to put back.
 */
#include "gui/TabWidget.h"

#include "core/log/Log.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/Utf.h"
#include "gui/ButtonWidget.h"
#include "gui/GuiXml.h"
#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "gui/WidgetFactory.h"

#include <algorithm>

namespace vx::gui {

using misc::FloatVector;

CTabWidget::CTabWidget(std::string_view name, std::int32_t layer, std::uint32_t eventMask)
    : CWidget(name, layer, eventMask)
{}

// Defined here because the header only declares the button and image classes, and the intrusive
// pointers need the full types to release them.
CTabWidget::~CTabWidget() = default;

CWidget* CTabWidget::GetPanel(int index) const
{
    return index >= 0 && index < GetPanelCount() ? m_Tabs[index].panel.get() : nullptr;
}

CButtonWidget* CTabWidget::GetTabButton(int index) const
{
    return index >= 0 && index < GetPanelCount() ? m_Tabs[index].button.get() : nullptr;
}

// Compares panel ids in tab order, so among duplicates the first tab wins. The -1 for no match can
// go straight to GetPanel, which turns it into null.
int CTabWidget::FindPanelIndex(const misc::CInternedString& name) const
{
    for (int i = 0; i < GetPanelCount(); ++i)
        if (m_Tabs[i].panel->GetId() == name) return i;
    return -1;
}

CWidget* CTabWidget::FindPanel(const misc::CInternedString& name) const { return GetPanel(FindPanelIndex(name)); }

void CTabWidget::FireChangeEvent()
{
    if (m_Parent) m_Parent->OnEvent("panel_selected", this);
}

void CTabWidget::SelectPanel(int index)
{
    if (index < 0) {
        core::CLog::Instance().Write("gui", core::CLog::Warning, "tab widget \"%s\": tab %d refused", GetId().CStr(),
                                     index);
        return;
    }
    if (index >= GetPanelCount() || index == m_Selected) return;
    Tab& chosen = m_Tabs[index];
    chosen.panel->ClearFlags(kHidden | kDisabled);
    chosen.button->SetDisabled(true);
    chosen.button->SetLayer(-1);
    if (m_Selected >= 0) {
        Tab& previous = m_Tabs[m_Selected];
        previous.panel->AddFlags(kHidden | kDisabled);
        previous.button->SetDisabled(false);
        // Restores the layer that Load gave this button: with three tabs, indices 0, 1 and 2 get
        // 5, 4 and 3.
        previous.button->SetLayer(ButtonLayer(m_Selected));
    }
    // Stored before the event, so a parent that calls GetSelectedPanel in its handler reads the
    // new index.
    m_Selected = index;
    FireChangeEvent();
}

void CTabWidget::OnEvent(const char* name, CBaseWidget* sender)
{
    CWidget::OnEvent(name, sender);
    if (!EventIs(name, "pressed")) return;
    for (int i = 0; i < GetPanelCount(); ++i)
        if (m_Tabs[i].button.get() == sender) {
            SelectPanel(i);
            return;
        }
}

// Reads only the last tab, which stands for all once UpdatePanelSize has given the panels one
// size. A 300 by 200 panel with an 80 by 24 button gives 300 by 224 for a row of tabs and 380 by
// 200 for a column.
FloatVector CTabWidget::GetPreferredSize() const
{
    if (m_Tabs.empty()) return {};
    const FloatVector panel = m_Tabs.back().panel->GetSize();
    const FloatVector button = m_Tabs.back().button->GetSize();
    return m_AlignmentLeft ? FloatVector(panel.X + button.X, panel.Y) : FloatVector(panel.X, panel.Y + button.Y);
}

// Finds one size that covers the background, the strip of buttons and the largest panel, and gives
// it to all panels. It needs m_Background and the final button positions, so Load calls it after
// both are set.
void CTabWidget::UpdatePanelSize()
{
    if (m_Tabs.empty()) return;
    const FloatVector back = m_Background->GetSize();
    const CButtonWidget& last = *m_Tabs.back().button;
    FloatVector minimum;
    if (m_AlignmentLeft) {
        minimum.X = back.X - m_TabOffsetBottom;
        minimum.Y = std::max(back.Y, last.GetPosition().Y + last.GetSize().Y + m_TabOffsetRight);
    } else {
        // With a background of 200 by 150, a last button at 160 that is 60 wide, a right offset of
        // 10 and a bottom offset of 4, the minimum starts as 230 by 146.
        minimum.X = std::max(back.X, last.GetPosition().X + last.GetSize().X + m_TabOffsetRight);
        minimum.Y = back.Y - m_TabOffsetBottom;
    }
    for (const Tab& tab : m_Tabs) {
        tab.panel->Layout();
        const FloatVector size = tab.panel->GetSize();
        minimum.X = std::max(minimum.X, size.X);
        minimum.Y = std::max(minimum.Y, size.Y);
    }
    for (const Tab& tab : m_Tabs) {
        tab.panel->SetSize(minimum.X, minimum.Y);
        tab.panel->RepositionChildren();
    }
}

void CTabWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& tmpl = FindTemplate(templates, "tab_template", node);
    WidgetInsets insets;
    ReadInsetsChild(tmpl, "tab_insets", insets.Left, insets.Top, insets.Right, insets.Bottom);
    ReadFloatKey(tmpl, "tab_offset_left", m_TabOffsetLeft);
    ReadFloatKey(tmpl, "tab_offset_right", m_TabOffsetRight);
    ReadFloatKey(tmpl, "tab_offset_bottom", m_TabOffsetBottom);
    float tabSpace = 0.0f;
    ReadFloatKey(tmpl, "tab_space", tabSpace);
    ReadBoolKey(tmpl, "alignment_left", m_AlignmentLeft);

    std::vector<core::CSettingsGroupPtr> declarations;
    if (const core::CSettingsGroupPtr tabs = node.FindChild(core::SettingsKey("tabs")))
        for (const core::CSettingsGroupPtr& child : tabs->GetChildren())
            if (child->GetName() == "tab") declarations.push_back(child);
    // The tabs are counted before any is built because the first button takes the highest layer
    // and the others count down to 3, next to the panels at 2 and the background at 1.
    std::int32_t layer = static_cast<std::int32_t>(declarations.size()) + 2;

    // With a left offset of 10, buttons 80 long and a tab space of 5, the buttons start at 10, 85
    // and 160.
    float along = m_TabOffsetLeft;
    const CButtonWidget* previous = nullptr;
    for (const core::CSettingsGroupPtr& declaration : declarations) {
        boost::intrusive_ptr<CButtonWidget> button(new CButtonWidget(graphics::CImage(), nullptr, "", 0, 0));
        button->Load(tmpl, templates);
        button->SetAnchor(kAnchorLeft | kAnchorTop);
        button->SetText(core::AnsiToWide(declaration->GetValue(core::SettingsKey("caption"))));
        const FloatVector preferred = button->GetPreferredSize();
        button->SetSize(preferred.X, preferred.Y);

        // A positive tab space makes neighbours overlap.
        if (previous) along += (m_AlignmentLeft ? previous->GetSize().Y : previous->GetSize().X) - tabSpace;
        if (m_AlignmentLeft)
            button->SetPosition(0.0f, along);
        else
            button->SetPosition(along, 0.0f);
        previous = button.get();

        WidgetPtr panel(new CWidget("", 0, 0));
        panel->Load(*declaration, templates);
        panel->SetInsets(insets);
        if (m_AlignmentLeft)
            panel->SetPosition(button->GetSize().X, 0.0f);
        else
            panel->SetPosition(0.0f, button->GetSize().Y);

        panel->SetLayer(2);
        button->SetLayer(layer--);
        m_Tabs.push_back({button, panel});
    }

    // Buttons in a column can come out with different widths. All take the widest, and the panels
    // move so that they share one left edge.
    if (m_AlignmentLeft && !m_Tabs.empty()) {
        float widest = 0.0f;
        for (const Tab& tab : m_Tabs) widest = std::max(widest, tab.button->GetSize().X);
        for (const Tab& tab : m_Tabs) {
            tab.button->SetSize(widest, tab.button->GetSize().Y);
            tab.panel->SetPosition(widest, 0.0f);
        }
    }

    // Without tabs the widget stays empty, but its own keys still apply.
    if (m_Tabs.empty()) {
        CWidget::Load(node, templates);
        return;
    }

    m_Background = new CImageWidget(tmpl.GetValue(core::SettingsKey("back_image")).c_str(), "", 0, 0);
    for (const Tab& tab : m_Tabs) {
        tab.panel->SetAnchor(kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom);
        AddChild(tab.button);
    }

    UpdatePanelSize();
    const FloatVector preferred = GetPreferredSize();
    SetSize(preferred.X, preferred.Y);

    const FloatVector lastPanel = m_Tabs.back().panel->GetPosition();
    m_Background->SetLayer(1);
    m_Background->GetImage().SetFlags(m_Background->GetImage().GetFlags() | graphics::CImage::kNineSlice |
                                      graphics::CImage::kPixelSnap);
    m_Background->SetAnchor(kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom);
    // The background begins before the panels by the bottom offset and ends at the widget's far
    // edge. With panels at y 24, an offset of 4 and a height of 224, it starts at 20 and is 204
    // high.
    if (m_AlignmentLeft) {
        m_Background->SetPosition(lastPanel.X - m_TabOffsetBottom, 0.0f);
        m_Background->SetSize(m_Size.X - lastPanel.X + m_TabOffsetBottom, m_Size.Y);
    } else {
        m_Background->SetPosition(0.0f, lastPanel.Y - m_TabOffsetBottom);
        m_Background->SetSize(m_Size.X, m_Size.Y - lastPanel.Y + m_TabOffsetBottom);
    }
    AddChild(m_Background);

    for (const Tab& tab : m_Tabs) {
        tab.panel->AddFlags(kHidden | kDisabled);
        AddChild(tab.panel);
    }

    int selected = 0;
    ReadIntKey(node, "selected", selected);
    if (selected >= GetPanelCount())
        core::CLog::Instance().Write("gui", core::CLog::Warning, "tab widget \"%s\": no tab %d of %d to select",
                                     GetId().CStr(), selected, GetPanelCount());
    // A negative number is logged by SelectPanel, one past the end just above; either way no tab
    // is selected and the panels stay hidden.
    SelectPanel(selected);
    CWidget::Load(node, templates);
}

} // namespace vx::gui
