/*
 * Shows one text at a time, as a line or as a bubble, and treats the empty text as hidden.
 * ShowText and ShowTextAt take the text first and lay it out afterwards, since measuring reads
 * m_Text; the rectangles they leave are what Draw uses. Update moves m_Time, from which FadedAlpha
 * derives the line's strength, and empties the text when its time is over.
 */
#include "game/play/hud/BubbleHelp.h"

#include "core/log/Log.h"
#include "core/math/Matrix.h"
#include "core/text/StringTable.h"
#include "game/play/FrameTime.h"
#include "game/play/views/ViewManager.h"
#include "graphics/Renderer.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/TextureManager.h"
#include "scene/SceneView.h"

#include <algorithm>

namespace game {

namespace {

using vx::misc::Color;
using vx::misc::FloatMatrix;
using vx::misc::FloatRect;
using vx::misc::IntRect;

constexpr const char* kFontName = "font_24";

vx::graphics::CTexture* FindPicture(const char* name)
{
    vx::graphics::CTexture* texture = vx::graphics::CTextureManager::Instance().GetTexture(name);
    if (!texture)
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "CBubbleHelp: no texture '%s'", name);
    return texture;
}

FloatRect ToFloat(const IntRect& r)
{
    return FloatRect(static_cast<float>(r.X), static_cast<float>(r.Y), static_cast<float>(r.Width),
                     static_cast<float>(r.Height));
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

} // namespace

CBubbleHelp::CBubbleHelp()
    : m_Font(vx::core::CFontManager::Instance().FindFont(kFontName)),
      m_BubblePicture(FindPicture("windows_bubblehelp")),
      m_ArrowPicture(FindPicture("windows_bubblehelp_arrow")),
      m_BannerPicture(FindPicture("windows_window_replica"))
{
    if (!m_Font)
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "CBubbleHelp: no font '%s', remarks are not shown", kFontName);
}

// Cuts before it compares, so a text longer than the field still equals its stored copy and is not
// taken for a new one. A null entry counts as the empty text.
bool CBubbleHelp::TakeText(std::int32_t textId)
{
    const char16_t* text = vx::core::CStringTable::Instance().GetString(textId);
    std::u16string_view view = text ? std::u16string_view(text) : std::u16string_view();
    if (view.size() > static_cast<std::size_t>(kMaxChars)) {
        view = view.substr(0, kMaxChars);
        // Of 600 units the cut leaves 512; if the last of them opens a pair, 511 remain.
        if (IsHighSurrogate(view.back())) view.remove_suffix(1); // half a pair is no character
    }
    if (m_Text == view) return false;
    m_Text.Assign(view);
    return true;
}

// The box starts at y = 0, so the bottom of the last character is the height of the whole text.
// Leaving early on an empty text also keeps the index size() - 1 from becoming -1.
int CBubbleHelp::MeasureHeight(int width)
{
    if (!m_Font || !HasText()) return 0;
    IntRect last;
    const std::u16string_view text = m_Text.ToView();
    if (!m_Layout.GetCharRect(m_Font, text, IntRect(0, 0, width, 0), kLineFlags, static_cast<int>(text.size()) - 1,
                              last))
        return 0;
    return last.Y + last.Height;
}

void CBubbleHelp::ShowText(std::int32_t textId, bool hold)
{
    m_Hold = hold;
    m_JustShown = true;
    if (!TakeText(textId)) return;
    m_Time = 0.0f;
    m_Mode = kLine;
    int width = kLineWidth;
    int height = MeasureHeight(width);
    if (height > kMaxWideLineHeight) {
        width = kNarrowLineWidth;
        height = MeasureHeight(width);
    }
    // Centred on a width of 1920: x is 260 for the wide line and 510 for the narrow one. Draw
    // enlarges the line later, so these are not its final screen positions.
    m_TextRect = IntRect((1920 - width) / 2, kLineTop, width, height);
    m_BackgroundRect = IntRect(0, 0, m_BannerPicture ? m_BannerPicture->GetWidth() : 0,
                               m_BannerPicture ? m_BannerPicture->GetHeight() : 0);
}

void CBubbleHelp::ShowTextAt(std::int32_t textId, std::int32_t x, std::int32_t y)
{
    // The click that caused it must not shorten it (OnSceneClick).
    m_JustShown = true;
    // The result is ignored: unlike in ShowText, a text already shown gets its new place and a
    // fresh clock.
    TakeText(textId);
    m_Anchor = {x, y};
    LayOutBubble();
    m_Mode = kBubble;
    m_Time = 0.0f;
}

void CBubbleHelp::LayOutBubble()
{
    if (!m_ArrowPicture) return;
    vx::misc::FloatVector p(static_cast<float>(m_Anchor.X), static_cast<float>(m_Anchor.Y));
    if (ka::CSceneView* view = m_Views ? m_Views->GetTopView() : nullptr) p = view->SceneToView(p);
    const int px = static_cast<int>(p.X);
    const int py = static_cast<int>(p.Y);
    const int arrowWidth = static_cast<int>(static_cast<float>(m_ArrowPicture->GetWidth()) * m_Scale);
    const int arrowHeight = static_cast<int>(static_cast<float>(m_ArrowPicture->GetHeight()) * m_Scale);
    // The arrow's lower-left corner sits on the point.
    m_ArrowRect = IntRect(px, py - arrowHeight, arrowWidth, arrowHeight);

    int width = kBubbleWidth;
    int height = MeasureHeight(width);
    if (height >= kWideBubbleHeight) {
        width = kWideBubbleWidth;
        height = MeasureHeight(width);
    }
    // The background is never lower than its picture: a picture 100 high needs a text box of at
    // least 100 - 14 = 86.
    if (m_BubblePicture) height = std::max(height, m_BubblePicture->GetHeight() - 2 * kBubbleMarginY);
    // Division by m_Scale undoes the transform Draw applies to the bubble but not to the arrow. At
    // scale 1, with the arrow at (400, 300) and a text of 300 by 86, the text starts at (425, 207)
    // and the background is (400, 200, 350, 100), so its bottom meets the arrow's top.
    m_TextRect =
        IntRect(static_cast<int>(static_cast<float>(m_ArrowRect.X) / m_Scale) + kBubbleMarginX,
                static_cast<int>(static_cast<float>(m_ArrowRect.Y) / m_Scale) - height - kBubbleMarginY, width, height);
    m_BackgroundRect = IntRect(m_TextRect.X - kBubbleMarginX, m_TextRect.Y - kBubbleMarginY, width + 2 * kBubbleMarginX,
                               height + 2 * kBubbleMarginY);
}

// Emptying the text also lets ShowText start the same text anew, as it no longer matches.
void CBubbleHelp::Hide() { m_Text.Assign(std::u16string_view()); }

void CBubbleHelp::OnSceneClick()
{
    if (m_JustShown) {
        m_JustShown = false;
        return;
    }
    if (HasText() && m_Time < kShowTime) m_Time = kShowTime;
}

bool CBubbleHelp::OnPointerDownCheck(const vx::misc::IntVector& point)
{
    if (point.Y < kHideAboveY) Hide();
    return false;
}

bool CBubbleHelp::OnPointerMoveCheck(const vx::misc::IntVector&) { return false; }

void CBubbleHelp::Update()
{
    if (HasText()) {
        m_Time += static_cast<float>(GetFrameDeltaMs()) / 1000.0f;
        if (m_Time > kShowTime) {
            // 6.5 lies before 6.75, where FadedAlpha begins to fall, so a held line stays at full
            // strength even after a click moved its clock here.
            if (m_Hold)
                m_Time = kShowTime;
            else if (m_Time > kEndTime)
                Hide();
        }
    }
    // The mark lasts until the next update at most, so a text shown without a click does not
    // swallow a later one.
    m_JustShown = false;
}

// Rises over the first 0.25 s and falls over the last 0.25 s before 7.0. At 6.875 the factor is
// 0.5, which gives 50 for the banner and 127 for the text.
int CBubbleHelp::FadedAlpha(int full) const
{
    float k = 1.0f;
    if (m_Time < kFadeTime)
        k = m_Time / kFadeTime;
    else if (m_Time > kEndTime - kFadeTime)
        k = (kEndTime - m_Time) / kFadeTime;
    return static_cast<int>(std::clamp(k, 0.0f, 1.0f) * static_cast<float>(full));
}

void CBubbleHelp::Draw(vx::graphics::CRenderer& renderer)
{
    if (!m_Font || !HasText()) return;
    const Color white(255, 255, 255, 255);
    const Color none(0, 0, 0, 0);
    const std::u16string_view text = m_Text.ToView();
    const int length = static_cast<int>(text.size());
    if (m_Mode == kBubble) {
        // The bubble does not fade.
        if (m_ArrowPicture) renderer.DrawFrame(m_ArrowPicture, ToFloat(m_ArrowRect), 0, white);
        // The arrow's rectangle already includes m_Scale, so it is drawn before this transform;
        // the bubble and its text need it.
        renderer.PushTransform();
        renderer.MultiplyTransform(FloatMatrix::MakeScale(m_Scale, m_Scale));
        if (m_BubblePicture) renderer.DrawFrameNineSlice(m_BubblePicture, ToFloat(m_BackgroundRect), 0, white);
        renderer.DrawTextPtr(m_Font, text.data(), m_TextRect, kBubbleFlags, length, white, none, none, none, -1, -1);
        renderer.PopTransform();
        return;
    }
    renderer.PushColor();
    renderer.SetColor(Color(GetBannerAlpha(), 255, 255, 255));
    renderer.PushTransform();
    // Scales about the point (960, 0), so the line stays centred and at the top. The wide text's
    // left edge moves from 260 to 960 - 700 * 1.3 = 50, its right edge from 1660 to 1870.
    renderer.MultiplyTransform(FloatMatrix::MakeTranslation(-960.0f, 0.0f) *
                               FloatMatrix::MakeScale(kBannerScale, kBannerScale) *
                               FloatMatrix::MakeTranslation(960.0f, 0.0f));
    if (m_BannerPicture) renderer.DrawFrameNineSlice(m_BannerPicture, ToFloat(m_BackgroundRect), 0, white);
    renderer.SetColor(Color(GetTextAlpha(), 255, 255, 255));
    renderer.DrawTextPtr(m_Font, text.data(), m_TextRect, kLineFlags, length, white, none, none, none, -1, -1);
    renderer.PopTransform();
    renderer.PopColor();
}

} // namespace game
