/*
 * Carries a text bubble through a fade in, a steady phase and a fade out, and draws it as a
 * stretched frame with text on top. Show and Hide only set flags and restart the fade clock; the
 * alpha moves in Update, so a bubble stays invisible until Update has run after the first Show.
 * DrawBubble measures the text again on each call and builds both the frame and the text box from
 * that size and the anchor.
 */
#include "game/play/hud/HintEffect.h"

#include "core/log/Log.h"
#include "core/text/StringTable.h"
#include "graphics/Renderer.h"
#include "graphics/font/FontManager.h"
#include "graphics/text/TextRender.h"
#include "graphics/texture/TextureManager.h"

#include <algorithm>

namespace game {

namespace {
constexpr const char* kFontName = "font_24";
constexpr const char* kFrameName = "windows_bubblehelp";

// The clamp comes before the cast, so the result stays within 0 to 255; the fraction is dropped,
// so 0.5 gives 127.
int AlphaByte(float alpha) { return static_cast<int>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f); }
} // namespace

CHintEffect::CHintEffect()
    : m_Font(vx::core::CFontManager::Instance().FindFont(kFontName)),
      m_Frame(vx::graphics::CTextureManager::Instance().GetTexture(kFrameName))
{
    vx::core::CLog& log = vx::core::CLog::Instance();
    if (!m_Font)
        log.Write("game", vx::core::CLog::Warning, "CHintEffect: no font '%s', the text is not drawn", kFontName);
    if (!m_Frame)
        log.Write("game", vx::core::CLog::Warning, "CHintEffect: no texture '%s', the frame is not drawn", kFrameName);
}

void CHintEffect::Show(std::int32_t textId, const vx::misc::FloatVector& anchor)
{
    const char16_t* text = vx::core::CStringTable::Instance().GetString(textId);
    // A null pointer must not reach the string assignment, so an unknown id shows an empty text.
    m_Text = text ? text : u"";
    m_Anchor = anchor;
    // A fixed 300 by 40 box centred on the anchor, whatever the text: anchor (500, 300) gives X
    // 350, Y 280. The drawn frame comes from MeasureBubble instead.
    m_BubbleRect = vx::misc::FloatRect(anchor.X - 150.0f, anchor.Y - 20.0f, 300.0f, 40.0f);
    m_Active = true;
    m_FadingIn = true;
    m_FadingOut = false;
    // Only the clock restarts. m_Alpha keeps its value, so a Show during a fade out brightens from
    // the current level without a jump.
    m_Elapsed = 0.0f;
}

void CHintEffect::Hide()
{
    m_FadingOut = true;
    m_FadingIn = false;
    m_Elapsed = 0.0f;
}

void CHintEffect::Update(float seconds)
{
    if (!m_Active) return;
    m_Elapsed += seconds;
    if (m_FadingIn) m_Alpha += kFadeSpeed * seconds;
    if (m_FadingOut) m_Alpha -= kFadeSpeed * seconds;
    m_Alpha = std::clamp(m_Alpha, 0.0f, 1.0f);
    // Time ends the fade, not the alpha. With 16 ms frames the 21st reaches 0.336 s, and 3.0 *
    // 0.336 = 1.008 has by then been clamped to 1.
    if ((m_FadingIn || m_FadingOut) && m_Elapsed > kFadeTime) {
        // Has to be tested before the flags are cleared below, or the bubble would never turn
        // inactive.
        if (m_FadingOut) m_Active = false;
        m_FadingIn = false;
        m_FadingOut = false;
    }
}

vx::misc::FloatRect CHintEffect::MeasureBubble(vx::graphics::CRenderer& renderer, vx::misc::IntVector& textSize) const
{
    // Without a font the size stays zero and the frame shrinks to the bare margins, 30 by 20.
    textSize = {};
    const vx::misc::IntVector design = renderer.GetSourceSize();
    if (m_Font)
        renderer.GetTextRender().MeasureText(m_Font, m_Text, vx::misc::IntRect(0, 0, design.X, design.Y), kTextFlags,
                                             textSize);
    // A text of 200 by 24 at anchor (500, 300) gives a frame of 230 by 44 at (385, 278).
    const float width = static_cast<float>(textSize.X + kMarginWidth);
    const float height = static_cast<float>(textSize.Y + kMarginHeight);
    return vx::misc::FloatRect(m_Anchor.X - width / 2.0f, m_Anchor.Y - height / 2.0f, width, height);
}

void CHintEffect::DrawBubble(vx::graphics::CRenderer& renderer)
{
    if (!m_Active) return;
    renderer.PushState();
    const int alpha = AlphaByte(m_Alpha);
    renderer.SetColor(vx::misc::Color(alpha, 255, 255, 255));
    vx::misc::IntVector textSize;
    const vx::misc::FloatRect frame = MeasureBubble(renderer, textSize);
    DrawBorderedFrame(renderer, m_Frame, frame, kBorder, vx::misc::Color());
    renderer.SetColor(vx::misc::Color(alpha, 0, 0, 0));
    if (m_Font) {
        // The halves are whole numbers: a text 201 wide starts 100 left of the anchor.
        const vx::misc::IntRect box(static_cast<std::int32_t>(m_Anchor.X) - textSize.X / 2,
                                    static_cast<std::int32_t>(m_Anchor.Y) - textSize.Y / 2, textSize.X, textSize.Y);
        const vx::misc::Color none(0, 0, 0, 0);
        renderer.DrawText(m_Font, m_Text, box, kTextFlags, 0, vx::misc::Color(), none, none, none, -1, -1);
    }
    renderer.PopState();
}

void DrawBorderedFrame(vx::graphics::CRenderer& renderer, vx::graphics::CTexture* texture,
                       const vx::misc::FloatRect& rect, float border, const vx::misc::Color& color)
{
    if (!texture || texture->GetWidth() <= 0 || texture->GetHeight() <= 0) return;
    const vx::graphics::UvRect uv = texture->GetFirstPartRect();
    // A rectangle or picture smaller than two borders keeps what fits.
    const float bx = std::min({border, rect.Width / 2.0f, static_cast<float>(texture->GetWidth()) / 2.0f});
    const float by = std::min({border, rect.Height / 2.0f, static_cast<float>(texture->GetHeight()) / 2.0f});
    // An empty or negative rectangle or border stops here, before any coordinates are built from
    // it.
    if (!(bx > 0.0f) || !(by > 0.0f)) return;
    const float du = (uv.right - uv.left) * bx / static_cast<float>(texture->GetWidth());
    const float dv = (uv.bottom - uv.top) * by / static_cast<float>(texture->GetHeight());
    // With a width of 230 and a border of 12 the cuts lie at 0, 12, 218 and 230 from the left
    // edge.
    const float xs[4] = {rect.X, rect.X + bx, rect.X + rect.Width - bx, rect.X + rect.Width};
    const float ys[4] = {rect.Y, rect.Y + by, rect.Y + rect.Height - by, rect.Y + rect.Height};
    const float us[4] = {uv.left, uv.left + du, uv.right - du, uv.right};
    const float vs[4] = {uv.top, uv.top + dv, uv.bottom - dv, uv.bottom};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const vx::misc::FloatRect piece(xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]);
            // When the border was cut to half the rectangle, the middle has no width or height
            // left: 20 wide gives cuts at 0, 10, 10, 20.
            if (piece.Width <= 0.0f || piece.Height <= 0.0f) continue;
            renderer.DrawTextureRect(texture, piece, {us[column], vs[row], us[column + 1], vs[row + 1]}, color);
        }
    }
}

} // namespace game
