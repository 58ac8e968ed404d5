#pragma once
// A row (or, with "alignment_left", a column) of tab buttons with one panel
// per tab; exactly one panel shows once a tab is selected. Pressing a tab's
// button selects its panel and tells the parent "panel_selected". The
// selected tab's button is disabled (it shows its disabled picture and
// ignores presses) and drawn over its neighbours; the first tab is the
// highest of the others. Panels and their contents are declared inside the
// tab widget's node; the buttons take their look from the tab template.
// Main thread only.
#include "gui/Widget.h"

#include <vector>

namespace vx::gui {

class CButtonWidget;
class CImageWidget;

class CTabWidget : public CWidget {
public:
    CTabWidget(std::string_view name, std::int32_t layer, std::uint32_t eventMask);
    ~CTabWidget() override;

    misc::FloatVector GetPreferredSize() const override;
    void OnEvent(const char* name, CBaseWidget* sender) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    // Sends "panel_selected" to the parent.
    virtual void FireChangeEvent();

    // An index that is not a tab (a negative one with a log line) or the
    // selected one changes nothing.
    void SelectPanel(int index);
    int GetSelectedPanel() const { return m_Selected; }
    int GetPanelCount() const { return static_cast<int>(m_Tabs.size()); }
    // Null for an index that is not a tab.
    CWidget* GetPanel(int index) const;
    CButtonWidget* GetTabButton(int index) const;
    CWidget* FindPanel(const misc::CInternedString& name) const;
    int FindPanelIndex(const misc::CInternedString& name) const;
    CImageWidget* GetBackground() const { return m_Background.get(); }

private:
    struct Tab {
        boost::intrusive_ptr<CButtonWidget> button;
        WidgetPtr panel;
    };
    void UpdatePanelSize();
    // The layer of an unselected tab's button: the first tab the highest.
    std::int32_t ButtonLayer(int index) const { return GetPanelCount() - index + 2; }

    boost::intrusive_ptr<CImageWidget> m_Background;
    std::vector<Tab> m_Tabs;
    int m_Selected = -1;
    float m_TabOffsetLeft = 0.0f;
    float m_TabOffsetRight = 0.0f;
    float m_TabOffsetBottom = 0.0f;
    bool m_AlignmentLeft = false;
};

} // namespace vx::gui
