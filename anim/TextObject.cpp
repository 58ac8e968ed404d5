/*
 * Lays out, resizes and draws a text object. Setting a text expands it and runs Layout, which
 * measures it with the current font, flags and text box and passes the grown size to SetTextBox;
 * that rescales the quad and the key points through ScaleBox. Render later maps the text box onto
 * the quad, so layout and drawing both work in text box units. Changing the font or the flags does
 * not lay the text out again, so they have to be set before the text.
 */
#include "anim/TextObject.h"

#include "core/math/Geometry.h"
#include "core/math/Matrix.h"
#include "core/text/StringTable.h"
#include "graphics/Renderer.h"
#include "graphics/font/Font.h"
#include "graphics/font/FontManager.h"
#include "graphics/text/TextRender.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"

#include <algorithm>

namespace vx::misc::anim {

namespace {

// 0.5 away from zero, then truncated.
float RoundAway(float v) { return float(TruncateToInt(v < 0.0f ? v - 0.5f : v + 0.5f)); }

IntRect Truncated(const FloatRect& r)
{
    return IntRect(TruncateToInt(r.X), TruncateToInt(r.Y), TruncateToInt(r.Width), TruncateToInt(r.Height));
}

// One instance, made on first use and shared by the text objects for measuring.
graphics::CTextRender& Measurer()
{
    static graphics::CTextRender render;
    return render;
}

} // namespace

// Moves the low six bits up by five and drops the anchor bits, which matter only to ScaleBox. The
// default 0x1492 gives 0x12 << 5 = 0x240, plus 8 for multi-line: 0x248.
std::uint32_t CTextObject::RendererFlags(std::uint32_t textFlags)
{
    return ((textFlags & 0x3Fu) << 5) | ((textFlags & kMultiLine) ? 8u : 0u);
}

// Grows the corners away from the anchor, then shifts them so that the position keeps its relative
// place in the quad. Without a horizontal or vertical anchor flag that direction keeps its size,
// and if several are set, left wins over centre and top over middle.
OrientedBox CTextObject::ScaleBox(const OrientedBox& box, float sx, float sy, std::uint32_t flags)
{
    // Everything in the box's own, unturned frame, where the position is the origin.
    FloatQuad c = box.Corners;
    // Remembers where the position sits inside the quad, as a fraction, before the corners move.
    const FloatVector unit = MapQuadPointToUnit(c, {0.0f, 0.0f});
    const FloatVector size = c[2] - c[0];
    const FloatVector grown(size.X * sx, size.Y * sy);
    const FloatVector g = grown - size;
    if (flags & kAnchorLeft) {
        c[2].X = c[0].X + grown.X;
        c[1].X = c[2].X;
    } else if (flags & kAnchorCentre) {
        // Half of the growth goes to each side: corners from 0 to 100 doubled in width become -50
        // to 150.
        c[0].X = c[3].X = c[0].X - g.X / 2;
        c[1].X = c[2].X = c[1].X + g.X / 2;
    } else if (flags & kAnchorRight) {
        c[0].X = c[3].X = c[1].X - grown.X;
    }
    if (flags & kAnchorTop) {
        c[3].Y = c[0].Y + grown.Y;
        c[2].Y = c[3].Y;
    } else if (flags & kAnchorMiddle) {
        c[0].Y = c[1].Y = c[0].Y - g.Y / 2;
        c[2].Y = c[3].Y = c[2].Y + g.Y / 2;
    } else if (flags & kAnchorBottom) {
        c[0].Y = c[1].Y = c[2].Y - grown.Y;
    }
    const FloatVector moved = MapUnitPointToQuad(c, unit);
    OrientedBox out = box;
    // In that doubling, with the position on corner 0, moved is (-50, 0): the corners return to
    // 0..200 and the position shifts 50 to the left, so the middle stays where it was.
    for (int i = 0; i < 4; ++i) out.Corners[i] = c[i] - moved;
    out.Position = box.Position + Rotate(moved, box.Rotation);
    return out;
}

void CTextObject::SetTextBox(const FloatRect& rect, bool rescale)
{
    // The factors are new size over old, so an old box with almost no width or height, as before a
    // first size is set, is only replaced.
    if (rescale && m_TextBox.Width > 0.001f && m_TextBox.Height > 0.001f) {
        const float sx = rect.Width / m_TextBox.Width;
        const float sy = rect.Height / m_TextBox.Height;
        m_Box = ScaleBox(m_Box, sx, sy, m_TextFlags);
        // The key points move with the box: on the object's own copy of them.
        MakeKeyPointsPrivate();
        if (ClipKeyPoint* keys = GetPrivateKeyPoints()) {
            for (int i = 0; i < GetKeyPointCount(); ++i) {
                const OrientedBox scaled =
                    ScaleBox({keys[i].Position, keys[i].Corners, keys[i].Rotation}, sx, sy, m_TextFlags);
                keys[i].Position = scaled.Position;
                keys[i].Corners = scaled.Corners;
                keys[i].Rotation = scaled.Rotation;
            }
        }
    }
    m_TextBox = rect;
}

// Undoes any stretch between quad and text box: a quad 50 wide with a text box of 100 is scaled by
// 2. A quad that is nearly flat is left alone, since the factor divides by its size.
void CTextObject::ResetQuad()
{
    const FloatVector size = m_Box.Corners[2] - m_Box.Corners[0];
    if (FloatAbs(size.X) <= 0.001f || FloatAbs(size.Y) <= 0.001f) return;
    m_Box = ScaleBox(m_Box, m_TextBox.Width / size.X, m_TextBox.Height / size.Y, m_TextFlags);
}

void CTextObject::SetText(const std::string& text)
{
    m_Text = text;
    m_WideText = core::CStringTable::Instance().ExpandNarrow(text);
    Layout();
}

void CTextObject::SetWideText(const std::u16string& text)
{
    // Cleared so that GetText does not return a narrow text that no longer belongs to the wide
    // one.
    m_Text.clear();
    m_WideText = core::CStringTable::Instance().Expand(text);
    Layout();
}

void CTextObject::Layout()
{
    if (!m_Font) return;
    const FloatRect box(RoundAway(m_TextBox.X), RoundAway(m_TextBox.Y), RoundAway(m_TextBox.Width),
                        RoundAway(m_TextBox.Height));
    const IntRect rect = Truncated(box);
    const std::uint32_t flags = RendererFlags(m_TextFlags);
    IntVector measured;
    if (m_TextFlags & kMultiLine) {
        IntRect last;
        // The width is fixed for wrapped text, and the bottom of the last character gives the
        // height. Empty text is skipped, as its last index would be -1.
        measured.X = rect.Width;
        if (!m_WideText.empty() &&
            Measurer().GetCharRect(m_Font, m_WideText, rect, flags, int(m_WideText.size()) - 1, last))
            measured.Y = last.Y + last.Height;
    } else {
        Measurer().MeasureText(m_Font, m_WideText, rect, flags, measured);
    }
    // The box only grows; a shorter text later keeps the larger size. Wrapped text that reaches
    // down to 48 in a box of 200 by 30 gives 200 by 48, and the quad is scaled by 1.6 in height.
    const float width = std::max(float(measured.X), box.Width);
    const float height = std::max(float(measured.Y), box.Height);
    SetTextBox(FloatRect(0.0f, 0.0f, width, height), true);
}

void CTextObject::SetFontByName(const char* name)
{
    if (!name || !*name) return;
    if (graphics::CFont* font = core::CFontManager::Instance().FindFont(name)) m_Font = font;
}

const char* CTextObject::GetFontName() const { return m_Font ? m_Font->GetName().CStr() : ""; }

// Unlike the font, a null or empty name here removes the background.
void CTextObject::SetBackgroundByName(const char* name)
{
    m_Background = (name && *name) ? graphics::CTextureManager::Instance().GetTexture(name) : nullptr;
}

const char* CTextObject::GetBackgroundName() const { return m_Background ? m_Background->GetName() : ""; }

void CTextObject::LoadFromTrack(const ClipTrack& track, LoadPathHelper& helper)
{
    const TextTrackData& data = track.Text();
    SetFontByName(data.Font.CStr());
    // The flags come before the text box, because a rescale reads its anchor from them.
    SetTextFlags(data.TextFlags);
    SetTextBox(FloatRect(data.Box[0], data.Box[1], data.Box[2], data.Box[3]), true);
    SetBackgroundByName(data.Background.CStr());
    SetBackgroundColor(data.BackgroundColor);
    SetBackgroundInsets(FloatRect(data.Insets[0], data.Insets[1], data.Insets[2], data.Insets[3]));
    CClipObject::LoadFromTrack(track, helper);
    // Comes last because Layout needs the font, flags and text box set above, and rescales the
    // quad and key points the object has by then.
    SetText(data.Text.CStr());
}

void CTextObject::Render(graphics::CRenderer& renderer)
{
    if (!IsVisible()) return;
    renderer.PushTransform();
    if (m_Additive) renderer.SetBlendMode(graphics::CRenderer::BlendAdditive);
    const FloatVector size = m_Box.Corners[2] - m_Box.Corners[0];
    // Scales text box units to the quad's size; a zero width or height uses 1 to avoid a division
    // by zero.
    FloatMatrix m = FloatMatrix::MakeScale(m_TextBox.Width != 0.0f ? size.X / m_TextBox.Width : 1.0f,
                                           m_TextBox.Height != 0.0f ? size.Y / m_TextBox.Height : 1.0f);
    // Mirroring sends 0..width to -width..0, and the shift by the width brings it back over the
    // quad.
    if (m_Flags & kFlipHorizontally) m = m * FloatMatrix::MakeScale(-1, 1) * FloatMatrix::MakeTranslation(size.X, 0);
    if (m_Flags & kFlipVertically) m = m * FloatMatrix::MakeScale(1, -1) * FloatMatrix::MakeTranslation(0, size.Y);
    // The order matters: the corner offset comes before the rotation so that the quad turns about
    // its position, and the move to the position comes after.
    m = m * FloatMatrix::MakeTranslation(m_Box.Corners[0].X, m_Box.Corners[0].Y) *
        FloatMatrix::MakeRotation(m_Box.Rotation) * FloatMatrix::MakeTranslation(m_Box.Position.X, m_Box.Position.Y);
    renderer.MultiplyTransform(m);
    if (m_Background) {
        renderer.PushColor();
        renderer.SetColor(renderer.GetColor() * m_BackgroundColor);
        const FloatRect& in = m_BackgroundInsets;
        // The insets push the edges outwards: a box of 100 by 20 at the origin with insets of 5
        // gives an area at (-5, -5) of 110 by 30.
        const IntRect area =
            Truncated(FloatRect(m_TextBox.X - in.X, m_TextBox.Y - in.Y, m_TextBox.Width + in.X + in.Width,
                                m_TextBox.Height + in.Y + in.Height));
        renderer.DrawTextureNineSlice(m_Background, FloatRect(area), m_Background->GetFirstPartRect(), Color());
        // Restores the colour before the text is drawn, so the background's tint does not reach
        // it.
        renderer.PopColor();
    }
    if (m_Font) {
        const Color none(0, 0, 0, 0);
        renderer.DrawText(m_Font, m_WideText, Truncated(m_TextBox), RendererFlags(m_TextFlags), 0, m_Color, none, none,
                          none, -1, -1);
    }
    renderer.PopTransform();
}

} // namespace vx::misc::anim
