/*
 * Turns "row" and "cell" settings into a grid of widgets, then sizes, scrolls, selects and paints
 * it. SetSize turns the natural sizes from Measure into m_RowHeights and m_ColumnWidths and runs
 * UpdateScroll, which ends in PositionCells unless the grid is empty. AddRow leaves both vectors
 * as they were, so PositionCells, RemoveRow and Draw check against their lengths. Mouse input
 * selects rows or goes to the scroll bar, whose "value_changed" event positions the cells again.
 * PadRows keeps each row at m_GridSize.X cells, and a padding cell is one with a null widget.
 */
#include "gui/TableWidget.h"

#include "core/log/Log.h"
#include "core/settings/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/GuiXml.h"
#include "gui/ImageWidget.h"
#include "gui/LayoutBox.h"
#include "gui/ScrollWidget.h"
#include "gui/WidgetFactory.h"
#include "gui/Window.h"

#include <algorithm>
#include <numeric>

namespace vx::gui {

using misc::FloatVector;
using misc::IntVector;

namespace {

// Adds the first count values, or all of them when there are fewer. For widths of 50, 30 and 20 a
// count of 2 gives 80, which is also where the third column starts.
float Sum(const std::vector<float>& values, std::size_t count)
{
    return std::accumulate(values.begin(), values.begin() + std::min(count, values.size()), 0.0f);
}

} // namespace

CTableWidget::CTableWidget(std::string_view name, std::int32_t layer, std::uint32_t eventMask)
    : CWidget(name, layer, eventMask)
{
    AddFlags(kClip);
}

CTableWidget::~CTableWidget() = default;

void CTableWidget::FireChangeEvent()
{
    if (m_Parent) m_Parent->OnEvent("row_selected", this);
}

// ---- Rows ----

void CTableWidget::AddRow(const core::CSettingsGroup& row, const core::CSettingsGroup& templates)
{
    Row cells;
    for (const core::CSettingsGroupPtr& element : row.GetChildren()) {
        if (element->GetName() != "cell") continue;
        // Checked before a cell is built, so cell 257 logs one warning and the row ends with 256.
        if (static_cast<int>(cells.size()) == kMaxColumns) {
            core::CLog::Instance().Write("gui", core::CLog::Warning,
                                         "table \"%s\": a row has more than %d cells; the rest are refused",
                                         GetId().CStr(), kMaxColumns);
            break;
        }
        Cell cell;
        cell.widget = new CWidget("", 0, 0);
        cell.widget->Load(*element, templates);
        cell.widget->AddFlags(kHidden);
        // The name is kept in the cell because SelectRow replaces the picture and needs this one
        // to bring it back.
        const std::string& own = element->GetValue(core::SettingsKey("back_image"));
        cell.backName = own.empty() ? m_DefaultBack : Name(own.c_str());
        cell.background = new CImageWidget(cell.backName.CStr(), "", 0, 0);
        cell.background->AddFlags(kHidden);
        cell.background->GetImage().SetFlags(cell.background->GetImage().GetFlags() | graphics::CImage::kNineSlice |
                                             graphics::CImage::kPixelSnap);
        ReadIntKey(*element, "flex", cell.flex);
        // A flex of -3 becomes 0 and 20000 becomes 10000. With at most 256 columns the total
        // reaches 2,560,000, which fits an int.
        if (cell.flex < 0 || cell.flex > kMaxFlex) {
            core::CLog::Instance().Write("gui", core::CLog::Warning, "table \"%s\": flex %d taken as %d",
                                         GetId().CStr(), cell.flex, std::clamp(cell.flex, 0, kMaxFlex));
            cell.flex = std::clamp(cell.flex, 0, kMaxFlex);
        }
        AddChild(cell.background);
        AddChild(cell.widget);
        cells.push_back(std::move(cell));
    }
    m_GridSize.X = std::max(m_GridSize.X, static_cast<std::int32_t>(cells.size()));
    m_Rows.push_back(std::move(cells));
    ++m_GridSize.Y;
    // A row added after loading is padded like the declared ones.
    PadRows();
}

void CTableWidget::PadRows()
{
    for (Row& row : m_Rows)
        if (static_cast<int>(row.size()) < m_GridSize.X) row.resize(static_cast<std::size_t>(m_GridSize.X));
}

void CTableWidget::AddDeclaredRow(int index)
{
    if (index >= 0 && index < GetRowDeclarationCount() && m_Templates)
        AddRow(*m_RowDeclarations[static_cast<std::size_t>(index)], *m_Templates);
}

void CTableWidget::RemoveRow(int index)
{
    if (index < 0 || index >= m_GridSize.Y) return;
    for (const Cell& cell : m_Rows[static_cast<std::size_t>(index)]) {
        if (!cell.widget) continue;
        RemoveChild(cell.widget);
        RemoveChild(cell.background);
    }
    m_Rows.erase(m_Rows.begin() + index);
    --m_GridSize.Y;
    // Rows added since the last SetSize have no height yet, so the index may lie past the end.
    if (index < static_cast<int>(m_RowHeights.size())) m_RowHeights.erase(m_RowHeights.begin() + index);
    // The selection follows its row, and goes with it.
    if (m_Selected == index)
        m_Selected = -1;
    else if (m_Selected > index)
        --m_Selected;

    // Padding does not count: the widest row is the one with the last real cell.
    int columns = 0;
    // Each row is searched from its end down to the best count so far, stopping at its last real
    // cell. If one row ends in its second column and another in its fourth, columns becomes 4 and
    // padding beyond that is cut.
    for (const Row& row : m_Rows)
        for (int j = static_cast<int>(row.size()); j > columns; --j)
            if (row[static_cast<std::size_t>(j - 1)].widget) {
                columns = j;
                break;
            }
    m_GridSize.X = columns;
    for (Row& row : m_Rows) row.resize(static_cast<std::size_t>(columns));
    if (static_cast<int>(m_ColumnWidths.size()) > columns) m_ColumnWidths.resize(static_cast<std::size_t>(columns));
    // The rows below move up using the heights measured earlier; the table's own size and the
    // scroll range stay as they are until the next SetSize.
    PositionCells();
}

// Climbs to the topmost ancestor to reach the window, then climbs from the focused widget and
// looks for this table on the way. The table itself counts, and a table outside a window answers
// false.
bool CTableWidget::FocusIsInside() const
{
    const CBaseWidget* top = this;
    while (const auto* w = dynamic_cast<const CWidget*>(top)) {
        if (!w->GetParent()) break;
        top = w->GetParent();
    }
    const auto* window = dynamic_cast<const CBaseWindow*>(top);
    if (!window) return false;
    for (const CWidget* w = window->GetFocusedWidget(); w; w = dynamic_cast<const CWidget*>(w->GetParent()))
        if (w == this) return true;
    return false;
}

// The focus test follows parent links, so it has to run while the cells are still children. The
// row declarations and the scroll bar are kept, and no event is sent for the lost selection.
void CTableWidget::Clear()
{
    // Only a focus held by one of the cells is the table's to clear.
    if (m_GridSize.X > 0 && m_GridSize.Y > 0 && FocusIsInside()) SetFocus(nullptr);
    for (const Row& row : m_Rows)
        for (const Cell& cell : row) {
            if (!cell.widget) continue;
            RemoveChild(cell.widget);
            RemoveChild(cell.background);
        }
    m_Rows.clear();
    m_RowHeights.clear();
    m_ColumnWidths.clear();
    m_GridSize = {0, 0};
    m_Selected = -1;
}

CWidget* CTableWidget::GetCell(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_GridSize.Y || column >= m_GridSize.X) return nullptr;
    return m_Rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].widget.get();
}

CImageWidget* CTableWidget::GetCellBackground(int row, int column) const
{
    // GetCell also does the bounds check, and a cell with a widget has a background because AddRow
    // sets both.
    if (!GetCell(row, column)) return nullptr;
    return m_Rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].background.get();
}

void CTableWidget::SelectRow(int row)
{
    // Row 0 is refused when it is the title. A row of -1 is refused too, so a selection cannot be
    // taken back here; RemoveRow and Clear do that.
    if (row < 0 || row >= m_GridSize.Y || row == m_Selected || (row == 0 && m_HasTitle)) return;
    const auto show = [](Cell& cell, const Name& name) {
        if (!cell.widget) return;
        cell.background->SetImageByName(name.CStr());
        graphics::CImage& image = cell.background->GetImage();
        image.SetFlags(image.GetFlags() | graphics::CImage::kNineSlice | graphics::CImage::kPixelSnap);
    };
    if (m_Selected >= 0 && m_Selected < m_GridSize.Y)
        for (Cell& cell : m_Rows[static_cast<std::size_t>(m_Selected)]) show(cell, cell.backName);
    for (Cell& cell : m_Rows[static_cast<std::size_t>(row)]) show(cell, m_SelectionBack);
    // Set before the event, so a parent that calls GetSelectedRow in its handler gets the new row.
    m_Selected = row;
    FireChangeEvent();
}

// ---- Sizes ----

CTableWidget::Measures CTableWidget::Measure() const
{
    Measures m;
    const auto columns = static_cast<std::size_t>(m_GridSize.X);
    m.widths.assign(columns, 0.0f);
    m.flexes.assign(columns, 0);
    for (const Row& row : m_Rows) {
        float height = 0.0f;
        for (std::size_t j = 0; j < row.size() && j < columns; ++j) {
            const Cell& cell = row[j];
            if (!cell.widget) continue;
            FloatVector natural;
            if (const LayoutBoxPtr& box = cell.widget->GetLayoutBox()) natural = box->Measure();
            height = std::max(height, natural.Y);
            m.widths[j] = std::max(m.widths[j], natural.X);
            // The last row with a real cell in this column decides its flex; different values in
            // earlier rows have no effect.
            m.flexes[j] = cell.flex;
        }
        m.heights.push_back(height);
    }
    for (std::size_t j = 0; j < columns; ++j) {
        if (m.flexes[j] == 0) m.fixedWidth += m.widths[j];
        m.totalFlex += m.flexes[j];
    }
    return m;
}

float CTableWidget::ScrollWidth() const { return m_Scroll ? m_Scroll->GetSize().X : 0.0f; }

float CTableWidget::VisibleHeight() const
{
    // m_TableHeight counts rows, the title included, and not pixels: 5 with rows 20 high gives
    // 100.
    return Sum(m_RowHeights, ShowsPart() ? static_cast<std::size_t>(m_TableHeight) : m_RowHeights.size());
}

void CTableWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    const Measures m = Measure();
    m_RowHeights = m.heights;
    m_ColumnWidths = m.widths;
    float available = width;
    if (m_Scroll && !(m_Scroll->GetFlags() & kDisabled)) available -= ScrollWidth();
    // Flexible columns share what the fixed ones leave. With 400 available, 100 fixed and flexes
    // of 1 and 2, they get 100 and 200. A column with flex 0 keeps its measured width.
    for (std::size_t j = 0; j < m_ColumnWidths.size(); ++j)
        if (m.flexes[j] != 0 && m.totalFlex != 0)
            m_ColumnWidths[j] = static_cast<float>(m.flexes[j]) * (available - m.fixedWidth) / m.totalFlex;
    for (std::size_t i = 0; i < m_Rows.size(); ++i)
        for (std::size_t j = 0; j < m_Rows[i].size() && j < m_ColumnWidths.size(); ++j) {
            Cell& cell = m_Rows[i][j];
            if (!cell.widget) continue;
            cell.size = {m_ColumnWidths[j], m_RowHeights[i]};
            cell.widget->SetSize(cell.size.X, cell.size.Y);
            cell.background->SetSize(cell.size.X, cell.size.Y);
        }
    UpdateScroll();
}

FloatVector CTableWidget::GetPreferredSize() const
{
    const Measures m = Measure();
    float flexible = 0.0f;
    // Looks for the shared width that gives each flexible column its natural width, apart from a
    // cut fraction. Natural widths of 60 and 50 with flexes 1 and 2 ask for 180 and 75; 180 wins,
    // and splits into 60 and 120.
    for (std::size_t j = 0; j < m.widths.size(); ++j)
        if (m.flexes[j] > 0)
            flexible = std::max(flexible, static_cast<float>(misc::TruncateToInt(
                                              m.widths[j] * static_cast<float>(m.totalFlex) / m.flexes[j])));
    const std::size_t rows = ShowsPart() ? static_cast<std::size_t>(m_TableHeight) : m.heights.size();
    return {m.fixedWidth + flexible + ScrollWidth(), Sum(m.heights, rows)};
}

void CTableWidget::ResizeToPreferred()
{
    const FloatVector size = GetPreferredSize();
    SetSize(size.X, size.Y);
}

void CTableWidget::UpdateScroll()
{
    if (m_GridSize.X == 0 || m_GridSize.Y == 0) return;
    if (m_Scroll && ShowsPart()) {
        // The title stays in place, so it is left out of the scroll numbers. With eleven rows of
        // 20, the first a title, and a table height of 5, the maximum is 200, the page 80 and the
        // wheel factor 16, and the bar starts at y 20.
        const float title = m_HasTitle && !m_RowHeights.empty() ? m_RowHeights[0] : 0.0f;
        const float total = Sum(m_RowHeights, m_RowHeights.size()) - title;
        const float visible = VisibleHeight() - title;
        m_Scroll->ClearFlags(kHidden | kDisabled);
        m_Scroll->SetMaximum(total);
        m_Scroll->SetPageSize(visible);
        m_Scroll->SetWheelFactor(visible * 0.2f);
        m_Scroll->SetPosition(m_Size.X - ScrollWidth(), title);
        m_Scroll->SetSize(ScrollWidth(), m_Size.Y - title);
    } else if (m_Scroll) {
        m_Scroll->SetMaximum(0.0f);
        m_Scroll->SetPageSize(0.0f);
        m_Scroll->AddFlags(kHidden | kDisabled);
    }
    PositionCells();
}

void CTableWidget::PositionCells()
{
    const float v = m_Scroll ? m_Scroll->GetValue() : 0.0f;
    float y = 0.0f;
    for (std::size_t i = 0; i < m_Rows.size(); ++i) {
        // The title ignores the scroll value, but y still counts its height. With heights of 20,
        // 30 and 30 and a value of 10, the title is at 0 and the next rows at 10 and 40, the first
        // of them partly under the title.
        const float rowY = (i == 0 && m_HasTitle) ? 0.0f : y - v;
        float x = 0.0f;
        for (std::size_t j = 0; j < m_Rows[i].size(); ++j) {
            const Cell& cell = m_Rows[i][j];
            if (cell.widget) {
                cell.widget->SetPosition(x, rowY);
                cell.background->SetPosition(x, rowY);
            }
            if (j < m_ColumnWidths.size()) x += m_ColumnWidths[j];
        }
        if (i < m_RowHeights.size()) y += m_RowHeights[i];
    }
}

// ---- Input ----

void CTableWidget::OnEvent(const char* name, CBaseWidget* sender)
{
    CWidget::OnEvent(name, sender);
    if (m_Scroll && sender == m_Scroll.get() && EventIs(name, "value_changed")) PositionCells();
}

// Rows that scroll under a fixed title are hidden there, and rows outside
// the table are not shown at all: neither takes a point there.
template <class Visit>
void CTableWidget::ForCellsAt(const IntVector& point, bool skipTitle, const Visit& visit) const
{
    if (!HitTest(point)) return;
    // Needed only when the rows can scroll: while the point is in the title's band, other rows are
    // passed over even if their cells lie there too.
    const bool inTitle = m_HasTitle && ShowsPart() && !m_RowHeights.empty() && point.Y < m_RowHeights[0];
    const FloatVector p(point);
    for (std::size_t i = 0; i < m_Rows.size(); ++i) {
        if (i == 0 && skipTitle && m_HasTitle) continue;
        if (inTitle && i != 0) continue;
        for (const Cell& cell : m_Rows[i])
            if (cell.widget && cell.widget->GetQuad().Contains(p)) visit(static_cast<int>(i));
    }
}

bool CTableWidget::OnMouseDown(const IntVector& point, int button, int modifiers, bool phase)
{
    // The title is not skipped here, since SelectRow turns it down itself.
    if (m_EnableSelection) ForCellsAt(point, false, [this](int row) { SelectRow(row); });
    return CBaseWidget::OnMouseDown(point, button, modifiers, phase);
}

bool CTableWidget::OnMouseDoubleClick(const IntVector& point, int modifiers, bool phase)
{
    ForCellsAt(point, true, [this](int) {
        if (m_Parent) m_Parent->OnEvent("table_double_click", this);
    });
    return CBaseWidget::OnMouseDoubleClick(point, modifiers, phase);
}

bool CTableWidget::OnMouseWheel(const IntVector& point, int notches, int modifiers, bool phase)
{
    // The base class gets the wheel first. What it leaves goes to the bar, in the bar's own
    // coordinates, and counts as handled whatever the bar answers; without a bar it is reported as
    // not handled.
    if (CBaseWidget::OnMouseWheel(point, notches, modifiers, phase)) return true;
    if (!m_Scroll) return false;
    m_Scroll->OnMouseWheel(m_Scroll->ParentToLocal(point), notches, modifiers, phase);
    return true;
}

// ---- Loading ----

void CTableWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    Clear();
    m_Templates = &templates;
    const core::CSettingsGroup& tmpl = FindTemplate(templates, "table_template", node);
    const core::SettingsKey defaultBack("default_back_image");
    // Has to be read before the rows are added, because AddRow copies it into cells without a
    // picture of their own.
    if (tmpl.HasValue(defaultBack)) m_DefaultBack = tmpl.GetValue(defaultBack).c_str();

    const std::string& lines = tmpl.GetValue(core::SettingsKey("lines_image"));
    if (!lines.empty()) {
        graphics::CImage strip = graphics::CImage::CImageFromName(lines.c_str());
        strip.SetFlags(graphics::CImage::kPixelSnap);
        const IntVector size = strip.GetSize();
        // A strip 150 wide gives pieces of 10, and piece k takes 8 pixels from 1 + 10k on, leaving
        // out one at each side. A piece narrower than 3 would have nothing left, so such a strip
        // is refused.
        const int piece = size.X / kLinePieces;
        if (strip.GetTexture() && piece < 3) {
            core::CLog::Instance().Write("gui", core::CLog::Warning,
                                         "table lines \"%s\" are %d pixels wide, too narrow for %d pieces",
                                         lines.c_str(), size.X, kLinePieces);
        } else if (strip.GetTexture()) {
            for (int k = 0; k < kLinePieces; ++k) {
                m_Lines[k] = strip;
                m_Lines[k].SetSourceRect(1 + k * piece, 0, piece - 2, size.Y);
                m_Lines[k].SetRect({0.0f, 0.0f, static_cast<float>(piece - 2), static_cast<float>(size.Y)});
            }
        }
    }

    ReadIntKey(node, "table_height", m_TableHeight);
    ReadBoolKey(node, "has_title", m_HasTitle);
    ReadBoolKey(node, "enable_selection", m_EnableSelection);
    const core::SettingsKey selectionKey("selection_back");
    if (node.HasValue(selectionKey)) m_SelectionBack = node.GetValue(selectionKey).c_str();
    // The node's own picture wins; the template's is used only while the name is still empty.
    if (m_SelectionBack.IsEmpty()) m_SelectionBack = tmpl.GetValue(core::SettingsKey("default_selection_back")).c_str();

    if (!tmpl.GetValue(core::SettingsKey("scroll_template")).empty()) {
        const graphics::CImage none;
        m_Scroll = new CScrollWidget(none, none, none, none, true, "", 0, 0);
        m_Scroll->Load(tmpl, templates);
        m_Scroll->AddFlags(kHidden | kDisabled);
        m_Scroll->SetButtonStep(35.0f);
    }

    m_RowDeclarations.clear();
    if (const core::CSettingsGroupPtr rows = node.FindChild(core::SettingsKey("rows"))) {
        const std::vector<core::CSettingsGroupPtr>& children = rows->GetChildren();
        for (const core::CSettingsGroupPtr& row : children) {
            if (row->GetName() != "row") continue;
            // AddDeclaredRow's index counts these declarations and not the rows in the grid; the
            // two differ once rows are removed or added again.
            m_RowDeclarations.push_back(row);
            AddRow(*row, templates);
        }
        // If the first child is a row, it has been added above, so m_Rows.front() exists.
        if (m_HasTitle && !children.empty() && children.front()->GetName() == "row")
            for (const Cell& cell : m_Rows.front())
                if (cell.widget) {
                    cell.background->SetLayer(-1);
                    cell.widget->SetLayer(-1);
                }
    }
    PadRows();
    // Must follow the rows, which it measures, and come before the bar is placed, which needs
    // m_Size.
    ResizeToPreferred();

    if (m_Scroll) {
        m_Scroll->SetValue(0.0f);
        m_Scroll->SetAnchor(kAnchorRight | kAnchorTop | kAnchorBottom);
        m_Scroll->SetPosition(m_Size.X - ScrollWidth(), 0.0f);
        m_Scroll->SetSize(ScrollWidth(), m_Size.Y);
        AddChild(m_Scroll);
        UpdateScroll();
    }
    CWidget::Load(node, templates);
}

// ---- Drawing ----

void CTableWidget::DrawCell(graphics::CRenderer& renderer, const Cell& cell) const
{
    if (!cell.widget) return;
    cell.background->Render(renderer);
    cell.widget->Render(renderer);
}

void CTableWidget::DrawPiece(graphics::CRenderer& renderer, int k, float x, float y, float width, float height) const
{
    // Without a strip the pieces have no texture, and the table shows its cells without lines.
    if (m_Lines[k].GetTexture()) m_Lines[k].DrawInRect(renderer, {x, y, width, height});
}

void CTableWidget::Draw(graphics::CRenderer& renderer)
{
    CBaseWidget::Draw(renderer);

    const std::size_t columns = m_ColumnWidths.size();
    // Rows added since the last SetSize have no height and are left out until they are measured.
    const std::size_t rows = std::min(m_RowHeights.size(), m_Rows.size());
    const float W = Sum(m_ColumnWidths, columns);
    const float H = Sum(m_RowHeights, rows);
    const float C = ShowsPart() ? VisibleHeight() : H;
    const float lw = m_Lines[0].GetRect().Width, lh = m_Lines[0].GetRect().Height;
    const float R = rows > 0 ? m_RowHeights[0] : 0.0f;
    const bool titleFixed = m_HasTitle && ShowsPart() && rows > 0;

    // The inner column boundaries, centred on the lines.
    std::vector<float> columnLines;
    for (std::size_t j = 1; j < columns; ++j) columnLines.push_back(-lw / 2.0f + Sum(m_ColumnWidths, j));

    // The fixed title and its lines are painted before the clip is set. With a title 20 high and a
    // visible height of 100, the clip is 80 high from y 20, so the scrolled rows and lines painted
    // later cannot cover the title.
    if (titleFixed) {
        for (const Cell& cell : m_Rows[0]) DrawCell(renderer, cell);
        DrawPiece(renderer, 9, 0, 0, W, lh);
        DrawPiece(renderer, 11, 0, 0, lw, C);
        DrawPiece(renderer, 12, W - lw, 0, lw, C);
        DrawPiece(renderer, 13, 0, R - lh / 2.0f, W, lh);
        for (float x : columnLines) {
            DrawPiece(renderer, 14, x, 0, lw, R);
            DrawPiece(renderer, 8, x, R - lh / 2.0f, lw, lh);
        }
        DrawPiece(renderer, 4, 0, R - lh / 2.0f, lw, lh);
        DrawPiece(renderer, 6, W - lw, R - lh / 2.0f, lw, lh);
        renderer.PushState();
        renderer.ClipToRect(misc::FloatQuad(0.0f, R, W, C - R));
    }

    const std::size_t first = titleFixed ? 1 : 0;
    // The test comes before the decrement, so the unsigned index stops correctly at first, even
    // with no rows. Upper rows are painted after lower ones and lie over them where they overlap.
    for (std::size_t i = rows; i-- > first;)
        for (const Cell& cell : m_Rows[i]) DrawCell(renderer, cell);

    const float s = (m_Scroll && !(m_Scroll->GetFlags() & kDisabled)) ? -m_Scroll->GetValue() : 0.0f;
    std::vector<float> rowLines;
    for (std::size_t i = 1; i < rows; ++i) rowLines.push_back(s - lh / 2.0f + Sum(m_RowHeights, i));
    for (float y : rowLines) DrawPiece(renderer, 13, 0, y, W, lh);
    for (float x : columnLines) DrawPiece(renderer, 14, x, s, lw, H);
    for (float y : rowLines)
        for (float x : columnLines) DrawPiece(renderer, 8, x, y, lw, lh);

    // The frame goes over the inner lines, and the short junction and corner pieces go last, to
    // cover the places where long lines meet. Under a fixed title the clip cuts off the pieces at
    // the top.
    DrawPiece(renderer, 9, 0, 0, W, lh);
    DrawPiece(renderer, 10, 0, C - lh, W, lh);
    DrawPiece(renderer, 11, 0, 0, lw, C);
    DrawPiece(renderer, 12, W - lw, 0, lw, C);
    for (float x : columnLines) {
        DrawPiece(renderer, 5, x, 0, lw, lh);
        DrawPiece(renderer, 7, x, C - lh, lw, lh);
    }
    for (float y : rowLines) {
        DrawPiece(renderer, 4, 0, y, lw, lh);
        DrawPiece(renderer, 6, W - lw, y, lw, lh);
    }
    DrawPiece(renderer, 0, 0, 0, lw, lh);
    DrawPiece(renderer, 1, W - lw, 0, lw, lh);
    DrawPiece(renderer, 3, W - lw, C - lh, lw, lh);
    DrawPiece(renderer, 2, 0, C - lh, lw, lh);

    // Pairs with PushState under the same condition; without it the clip would stay on for
    // whatever is drawn next.
    if (titleFixed) renderer.PopState();
}

} // namespace vx::gui
