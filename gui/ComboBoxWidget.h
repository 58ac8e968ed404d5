#pragma once
// A drop-down choice: a label showing the chosen line, a button beside it,
// and a list that opens below them. Choosing a line closes the list, shows
// the line and tells the parent "line_selected" (after the list's own
// "line_selected"); opening tells it "list_showed". A press outside closes
// the list without an event. Main thread only.
#include "gui/GuiSound.h"
#include "gui/Widget.h"

#include <string>

namespace vx::gui {

class CButtonWidget;
class CImageWidget;
class CLabelWidget;
class CListWidget;

class CComboBoxWidget : public CWidget {
public:
    CComboBoxWidget(std::string_view name, std::int32_t layer, std::uint32_t eventMask);
    ~CComboBoxWidget() override;

    void SetSize(float width, float height) override;
    misc::FloatVector GetPreferredSize() const override;
    void OnEvent(const char* name, CBaseWidget* sender) override;
    bool OnMouseDown(const misc::IntVector& point, int button, int modifiers, bool phase) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    virtual void FireChangeEvent();

    int GetLineCount() const;
    void AddLine(std::u16string_view text);
    std::u16string GetLineText(int index) const;
    int FindLine(std::u16string_view text) const;
    void SetLineText(int index, std::u16string_view text);
    void RemoveLine(int index);
    int GetSelectedLine() const;
    // Empties the list (and its selection) and the label; fires "line_selected".
    void Clear();
    void SetText(std::u16string_view text);
    void SetSelectedLine(int index, bool fire);
    void ShowList(bool show);
    bool IsListShown() const;

    CListWidget* GetList() const { return m_List.get(); }
    CLabelWidget* GetLabel() const { return m_Label.get(); }
    CButtonWidget* GetButton() const { return m_Button.get(); }

private:
    float ButtonHeight() const;

    boost::intrusive_ptr<CLabelWidget> m_Label;
    boost::intrusive_ptr<CButtonWidget> m_Button;
    boost::intrusive_ptr<CImageWidget> m_Background;
    boost::intrusive_ptr<CListWidget> m_List;
    SoundId m_OpenSound;
    SoundId m_SelectSound;
};

} // namespace vx::gui
