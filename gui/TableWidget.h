#pragma once
// A grid of cells declared in XML, each cell a widget with its own content
// over a background picture, with grid lines from a strip of fifteen line
// pieces, an optional title row that stays in place while the other rows
// scroll under it, row selection ("row_selected") and double clicks on cells
// ("table_double_click"). Rows with fewer cells than the widest row are
// padded with empty cells.
//
// Cell widgets and backgrounds are hidden children: the table draws them
// itself, clipped to its bounds. Sizes are recomputed only by SetSize, so code
// that adds rows resizes the table afterwards (ResizeToPreferred).
//
// The templates root given to Load must outlive the table while declared rows
// are added again (AddDeclaredRow). Main thread only.
#include "core/settings/SettingsGroup.h"
#include "core/strings/HashedString.h"
#include "graphics/image/Image.h"
#include "gui/Widget.h"

#include <vector>

namespace vx::gui {

class CImageWidget;
class CScrollWidget;

class CTableWidget : public CWidget {
public:
    using Name = misc::THashedString<char, 88>;
    static constexpr int kLinePieces = 15;
    // Cells of one row beyond this are refused.
    static constexpr int kMaxColumns = 256;
    // Larger weights are taken as this one, negative ones as 0, so that the
    // sum of a row's weights stays far from overflowing.
    static constexpr int kMaxFlex = 10000;

    CTableWidget(std::string_view name, std::int32_t layer, std::uint32_t eventMask);
    ~CTableWidget() override;

    void SetSize(float width, float height) override;
    misc::FloatVector GetPreferredSize() const override;
    void OnEvent(const char* name, CBaseWidget* sender) override;
    bool OnMouseDown(const misc::IntVector& point, int button, int modifiers, bool phase) override;
    bool OnMouseDoubleClick(const misc::IntVector& point, int modifiers, bool phase) override;
    bool OnMouseWheel(const misc::IntVector& point, int notches, int modifiers, bool phase) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    void Draw(graphics::CRenderer& renderer) override;
    // Sends "row_selected" to the parent.
    virtual void FireChangeEvent();

    // The "cell" elements of the row node, padded to the column count.
    void AddRow(const core::CSettingsGroup& row, const core::CSettingsGroup& templates);
    // A row declaration kept by Load, added again.
    void AddDeclaredRow(int index);
    // An index that is not a row changes nothing.
    void RemoveRow(int index);
    void Clear();
    // Null outside the grid and for an empty cell.
    CWidget* GetCell(int row, int column) const;
    CImageWidget* GetCellBackground(int row, int column) const;
    int GetSelectedRow() const { return m_Selected; }
    void SelectRow(int row);
    void ResizeToPreferred();

    misc::IntVector GetGridSize() const { return m_GridSize; }
    const std::vector<float>& GetColumnWidths() const { return m_ColumnWidths; }
    const std::vector<float>& GetRowHeights() const { return m_RowHeights; }
    CScrollWidget* GetScrollBar() const { return m_Scroll.get(); }
    const graphics::CImage& GetLinePiece(int k) const { return m_Lines[k]; }
    int GetRowDeclarationCount() const { return static_cast<int>(m_RowDeclarations.size()); }

private:
    struct Cell {
        WidgetPtr widget; // null: an empty cell
        boost::intrusive_ptr<CImageWidget> background;
        int flex = 0;
        Name backName; // the background it shows when not selected
        misc::FloatVector size;
    };
    using Row = std::vector<Cell>;

    // Natural row heights, column widths and column flexes.
    struct Measures {
        std::vector<float> widths, heights;
        std::vector<int> flexes;
        float fixedWidth = 0.0f;
        int totalFlex = 0;
    };
    Measures Measure() const;
    void PadRows();
    void UpdateScroll();
    void PositionCells();
    float ScrollWidth() const;
    // The rows whose heights make up the visible height, when fewer than all.
    bool ShowsPart() const { return m_TableHeight > 0 && m_TableHeight < m_GridSize.Y; }
    float VisibleHeight() const;
    // The row of a cell under the point that may take it; -1 for none.
    template <class Visit>
    void ForCellsAt(const misc::IntVector& point, bool skipTitle, const Visit& visit) const;
    void DrawCell(graphics::CRenderer& renderer, const Cell& cell) const;
    void DrawPiece(graphics::CRenderer& renderer, int k, float x, float y, float width, float height) const;
    bool FocusIsInside() const;

    std::vector<Row> m_Rows;
    Name m_DefaultBack;
    misc::IntVector m_GridSize; // columns, rows
    std::vector<float> m_ColumnWidths;
    std::vector<float> m_RowHeights;
    int m_TableHeight = 0;
    boost::intrusive_ptr<CScrollWidget> m_Scroll;
    bool m_HasTitle = false;
    bool m_EnableSelection = false;
    Name m_SelectionBack;
    int m_Selected = -1;
    graphics::CImage m_Lines[kLinePieces];
    std::vector<core::CSettingsGroupPtr> m_RowDeclarations;
    const core::CSettingsGroup* m_Templates = nullptr;
};

} // namespace vx::gui
