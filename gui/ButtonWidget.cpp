/*
 * Cuts one four-state picture strip into child images and shows at most two of them at a time,
 * blended by a timer. The mouse handlers change m_State and pick the pair through SetImages, or
 * only turn the timer's direction; Update then converts the timer's position into picture alpha
 * and label colour. A falling timer heads for the second picture of the pair and a rising one for
 * the first, so leaving halfway through a fade simply runs it back. Load rebuilds pictures and
 * label from a template.
 */
#include "gui/ButtonWidget.h"

#include "core/settings/SettingsGroup.h"
#include "core/text/Utf.h"
#include "graphics/cursor/CursorManager.h"
#include "graphics/texture/AlphaMasks.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "gui/GuiXml.h"
#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "gui/TileStep.h"
#include "gui/WidgetFactory.h"

#include <algorithm>

namespace vx::gui {

using misc::Color;
using misc::FloatVector;
using misc::IntVector;

namespace {
// Added to the caller's mask in the constructor, so a button created with mask 0, as the combo box
// does, still subscribes to these events.
constexpr std::uint32_t kButtonEvents = 0x8848;
} // namespace

CButtonWidget::CButtonWidget(const graphics::CImage& image, const boost::intrusive_ptr<CLabelWidget>& label,
                             std::string_view name, std::int32_t layer, std::uint32_t eventMask)
    : CWidget(name, layer, eventMask | kButtonEvents),
      m_Label(label),
      m_FadeTimer(core::CTimeSystem::Instance().CreateTimer())
{
    FloatVector size = m_Label ? m_Label->GetSize() : FloatVector();
    FloatVector state;
    if (BuildStateImages(image, state)) {
        size.X = std::max(size.X, state.X);
        size.Y = std::max(size.Y, state.Y);
    }
    if (m_Label) AddChild(m_Label);
    SetSize(size.X, size.Y);
    SetImages(0, 1);
}

CButtonWidget::~CButtonWidget() = default;

CImageWidget* CButtonWidget::GetStateImage(int state) const
{
    return state >= 0 && state < 4 ? m_StateImages[state].get() : nullptr;
}

bool CButtonWidget::BuildStateImages(const graphics::CImage& image, FloatVector& stateSize)
{
    // The old pictures go before the texture is checked, so a failed build leaves all four
    // pointers null, and code that uses them has to test for that.
    for (auto& s : m_StateImages) {
        if (s) RemoveChild(s);
        s.reset();
    }
    graphics::CTexture* texture = image.GetTexture();
    if (!texture || !texture->GetSurface()) return false;
    const float W = texture->GetSurface()->GetWidth();
    const float H = texture->GetSurface()->GetHeight();
    const graphics::TexturePartRect part = texture->GetFirstPartRect();
    // The part rectangle holds fractions of the surface. A part covering a whole 250 by 32 surface
    // gives pictures of 62 by 32 at x 0, 62, 124 and 186; truncation leaves the last two columns
    // unused.
    const std::int32_t stateWidth = misc::TruncateToInt((part.right - part.left) * W / 4.0f);
    const std::int32_t stateHeight = misc::TruncateToInt((part.bottom - part.top) * H);
    std::int32_t x = misc::TruncateToInt(part.left * W);
    const std::int32_t y = misc::TruncateToInt(part.top * H);
    for (auto& s : m_StateImages) {
        s = new CImageWidget(image, "", 0, 0);
        s->SetAnchor(CWidget::kAnchorAll);
        s->GetImage().SetSourceRect(x, y, stateWidth, stateHeight);
        s->GetImage().SetFlags(s->GetImage().GetFlags() | graphics::CImage::kNineSlice | graphics::CImage::kPixelSnap);
        s->SetSize(static_cast<float>(stateWidth), static_cast<float>(stateHeight));
        s->AddFlags(kHidden);
        x += stateWidth;
    }
    // Disabled first, so that the normal picture lies on top.
    for (int state = 3; state >= 0; --state) AddChild(m_StateImages[state]);
    for (auto& s : m_StateImages) s->SetSize(m_Size.X, m_Size.Y);
    stateSize = {static_cast<float>(stateWidth), static_cast<float>(stateHeight)};
    return true;
}

// Both indices must lie in 0..3, since from indexes m_LabelColors unchecked. Passing the same
// index twice shows one picture and leaves Update nothing to blend.
void CButtonWidget::SetImages(int from, int to)
{
    m_FadeFrom = from;
    m_FadeTo = to;
    m_FadeTimer->SetSpeed(-1.0f);
    for (int state = 0; state < 4; ++state) {
        CImageWidget* image = m_StateImages[state].get();
        if (!image) continue;
        Color c = image->GetColor();
        // An earlier fade may have left this picture partly or fully transparent.
        c.A = 255;
        image->SetColor(c);
        if (state == from || state == to)
            image->ClearFlags(kHidden);
        else
            image->AddFlags(kHidden);
    }
    if (m_Label) m_Label->SetColor(m_LabelColors[from]);
}

void CButtonWidget::Update()
{
    // Equal ends mean a settled look. SetDisabled relies on this, or the next Update would
    // overwrite the disabled label colour.
    if (m_FadeFrom == m_FadeTo) return;
    CImageWidget* from = GetStateImage(m_FadeFrom);
    CImageWidget* to = GetStateImage(m_FadeTo);
    if (!from || !to) return;
    int alpha = 0;
    Color label;
    const Color& a = m_LabelColors[m_FadeFrom];
    const Color& b = m_LabelColors[m_FadeTo];
    // Without a fade time there is nothing to divide by, so the timer's direction alone picks one
    // end.
    if (m_FadeTime <= 0.0f) {
        const bool falling = m_FadeTimer->Speed < 0;
        alpha = falling ? 0 : 255;
        label = falling ? b : a;
    } else {
        // The timer can run past either end. Pulling it back lets a reversed fade start at once
        // instead of first working off the excess.
        if (m_FadeTimer->Total < 0)
            m_FadeTimer->SetTime(0);
        else if (static_cast<float>(m_FadeTimer->Total) > m_FadeTime)
            m_FadeTimer->SetTime(misc::TruncateToInt(m_FadeTime));
        // With a fade time of 200 and a total of 50, f is 0.25: the first picture gets alpha 63,
        // and a label channel going from 100 to 200 stands at 175.
        const float f = static_cast<float>(m_FadeTimer->Total) / m_FadeTime;
        alpha = misc::TruncateToInt(f * 255.0f);
        const auto mix = [f](int x, int y) { return misc::TruncateToInt(x + (y - x) * (1.0f - f)); };
        label = Color(mix(a.A, b.A), mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B));
        label.Clamp();
    }
    Color fc = from->GetColor();
    fc.A = static_cast<std::int16_t>(alpha);
    from->SetColor(fc);
    Color tc = to->GetColor();
    // The second picture stays opaque beneath the fading first one, so the background does not
    // shine through in mid-fade. It goes out only once the first is at 255, so it cannot show
    // through translucent parts.
    tc.A = alpha == 255 ? 0 : 255;
    to->SetColor(tc);
    if (m_Label) m_Label->SetColor(label);
}

void CButtonWidget::Tell(const char* event)
{
    if (m_Parent) m_Parent->OnEvent(event, this);
}

void CButtonWidget::FireChangeEvent()
{
    Play(m_SoundOnPress);
    Tell("pressed");
}

bool CButtonWidget::OnMouseMove(const IntVector& point, int modifiers, bool phase)
{
    CWidget::OnMouseMove(point, modifiers, phase);
    if (m_State == kDisabledState) return false;
    if (phase && !HitTest(point)) {
        // A pressed button stays pressed while the pointer is away, so coming back and releasing
        // still counts; only the picture fades back.
        if (m_State != kPressed) {
            if (m_State == kOver) Tell("lost_over");
            m_State = kNormal;
        }
        m_FadeTimer->SetSpeed(1.0f);
        return false;
    }
    graphics::CCursorManager::Instance().SetCursor(graphics::kCursorHand);
    m_FadeTimer->SetSpeed(-1.0f);
    // Limits the sound and "overed" to the moment of entering, not every move.
    if (m_State != kOver && m_State != kPressed) {
        Play(m_SoundOnOver);
        m_State = kOver;
        Tell("overed");
    }
    return true;
}

bool CButtonWidget::OnMouseDown(const IntVector& point, int button, int modifiers, bool phase)
{
    CWidget::OnMouseDown(point, button, modifiers, phase);
    if (m_State == kDisabledState || phase) return false;
    m_State = kPressed;
    SetImages(1, 2);
    return true;
}

bool CButtonWidget::OnMouseUp(const IntVector& point, int button, int modifiers, bool phase)
{
    CWidget::OnMouseUp(point, button, modifiers, phase);
    const bool inside = HitTest(point);
    if (m_State == kDisabledState) {
        // Phase 1 brings the same release again; one sound per release.
        if (inside && !phase) Play(m_SoundOnDisabledPress);
        return false;
    }
    const bool wasPressed = m_State == kPressed;
    if (wasPressed) SetImages(0, 1);
    // The state changes before the event goes out, so a handler that disables the button is not
    // overruled here. It also keeps the phase 1 repeat of a release from sending "pressed" again.
    m_State = inside ? kOver : kNormal;
    if (inside && wasPressed) FireChangeEvent();
    return !phase;
}

bool CButtonWidget::OnMouseDoubleClick(const IntVector& point, int modifiers, bool phase)
{
    // Counts as a further press, so the release that follows a double click sends "pressed" too.
    return OnMouseDown(point, 0, modifiers, phase);
}

bool CButtonWidget::HitTest(const IntVector& point) const
{
    if (!CBaseWidget::HitTest(point)) return false;
    if (!m_UseAlpha || !m_StateImages[kNormal]) return true;
    const graphics::CImage& image = m_StateImages[kNormal]->GetImage();
    graphics::CTexture* texture = image.GetTexture();
    if (!texture) return false;
    const graphics::CAlphaMaskTable& masks = graphics::CAlphaMaskTable::Instance();
    if (masks.IsLoaded()) return masks.HitTestTexture(texture, point.X, point.Y);
    const int frame = texture->GetFrameAtTime(image.GetTimer() ? image.GetTimer()->Total : 0);
    // The pixel address can be null until the texture has a readable copy. One is then made on
    // demand and the address asked for again; if that fails, the point counts as a miss.
    const std::uint32_t* pixel = texture->GetPixelAddress(point.X, point.Y, frame);
    if (!pixel && texture->AllocatePixelCopy() && texture->ReadBackPixels())
        pixel = texture->GetPixelAddress(point.X, point.Y, frame);
    // The top byte is alpha and any value above 0 hits: 0x01FFFFFF does, 0x00FFFFFF does not.
    return pixel && (*pixel >> 24) != 0;
}

void CButtonWidget::SetDisabled(bool disabled)
{
    const int state = disabled ? kDisabledState : kNormal;
    if (state == m_State) return;
    if (!disabled) {
        m_State = kNormal;
        SetImages(0, 0);
        return;
    }
    m_State = kDisabledState;
    m_FadeFrom = m_FadeTo;
    for (int s = 0; s < 4; ++s)
        if (m_StateImages[s]) {
            if (s == kDisabledState)
                m_StateImages[s]->ClearFlags(kHidden);
            else
                m_StateImages[s]->AddFlags(kHidden);
        }
    if (m_Label) m_Label->SetColor(m_LabelColors[kDisabledState]);
}

void CButtonWidget::SetText(std::u16string_view text)
{
    if (m_Label) m_Label->SetText(text);
}

std::u16string CButtonWidget::GetText() const { return m_Label ? m_Label->GetExpandedText() : std::u16string(); }

void CButtonWidget::SetLabelColor(int state, const Color& color)
{
    if (state >= 0 && state < 4) m_LabelColors[state] = color;
}

void CButtonWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    if ((m_TileStepX == 0 && m_TileStepY == 0) || !m_StateImages[kNormal] || m_Snapping) return;
    // The corners of one state's picture, not of the whole four-state strip.
    const IntVector strip = m_StateImages[kNormal]->GetImage().GetSize();
    // A 192 by 48 strip has states 48 wide, so the corner is 16 by 16, a third of the state each
    // way.
    const IntVector corner(strip.X / 4 / 3, strip.Y / 3);
    FloatVector snapped;
    if (!SnapToTileSteps(m_Size, corner, m_TileStepX, m_TileStepY, snapped)) return;
    // The nested call only stores the snapped size; without the flag it would snap again and
    // recurse.
    m_Snapping = true;
    SetSize(snapped.X, snapped.Y);
    m_Snapping = false;
}

FloatVector CButtonWidget::GetPreferredSize() const
{
    FloatVector size = m_Label ? m_Label->GetPreferredSize() : FloatVector();
    if (m_StateImages[kNormal]) {
        const IntVector natural = m_StateImages[kNormal]->GetImage().GetSize();
        // A 256 by 32 strip with a label of 80 by 20 gives 80 by 32.
        size.X = std::max(size.X, static_cast<float>(natural.X / 4));
        size.Y = std::max(size.Y, static_cast<float>(natural.Y));
    }
    return size;
}

void CButtonWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& tmpl = FindTemplate(templates, "button_template", node);
    ReadIntKey(tmpl, "tile_step_x", m_TileStepX);
    ReadIntKey(tmpl, "tile_step_y", m_TileStepY);
    ReadFloatKey(tmpl, "image_fade_time", m_FadeTime);
    m_SoundOnPress = tmpl.GetValue(core::SettingsKey("sound_on_press"));
    m_SoundOnOver = tmpl.GetValue(core::SettingsKey("sound_on_over"));
    m_SoundOnDisabledPress = tmpl.GetValue(core::SettingsKey("sound_on_disabled_press"));

    FloatVector stateSize;
    BuildStateImages(graphics::CImage::CImageFromName(tmpl.GetValue(core::SettingsKey("image")).c_str()), stateSize);

    // The old label is detached here, and the new one is added only after the pictures so that it
    // lies above them.
    if (m_Label) {
        RemoveChild(m_Label);
        m_Label.reset();
    }
    if (!tmpl.GetValue(core::SettingsKey("label_template")).empty()) {
        m_Label = new CLabelWidget();
        m_Label->Load(tmpl, templates);
        m_Label->SetAnchor(CWidget::kAnchorAll);
        // The button's own element names the caption; a template's "text" never shows.
        m_Label->SetText(core::AnsiToWide(node.GetValue(core::SettingsKey("text"))));
        m_Label->SizeToContent(true);
    }
    const FloatVector preferred = GetPreferredSize();
    SetSize(preferred.X, preferred.Y);
    for (auto& s : m_StateImages)
        if (s) s->SetSize(m_Size.X, m_Size.Y);
    if (m_Label) {
        m_Label->SetSize(m_Size.X, m_Size.Y);
        AddChild(m_Label);
    }
    const char* keys[4] = {"color_normal", "color_over", "color_pressed", "color_disabled"};
    for (int s = 0; s < 4; ++s) ReadColorKey(tmpl, keys[s], m_LabelColors[s]);
    SetImages(0, 1);
    // SetImages has just set the timer falling, which would bring up the over picture with no
    // pointer there; rising leads to the normal one.
    m_FadeTimer->SetSpeed(1.0f);
    // Has to follow SetImages, which would otherwise uncover the normal picture of a disabled
    // button.
    SetDisabled(node.GetValueAs<bool>(core::SettingsKey("disabled")));
    ReadBoolKey(tmpl, "use_alpha", m_UseAlpha);
    ReadBoolKey(node, "use_alpha", m_UseAlpha);
    CWidget::Load(node, templates);
}

} // namespace vx::gui
