/*
 * Lays out and draws one text at a font scale. Layout works in unscaled text units: GetTextRect
 * divides the widget's size by the scale, and Update sets a transform that multiplies it back.
 * Draw and GetPreferredSize share that rectangle and the alignment flags. Load takes the font and
 * underline from a template, the text and alignment from the element, and the scale from either.
 */
#include "gui/LabelWidget.h"

#include "core/log/Log.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/Utf.h"
#include "graphics/Renderer.h"
#include "graphics/font/FontManager.h"
#include "graphics/text/TextLayout.h"
#include "graphics/text/TextRender.h"
#include "gui/GuiXml.h"
#include "gui/WidgetFactory.h"

#include <algorithm>

namespace vx::gui {

using misc::Color;
using misc::FloatVector;

graphics::CTextRender& CLabelWidget::MeasuringTextRender()
{
    // Created on first use and shared by every caller, so measuring is not safe from several
    // threads.
    static graphics::CTextRender text;
    return text;
}

const graphics::CFont* FindTemplateFont(const core::CSettingsGroup& group, std::string_view key)
{
    const std::string& name = group.GetValue(core::SettingsKey(key));
    if (name.empty()) return nullptr;
    const graphics::CFont* font = core::CFontManager::Instance().FindFont(name);
    if (!font) core::CLog::Instance().Write("gui", core::CLog::Warning, "font \"%s\" not found", name.c_str());
    return font;
}

CLabelWidget::CLabelWidget() : CLabelWidget(nullptr, u"", "", 0, 0) {}

CLabelWidget::CLabelWidget(const graphics::CFont* font, std::u16string_view text, std::string_view name,
                           std::int32_t layer, std::uint32_t eventMask)
    : CWidget(name, layer, eventMask), m_Font(font)
{
    SetText(text);
}

void CLabelWidget::SetAlignment(int horizontal, int vertical)
{
    // Rebuilt from nothing, so earlier flags are lost; a number other than -1, 0 or 1 adds no flag
    // for its direction.
    m_TextFlags = 0;
    if (horizontal == -1)
        m_TextFlags |= graphics::kTextAlignLeft;
    else if (horizontal == 0)
        m_TextFlags |= graphics::kTextAlignCenter;
    else if (horizontal == 1)
        m_TextFlags |= graphics::kTextAlignRight;
    if (vertical == -1)
        m_TextFlags |= graphics::kTextAlignTop;
    else if (vertical == 0)
        m_TextFlags |= graphics::kTextAlignMiddle;
    else if (vertical == 1)
        m_TextFlags |= graphics::kTextAlignBottom;
}

void CLabelWidget::SetFontScale(float scale)
{
    // NaN goes to the lower bound too.
    m_FontScale = scale >= 0.1f ? std::min(scale, 100.0f) : 0.1f;
}

// For example, a widget of 200 by 50 at scale 2 with insets of 4 gives (4, 4) with size 92 by 17:
// 200 / 2 - 8 and 50 / 2 - 8.
misc::IntRect CLabelWidget::GetTextRect() const
{
    const WidgetInsets in = GetInsets();
    const FloatVector size = GetSize();
    return misc::IntRect(in.Left, in.Top, size.X / m_FontScale - in.Right - in.Left,
                         size.Y / m_FontScale - in.Bottom - in.Top);
}

// Overwrites the whole transform on each update, so a new font scale reaches it at the next Update
// and nothing else can be kept in it.
void CLabelWidget::Update() { m_Transform = misc::FloatMatrix::MakeScale(m_FontScale, m_FontScale); }

void CLabelWidget::Draw(graphics::CRenderer& renderer)
{
    CBaseWidget::Draw(renderer);
    if (!m_Font) return;
    const misc::IntRect r = GetTextRect();
    // A local copy: wrapping and underline are added for this draw, while m_TextFlags keeps the
    // alignment alone.
    std::uint32_t flags = m_TextFlags;
    if (m_MultiLine) flags |= graphics::kTextWrap;
    if (m_Underline) flags |= graphics::kTextUnderline;
    const Color none(0, 0, 0, 0);
    renderer.DrawTextPtr(m_Font, m_Text.CStr(), r, flags, 0, Color(), m_BackgroundColor, none, none, -1, -1);
    if (m_TextFrame) {
        const FloatVector corners[4] = {{float(r.X), float(r.Y)},
                                        {float(r.X + r.Width), float(r.Y)},
                                        {float(r.X + r.Width), float(r.Y + r.Height)},
                                        {float(r.X), float(r.Y + r.Height)}};
        // Joins each corner to the one before it (0 to 3, 1 to 0, 2 to 1, 3 to 2), which closes
        // the outline.
        for (int i = 0; i < 4; ++i) renderer.DrawLine(corners[i], corners[(i + 3) % 4], m_Color);
    }
}

FloatVector CLabelWidget::GetPreferredSize() const
{
    if (!m_Font) return {};
    graphics::CTextRender& text = MeasuringTextRender();
    const misc::IntRect r = GetTextRect();
    misc::IntVector measured;
    if (!m_MultiLine) {
        text.MeasureText(m_Font, m_Text.Expanded(), r, m_TextFlags, measured);
    } else {
        // Wrapped text keeps the width it has and asks only for height, taken from the bottom edge
        // of the last character. Empty text has no last character, and the size() - 1 index would
        // be invalid.
        measured.X = r.Width;
        const std::u16string& s = m_Text.Expanded();
        misc::IntRect last;
        if (!s.empty() &&
            text.GetCharRect(m_Font, s, r, m_TextFlags | graphics::kTextWrap, static_cast<int>(s.size()) - 1, last))
            measured.Y = last.Y + last.Height;
    }
    const WidgetInsets in = GetInsets();
    return {static_cast<float>(measured.X) * m_FontScale + in.Left + in.Right,
            static_cast<float>(measured.Y) * m_FontScale + in.Top + in.Bottom};
}

void CLabelWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& tmpl = FindTemplate(templates, "label_template", node);
    m_Font = FindTemplateFont(tmpl, "font");
    ReadBoolKey(tmpl, "label_underline", m_Underline);

    // Always set: an element without "text" has none, whatever came before.
    SetText(core::AnsiToWide(node.GetValue(core::SettingsKey("text"))));
    ReadBoolKey(node, "multi_string_flag", m_MultiLine);
    {
        const std::string& j = node.GetValue(core::SettingsKey("justification"));
        // Words are searched for anywhere in the string, and "center" serves both directions.
        // Alone it gives centre and middle; "left center" gives left and middle; "top center"
        // gives centre and top.
        const auto has = [&j](const char* word) { return j.find(word) != std::string::npos; };
        m_TextFlags = 0;
        if (has("left"))
            m_TextFlags |= graphics::kTextAlignLeft;
        else if (has("right"))
            m_TextFlags |= graphics::kTextAlignRight;
        else if (has("center"))
            m_TextFlags |= graphics::kTextAlignCenter;
        if (has("top"))
            m_TextFlags |= graphics::kTextAlignTop;
        else if (has("bottom"))
            m_TextFlags |= graphics::kTextAlignBottom;
        else if (has("center"))
            m_TextFlags |= graphics::kTextAlignMiddle;
    }

    CWidget::Load(node, templates);

    // The template's scale is applied first and the element's overrides it. If the element has no
    // such key, the variable still holds the template's value, and setting it again changes
    // nothing. With 2 in the template and 0 in the element, the second test fails and 2 stays.
    float scale = 0.0f;
    ReadFloatKey(tmpl, "label_font_scale", scale);
    if (scale > 0.001f) SetFontScale(scale);
    ReadFloatKey(node, "label_font_scale", scale);
    if (scale > 0.001f) SetFontScale(scale);

    // Comes last because the preferred size depends on the font, text, flags and scale read above.
    SizeToContent(false);
}

} // namespace vx::gui
