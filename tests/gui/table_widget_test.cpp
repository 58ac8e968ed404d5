// Table widgets: column widths with flexible columns, the scroll bar over the
// rows under a fixed title, selecting rows by presses, double clicks, the
// grid lines drawn from their fifteen pieces, and rows added, removed and
// cleared by code.
#include "gui_fixture.h"

#include "gui/ImageWidget.h"
#include "gui/ScrollWidget.h"
#include "gui/TableWidget.h"
#include "gui/WidgetFactory.h"
#include "tests/graphics/drawable_image_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using namespace vx;
using gui::CTableWidget;
using misc::FloatVector;

// Stands in for the table's parent window and keeps the names of the events that reach it, in
// order of arrival. The sender is dropped, so a test with several tables under one receiver can't
// tell them apart by this list.
struct Receiver : gui::CBaseWindow {
    Receiver() : CBaseWindow("receiver") { SetSize(1000, 1000); }
    void OnEvent(const char* name, gui::CBaseWidget* sender) override { events.push_back(name); }
    std::vector<std::string> events;
};

// Makes a grid of equal cells, 100 wide and `height` high. `extra` is pasted into each cell's tag
// as it stands, so it must start with a space. The ids run row and column together, so row 1
// column 11 and row 11 column 1 would share "c111"; the tests here reach cells by index instead.
std::string Rows(int rows, int columns, int height, const std::string& extra = "")
{
    std::string xml = "<rows>";
    for (int i = 0; i < rows; ++i) {
        xml += "<row>";
        for (int j = 0; j < columns; ++j)
            xml += "<cell id=\"c" + std::to_string(i) + std::to_string(j) + "\" width=\"100\" height=\"" +
                   std::to_string(height) + "\"" + extra + "/>";
        xml += "</row>";
    }
    return xml + "</rows>";
}

class TableWidgetTest : public test::DrawableImageTest {
protected:
    void SetUp() override
    {
        DrawableImageTest::SetUp();
        // 150 columns give the fifteen line pieces 10 columns each.
        WritePng("lines.png", 150, 8);
        // The width of 20 becomes the width of the scroll bar, which the column width test
        // subtracts.
        WritePng("track.png", 20, 100);
        WritePng("back.png", 16, 16);
        WritePng("sel.png", 16, 16);
        Build(R"(<surfaces><surface path="lines.png"/><surface path="track.png"/><surface path="back.png"/>
                   <surface path="sel.png"/></surfaces>
            <group id="g"><image id="lines" path="lines.png"/><image id="track" path="track.png"/>
              <image id="back" path="back.png"/><image id="sel" path="sel.png"/></group>)");
        // The creators must be registered before Load asks the factory for "table_widget".
        gui::RegisterStandardWidgets();
        // "t" has a scroll bar and a selection background; "plain" names neither, so its tables
        // draw just cells and lines.
        templates = test::ParseElement(R"(<templates>
            <scroll_template id="s" back_image="track"/>
            <table_template id="t" lines_image="lines" default_back_image="back" default_selection_back="sel"
                            scroll_template="s"/>
            <table_template id="plain" lines_image="lines" default_back_image="back"/>
          </templates>)");
    }
    // Creates a table under the receiver and loads it from `attributes` and `rows`. It is added
    // before it loads, so it has a parent from the start; tests that count events clear the list
    // afterwards. Tables loaded in one test stay children of the same receiver.
    boost::intrusive_ptr<CTableWidget> Load(const std::string& attributes, const std::string& rows,
                                            const std::string& templateId = "t")
    {
        boost::intrusive_ptr<gui::CWidget> w(gui::CWidgetFactoryRegistry::Instance().Create("table_widget"));
        receiver->AddChild(w);
        w->Load(*test::ParseElement("<table_widget table_template=\"" + templateId + "\" " + attributes + ">" + rows +
                                    "</table_widget>"),
                *templates);
        return boost::static_pointer_cast<CTableWidget>(w);
    }
    // Names the image a cell's background draws now. The cell must have a background, since the
    // pointer is followed without a check.
    static const char* BackOf(const CTableWidget& t, int row, int column)
    {
        return t.GetCellBackground(row, column)->GetImage().GetTexture()->GetName();
    }

    core::CSettingsGroupPtr templates;
    boost::intrusive_ptr<Receiver> receiver{new Receiver};
};

TEST_F(TableWidgetTest, FlexibleColumnsShareWhatTheFixedOnesAndTheScrollBarLeave)
{
    // Two of three rows are shown, so the scroll bar is needed and takes its 20 from the width.
    const auto t = Load(R"(table_height="2")", R"(<rows><row><cell width="100" height="30"/>
        <cell width="50" height="30" flex="1"/></row><row/><row/></rows>)");
    ASSERT_NE(t->GetScrollBar(), nullptr);
    EXPECT_EQ(t->GetScrollBar()->GetSize().X, 20);
    // The grid size is columns first, then rows, while GetCell takes the row first.
    EXPECT_EQ(t->GetGridSize(), misc::IntVector(2, 3));
    EXPECT_EQ(t->GetCell(1, 0), nullptr) << "short rows are padded with empty cells";
    t->SetSize(400, 60);
    ASSERT_EQ(t->GetColumnWidths().size(), 2u);
    EXPECT_EQ(t->GetColumnWidths()[0], 100);
    // 400 less 20 for the bar and 100 for the fixed column leaves 280. The declared 50 does not
    // limit the flexible column.
    EXPECT_EQ(t->GetColumnWidths()[1], 280);
    EXPECT_EQ(t->GetCell(0, 1)->GetSize(), FloatVector(280, 30));
}

TEST_F(TableWidgetTest, TheTitleStaysWhileTheOtherRowsScrollUnderIt)
{
    // Three rows of 30 are visible: the title and a 60 high view on the four rows under it.
    const auto t = Load(R"(table_height="3" has_title="true" enable_selection="true")", Rows(5, 2, 30));
    EXPECT_EQ(t->GetPreferredSize().Y, 90);
    EXPECT_EQ(t->GetSize().Y, 90);
    gui::CScrollWidget& bar = *t->GetScrollBar();
    EXPECT_FALSE(bar.GetFlags() & gui::CBaseWidget::kHidden);
    // The maximum is the full height of the scrolled rows, 4 x 30 = 120, not the 60 that remain
    // beyond one page.
    EXPECT_EQ(bar.GetMaximum(), 120);
    EXPECT_EQ(bar.GetPageSize(), 60);
    EXPECT_EQ(bar.GetPosition().Y, 30);
    // Layer -1 sorts above the other layers, so the title covers rows that slide under it.
    EXPECT_EQ(t->GetCell(0, 0)->GetLayer(), -1);

    t->OnMouseWheel({50, 50}, -1, 0, false);
    EXPECT_EQ(bar.GetValue(), 12) << "a fifth of the page per notch";
    // Rows move up by the bar's value: row 1 goes from 30 to -15 and row 3 from 90 to 45.
    bar.SetValue(45);
    EXPECT_EQ(t->GetCell(0, 0)->GetPosition(), FloatVector(0, 0)) << "the title does not move";
    EXPECT_EQ(t->GetCell(1, 0)->GetPosition(), FloatVector(0, -15));
    EXPECT_EQ(t->GetCell(3, 1)->GetPosition(), FloatVector(100, 45));

    // At y 10 the title lies over row 1, which now spans -15 to 15. The press must not fall
    // through to it.
    t->OnMouseDown({10, 10}, 0, 0, false);
    EXPECT_EQ(t->GetSelectedRow(), -1) << "the title is not selectable, nor the row scrolled under it";
    t->OnMouseDown({10, 50}, 0, 0, false);
    EXPECT_EQ(t->GetSelectedRow(), 3) << "row 3 lies at 45 to 75 now";
    // Drops what the selecting press sent. Row 3 is already selected, so the double click at y 50
    // adds no selection event to its own.
    receiver->events.clear();
    t->OnMouseDoubleClick({10, 10}, 0, false);
    EXPECT_TRUE(receiver->events.empty());
    t->OnMouseDoubleClick({10, 50}, 0, false);
    EXPECT_EQ(receiver->events, std::vector<std::string>{"table_double_click"});
}

TEST_F(TableWidgetTest, NoScrollBarWhenEveryRowIsShown)
{
    // With five rows, a height of 0 shows them all, 5 fits exactly and 7 is more than there are.
    // The table stays 5 x 30 = 150 high and does not grow to 210 for the last.
    for (const char* height : {"0", "5", "7"}) {
        SCOPED_TRACE(height);
        const auto t = Load(std::string("table_height=\"") + height + "\"", Rows(5, 1, 30));
        EXPECT_TRUE(t->GetScrollBar()->GetFlags() & gui::CBaseWidget::kHidden);
        EXPECT_EQ(t->GetSize().Y, 150);
    }
}

TEST_F(TableWidgetTest, SelectingARowRestoresThePreviousRowsBackgrounds)
{
    // The cells name their own background, which differs from the template's "back", so the checks
    // show that the row's own image returns and not the default.
    const auto t = Load(R"(enable_selection="true")", Rows(5, 2, 30, R"( back_image="track")"));
    receiver->events.clear();
    t->SelectRow(2);
    t->SelectRow(4);
    EXPECT_STREQ(BackOf(*t, 2, 0), "track");
    EXPECT_STREQ(BackOf(*t, 2, 1), "track");
    EXPECT_STREQ(BackOf(*t, 4, 1), "sel");
    EXPECT_EQ(receiver->events, (std::vector<std::string>{"row_selected", "row_selected"}));
    // Selecting the current row again, row 5 of rows 0 to 4, or -1 changes nothing and sends no
    // event; -1 does not clear the selection.
    t->SelectRow(4);
    t->SelectRow(5);
    t->SelectRow(-1);
    EXPECT_EQ(receiver->events.size(), 2u);
    EXPECT_EQ(t->GetSelectedRow(), 4);
}

TEST_F(TableWidgetTest, LinePiecesComeFromTheStripWithoutTheirEdgeColumns)
{
    const auto t = Load("", Rows(1, 1, 30));
    for (int k = 0; k < 3; ++k) {
        const graphics::CShortRect r = t->GetLinePiece(k).GetSourceRect();
        // Piece k owns columns 10k to 10k + 9 and gives up the first and last: piece 2 is read
        // from 21 to 28.
        EXPECT_EQ(r.X, 1 + 10 * k);
        EXPECT_EQ(r.Width, 8);
        EXPECT_EQ(r.Height, 8);
    }
}

TEST_F(TableWidgetTest, AThreeByThreeTableDrawsItsGridLines)
{
    const auto t = Load("", Rows(3, 3, 30), "plain");
    // Clears the recorded draws so that Drawn() holds just this render.
    Null()->ClearRecords();
    t->Render(*renderer);
    // Quads of the lines strip, by piece: the piece from the first u, the
    // rectangle from the corners.
    std::map<int, std::vector<misc::FloatRect>> pieces;
    platform::d3d::IDirect3DBaseTexture9* strip = nullptr;
    for (const auto& batch : Drawn()) {
        const auto& v = batch.vertices;
        if (v.size() < 6) continue;
        // Turns the left texture coordinate back into a piece number: column 81 gives (81 - 1) /
        // 10 = 8. A coordinate that is not close to 1 + 10k belongs to no piece.
        const int k = static_cast<int>(std::lround((v[0].U * 150.0f - 1.0f) / 10.0f));
        if (std::fabs(v[0].U * 150.0f - (1.0f + 10.0f * k)) > 0.01f) continue; // a cell background
        if (!strip) strip = batch.texture;
        ASSERT_EQ(batch.texture, strip);
        ASSERT_EQ(v.size() % 6, 0u); // two triangles a quad
        // One batch may hold several pieces, so the number is worked out again for each quad.
        for (std::size_t q = 0; q < v.size(); q += 6) {
            const int piece = static_cast<int>(std::lround((v[q].U * 150.0f - 1.0f) / 10.0f));
            // The start values lie far outside the picture, so the first vertex replaces them and
            // the loop ends with the quad's bounding box.
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (std::size_t i = q; i < q + 6; ++i) {
                x0 = std::min(x0, v[i].X), y0 = std::min(y0, v[i].Y);
                x1 = std::max(x1, v[i].X), y1 = std::max(y1, v[i].Y);
            }
            // The device draws half a pixel up and left.
            pieces[piece].push_back(
                {std::round(x0 + 0.5f), std::round(y0 + 0.5f), std::round(x1 - x0), std::round(y1 - y0)});
        }
    }
    // Three rows and three columns have two inner boundaries each way, which gives 2 x 2 = 4
    // crossings of piece 8.
    const std::map<int, std::size_t> counts = {{0, 1}, {1, 1}, {2, 1},  {3, 1},  {4, 2},  {5, 2},  {6, 2}, {7, 2},
                                               {8, 4}, {9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 2}, {14, 2}};
    for (const auto& [k, n] : counts) {
        SCOPED_TRACE(k);
        // Indexing the map makes an empty list for a piece that was not drawn, so a missing piece
        // shows as a count of 0.
        EXPECT_EQ(pieces[k].size(), n);
    }
    // 300 x 90: the crossing at the first inner boundaries, the right edge.
    EXPECT_EQ(pieces[8][0], misc::FloatRect(96, 26, 8, 8));
    // The lines lie inside the table: 300 - 8 = 292 across, and 90 - 8 = 82 down for the corner.
    EXPECT_EQ(pieces[12][0], misc::FloatRect(292, 0, 8, 90));
    EXPECT_EQ(pieces[3][0], misc::FloatRect(292, 82, 8, 8));
}

TEST_F(TableWidgetTest, RowsAddedOrRemovedByCodeKeepTheGridAndTheSelectionConsistent)
{
    const auto t = Load(R"(enable_selection="true")", Rows(3, 3, 30));
    const core::CSettingsGroupPtr narrow = test::ParseElement(R"(<row><cell width="10" height="10"/></row>)");
    t->AddRow(*narrow, *templates);
    EXPECT_EQ(t->GetGridSize(), misc::IntVector(3, 4));
    EXPECT_EQ(t->GetCell(3, 2), nullptr) << "padded like the declared rows";
    t->ResizeToPreferred();
    t->Render(*renderer); // every row has every column

    t->SelectRow(2);
    t->RemoveRow(2);
    EXPECT_EQ(t->GetSelectedRow(), -1) << "the selected row went away";
    // Three rows are left, so index 2 is now the row added by AddRow.
    t->SelectRow(2);
    t->RemoveRow(0);
    EXPECT_EQ(t->GetSelectedRow(), 1) << "the selection follows its row";
    // Indexes outside the grid are ignored.
    t->RemoveRow(9);
    t->RemoveRow(-1);
    EXPECT_EQ(t->GetGridSize(), misc::IntVector(3, 2));
    // The index counts the rows of the declaration, not those in the grid now. Rows 0 to 2 were
    // declared, so 0 is appended again and 3 adds nothing.
    t->AddDeclaredRow(0);
    t->AddDeclaredRow(3);
    EXPECT_EQ(t->GetGridSize(), misc::IntVector(3, 3));
    t->RemoveRow(0);
    t->RemoveRow(0);
    t->RemoveRow(0);
    // Removing the last row takes the columns away too.
    EXPECT_EQ(t->GetGridSize(), misc::IntVector(0, 0));
}

TEST_F(TableWidgetTest, ClearingLeavesAFocusOutsideTheTableAlone)
{
    const auto t = Load("", Rows(2, 2, 30));
    const auto other = test::Probe("other", 0, gui::CBaseWidget::kKeyEvents, nullptr);
    receiver->AddChild(other);
    receiver->SetFocus(other.get());
    t->Clear();
    EXPECT_EQ(receiver->GetFocusedWidget(), other.get());

    const auto again = Load("", Rows(2, 2, 30));
    // Here the focus is on a cell that Clear drops, so it must be given up rather than left on a
    // widget that is gone.
    receiver->SetFocus(again->GetCell(1, 1));
    again->Clear();
    EXPECT_EQ(receiver->GetFocusedWidget(), nullptr);
    EXPECT_EQ(again->GetGridSize(), misc::IntVector(0, 0));
    EXPECT_EQ(again->GetCell(0, 0), nullptr);
}

TEST_F(TableWidgetTest, TooManyCellsAndBadWeightsAreCutWithALogLine)
{
    // Three cells too many in one row give one log line, not three.
    const auto t = Load("", Rows(1, CTableWidget::kMaxColumns + 3, 10));
    EXPECT_EQ(t->GetGridSize().X, CTableWidget::kMaxColumns);
    EXPECT_EQ(m_Log.Count("more than 256 cells"), 1);

    // Two weights of 2147483647 would overflow a 32-bit sum; cut to 10000 they add up to 20000.
    const auto weights = Load("", R"(<rows><row><cell width="10" flex="-5"/><cell width="10" flex="2147483647"/>
        <cell width="10" flex="2147483647"/></row></rows>)");
    EXPECT_EQ(m_Log.Count("flex -5 taken as 0"), 1);
    EXPECT_EQ(m_Log.Count("flex 2147483647 taken as 10000"), 2);
    weights->SetSize(210, 10);
    // The weight of 0 leaves the first column at its 10, and the remaining 200 is split evenly.
    EXPECT_EQ(weights->GetColumnWidths(), (std::vector<float>{10, 100, 100}));
}

} // namespace
