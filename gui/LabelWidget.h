#pragma once
// A widget that shows a localisable text in one font, on one line or wrapped,
// aligned in its rectangle and drawn at a font scale about its top-left
// corner. Without a font it draws nothing and has no preferred size. The text
// is drawn in white modulated by the widget's colour. Main thread only.
#include "core/math/Rect.h"
#include "core/text/StringTable.h"
#include "gui/Widget.h"

#include <string>

namespace vx::graphics {
class CFont;
class CTextRender;
} // namespace vx::graphics

namespace vx::gui {

class CLabelWidget : public CWidget {
public:
    CLabelWidget();
    CLabelWidget(const graphics::CFont* font, std::u16string_view text, std::string_view name, std::int32_t layer,
                 std::uint32_t eventMask);

    misc::FloatVector GetPreferredSize() const override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    void Draw(graphics::CRenderer& renderer) override;
    void Update() override;

    // "$<number>" references are replaced from the string table.
    void SetText(std::u16string_view text) { m_Text = text; }
    const core::CLocalizedString& GetText() const { return m_Text; }
    const std::u16string& GetExpandedText() const { return m_Text.Expanded(); }
    // -1 left (top), 0 centre (middle), 1 right (bottom); a vertical value
    // outside these leaves only the horizontal flag.
    void SetAlignment(int horizontal, int vertical);
    std::uint32_t GetTextFlags() const { return m_TextFlags; }
    void SetFont(const graphics::CFont* font) { m_Font = font; }
    const graphics::CFont* GetFont() const { return m_Font; }
    // Clamped to 0.1 .. 100.
    void SetFontScale(float scale);
    float GetFontScale() const { return m_FontScale; }
    void SetMultiLine(bool multiLine) { m_MultiLine = multiLine; }
    bool IsMultiLine() const { return m_MultiLine; }
    void SetTextFrame(bool frame) { m_TextFrame = frame; }
    void SetUnderline(bool underline) { m_Underline = underline; }
    void SetBackgroundColor(const misc::Color& color) { m_BackgroundColor = color; }
    const misc::Color& GetBackgroundColor() const { return m_BackgroundColor; }
    // Inside the insets, in unscaled text units.
    misc::IntRect GetTextRect() const;

    // The text renderer the toolkit measures text with.
    static graphics::CTextRender& MeasuringTextRender();

private:
    core::CLocalizedString m_Text;
    const graphics::CFont* m_Font = nullptr;
    misc::Color m_BackgroundColor{0, 0, 0, 0};
    std::uint32_t m_TextFlags = 0;
    float m_FontScale = 1.0f;
    bool m_MultiLine = false;
    bool m_TextFrame = false;
    bool m_Underline = false;
};

// The font of a template's "font" key: null when the key is empty, and null
// with one log line when no font of that name is loaded.
const graphics::CFont* FindTemplateFont(const core::CSettingsGroup& group, std::string_view key);

} // namespace vx::gui
