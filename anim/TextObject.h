#pragma once
// The text object of a clip: a localised text in a declared font inside a
// text box, optionally over a nine-slice background. When the text changes the
// box grows to fit it, and the object's quad and its key points are rescaled
// about the anchor its text flags choose.
#include "anim/ClipObject.h"

#include <string>

namespace vx::graphics {
class CFont;
class CTexture;
} // namespace vx::graphics

namespace vx::misc::anim {

class CTextObject final : public CClipObject {
public:
    // Anchors of a resize, from the text flags.
    static constexpr std::uint32_t kAnchorLeft = 0x40;
    static constexpr std::uint32_t kAnchorCentre = 0x80;
    static constexpr std::uint32_t kAnchorRight = 0x100;
    static constexpr std::uint32_t kAnchorTop = 0x200;
    static constexpr std::uint32_t kAnchorMiddle = 0x400;
    static constexpr std::uint32_t kAnchorBottom = 0x800;
    static constexpr std::uint32_t kMultiLine = 0x1000;
    static constexpr std::uint32_t kDefaultTextFlags = 0x1492;

    CTextObject() = default;
    CTextObject(const CTextObject& other) = default;

    void Render(graphics::CRenderer& renderer) override;
    FloatVector GetPosition() const override { return m_Box.Position; }
    void SetPosition(const FloatVector& position) override { m_Box.Position = position; }
    void SetQuad(const FloatQuad& corners) override { m_Box.Corners = corners; }
    FloatQuad GetQuad() const override { return m_Box.Corners; }
    // Rescales the box to the text box's size about the anchor.
    void ResetQuad() override;
    void SetRotation(float rotation) override { m_Box.Rotation = rotation; }
    float GetRotation() const override { return m_Box.Rotation; }
    void SetColor(const Color& color) override { m_Color = color; }
    Color GetColor() const override { return m_Color; }
    void SetAdditive(bool additive) override { m_Additive = additive; }
    bool IsAdditive() const override { return m_Additive; }
    std::uint32_t GetFlags() const override { return m_Flags; }
    void SetFlags(std::uint32_t flags) override { m_Flags = flags; }
    OrientedBox GetOrientedBox() const override { return m_Box; }
    void LoadFromTrack(const ClipTrack& track, LoadPathHelper& helper) override;
    const char* GetTypeName() const override { return "text"; }
    std::unique_ptr<CClipObject> Clone() const override { return std::make_unique<CTextObject>(*this); }

    // A string-table reference or plain text, expanded and laid out.
    void SetText(const std::string& text);
    void SetWideText(const std::u16string& text);
    const std::string& GetText() const { return m_Text; }
    const std::u16string& GetWideText() const { return m_WideText; }
    void SetFont(graphics::CFont* font) { m_Font = font; }
    // An unknown name keeps the font.
    void SetFontByName(const char* name);
    graphics::CFont* GetFont() const { return m_Font; }
    const char* GetFontName() const;
    void SetTextBox(const FloatRect& box, bool rescale);
    const FloatRect& GetTextBox() const { return m_TextBox; }
    void SetBackgroundInsets(const FloatRect& insets) { m_BackgroundInsets = insets; }
    // Left, top, right, bottom in X, Y, Width, Height.
    const FloatRect& GetBackgroundInsets() const { return m_BackgroundInsets; }
    void SetTextFlags(std::uint32_t flags) { m_TextFlags = flags; }
    std::uint32_t GetTextFlags() const { return m_TextFlags; }
    void AddTextFlags(std::uint32_t mask) { m_TextFlags |= mask; }
    void RemoveTextFlags(std::uint32_t mask) { m_TextFlags &= ~mask; }
    void SetBackground(graphics::CTexture* texture) { m_Background = texture; }
    void SetBackgroundByName(const char* name);
    graphics::CTexture* GetBackground() const { return m_Background; }
    const char* GetBackgroundName() const;
    void SetBackgroundColor(const Color& color) { m_BackgroundColor = color; }
    const Color& GetBackgroundColor() const { return m_BackgroundColor; }

    // The text renderer's flags of these text flags.
    static std::uint32_t RendererFlags(std::uint32_t textFlags);
    // A box scaled by the factors about the anchor of the flags, computed in
    // the box's own frame.
    static OrientedBox ScaleBox(const OrientedBox& box, float sx, float sy, std::uint32_t textFlags);

private:
    void Layout();

    OrientedBox m_Box;
    Color m_Color;
    bool m_Additive = false;
    std::uint32_t m_Flags = 0;
    graphics::CFont* m_Font = nullptr;
    std::string m_Text;
    std::u16string m_WideText;
    std::uint32_t m_TextFlags = kDefaultTextFlags;
    FloatRect m_TextBox;
    FloatRect m_BackgroundInsets{5.0f, 5.0f, 5.0f, 5.0f};
    graphics::CTexture* m_Background = nullptr;
    Color m_BackgroundColor;
};

} // namespace vx::misc::anim
