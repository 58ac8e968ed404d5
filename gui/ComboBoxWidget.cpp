/*
 * Combines a label, a button and a drop-down list into one selection box. Pressing the label or
 * releasing the button toggles the list through ShowList, which also makes the box taller or
 * shorter. A picked line comes back from the list as an event; OnEvent then closes the list,
 * copies the text to the label and tells the parent. The list exists from construction on, while
 * label, button and background are null until Load, hence the null checks.
 */
#include "gui/ComboBoxWidget.h"

#include "core/settings/SettingsGroup.h"
#include "core/text/Utf.h"
#include "gui/ButtonWidget.h"
#include "gui/GuiXml.h"
#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "gui/ListWidget.h"
#include "gui/ScrollWidget.h"
#include "gui/WidgetFactory.h"

#include <algorithm>

namespace vx::gui {

using misc::FloatVector;
using misc::IntVector;

namespace {
constexpr std::uint32_t kLeftRightTop = CWidget::kAnchorLeft | CWidget::kAnchorRight | CWidget::kAnchorTop;

bool Inside(const CBaseWidget* w, const IntVector& p) { return w && w->GetQuad().Contains(FloatVector(p)); }
} // namespace

CComboBoxWidget::CComboBoxWidget(std::string_view name, std::int32_t layer, std::uint32_t eventMask)
    : CWidget(name, layer, eventMask | kMouseDown),
      m_List(new CListWidget(graphics::CImage(), nullptr, nullptr, "", 0, 0))
{}

CComboBoxWidget::~CComboBoxWidget() = default;

float CComboBoxWidget::ButtonHeight() const { return m_Button ? m_Button->GetSize().Y : 0.0f; }

bool CComboBoxWidget::IsListShown() const
{
    // ShowList sets and clears both flags together; a list with just one of them still counts as
    // shown.
    return (m_List->GetFlags() & (kHidden | kDisabled)) != (kHidden | kDisabled);
}

int CComboBoxWidget::GetLineCount() const { return m_List->GetLineCount(); }
void CComboBoxWidget::AddLine(std::u16string_view text) { m_List->AddLine(text); }
std::u16string CComboBoxWidget::GetLineText(int index) const { return m_List->GetLineText(index); }
int CComboBoxWidget::FindLine(std::u16string_view text) const { return m_List->FindLine(text); }
void CComboBoxWidget::SetLineText(int index, std::u16string_view text) { m_List->SetLineText(index, text); }
void CComboBoxWidget::RemoveLine(int index) { m_List->RemoveLine(index); }
int CComboBoxWidget::GetSelectedLine() const { return m_List->GetSelectedLine(); }

void CComboBoxWidget::FireChangeEvent()
{
    if (m_Parent) m_Parent->OnEvent("line_selected", this);
}

void CComboBoxWidget::SetText(std::u16string_view text)
{
    if (m_Label) m_Label->SetText(text);
    // The parent hears "line_selected" for any text set here, including the empty one from Clear.
    FireChangeEvent();
}

void CComboBoxWidget::Clear()
{
    m_List->Clear();
    SetText(u"");
}

void CComboBoxWidget::SetSelectedLine(int index, bool fire)
{
    m_List->SetSelectedLine(index, fire);
    // With fire set, closing the list and updating the label are left to OnEvent, which reacts to
    // the list's own event. Without it both happen here and the parent is not told.
    if (fire) return;
    ShowList(false);
    if (m_Label) m_Label->SetText(m_List->GetLineText(m_List->GetSelectedLine()));
}

void CComboBoxWidget::ShowList(bool show)
{
    if (show) {
        // The flags must change before SetSize, which works out the height from IsListShown. With
        // a button 24 high and a list of 120, the box is 144 high when open and 24 when closed.
        m_List->ClearFlags(kHidden | kDisabled);
        SetSize(m_Size.X, ButtonHeight() + m_List->GetSize().Y);
        m_List->SetPosition(0.0f, ButtonHeight());
        if (m_Parent) m_Parent->OnEvent("list_showed", this);
    } else {
        m_List->AddFlags(kHidden | kDisabled);
        SetSize(m_Size.X, ButtonHeight());
    }
}

void CComboBoxWidget::SetSize(float width, float height)
{
    // The height asked for is ignored, so callers control only the width.
    height = ButtonHeight() + (IsListShown() ? m_List->GetSize().Y : 0.0f);
    CBaseWidget::SetSize(width, height);
}

FloatVector CComboBoxWidget::GetPreferredSize() const
{
    // The list's scroll bar sits below the button, so its width is not counted. A list of 116 with
    // a bar of 16, a narrower label and background, and a button of 20 give 120.
    float width = m_List->GetPreferredSize().X - m_List->GetScrollWidth();
    if (m_Background) width = std::max(width, static_cast<float>(m_Background->GetImage().GetSize().X));
    if (m_Label) width = std::max(width, m_Label->GetPreferredSize().X);
    const FloatVector button = m_Button ? m_Button->GetPreferredSize() : FloatVector();
    return {width + button.X, button.Y};
}

void CComboBoxWidget::OnEvent(const char* name, CBaseWidget* sender)
{
    CWidget::OnEvent(name, sender);
    // Before Load m_Button is null, and a null sender would compare equal to it.
    if (!sender) return;
    if (sender == m_List.get() && EventIs(name, "line_selected")) {
        // Closing first means the parent finds the box already folded when SetText sends its
        // event.
        ShowList(false);
        SetText(m_List->GetLineText(m_List->GetSelectedLine()));
    } else if (sender == m_Button.get() && EventIs(name, "pressed")) {
        ShowList(!IsListShown());
    }
}

bool CComboBoxWidget::OnMouseDown(const IntVector& point, int button, int modifiers, bool phase)
{
    // Taken before the children see the press, so that a change afterwards shows that the press on
    // the list closed it.
    const std::uint32_t listFlags = m_List->GetFlags();
    bool result = CBaseWidget::OnMouseDown(point, button, modifiers, false);
    const bool onLabel = Inside(m_Label.get(), point);
    const bool onButton = Inside(m_Button.get(), point);
    const bool onList = Inside(m_List.get(), point);
    // Only the label toggles the list here; the button does it through its "pressed" event on
    // release.
    if (!phase && onLabel) {
        if (!IsListShown()) {
            PlayGuiSound(m_OpenSound);
            ShowList(true);
        } else {
            ShowList(false);
        }
        result = true;
    }
    if (!phase && listFlags != m_List->GetFlags() && onList && !onButton && !onLabel) PlayGuiSound(m_SelectSound);
    if (!onLabel && !onList && !onButton && IsListShown()) ShowList(false);
    return result;
}

void CComboBoxWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& tmpl = FindTemplate(templates, "combobox_template", node);
    if (tmpl.HasValue(core::SettingsKey("sound_on_open")))
        m_OpenSound = tmpl.GetValue(core::SettingsKey("sound_on_open"));
    if (tmpl.HasValue(core::SettingsKey("sound_on_select")))
        m_SelectSound = tmpl.GetValue(core::SettingsKey("sound_on_select"));

    // Walks a copy, because RemoveChild may change m_Children during the loop.
    for (const WidgetPtr& child : ChildList(m_Children)) RemoveChild(child);
    DropRemovedChildren();

    m_Button = new CButtonWidget(graphics::CImage(), nullptr, "", 0, 0);
    m_Button->Load(tmpl, templates);
    m_Label = new CLabelWidget();
    m_Label->Load(tmpl, templates);
    WidgetInsets insets;
    ReadInsetsChild(tmpl, "label_insets", insets.Left, insets.Top, insets.Right, insets.Bottom);
    m_Label->SetInsets(insets);
    m_Background = new CImageWidget(tmpl.GetValue(core::SettingsKey("back_image")).c_str(), "", 0, 0);
    m_Background->GetImage().SetFlags(m_Background->GetImage().GetFlags() | graphics::CImage::kNineSlice |
                                      graphics::CImage::kPixelSnap);
    m_List = new CListWidget(graphics::CImage(), nullptr, nullptr, "", 0, kMouseWheel);
    m_List->Load(tmpl, templates);
    int lines = 0;
    ReadIntKey(node, "list_height", lines);
    m_List->SetListHeight(lines);
    // Hidden before the SetSize below, so that the box starts at its closed height.
    m_List->AddFlags(kHidden | kDisabled);
    m_Label->SetColor(m_List->GetColor(CListWidget::kTextNormal));

    if (const core::CSettingsGroupPtr strings = node.FindChild(core::SettingsKey("strings")))
        for (const core::CSettingsGroupPtr& s : strings->GetChildren())
            if (s->GetName() == "string") m_List->AddLine(core::AnsiToWide(s->GetValue(core::SettingsKey("text"))));

    const FloatVector preferred = GetPreferredSize();
    SetSize(preferred.X, preferred.Y);
    const float labelWidth = m_Size.X - m_Button->GetSize().X;
    m_Label->SetSize(labelWidth, m_Label->GetSize().Y);
    m_Label->SetAnchor(kLeftRightTop);
    m_Background->SetSize(labelWidth, m_Background->GetSize().Y);
    m_Background->SetAnchor(kLeftRightTop);
    m_Button->SetAnchor(kAnchorRight | kAnchorTop);
    m_Button->SetPosition(labelWidth, 0.0f);
    // With a box of 120 and a button of 20, the label gets 100 and a list with a 16 wide scroll
    // bar 116, reaching under the button.
    m_List->SetSize(labelWidth + m_List->GetScrollWidth(), m_List->GetPreferredSize().Y);
    m_List->SetAnchor(kLeftRightTop);

    // The background goes in first to lie beneath the label.
    AddChild(m_Background);
    AddChild(m_Label);
    AddChild(m_Button);
    AddChild(m_List);

    int selected = 0;
    ReadIntKey(node, "selected", selected);
    SetSelectedLine(selected, true);
    CWidget::Load(node, templates);
}

} // namespace vx::gui
