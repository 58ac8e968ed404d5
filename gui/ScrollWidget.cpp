/*
 * Turns clicks, drags and wheel notches into one scroll value and draws that value as the place
 * and length of the thumb. Build makes the four parts and Arrange lays them out; both work in
 * "along" and "across" terms, so one set of formulas serves both directions. The mouse handlers
 * let the child buttons act first and then compare button states to learn what happened. User
 * input ends in SetValue, which clamps, moves the thumb and tells the parent, while changes of
 * maximum, page or size only refit the thumb.
 */
#include "gui/ScrollWidget.h"

#include "core/settings/SettingsGroup.h"
#include "gui/ButtonWidget.h"
#include "gui/GuiXml.h"
#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "gui/WidgetFactory.h"

#include <algorithm>
#include <cmath>

namespace vx::gui {

using misc::FloatVector;
using misc::IntVector;

CScrollWidget::CScrollWidget(const graphics::CImage& track, const graphics::CImage& thumb, const graphics::CImage& up,
                             const graphics::CImage& down, bool vertical, std::string_view name, std::int32_t layer,
                             std::uint32_t eventMask)
    : CWidget(name, layer, eventMask | kMouseMove | kMouseUp), m_Vertical(vertical)
{
    Build(track, thumb, up, down);
}

// Defined here because the header only declares the button and image classes, and releasing the
// pointers needs the full types.
CScrollWidget::~CScrollWidget() = default;

void CScrollWidget::Build(const graphics::CImage& track, const graphics::CImage& thumb, const graphics::CImage& up,
                          const graphics::CImage& down)
{
    m_Track = new CImageWidget(track, "", 0, 0);
    m_Track->GetImage().SetFlags(m_Track->GetImage().GetFlags() | graphics::CImage::kNineSlice |
                                 graphics::CImage::kPixelSnap);
    m_Thumb = new CButtonWidget(thumb, nullptr, "", 0, 0);
    m_Up = new CButtonWidget(up, nullptr, "", 0, 0);
    m_Down = new CButtonWidget(down, nullptr, "", 0, 0);
    const FloatVector size = GetPreferredSize();
    // The base version is called because this class's SetSize would keep an old thickness when
    // Load builds the bar again with other images.
    CBaseWidget::SetSize(size.X, size.Y);
    Arrange();
    for (const WidgetPtr& child : {WidgetPtr(m_Track), WidgetPtr(m_Thumb), WidgetPtr(m_Up), WidgetPtr(m_Down)})
        AddChild(child);
    UpdateThumbSize();
}

void CScrollWidget::Arrange()
{
    const float across = Across(m_Size);
    const FloatVector up = m_Up->GetSize(), down = m_Down->GetSize();
    // The track gets what the arrows leave: a bar 200 long with arrows of 20 has a track of 160
    // starting at 20, and the down arrow at 180.
    const float length = Along(m_Size) - Along(up) - Along(down);
    m_Up->SetPosition(Make(0, (across - Across(up)) / 2).X, Make(0, (across - Across(up)) / 2).Y);
    const FloatVector trackAt = Make(Along(up), 0);
    m_Track->SetPosition(trackAt.X, trackAt.Y);
    const FloatVector trackSize = Make(length, across);
    m_Track->SetSize(trackSize.X, trackSize.Y);
    const FloatVector downAt = Make(Along(up) + length, (across - Across(down)) / 2);
    m_Down->SetPosition(downAt.X, downAt.Y);
    const FloatVector thumbAt = Make(Along(m_Thumb->GetPosition()), (across - Across(m_Thumb->GetSize())) / 2);
    m_Thumb->SetPosition(thumbAt.X, thumbAt.Y);
    // SetSize does not call Arrange again, so these anchors are what fits the track and the far
    // arrow to a new length.
    m_Track->SetAnchor(m_Vertical ? kAnchorTop | kAnchorBottom : kAnchorLeft | kAnchorRight);
    m_Thumb->SetAnchor(m_Vertical ? kAnchorTop : kAnchorLeft);
    m_Up->SetAnchor(m_Vertical ? kAnchorTop : kAnchorLeft);
    m_Down->SetAnchor(m_Vertical ? kAnchorBottom : kAnchorRight);
}

float CScrollWidget::TrackLength() const { return Along(m_Track->GetSize()); }

void CScrollWidget::UpdateThumbSize()
{
    // The thumb covers the visible share of the track: 160 x 10 / 100 gives 16. The setters keep
    // m_Maximum at 1 or more, so the division is defined.
    const float length = std::ceil(TrackLength() * m_PageSize / m_Maximum);
    const FloatVector size = Make(length, Across(m_Thumb->GetSize()));
    m_Thumb->SetSize(size.X, size.Y);
    UpdateThumbPosition();
}

void CScrollWidget::UpdateThumbPosition()
{
    // With the track at 20 and 160 long, value 45 of 100 puts the thumb at 92. At the top value,
    // 90 for a page of 10, it starts at 164 and ends at 180, flush with the track.
    const float along = Along(m_Track->GetPosition()) + TrackLength() * m_Value / m_Maximum;
    const FloatVector at = Make(along, Across(m_Thumb->GetPosition()));
    m_Thumb->SetPosition(at.X, at.Y);
}

void CScrollWidget::FireChangeEvent()
{
    if (m_Parent) m_Parent->OnEvent("value_changed", this);
}

void CScrollWidget::SetValue(float value)
{
    const float top = m_Maximum - m_PageSize;
    // NaN ends at 0 too.
    m_Value = value > 0.0f ? std::min(value, top) : 0.0f;
    UpdateThumbPosition();
    FireChangeEvent();
}

void CScrollWidget::SetMaximum(float maximum)
{
    // Written so that NaN also becomes 1.
    maximum = maximum >= 1.0f ? maximum : 1.0f;
    // Keeps the relative place: 20 of 100 becomes 40 of 200. It must run before m_Maximum is
    // overwritten.
    m_Value *= maximum / m_Maximum;
    m_Maximum = maximum;
    if (m_Maximum < m_PageSize) m_PageSize = m_Maximum;
    UpdateThumbSize();
}

void CScrollWidget::SetPageSize(float pageSize)
{
    m_PageSize = pageSize >= 1.0f ? std::min(pageSize, m_Maximum) : 1.0f;
    UpdateThumbSize();
}

void CScrollWidget::SetSize(float width, float height)
{
    // Once set, the thickness is fixed; a caller can change only the length.
    if (m_Vertical && m_Size.X != 0.0f) width = m_Size.X;
    if (!m_Vertical && m_Size.Y != 0.0f) height = m_Size.Y;
    CBaseWidget::SetSize(width, height);
    if (m_Thumb) UpdateThumbSize();
}

FloatVector CScrollWidget::GetPreferredSize() const
{
    const FloatVector up = m_Up->GetPreferredSize(), down = m_Down->GetPreferredSize();
    const FloatVector thumb = m_Thumb->GetPreferredSize();
    const FloatVector track(m_Track->GetImage().GetSize());
    if (m_Vertical) return {std::max({up.X, down.X, track.X}), std::max(track.Y, thumb.Y) + up.Y + down.Y};
    return {std::max(track.X, thumb.X) + up.X + down.X, std::max({up.Y, down.Y, track.Y})};
}

bool CScrollWidget::OnMouseDown(const IntVector& point, int button, int modifiers, bool phase)
{
    // Taken before the base call, which may press the thumb; only a fresh press starts a drag.
    const bool thumbWasPressed = m_Thumb->GetState() == CButtonWidget::kPressed;
    if (!CBaseWidget::OnMouseDown(point, button, modifiers, phase)) {
        const FloatVector at = m_Track->GetPosition(), size = m_Track->GetSize();
        const FloatVector p(point);
        if (!(p.X >= at.X && p.X < at.X + size.X && p.Y >= at.Y && p.Y < at.Y + size.Y)) return false;
        PlayGuiSound(m_SetValueSound);
        // No child took the press, so it pages: with the thumb at 92 and a page of 10, a press at
        // 150 takes 45 to 55 and one at 50 takes it to 35.
        SetValue(Along(m_Thumb->GetPosition()) <= Along(point) ? m_Value + m_PageSize : m_Value - m_PageSize);
        return true;
    }
    if (!thumbWasPressed && m_Thumb->GetState() == CButtonWidget::kPressed) {
        PlayGuiSound(m_DragSound);
        // Remembers where the thumb was gripped, so that it does not jump to the pointer on the
        // first move.
        m_DragOffset = Along(point) - Along(m_Thumb->GetPosition());
    }
    return true;
}

bool CScrollWidget::OnMouseMove(const IntVector& point, int modifiers, bool phase)
{
    CBaseWidget::OnMouseMove(point, modifiers, phase);
    if (m_Thumb->GetState() != CButtonWidget::kPressed) return false;
    // The thumb's free travel stands for 0 to maximum less page. With a travel of 144, pointer 97,
    // grip 5 and track start 20, the value is 72 x 90 / 144 = 45. A thumb that fills the track has
    // no travel, and returning early avoids dividing by zero.
    const float free = TrackLength() - Along(m_Thumb->GetSize());
    if (std::fabs(free) < 0.01f) return false;
    SetValue((Along(point) - m_DragOffset - Along(m_Track->GetPosition())) * (m_Maximum - m_PageSize) / free);
    return true;
}

bool CScrollWidget::OnMouseUp(const IntVector& point, int button, int modifiers, bool phase)
{
    // A release shows only as a change from pressed to not pressed across the base call, so the
    // states are saved first.
    const int up = m_Up->GetState(), down = m_Down->GetState(), thumb = m_Thumb->GetState();
    constexpr int pressed = CButtonWidget::kPressed;
    if (!CBaseWidget::OnMouseUp(point, button, modifiers, phase)) return false;
    if (up == pressed && m_Up->GetState() != pressed) {
        PlayGuiSound(m_ButtonSound);
        SetValue(m_Value - m_ButtonStep);
    } else if (down == pressed && m_Down->GetState() != pressed) {
        PlayGuiSound(m_ButtonSound);
        SetValue(m_Value + m_ButtonStep);
    } else if (thumb == pressed && m_Thumb->GetState() != pressed) {
        PlayGuiSound(m_DragSound);
    }
    return true;
}

bool CScrollWidget::OnMouseWheel(const IntVector& point, int notches, int modifiers, bool phase)
{
    // Positive notches lower the value: 2 notches at factor 3 take 45 to 39. The event counts as
    // handled even at either end.
    if (!CBaseWidget::OnMouseWheel(point, notches, modifiers, phase))
        SetValue(m_Value - static_cast<float>(notches) * m_WheelFactor);
    return true;
}

void CScrollWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    // Walks a separate list, since RemoveChild works on m_Children itself.
    for (const WidgetPtr& child : ChildList(m_Children)) RemoveChild(child);
    DropRemovedChildren();

    const core::CSettingsGroup& tmpl = FindTemplate(templates, "scroll_template", node);
    if (tmpl.HasValue(core::SettingsKey("sound_on_drag_and_drop")))
        m_DragSound = tmpl.GetValue(core::SettingsKey("sound_on_drag_and_drop"));
    if (tmpl.HasValue(core::SettingsKey("sound_on_button_press")))
        m_ButtonSound = tmpl.GetValue(core::SettingsKey("sound_on_button_press"));
    if (tmpl.HasValue(core::SettingsKey("sound_on_set_value")))
        m_SetValueSound = tmpl.GetValue(core::SettingsKey("sound_on_set_value"));
    // Must be known before Build, whose layout depends on the direction.
    ReadBoolKey(tmpl, "vertical", m_Vertical);
    const auto image = [&tmpl](const char* key) {
        return graphics::CImage::CImageFromName(tmpl.GetValue(core::SettingsKey(key)).c_str());
    };
    Build(image("back_image"), image("thumb_image"), image("top_image"), image("bottom_image"));

    float maximum = 0.0f, page = 0.0f, value = 0.0f;
    ReadFloatKey(node, "max_value", maximum);
    ReadFloatKey(node, "page_size", page);
    ReadFloatKey(node, "value", value);
    // The order matters, as each call limits the next: a page of 10 set while the maximum is still
    // 1 would be cut to 1.
    SetMaximum(maximum);
    SetPageSize(page);
    SetValue(value);
    // Reset first, so that a second Load does not start from the previous steps.
    m_WheelFactor = 1.0f;
    m_ButtonStep = 1.0f;
    ReadFloatKey(node, "mouse_wheel_k", m_WheelFactor);
    ReadFloatKey(node, "button_value", m_ButtonStep);
    CWidget::Load(node, templates);
}

} // namespace vx::gui
