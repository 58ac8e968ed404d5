#pragma once
// The hero's remarks: a line of text centred at the top of the screen over a
// translucent banner that fades in, stays 6.5 s and fades out, or a speech
// bubble whose arrow points at a place in the scene. A click into the scene
// shortens the line; a press near the top edge removes it. The HUD owns it,
// updates it every frame and draws it.
//
// The text is a fixed field of kMaxChars UTF-16 units: a longer text is cut
// there (never splitting a surrogate pair) and nothing is written past it.
// Layouts are measured by the bubble's own text renderer, with the
// rectangle of the last character, so they need no renderer.
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "core/strings/HashedString.h"
#include "graphics/text/TextRender.h"

#include <cstdint>
#include <string_view>

namespace vx::graphics {
class CFont;
class CRenderer;
class CTexture;
} // namespace vx::graphics

namespace game {

class CViewManager;

class CBubbleHelp {
public:
    static constexpr int kMaxChars = 512;
    static constexpr float kFadeTime = 0.25f;
    static constexpr float kShowTime = 6.5f; // the fade-out starts here
    static constexpr float kEndTime = 7.0f;
    // Centred and wrapped; the bubble also centred vertically.
    static constexpr std::uint32_t kLineFlags = 72;
    static constexpr std::uint32_t kBubbleFlags = 584;
    static constexpr int kLineTop = 2;
    static constexpr int kLineWidth = 1400;
    static constexpr int kNarrowLineWidth = 900;
    static constexpr int kMaxWideLineHeight = 69; // taller at 1400 is laid out at 900
    static constexpr int kBubbleWidth = 300;
    static constexpr int kWideBubbleWidth = 500;
    static constexpr int kWideBubbleHeight = 300; // this tall at 300 is laid out at 500
    static constexpr int kBubbleMarginX = 25;
    static constexpr int kBubbleMarginY = 7;
    static constexpr int kHideAboveY = 80;
    static constexpr float kBannerScale = 1.3f;

    enum Mode : std::uint8_t { kLine = 0, kBubble = 1 };

    // Looks up "font_24" and the three pictures; a missing one is logged once
    // and what needs it is not drawn.
    CBubbleHelp();
    // Virtual where tests of the HUD, the game window and the views observe it.
    virtual ~CBubbleHelp() = default;

    void SetViewManager(CViewManager* views) { m_Views = views; }

    // The string table's text as the line; hold keeps it at full strength
    // after 6.5 s until it is replaced. The text already shown is not
    // restarted: only hold and the just-shown mark change.
    virtual void ShowText(std::int32_t textId, bool hold);
    // The string table's text in a bubble pointing at the scene point.
    void ShowTextAt(std::int32_t textId, std::int32_t x, std::int32_t y);
    virtual void Hide();

    // After every press that reached the scene: the press that showed the
    // text passes, a later one jumps to the fade-out.
    virtual void OnSceneClick();
    // A press above y = 80 hides the text. Never takes the press.
    virtual bool OnPointerDownCheck(const vx::misc::IntVector& point);
    virtual bool OnPointerMoveCheck(const vx::misc::IntVector& point);

    bool HasText() const { return m_Text.Length() != 0; }
    // Steps the time by the game's frame time.
    virtual void Update();
    virtual void Draw(vx::graphics::CRenderer& renderer);

    // ---- The state, as the HUD and tests read it ----
    Mode GetMode() const { return m_Mode; }
    float GetTime() const { return m_Time; }
    std::u16string_view GetText() const { return m_Text.ToView(); }
    const vx::misc::IntRect& GetTextRect() const { return m_TextRect; }
    const vx::misc::IntRect& GetBackgroundRect() const { return m_BackgroundRect; }
    const vx::misc::IntRect& GetArrowRect() const { return m_ArrowRect; }
    // The line's banner alpha (0 to 100) and text alpha (0 to 255) now.
    int GetBannerAlpha() const { return FadedAlpha(100); }
    int GetTextAlpha() const { return FadedAlpha(255); }

private:
    // The text cut to the field; false when it is the text already there.
    bool TakeText(std::int32_t textId);
    // The height of the text laid out in a box of that width: the bottom of
    // the last character's rectangle.
    int MeasureHeight(int width);
    void LayOutBubble();
    int FadedAlpha(int full) const;

    float m_Time = 0.0f;
    bool m_Hold = false;
    Mode m_Mode = kLine;
    bool m_JustShown = false;
    vx::misc::THashedString<char16_t, kMaxChars + 1> m_Text;
    vx::misc::IntRect m_BackgroundRect;
    vx::misc::IntRect m_TextRect;
    vx::misc::IntRect m_ArrowRect;
    vx::misc::IntVector m_Anchor;
    float m_Scale = 1.0f;
    CViewManager* m_Views = nullptr;
    vx::graphics::CFont* m_Font = nullptr;
    vx::graphics::CTexture* m_BubblePicture = nullptr;
    vx::graphics::CTexture* m_ArrowPicture = nullptr;
    vx::graphics::CTexture* m_BannerPicture = nullptr;
    vx::graphics::CTextRender m_Layout;
};

} // namespace game
