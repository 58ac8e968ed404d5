#pragma once
// A vertical list of text lines in one font over a background picture, with
// a hover colour, one selected line over a selection colour, a select sound,
// and a vertical scroll bar shown only while the lines do not fit. A click on
// a line selects it and tells the parent "line_selected". The lines are not
// children: the list places and draws them itself. Main thread only.
#include "core/math/Color.h"
#include "graphics/image/Image.h"
#include "gui/GuiSound.h"
#include "gui/Widget.h"

#include <map>
#include <string>
#include <vector>

namespace vx::graphics {
class CFont;
} // namespace vx::graphics

namespace vx::gui {

class CImageWidget;
class CLabelWidget;
class CScrollWidget;

class CListWidget : public CWidget {
public:
    enum ColorIndex { kTextNormal = 0, kTextSelected = 1, kTextOver = 2, kSelection = 3 };

    CListWidget(const graphics::CImage& background, const boost::intrusive_ptr<CScrollWidget>& scroll,
                const graphics::CFont* font, std::string_view name, std::int32_t layer, std::uint32_t eventMask);
    ~CListWidget() override;

    void SetSize(float width, float height) override;
    misc::FloatVector GetPreferredSize() const override;
    void OnEvent(const char* name, CBaseWidget* sender) override;
    bool OnMouseMove(const misc::IntVector& point, int modifiers, bool phase) override;
    bool OnMouseDown(const misc::IntVector& point, int button, int modifiers, bool phase) override;
    bool OnMouseWheel(const misc::IntVector& point, int notches, int modifiers, bool phase) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    void Draw(graphics::CRenderer& renderer) override;
    virtual void FireChangeEvent();

    // Nothing without a font.
    void AddLine(std::u16string_view text);
    void RemoveLine(int index);
    // Also forgets the selection: an index into lines that are gone would
    // name the wrong line, or none, once new lines come.
    void Clear();
    int GetLineCount() const { return static_cast<int>(m_Lines.size()); }
    std::u16string GetLineText(int index) const;
    void SetLineText(int index, std::u16string_view text);
    int FindLine(std::u16string_view text) const;
    int GetSelectedLine() const { return m_SelectedLine; }
    // -1 clears the selection; other indices outside the lines are ignored.
    void SetSelectedLine(int index, bool fire);
    void SetAlignment(int horizontal, int vertical);
    using CWidget::SetColor;
    void SetColor(int index, const misc::Color& color) { m_Colors[index] = color; }
    misc::Color GetColor(int index) const;
    void SetListHeight(int lines) { m_ListHeight = lines < 1 ? 5 : lines; }
    void SetScrollValue(int value);
    int GetScrollValue() const;
    float GetScrollWidth() const;
    float GetHeightForLines(int lines) const;
    CScrollWidget* GetScrollBar() const { return m_Scroll.get(); }
    CImageWidget* GetBackground() const { return m_Background.get(); }
    const graphics::CFont* GetFont() const { return m_Font; }
    float GetLineHeight() const;

private:
    void UpdateLayout();
    void PositionLines();
    void UpdateLineColors();
    void ClearHover();
    // The line under a point of the list's coordinates, or -1.
    int LineAt(const misc::IntVector& point) const;
    bool ScrollVisible() const;
    void AttachParts();

    boost::intrusive_ptr<CScrollWidget> m_Scroll;
    boost::intrusive_ptr<CImageWidget> m_Background;
    const graphics::CFont* m_Font = nullptr;
    std::vector<boost::intrusive_ptr<CLabelWidget>> m_Lines;
    std::map<int, misc::Color> m_Colors;
    int m_ListHeight = 5;
    int m_Horizontal = 0;
    int m_Vertical = 0;
    int m_SelectedLine = -1;
    int m_HoveredLine = -1;
    float m_ScrollOffset = 0.0f;
    SoundId m_SelectSound;
    WidgetInsets m_LabelInsets;
};

} // namespace vx::gui
