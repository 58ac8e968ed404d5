/*
 * Shows text lines over a background, tracks the hovered and the selected one, and scrolls them
 * with an optional bar. UpdateLayout decides whether the bar shows and how wide the background is,
 * then PositionLines places the labels; the bar's value counts lines and comes back through
 * OnEvent as the pixel offset m_ScrollOffset. Mouse handlers turn a point into an index with
 * LineAt, and SetSelectedLine recolours the lines and can tell the parent. m_HoveredLine and
 * m_SelectedLine index m_Lines, so code that removes lines has to adjust both. Load replaces the
 * constructor's parts.
 */
#include "gui/ListWidget.h"

#include "core/settings/SettingsGroup.h"
#include "core/text/Utf.h"
#include "graphics/Renderer.h"
#include "graphics/font/Font.h"
#include "gui/GuiXml.h"
#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "gui/ScrollWidget.h"
#include "gui/WidgetFactory.h"

#include <algorithm>

namespace vx::gui {

using misc::Color;
using misc::FloatVector;
using misc::IntVector;

namespace {
constexpr std::uint32_t kRightTopBottom = CWidget::kAnchorRight | CWidget::kAnchorTop | CWidget::kAnchorBottom;
} // namespace

CListWidget::CListWidget(const graphics::CImage& background, const boost::intrusive_ptr<CScrollWidget>& scroll,
                         const graphics::CFont* font, std::string_view name, std::int32_t layer,
                         std::uint32_t eventMask)
    : CWidget(name, layer, eventMask | kMouseMove | kMouseUp), m_Scroll(scroll), m_Font(font)
{
    m_Background = new CImageWidget(background, "", 0, 0);
    AttachParts();
}

// Defined here, where the label, image and scroll types are complete: releasing the intrusive
// pointers needs more than the header's forward declarations.
CListWidget::~CListWidget() = default;

void CListWidget::AttachParts()
{
    const float bar = m_Scroll ? m_Scroll->GetSize().X : 0.0f;
    const misc::IntVector image = m_Background->GetImage().GetSize();
    // Calls the base class, because this class's SetSize would lay out parts that are not attached
    // yet. An image of 200 x 150 beside a bar of 16 x 100 gives 216 x 150.
    CBaseWidget::SetSize(static_cast<float>(image.X) + bar,
                         std::max(static_cast<float>(image.Y), m_Scroll ? m_Scroll->GetSize().Y : 0.0f));
    m_Background->GetImage().SetFlags(m_Background->GetImage().GetFlags() | graphics::CImage::kNineSlice |
                                      graphics::CImage::kPixelSnap);
    m_Background->SetAnchor(CWidget::kAnchorAll);
    m_Background->SetSize(static_cast<float>(image.X), m_Size.Y);
    AddChild(m_Background);
    if (m_Scroll) {
        m_Scroll->AddFlags(kHidden | kDisabled);
        m_Scroll->SetValue(0.0f);
        m_Scroll->SetAnchor(kRightTopBottom);
        m_Scroll->SetPosition(m_Background->GetSize().X, 0.0f);
        m_Scroll->SetSize(m_Scroll->GetSize().X, m_Size.Y);
        AddChild(m_Scroll);
    }
}

// A 16-pixel font with label insets of 2 above and 2 below gives 20. The 0 without a font must not
// reach the division in UpdateLayout, which returns first.
float CListWidget::GetLineHeight() const
{
    return m_Font ? static_cast<float>(m_Font->GetPixelHeight()) + m_LabelInsets.Top + m_LabelInsets.Bottom : 0.0f;
}

Color CListWidget::GetColor(int index) const
{
    const auto it = m_Colors.find(index);
    return it == m_Colors.end() ? Color() : it->second;
}

bool CListWidget::ScrollVisible() const { return m_Scroll && !(m_Scroll->GetFlags() & kHidden); }

void CListWidget::UpdateLayout()
{
    if (!m_Font) return;
    if (m_Scroll) {
        const WidgetInsets in = GetInsets();
        // Not rounded: a list 200 high with margins of 5 and 5 and 20-pixel lines shows 9.5. Nine
        // lines keep the bar hidden; ten bring it up with a maximum of 10 and a page of 9.
        const float visible = (m_Size.Y - in.Top - in.Bottom) / GetLineHeight();
        if (m_Lines.empty()) {
            m_ScrollOffset = 0.0f;
            m_Scroll->SetValue(0.0f);
            m_Scroll->SetMaximum(0.0f);
        }
        if (static_cast<float>(m_Lines.size()) >= visible) {
            m_Background->SetSize(m_Size.X - m_Scroll->GetSize().X, m_Background->GetSize().Y);
            m_Scroll->ClearFlags(kHidden | kDisabled);
            m_Scroll->SetMaximum(static_cast<float>(m_Lines.size()));
            m_Scroll->SetPageSize(static_cast<float>(misc::TruncateToInt(visible)));
        } else {
            m_Scroll->AddFlags(kHidden | kDisabled);
            m_Background->SetSize(m_Size.X, m_Background->GetSize().Y);
        }
    }
    // Comes last, because the lines take their width from the background, which may just have been
    // resized.
    PositionLines();
}

void CListWidget::PositionLines()
{
    const WidgetInsets in = GetInsets();
    const float height = GetLineHeight();
    const float width = m_Background->GetSize().X;
    for (std::size_t i = 0; i < m_Lines.size(); ++i) {
        CLabelWidget& line = *m_Lines[i];
        line.SetInsets(
            {m_LabelInsets.Left + in.Left, m_LabelInsets.Right + in.Right, m_LabelInsets.Top, m_LabelInsets.Bottom});
        line.SetSize(width, height);
        line.SetPosition(0.0f, in.Top + static_cast<float>(i) * height - m_ScrollOffset);
    }
}

// Hover wins over selection when both fall on one line.
void CListWidget::UpdateLineColors()
{
    for (std::size_t i = 0; i < m_Lines.size(); ++i) {
        const int index = static_cast<int>(i);
        m_Lines[i]->SetColor(GetColor(index == m_HoveredLine    ? kTextOver
                                      : index == m_SelectedLine ? kTextSelected
                                                                : kTextNormal));
    }
}

void CListWidget::ClearHover()
{
    if (m_HoveredLine >= 0 && m_HoveredLine < GetLineCount()) m_Lines[m_HoveredLine]->SetColor(GetColor(kTextNormal));
    m_HoveredLine = -1;
}

void CListWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    if (m_Font) PositionLines();
    UpdateLayout();
}

void CListWidget::AddLine(std::u16string_view text)
{
    if (!m_Font) return;
    boost::intrusive_ptr<CLabelWidget> line(new CLabelWidget(m_Font, text, "", 0, 0));
    line->SetAlignment(m_Horizontal, m_Vertical);
    m_Lines.push_back(line);
    UpdateLayout();
}

void CListWidget::RemoveLine(int index)
{
    if (index < 0 || index >= GetLineCount()) return;
    if (index == m_HoveredLine)
        ClearHover();
    else if (index < m_HoveredLine)
        --m_HoveredLine;
    m_Lines.erase(m_Lines.begin() + index);
    if (index == m_SelectedLine)
        SetSelectedLine(-1, true);
    else if (index < m_SelectedLine)
        SetSelectedLine(m_SelectedLine - 1, true);
    UpdateLayout();
}

void CListWidget::Clear()
{
    ClearHover();
    m_Lines.clear();
    // Set directly, so unlike RemoveLine this sends no event.
    m_SelectedLine = -1;
    UpdateLayout();
}

std::u16string CListWidget::GetLineText(int index) const
{
    return index >= 0 && index < GetLineCount() ? m_Lines[index]->GetExpandedText() : std::u16string();
}

void CListWidget::SetLineText(int index, std::u16string_view text)
{
    if (index >= 0 && index < GetLineCount()) m_Lines[index]->SetText(text);
}

int CListWidget::FindLine(std::u16string_view text) const
{
    // The first exact match wins, compared with the same expanded text that GetLineText returns.
    for (std::size_t i = 0; i < m_Lines.size(); ++i)
        if (m_Lines[i]->GetExpandedText() == text) return static_cast<int>(i);
    return -1;
}

void CListWidget::SetSelectedLine(int index, bool fire)
{
    // -1 clears; any other value outside the lines is refused.
    if (index < -1 || index >= GetLineCount()) return;
    // Choosing the line already selected, or -1, still fires when asked, so a listener has to
    // expect -1 from GetSelectedLine.
    m_SelectedLine = index;
    UpdateLineColors();
    if (fire) FireChangeEvent();
}

void CListWidget::FireChangeEvent()
{
    if (m_Parent) m_Parent->OnEvent("line_selected", this);
}

void CListWidget::SetAlignment(int horizontal, int vertical)
{
    m_Horizontal = horizontal;
    m_Vertical = vertical;
    for (const auto& line : m_Lines) line->SetAlignment(horizontal, vertical);
}

void CListWidget::SetScrollValue(int value)
{
    // Counted in lines, and ignored while the bar is disabled. m_ScrollOffset follows when the
    // bar's value_changed reaches OnEvent.
    if (m_Scroll && !(m_Scroll->GetFlags() & kDisabled)) m_Scroll->SetValue(static_cast<float>(value));
}

int CListWidget::GetScrollValue() const
{
    return m_Scroll && !(m_Scroll->GetFlags() & kDisabled) ? misc::TruncateToInt(m_Scroll->GetValue()) : 0;
}

float CListWidget::GetScrollWidth() const { return m_Scroll ? m_Scroll->GetSize().X : 0.0f; }

float CListWidget::GetHeightForLines(int lines) const
{
    if (!m_Font) return 0.0f;
    const WidgetInsets in = GetInsets();
    return in.Top + in.Bottom + static_cast<float>(lines) * GetLineHeight();
}

int CListWidget::LineAt(const IntVector& point) const
{
    // Lines already stand below the top margin: only the left one is taken off.
    const FloatVector p(static_cast<float>(point.X) - GetInsets().Left, static_cast<float>(point.Y));
    for (std::size_t i = 0; i < m_Lines.size(); ++i) {
        const FloatVector at = m_Lines[i]->GetPosition(), size = m_Lines[i]->GetSize();
        // Upper bounds are exclusive, so neighbours never both match: with lines at 5 to 25 and 25
        // to 45, y = 25 belongs to the second.
        if (p.X >= at.X && p.X < at.X + size.X && p.Y >= at.Y && p.Y < at.Y + size.Y) return static_cast<int>(i);
    }
    return -1;
}

// The base class gets the click first. What it leaves at or beyond the background's right edge
// belongs to the visible bar and is reported as not handled. A click below the last line is taken,
// but plays no sound and keeps the selection.
bool CListWidget::OnMouseDown(const IntVector& point, int button, int modifiers, bool phase)
{
    if (CBaseWidget::OnMouseDown(point, button, modifiers, phase)) return true;
    if (ScrollVisible() && static_cast<float>(point.X) >= m_Background->GetSize().X) return false;
    const int line = LineAt(point);
    if (line >= 0) {
        PlayGuiSound(m_SelectSound);
        SetSelectedLine(line, true);
    }
    UpdateLineColors();
    return true;
}

// Hover is updated even when the base class took the move. With phase false the result is true
// whatever the base returned.
bool CListWidget::OnMouseMove(const IntVector& point, int modifiers, bool phase)
{
    const bool taken = CBaseWidget::OnMouseMove(point, modifiers, phase);
    m_HoveredLine = LineAt(point);
    UpdateLineColors();
    return !phase || taken;
}

// The wheel works over the whole list: what the base class leaves is converted to the bar's
// coordinates and passed to it. Without a bar the result is false.
bool CListWidget::OnMouseWheel(const IntVector& point, int notches, int modifiers, bool phase)
{
    if (CBaseWidget::OnMouseWheel(point, notches, modifiers, phase)) return true;
    if (!m_Scroll) return false;
    m_Scroll->OnMouseWheel(m_Scroll->ParentToLocal(point), notches, modifiers, phase);
    return true;
}

void CListWidget::OnEvent(const char* name, CBaseWidget* sender)
{
    CWidget::OnEvent(name, sender);
    // The null test matters for a list without a bar, where a null sender would equal m_Scroll. A
    // value of 2 with 20-pixel lines gives an offset of 40.
    if (EventIs(name, "value_changed") && sender && sender == m_Scroll.get() && m_Font) {
        m_ScrollOffset = std::max(0.0f, m_Scroll->GetValue() * GetLineHeight());
        PositionLines();
    }
}

void CListWidget::Draw(graphics::CRenderer& renderer)
{
    // Drawn before the clip is set, so the background and bar are not cut to the text area. The
    // selection comes next, to lie under the text.
    CBaseWidget::Draw(renderer);
    const WidgetInsets in = GetInsets();
    const float right = m_Size.X - in.Right - (ScrollVisible() ? m_Scroll->GetPreferredSize().X : 0.0f);
    renderer.ClipToRect(misc::FloatQuad(misc::FloatVector(in.Left, in.Top), misc::FloatVector(right, in.Top),
                                        misc::FloatVector(right, m_Size.Y - in.Bottom),
                                        misc::FloatVector(in.Left, m_Size.Y - in.Bottom)));
    if (m_SelectedLine >= 0 && m_SelectedLine < GetLineCount())
        renderer.FillQuad(m_Lines[m_SelectedLine]->GetQuad() + FloatVector(in.Left, 0.0f), GetColor(kSelection));
    // Lines wholly outside the band would be clipped away entirely: skipping
    // them keeps a long list as cheap as the lines that show.
    const float top = in.Top, bottom = m_Size.Y - in.Bottom;
    const auto lines = m_Lines;
    for (const auto& line : lines) {
        const float y = line->GetPosition().Y;
        if (y + line->GetSize().Y <= top || y >= bottom) continue;
        line->Render(renderer);
    }
}

// Height follows m_ListHeight, not the number of lines: 5 lines of 20 with margins of 5 and 5 ask
// for 110, unless the image or bar is taller. The bar's width is counted even while it is hidden,
// so its appearance takes no room from the text.
FloatVector CListWidget::GetPreferredSize() const
{
    const WidgetInsets in = GetInsets();
    float width = 0.0f;
    for (const auto& line : m_Lines) width = std::max(width, line->GetPreferredSize().X);
    if (m_Scroll) width += m_Scroll->GetPreferredSize().X;
    width += in.Left + in.Right;
    const misc::IntVector image = m_Background->GetImage().GetSize();
    width = std::max(width, static_cast<float>(image.X));
    float height = std::max(static_cast<float>(image.Y), m_Scroll ? m_Scroll->GetPreferredSize().Y : 0.0f);
    if (m_Font)
        height = std::max(height, static_cast<float>(misc::TruncateToInt(
                                      in.Top + in.Bottom + GetLineHeight() * static_cast<float>(m_ListHeight))));
    return {width, height};
}

// Looks come from the template; list_height, strings and selected come from the element itself.
// The font must be read before the strings, since AddLine does nothing without one, and the lines,
// bar and background must exist before GetPreferredSize is asked.
void CListWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& tmpl = FindTemplate(templates, "list_template", node);
    if (tmpl.HasValue(core::SettingsKey("sound_on_select")))
        m_SelectSound = tmpl.GetValue(core::SettingsKey("sound_on_select"));
    WidgetInsets margins;
    ReadInsetsChild(tmpl, "insets", margins.Left, margins.Top, margins.Right, margins.Bottom);
    SetInsets(margins);
    ReadInsetsChild(tmpl, "label_insets", m_LabelInsets.Left, m_LabelInsets.Top, m_LabelInsets.Right,
                    m_LabelInsets.Bottom);
    // The order has to match ColorIndex, because the position in this array becomes the key in
    // m_Colors.
    const char* colors[4] = {"color_text_normal", "color_text_selected", "color_text_over", "color_selection"};
    for (int i = 0; i < 4; ++i) {
        Color c(0, 0, 0, 0);
        ReadColorKey(tmpl, colors[i], c);
        m_Colors[i] = c;
    }
    m_Font = FindTemplateFont(tmpl, "font");
    int lines = 0;
    ReadIntKey(node, "list_height", lines);
    SetListHeight(lines);

    // The parts made by the constructor give way to the declared ones.
    for (const WidgetPtr& child : ChildList(m_Children)) RemoveChild(child);
    DropRemovedChildren();
    m_Scroll.reset();
    if (!tmpl.GetValue(core::SettingsKey("scroll_template")).empty()) {
        const graphics::CImage none;
        m_Scroll = new CScrollWidget(none, none, none, none, true, "", 0, 0);
        m_Scroll->Load(tmpl, templates);
        m_Scroll->AddFlags(kHidden | kDisabled);
        m_Scroll->SetWheelFactor(1.0f);
        if (m_Font) m_Scroll->SetButtonStep(1.0f);
    }
    // AddLine lays out the list, which uses m_Background. The old one is no longer a child but is
    // still held, and has to stay until it is replaced below.
    if (const core::CSettingsGroupPtr strings = node.FindChild(core::SettingsKey("strings")))
        for (const core::CSettingsGroupPtr& s : strings->GetChildren())
            if (s->GetName() == "string") AddLine(core::AnsiToWide(s->GetValue(core::SettingsKey("text"))));

    m_Background = new CImageWidget(tmpl.GetValue(core::SettingsKey("background")).c_str(), "", 0, 0);
    const FloatVector preferred = GetPreferredSize();
    CBaseWidget::SetSize(preferred.X, preferred.Y);
    m_Background->GetImage().SetFlags(m_Background->GetImage().GetFlags() | graphics::CImage::kNineSlice |
                                      graphics::CImage::kPixelSnap);
    m_Background->SetAnchor(CWidget::kAnchorAll);
    // Leaves room for the bar; UpdateLayout widens the background again if the bar stays hidden.
    m_Background->SetSize(m_Size.X - GetScrollWidth(), m_Size.Y);
    AddChild(m_Background);
    if (m_Scroll) {
        m_Scroll->SetValue(0.0f);
        m_Scroll->SetAnchor(kRightTopBottom);
        m_Scroll->SetPosition(m_Background->GetSize().X, 0.0f);
        m_Scroll->SetSize(m_Scroll->GetSize().X, m_Size.Y);
        AddChild(m_Scroll);
    }
    UpdateLayout();

    const std::string& j = tmpl.GetValue(core::SettingsKey("justification"));
    // Words are found anywhere in the value, and center serves an axis only if no other word
    // claims it: "top center" gives horizontal 0 and vertical -1. An axis with no word keeps its
    // setting.
    const auto has = [&j](const char* word) { return j.find(word) != std::string::npos; };
    int horizontal = m_Horizontal, vertical = m_Vertical;
    if (has("left"))
        horizontal = -1;
    else if (has("right"))
        horizontal = 1;
    else if (has("center"))
        horizontal = 0;
    if (has("top"))
        vertical = -1;
    else if (has("bottom"))
        vertical = 1;
    else if (has("center"))
        vertical = 0;
    SetAlignment(horizontal, vertical);

    // Defaults to the first line. In an empty list 0 is out of range, so SetSelectedLine refuses
    // it and no event is sent.
    int selected = 0;
    ReadIntKey(node, "selected", selected);
    SetSelectedLine(selected, true);
    CWidget::Load(node, templates);
}

} // namespace vx::gui
