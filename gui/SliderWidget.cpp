/*
 * Holds two mouse-driven controls that report changes to their parent by named events. The slider
 * maps the pointer's x to a value and back to a thumb position, using the same insets and thumb
 * width both ways, so PlaceThumb and FollowPointer must stay in step. The check box keeps its
 * state apart from its looks: SetChecked and SetGray choose which images show and which way the
 * timer runs, and Update turns the timer into the check's opacity. Both can be built from images
 * directly or through Load, which makes new parts from a template and then sets the starting
 * value.
 */
#include "gui/SliderWidget.h"

#include "core/settings/SettingsGroup.h"
#include "gui/GuiXml.h"
#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "gui/WidgetFactory.h"

#include <algorithm>

namespace vx::gui {

using misc::Color;
using misc::FloatVector;
using misc::IntVector;

namespace {

// The right and bottom edges are outside: a rectangle at 10 with size 20 holds 10 to 29, and one
// of zero size holds nothing.
bool InRect(const FloatVector& at, const FloatVector& size, const IntVector& p)
{
    const FloatVector q(p);
    return q.X >= at.X && q.X < at.X + size.X && q.Y >= at.Y && q.Y < at.Y + size.Y;
}
} // namespace

// ---- CSliderWidget ----

CSliderWidget::CSliderWidget(const graphics::CImage& track, const graphics::CImage& thumb, std::string_view name,
                             std::int32_t layer, std::uint32_t eventMask)
    : CWidget(name, layer, eventMask | kMouseMove | kMouseUp)
{
    Attach(track, thumb);
}

// Needs the full image widget type, which the header only declares.
CSliderWidget::~CSliderWidget() = default;

void CSliderWidget::Attach(const graphics::CImage& track, const graphics::CImage& thumb)
{
    m_Track = new CImageWidget(track, "", 0, 0);
    m_Track->SetAnchor(CWidget::kAnchorAll);
    m_Thumb = new CImageWidget(thumb, "", 0, 0);
    const IntVector natural = m_Track->GetImage().GetSize();
    // Both parts must exist by now, because SetSize takes its height from the taller image. A
    // track image 200 x 10 with a thumb image 20 x 24 gives a slider of 200 x 24.
    SetSize(static_cast<float>(natural.X), static_cast<float>(natural.Y));
    m_Thumb->SetPosition(0.0f, (m_Size.Y - m_Thumb->GetSize().Y) / 2.0f);
    m_Thumb->SetAnchor(kAnchorLeft | kAnchorTop);
    m_Thumb->GetImage().SetFlags(m_Thumb->GetImage().GetFlags() | graphics::CImage::kPixelSnap);
    m_Track->GetImage().SetFlags(m_Track->GetImage().GetFlags() | graphics::CImage::kNineSlice |
                                 graphics::CImage::kPixelSnap);
    // Centres the track in the final height, so a track 10 high in a slider of 24 sits at 7.
    m_Track->SetPosition(0.0f, (m_Size.Y - m_Track->GetSize().Y) / 2.0f);
    AddChild(m_Track);
    AddChild(m_Thumb);
    PlaceThumb();
}

void CSliderWidget::PlaceThumb()
{
    if (!m_Thumb) return;
    const WidgetInsets in = GetInsets();
    // The thumb's left edge travels this far. A width of 200, insets of 5 and a thumb of 20 leave
    // 170, so value 0.5 puts the thumb at 5 + 85 = 90.
    const float range = m_Size.X - in.Left - in.Right - m_Thumb->GetSize().X;
    m_Thumb->SetPosition(in.Left + range * m_Value, m_Thumb->GetPosition().Y);
}

void CSliderWidget::SetValue(float value, bool notify)
{
    // The comparison is false for NaN, which therefore becomes 0.
    m_Value = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
    PlaceThumb();
    if (notify) FireChangeEvent();
}

void CSliderWidget::FireChangeEvent()
{
    if (m_Parent) m_Parent->OnEvent("value_changed", this);
}

void CSliderWidget::FollowPointer(int x)
{
    const WidgetInsets in = GetInsets();
    const float thumb = m_Thumb->GetSize().X;
    const float range = m_Size.X - in.Left - in.Right - thumb;
    // Half the thumb is taken off so that its centre lands under the pointer: x = 100 with inset 5
    // and thumb 20 gives 85, and 85 / 170 is 0.5. The upper bound is held at 0 or more because
    // std::clamp needs ordered limits.
    const float t = std::clamp(static_cast<float>(x) - in.Left - thumb / 2.0f, 0.0f, std::max(range, 0.0f));
    // A drag step reaches the slider in both input phases: only the one that
    // changes the value tells the parent.
    const float old = m_Value;
    // Silent here, so that the comparison below alone decides about the event. With no room to
    // travel the value is 0.
    SetValue(range > 0.0f ? t / range : 0.0f, false);
    if (m_Value != old) FireChangeEvent();
}

void CSliderWidget::SetSize(float width, float)
{
    CBaseWidget::SetSize(width, GetPreferredSize().Y);
    PlaceThumb();
}

FloatVector CSliderWidget::GetPreferredSize() const
{
    if (!m_Track) return {};
    // Uses the image sizes, not the widget sizes, so the result does not depend on how far the
    // track has been stretched.
    const IntVector track = m_Track->GetImage().GetSize();
    const IntVector thumb = m_Thumb ? m_Thumb->GetImage().GetSize() : IntVector();
    return {static_cast<float>(track.X), static_cast<float>(std::max(track.Y, thumb.Y))};
}

bool CSliderWidget::OnMouseDown(const IntVector& point, int button, int modifiers, bool phase)
{
    CBaseWidget::OnMouseDown(point, button, modifiers, phase);
    // The thumb lies over the track, so it is tested first. Pressing it starts a drag and leaves
    // the value alone; pressing the bare track moves the value at once but starts no drag.
    if (InRect(m_Thumb->GetPosition(), m_Thumb->GetSize(), point)) {
        m_Dragging = true;
    } else if (InRect({0.0f, m_Track->GetPosition().Y}, {m_Size.X, m_Track->GetSize().Y}, point)) {
        FollowPointer(point.X);
    } else {
        return false;
    }
    PlayGuiSound(m_Sound);
    return true;
}

bool CSliderWidget::OnMouseMove(const IntVector& point, int modifiers, bool phase)
{
    CBaseWidget::OnMouseMove(point, modifiers, phase);
    if (!m_Dragging) return false;
    FollowPointer(point.X);
    return true;
}

bool CSliderWidget::OnMouseUp(const IntVector& point, int button, int modifiers, bool phase)
{
    CBaseWidget::OnMouseUp(point, button, modifiers, phase);
    if (!m_Dragging) return false;
    // The release point counts as the last drag step. Once m_Dragging is cleared, a further
    // release is ignored and makes no sound.
    FollowPointer(point.X);
    PlayGuiSound(m_Sound);
    m_Dragging = false;
    return true;
}

void CSliderWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& tmpl = FindTemplate(templates, "slider_template", node);
    m_Sound = tmpl.GetValue(core::SettingsKey("sound"));
    WidgetInsets in;
    ReadInsetsChild(tmpl, "insets", in.Left, in.Top, in.Right, in.Bottom);
    // Set before Attach, since placing the thumb reads the insets.
    SetInsets(in);
    const auto image = [&tmpl](const char* key) {
        return graphics::CImage::CImageFromName(tmpl.GetValue(core::SettingsKey(key)).c_str());
    };
    Attach(image("slider_image"), image("thumb_image"));
    float value = 0.0f;
    ReadFloatKey(node, "value", value);
    // Tells the parent, if there is one, even when the loaded value equals the old one.
    SetValue(value, true);
    CWidget::Load(node, templates);
}

// ---- CCheckboxWidget ----

CCheckboxWidget::CCheckboxWidget(const graphics::CImage& box, const graphics::CImage& check,
                                 const graphics::CFont* font, std::u16string_view text, std::string_view name,
                                 std::int32_t layer, std::uint32_t eventMask)
    : CWidget(name, layer, eventMask | kMouseMove), m_CheckTimer(core::CTimeSystem::Instance().CreateTimer())
{
    m_Box = new CImageWidget(box, "", 0, 0);
    m_Check = new CImageWidget(check, "", 0, 0);
    m_Label = new CLabelWidget(font, text, "", 0, 0);
    m_CheckTimer->SetSpeed(-1.0f);
    m_CheckTimer->Pause(true);
    Arrange();
    AddChild(m_Label);
    AddChild(m_Box);
    AddChild(m_Check);
    Color c = m_Check->GetColor();
    c.A = 0;
    m_Check->SetColor(c);
    // No check time is set yet, so this hides the check through its flag, not by fading.
    SetChecked(false, true);
}

CCheckboxWidget::~CCheckboxWidget() = default;

void CCheckboxWidget::Arrange()
{
    const FloatVector box = m_Box->GetSize();
    // The label takes the box's height and its own preferred width, which the positions below
    // build on.
    m_Label->SetSize(m_Label->GetPreferredSize().X, box.Y);
    const float labelWidth = m_Label->GetSize().X;
    // With a label of 80, a box of 20 and an indent of 5, side 0 puts the box at 85 and side 1
    // puts the label at 25. The total width is 105 either way.
    if (m_BoxSide == 0) {
        m_Label->SetPosition(0.0f, 0.0f);
        m_Box->SetPosition(labelWidth + m_Indent, 0.0f);
    } else {
        m_Box->SetPosition(0.0f, 0.0f);
        m_Label->SetPosition(box.X + m_Indent, 0.0f);
    }
    const FloatVector at = m_Box->GetPosition();
    const FloatVector check = m_Check->GetSize();
    // Centred on the box, so the check image may be smaller or larger than it: a check 12 wide on
    // a box of 20 is shifted by 4.
    m_Check->SetPosition(at.X + (box.X - check.X) / 2.0f, at.Y + (box.Y - check.Y) / 2.0f);
    // The gray pair is created only by Load, hence the tests. It takes the places of the normal
    // pair, as the two are swapped by hiding.
    if (m_GrayBox) m_GrayBox->SetPosition(at.X, at.Y);
    if (m_GrayCheck) m_GrayCheck->SetPosition(m_Check->GetPosition().X, m_Check->GetPosition().Y);
    SetSize(labelWidth + box.X + m_Indent, box.Y);
}

FloatVector CCheckboxWidget::GetPreferredSize() const
{
    // Empty without a box texture, since the box image sets the height and part of the width.
    if (!m_Box || !m_Box->GetImage().GetTexture()) return {};
    const IntVector box = m_Box->GetImage().GetSize();
    return {static_cast<float>(box.X) + m_Label->GetSize().X, static_cast<float>(box.Y)};
}

void CCheckboxWidget::FireChangeEvent()
{
    if (m_Parent) m_Parent->OnEvent("check_changed", this);
}

void CCheckboxWidget::SetChecked(bool checked, bool notify)
{
    for (CImageWidget* w : {m_Box.get(), m_Check.get()})
        if (w) w->ClearFlags(kHidden);
    for (CImageWidget* w : {m_GrayCheck.get(), m_GrayBox.get()})
        if (w) w->AddFlags(kHidden);
    if (m_Check) {
        if (m_CheckTime > 0) {
            // Only the direction changes, so a click in the middle of a fade turns it round from
            // the opacity reached so far.
            m_CheckTimer->SetSpeed(checked ? 1.0f : -1.0f);
            // Leaving gray starts from a full check: unchecking fades it out, checking shows it at
            // once. This reads the old state, so it must come before m_CheckState is overwritten.
            if (m_CheckState == kGray) m_CheckTimer->SetTime(m_CheckTime);
        } else if (checked) {
            m_Check->ClearFlags(kHidden);
        } else {
            m_Check->AddFlags(kHidden);
        }
    }
    m_CheckState = checked ? kChecked : kUnchecked;
    // Sent last, so that a handler asking IsChecked gets the new state.
    if (notify) FireChangeEvent();
}

// Sends no event, unlike SetChecked with notify. The timer is wound back to 0 and both normal
// images are hidden, so no fade shows through.
void CCheckboxWidget::SetGray()
{
    m_CheckState = kGray;
    if (m_CheckTime > 0) {
        m_CheckTimer->SetSpeed(-1.0f);
        m_CheckTimer->SetTime(0);
    }
    for (CImageWidget* w : {m_Check.get(), m_Box.get()})
        if (w) w->AddFlags(kHidden);
    for (CImageWidget* w : {m_GrayCheck.get(), m_GrayBox.get()})
        if (w) w->ClearFlags(kHidden);
}

void CCheckboxWidget::SetBoxSide(int side)
{
    // Other values are ignored and the present side stays.
    if (side != 0 && side != 1) return;
    m_BoxSide = side;
    Arrange();
}

void CCheckboxWidget::SetIndent(float indent)
{
    m_Indent = indent;
    Arrange();
}

void CCheckboxWidget::SetText(std::u16string_view text)
{
    m_Label->SetText(text);
    // The new text changes the label's width, and with it the box position and the whole size.
    Arrange();
}

// The fraction is dropped, so a time under 1 becomes 0, and SetChecked then shows or hides the
// check without a fade.
void CCheckboxWidget::SetCheckTime(float ms) { m_CheckTime = misc::TruncateToInt(ms); }

void CCheckboxWidget::Update()
{
    // A zero time would also be the divisor below.
    if (m_CheckTime == 0 || !m_Check) return;
    // Holds the timer within the fade. Left to run on past an end, it would have to come all the
    // way back before the next change became visible.
    if (m_CheckTimer->Total < 0)
        m_CheckTimer->SetTime(0);
    else if (m_CheckTimer->Total > m_CheckTime)
        m_CheckTimer->SetTime(m_CheckTime);
    Color c = m_Check->GetColor();
    // Elapsed time becomes alpha: 50 of 200 ms is 63.75, cut to 63.
    c.A = static_cast<std::int16_t>(std::clamp(
        misc::TruncateToInt(static_cast<float>(m_CheckTimer->Total) / static_cast<float>(m_CheckTime) * 255.0f), 0,
        255));
    m_Check->SetColor(c);
}

bool CCheckboxWidget::OnMouseMove(const IntVector& point, int modifiers, bool phase)
{
    CBaseWidget::OnMouseMove(point, modifiers, phase);
    // Only a move with phase true is hit-tested; one with phase false counts as being over the
    // box. m_Hovered makes "overed" and "lost_over" fire once per entry and exit, not on each
    // move.
    if (phase && !CBaseWidget::HitTest(point)) {
        if (m_Hovered && m_Parent) m_Parent->OnEvent("lost_over", this);
        m_Hovered = 0;
        return false;
    }
    if (m_Hovered) return true;
    m_Hovered = 1;
    if (m_Parent) m_Parent->OnEvent("overed", this);
    return true;
}

bool CCheckboxWidget::OnMouseDown(const IntVector& point, int button, int modifiers, bool phase)
{
    // Acting in one phase only keeps a press that arrives in both from toggling twice. A gray box
    // is not checked, so a press makes it checked.
    if (phase) return false;
    SetChecked(!IsChecked(), true);
    PlayGuiSound(m_SoundOnCheck);
    PlayGuiSound(IsChecked() ? m_SoundOnCheckTrue : m_SoundOnCheckFalse);
    return true;
}

void CCheckboxWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    // Removes the parts made by the constructor or an earlier Load before new ones take their
    // places; the loop runs over a separate list because m_Children is being changed.
    for (const WidgetPtr& child : ChildList(m_Children)) RemoveChild(child);
    DropRemovedChildren();
    const core::CSettingsGroup& tmpl = FindTemplate(templates, "checkbox_template", node);
    const auto image = [&tmpl](const char* key) -> boost::intrusive_ptr<CImageWidget> {
        const std::string& name = tmpl.GetValue(core::SettingsKey(key));
        return new CImageWidget(name.c_str(), "", 0, 0);
    };
    m_Box = image("box_image");
    m_Check = image("check_image");
    m_GrayBox = image("gray_box_image");
    m_GrayCheck = image("gray_check_image");
    ReadFloatKey(tmpl, "indent", m_Indent);
    m_SoundOnCheck = tmpl.GetValue(core::SettingsKey("sound_on_check"));
    m_SoundOnCheckTrue = tmpl.GetValue(core::SettingsKey("sound_on_check_true"));
    m_SoundOnCheckFalse = tmpl.GetValue(core::SettingsKey("sound_on_check_false"));
    m_Label = new CLabelWidget(FindTemplateFont(tmpl, "font"), node.ReadWString(core::SettingsKey("text")), "", 0, 0);
    m_Label->SetAlignment(-1, 0);
    const std::u16string side = node.ReadWString(core::SettingsKey("text_loc"));
    // Any other text keeps the side already set.
    if (side == u"left")
        m_BoxSide = 0;
    else if (side == u"right")
        m_BoxSide = 1;
    // Needs the images, label, indent and side, so it follows all of them.
    Arrange();
    float checkTime = 0.0f;
    ReadFloatKey(tmpl, "check_time", checkTime);
    m_CheckTime = misc::TruncateToInt(checkTime);
    // The constructor left the timer paused; a fade needs it running.
    if (m_CheckTime != 0) m_CheckTimer->Pause(false);
    AddChild(m_Label);
    AddChild(m_Box);
    AddChild(m_Check);
    AddChild(m_GrayCheck);
    AddChild(m_GrayBox);
    // Comes after the check time, which decides between fading and plain hiding, and after the
    // gray images exist, since it also hides them.
    SetChecked(node.GetValueAs<bool>(core::SettingsKey("checked")), true);
    CWidget::Load(node, templates);
}

} // namespace vx::gui
