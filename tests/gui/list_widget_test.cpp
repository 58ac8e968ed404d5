// Lists and combo boxes with the demo font: loading, the scroll bar, line
// hits, removal and clearing, and the combo box's events.
#include "content_fixture.h"

#include "gui/ButtonWidget.h"
#include "gui/ComboBoxWidget.h"
#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "gui/ListWidget.h"
#include "gui/ScrollWidget.h"

#include <gtest/gtest.h>

namespace {

using namespace vx;
using gui::CBaseWidget;
using gui::CComboBoxWidget;
using gui::CListWidget;

// Puts lists and combo boxes into a window that writes down the events reaching it, then clicks on
// them or calls them directly. A record holds the event's name, the kind of sender and the
// sender's selected line at that moment, so one comparison checks order, origin and state
// together. ListTest creates the widgets through the factory, loads them with shared templates and
// adds them to the window. Loading and setting up may add records, so tests clear the list just
// before the step they examine.
class EventWindow : public gui::CBaseWindow {
public:
    // Large enough that a press at (1500, 900) is inside the window yet outside the combo box.
    EventWindow() : CBaseWindow("events") { SetSize(1920, 1080); }
    void OnEvent(const char* name, CBaseWidget* sender) override
    {
        // The scroll bars' values are not what these tests look at.
        if (std::string(name) == "value_changed") return;
        const char* kind = dynamic_cast<CListWidget*>(sender)       ? "list"
                           : dynamic_cast<CComboBoxWidget*>(sender) ? "combo"
                                                                    : "?";
        // The selection is read during the event, so a widget that told its parent before updating
        // itself would be recorded with the old line.
        events.push_back(std::string(name) + " " + kind + " " + std::to_string(Selected(sender)));
    }
    static int Selected(CBaseWidget* w)
    {
        if (auto* list = dynamic_cast<CListWidget*>(w)) return list->GetSelectedLine();
        if (auto* combo = dynamic_cast<CComboBoxWidget*>(w)) return combo->GetSelectedLine();
        // Differs from -1, which a list or combo box returns when nothing is selected.
        return -2;
    }
    void Down(int x, int y)
    {
        // One press is delivered in both input phases at the same point. No release is sent, so
        // the tests rely on the press alone.
        OnMouseDown({x, y}, 0, 0, false);
        OnMouseDown({x, y}, 0, 0, true);
    }
    std::vector<std::string> events;
};

// The templates form a chain: the combo box refers to the list and the list to its scroll bar. The
// top inset of 10 is the margin that the click coordinates in the tests add.
constexpr const char* kTemplates = R"(<t>
    <list_template id="l" font="text" scroll_template="s" sound_on_select="snd_pick"
                   color_text_normal="#255 200 200 200" color_text_over="#255 255 255 0">
      <insets left="4" top="10" right="4" bottom="2"/></list_template>
    <scroll_template id="s"/>
    <combobox_template id="c" list_template="l" sound_on_open="snd_open"/>
  </t>)";

class ListTest : public test::DemoContentTest {
protected:
    void SetUp() override
    {
        DemoContentTest::SetUp();
        templates = test::ParseElement(kTemplates);
        window = new EventWindow;
    }
    template <class T>
    boost::intrusive_ptr<T> Load(const char* kind, const std::string& node)
    {
        nodes.push_back(test::ParseElement(node));
        // The kind must create a T: for another type the cast gives null, which the next line
        // would dereference.
        boost::intrusive_ptr<T> w(dynamic_cast<T*>(gui::CWidgetFactoryRegistry::Instance().Create(kind)));
        // Loading comes before adding, so the widget has no parent to tell while it loads.
        w->Load(*nodes.back(), *templates);
        window->AddChild(w);
        return w;
    }

    // Members are destroyed in reverse order, so the window lets go of its widgets before the
    // parsed elements and templates are released.
    core::CSettingsGroupPtr templates;
    std::vector<core::CSettingsGroupPtr> nodes;
    boost::intrusive_ptr<EventWindow> window;
};

TEST_F(ListTest, ALoadWithTwoStringsSelectsLineZero)
{
    auto list = Load<CListWidget>("list_widget", R"(<list_widget id="l" list_template="l">
        <strings><string text="Ada"/><string text="Bo"/></strings></list_widget>)");
    EXPECT_EQ(list->GetLineCount(), 2);
    // The element has no "selected" key, so the first line is chosen by the load.
    EXPECT_EQ(list->GetSelectedLine(), 0);
    EXPECT_EQ(list->GetLineText(1), u"Bo");
    EXPECT_EQ(list->GetLineText(7), u"") << "out of range";
    EXPECT_EQ(list->FindLine(u"Bo"), 1);
}

TEST_F(ListTest, TheScrollBarShowsWhenTheLinesDoNotFit)
{
    auto list = Load<CListWidget>("list_widget", R"(<list_widget id="l" list_template="l" list_height="4"/>)");
    ASSERT_NE(list->GetScrollBar(), nullptr);
    for (const char16_t* line : {u"a", u"b", u"c"}) list->AddLine(line);
    // Three lines in a list four lines high leave the bar hidden.
    EXPECT_TRUE(list->GetScrollBar()->GetFlags() & CBaseWidget::kHidden);
    EXPECT_EQ(list->GetBackground()->GetSize().X, list->GetSize().X) << "the background spans the list";
    // The fourth line fills the list and already brings the bar out, with its maximum equal to its
    // page size.
    list->AddLine(u"d");
    EXPECT_FALSE(list->GetScrollBar()->GetFlags() & (CBaseWidget::kHidden | CBaseWidget::kDisabled));
    EXPECT_EQ(list->GetScrollBar()->GetMaximum(), 4);
    EXPECT_EQ(list->GetScrollBar()->GetPageSize(), 4) << "four lines fit exactly";
}

TEST_F(ListTest, AClickSelectsTheLineUnderItCountingTheTopMarginOnce)
{
    auto list = Load<CListWidget>("list_widget", R"(<list_widget id="l" list_template="l">
        <strings><string text="Ada"/><string text="Bo"/><string text="Cy"/></strings></list_widget>)");
    // Taken from the list because it depends on the font, not on the XML.
    const int h = static_cast<int>(list->GetLineHeight());
    window->events.clear();
    // The list stands at the window's origin, so y is the top margin of 10, one whole line and one
    // pixel. With the margin subtracted twice the remainder would be h - 9, short of the second
    // line.
    window->Down(20, 10 + h + 1);
    EXPECT_EQ(list->GetSelectedLine(), 1) << "just inside the second line";
    window->Down(20, 10 + h + 1);
    EXPECT_EQ(window->events, (std::vector<std::string>{"line_selected list 1", "line_selected list 1"}))
        << "a click on the selected line fires again";
}

TEST_F(ListTest, RemovingLinesMovesTheSelectionAndClearForgetsIt)
{
    auto list = Load<CListWidget>("list_widget", R"(<list_widget id="l" list_template="l" selected="2">
        <strings><string text="a"/><string text="b"/><string text="c"/><string text="d"/></strings></list_widget>)");
    ASSERT_EQ(list->GetSelectedLine(), 2);
    window->events.clear();
    // A line before the selected one goes, so index 2 becomes 1 to stay on "c", and the new index
    // is announced.
    list->RemoveLine(0);
    EXPECT_EQ(list->GetSelectedLine(), 1);
    // This is the selected line itself, so the selection is dropped instead of moving to a
    // neighbour.
    list->RemoveLine(1);
    EXPECT_EQ(list->GetSelectedLine(), -1);
    // Indices outside the list, on either side, change nothing and add no event to the two
    // expected below.
    list->RemoveLine(-4);
    list->RemoveLine(99);
    EXPECT_EQ(window->events, (std::vector<std::string>{"line_selected list 1", "line_selected list -1"}));
    // The lines "b" and "d" are left, so index 1 is valid and Clear has a selection to forget.
    list->SetSelectedLine(1, false);
    list->Clear();
    EXPECT_EQ(list->GetSelectedLine(), -1) << "no index into lines that are gone";
    // The list is empty now, so too large and negative indices alike leave it at -1.
    list->SetSelectedLine(5, true);
    list->SetSelectedLine(-7, true);
    EXPECT_EQ(list->GetSelectedLine(), -1);
    StartFrame();
    // Nothing is compared afterwards: drawing an emptied list only has to get through.
    list->Render(*renderer);
}

TEST_F(ListTest, AComboBoxPassesOnTheListsChoiceThenItsOwnAndClosesOnAPressOutside)
{
    auto combo = Load<CComboBoxWidget>("combobox_widget", R"(<combobox_widget id="c" combobox_template="c">
        <strings><string text="Easy"/><string text="Hard"/></strings></combobox_widget>)");
    combo->SetPosition(100, 100);
    EXPECT_EQ(combo->GetLabel()->GetExpandedText(), u"Easy");
    EXPECT_FALSE(combo->IsListShown());
    // Kept for comparison: opening adds the list's height to the box, and closing must restore
    // exactly this value.
    const float closed = combo->GetSize().Y;
    window->events.clear();
    combo->ShowList(true);
    EXPECT_EQ(combo->GetSize().Y, closed + combo->GetList()->GetSize().Y);
    EXPECT_EQ(window->events, (std::vector<std::string>{"list_showed combo 0"}));

    // Line height and list position are copied while the list is open, before the click closes it.
    const int h = static_cast<int>(combo->GetList()->GetLineHeight());
    const misc::FloatVector list = combo->GetList()->GetPosition();
    window->events.clear();
    // The second line in window coordinates: the box at 100, the list's offset in it, the top
    // margin of 10, one line and one pixel.
    window->Down(100 + 20, 100 + int(list.Y) + 10 + h + 1);
    EXPECT_EQ(window->events, (std::vector<std::string>{"line_selected list 1", "line_selected combo 1"}))
        << "the list first, then the combo box";
    EXPECT_FALSE(combo->IsListShown());
    EXPECT_EQ(combo->GetLabel()->GetExpandedText(), u"Hard");
    EXPECT_EQ(combo->GetSize().Y, closed);

    combo->ShowList(true);
    window->events.clear();
    window->Down(1500, 900);
    EXPECT_FALSE(combo->IsListShown());
    EXPECT_TRUE(window->events.empty()) << "closed without an event";

    // The press outside left no records, so the one expected below comes from Clear. The inner
    // list's own change is not reported.
    combo->Clear();
    EXPECT_EQ(combo->GetLabel()->GetExpandedText(), u"");
    EXPECT_EQ(combo->GetSelectedLine(), -1);
    EXPECT_EQ(window->events, (std::vector<std::string>{"line_selected combo -1"}));
}

} // namespace
