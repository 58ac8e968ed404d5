#pragma once
// A text bubble that fades in at an anchor point and out again: the
// inventory shows one over the item under the pointer. The bubble is the
// "windows_bubblehelp" frame around the text in "font_24", 30 wider and 20
// higher than the text, centred on the anchor.
#include "core/math/Color.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "game/play/BaseEffect.h"

#include <cstdint>
#include <string>

namespace vx::graphics {
class CFont;
class CTexture;
} // namespace vx::graphics

namespace game {

class CHintEffect : public CBaseEffect {
public:
    static constexpr float kFadeTime = 0.33f;
    static constexpr float kFadeSpeed = 3.0f;
    // The frame picture's corners, kept at their size while the rest stretches.
    static constexpr float kBorder = 12.0f;
    static constexpr int kMarginWidth = 30;
    static constexpr int kMarginHeight = 20;
    // Centred, measured and drawn alike.
    static constexpr std::uint32_t kTextFlags = 64;

    // Looks the font and the frame picture up by name (a missing one is logged
    // and that part is not drawn).
    CHintEffect();

    // The string table's text, anchored at the point; fades in.
    void Show(std::int32_t textId, const vx::misc::FloatVector& anchor);
    // Fades out; inactive once the fade is over.
    void Hide();
    void Update(float seconds) override;
    void DrawBubble(vx::graphics::CRenderer& renderer);

    // The frame's rectangle around the text as the renderer lays it out.
    vx::misc::FloatRect MeasureBubble(vx::graphics::CRenderer& renderer, vx::misc::IntVector& textSize) const;
    bool IsActive() const { return m_Active; }
    float GetAlpha() const { return m_Alpha; }
    const std::u16string& GetText() const { return m_Text; }
    const vx::misc::FloatRect& GetBubbleRect() const { return m_BubbleRect; }

private:
    std::u16string m_Text;
    bool m_Active = false;
    bool m_FadingIn = false;
    bool m_FadingOut = false;
    float m_Alpha = 0.0f;
    float m_Elapsed = 0.0f;
    vx::misc::FloatRect m_BubbleRect;
    vx::misc::FloatVector m_Anchor;
    vx::graphics::CFont* m_Font = nullptr;
    vx::graphics::CTexture* m_Frame = nullptr;
};

// The texture's first part as nine pieces: corners of `border` units kept,
// edges and centre stretched over the rectangle.
void DrawBorderedFrame(vx::graphics::CRenderer& renderer, vx::graphics::CTexture* texture,
                       const vx::misc::FloatRect& rect, float border, const vx::misc::Color& color);

} // namespace game
