// Layout boxes declared in XML: flex shares, cross alignment, packing,
// absolute items, fitting to content and spacers.
#include "gui_fixture.h"

#include "gui/LayoutBox.h"
#include "gui/WidgetFactory.h"

#include <gtest/gtest.h>

namespace {

using namespace vx;
using misc::FloatVector;

// Loads windows from XML, has their layout boxes place the children, and compares sizes and
// positions of children found by id. SetUp must register "probe_widget" first, since the XML names
// it and the factory has to create it. Load then takes one of two routes: fitting the window to
// its content, or laying the children out in the size the window declares. The parsed tree is held
// in the fixture while the test runs.
class LayoutBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before each test against one shared registry, so the same name is registered again
        // and again with an equivalent creator.
        gui::CWidgetFactoryRegistry::Instance().Register("probe_widget",
                                                         [] { return new test::ProbeWidget("", 0, 0, nullptr); });
    }
    // A window loaded from the element, laid out as a screen does.
    boost::intrusive_ptr<gui::CBaseWindow> Load(const std::string& xml, bool layout)
    {
        boost::intrusive_ptr<gui::CBaseWindow> w(new gui::CBaseWindow("w"));
        node = test::ParseElement(xml);
        // The empty group stands where templates would be, so the element alone decides the
        // result.
        w->Load(*node, *core::CSettingsGroup::EmptyGroup());
        // Layout lets the content determine the size, which the fitting test needs. Setting the
        // size the window already has keeps the declared width and height and arranges the
        // children within them.
        if (layout)
            w->Layout();
        else
            w->SetSize(w->GetSize().X, w->GetSize().Y);
        return w;
    }
    static gui::WidgetPtr Child(const gui::CBaseWidget& w, const char* id) { return w.FindChild(id, true); }

    core::CSettingsGroupPtr node;
};

TEST_F(LayoutBoxTest, FlexibleItemsShareWhatTheFixedOnesLeave)
{
    // The insets leave 310 - 10 - 10 = 290. After the fixed 80, 210 remain for three shares of 70:
    // one for "a", two for "b".
    auto w = Load(R"(<window width="310" height="50"><insets left="10" right="10"/>
        <probe_widget id="fixed" width="80"/><probe_widget id="a" flex="1"/><probe_widget id="b" flex="2"/>
        </window>)",
                  false);
    EXPECT_EQ(Child(*w, "a")->GetSize(), FloatVector(70, 50)) << "(290 - 80) / 3, stretched to the inner height";
    EXPECT_EQ(Child(*w, "b")->GetSize(), FloatVector(140, 50));
    // Positions start at the left inset and add up the widths: 10, then 10 + 80 = 90, then 90 + 70
    // = 160.
    EXPECT_EQ(Child(*w, "fixed")->GetPosition(), FloatVector(10, 0));
    EXPECT_EQ(Child(*w, "a")->GetPosition(), FloatVector(90, 0));
    EXPECT_EQ(Child(*w, "b")->GetPosition(), FloatVector(160, 0));
}

TEST_F(LayoutBoxTest, AlignAndPackPlaceItemsInTheInnerSize)
{
    struct Case {
        const char* xml;
        const char* id;
        FloatVector position;
        const char* why;
    };
    // Insets come off before aligning or packing, and are added back to the position. In the
    // "Vertical" row the item is centred across, (50 - 30) / 2 = 10, and sits at the top inset;
    // read as vertical it would be at y = 10 + (100 - 20) / 2 = 50. In the spacer row the spacer
    // takes 200 - 30 - 30 = 140, so the second item starts at 30 + 140 = 170.
    const Case cases[] = {
        {R"(<window width="200" height="60" align="center"><insets top="10"/>
            <probe_widget id="i" width="30" height="20"/></window>)",
         "i",
         {0, 25},
         "centre: the top inset plus (50 - 20) / 2"},
        {R"(<window width="200" height="60" align="end"><insets top="10"/>
            <probe_widget id="i" width="30" height="20"/></window>)",
         "i",
         {0, 40},
         "end: the top inset plus 50 - 20"},
        {R"(<window width="50" height="110" orient="vertical" pack="end" align="start"><insets top="10"/>
            <probe_widget id="first" height="30"/><probe_widget id="second" height="40"/></window>)",
         "first",
         {0, 40},
         "pack end: 100 - 70 below the top inset"},
        {R"(<window width="50" height="110" orient="Vertical" pack="center"><insets top="10"/>
            <probe_widget id="i" width="30" height="20"/></window>)",
         "i",
         {10, 10},
         "a capitalised orient is ignored: still horizontal"},
        {R"(<window width="200" height="50"><probe_widget id="a" width="30"/>
            <probe_widget id="abs" x="7" y="9" width="5" height="5" abs_pos="true"/>
            <probe_widget id="b" width="30"/></window>)",
         "b",
         {30, 0},
         "an absolute item takes no room"},
        {R"(<window width="200" height="50"><probe_widget id="a" width="30"/>
            <probe_widget id="abs" x="7" y="9" width="5" height="5" abs_pos="true"/></window>)",
         "abs",
         {7, 9},
         "and is not placed"},
        {R"(<window width="200" height="50"><probe_widget id="a" width="30"/><spacer flex="1"/>
            <probe_widget id="b" width="30"/></window>)",
         "b",
         {170, 0},
         "a flexible spacer pushes the second item to the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto w = Load(c.xml, false);
        // Guards the dereference below. A missing child ends the whole test, so the rows after it
        // are not run.
        ASSERT_TRUE(Child(*w, c.id));
        EXPECT_EQ(Child(*w, c.id)->GetPosition(), c.position);
    }
}

TEST_F(LayoutBoxTest, FitGivesEveryFlexibleItemAtLeastItsSize)
{
    // The window declares no size, so it is fitted. An item asks for its width times the total
    // flex over its own: 50 x 2 = 100 and 100 x 2 = 200. The larger wins, otherwise "b" would get
    // less than its 100.
    auto w = Load(R"(<window><probe_widget id="a" width="50" height="10" flex="1"/>
        <probe_widget id="b" width="100" height="10" flex="1"/></window>)",
                  true);
    EXPECT_EQ(w->GetSize(), FloatVector(200, 10)) << "the larger of 50 x 2 / 1 and 100 x 2 / 1";
    // Half of 200, so the narrower item is widened beyond its declared 50.
    EXPECT_EQ(Child(*w, "a")->GetSize().X, 100);
    EXPECT_EQ(Child(*w, "b")->GetSize().X, 100);
    EXPECT_EQ(Child(*w, "b")->GetPosition().X, 100);
}

TEST_F(LayoutBoxTest, AMinimumBelowTheCurrentSizeDoesNotShrink)
{
    auto w = Load(R"(<window width="40"/>)", false);
    w->SetSize(100, 10);
    // The minimum of 60 is above the declared width of 40 but below the current 100. It acts as a
    // floor, not as a new size, so neither axis moves.
    w->GetLayoutBox()->SetMinimumSize(60, 0);
    EXPECT_EQ(w->GetSize(), FloatVector(100, 10));
}

TEST_F(LayoutBoxTest, ADroppedChildLeavesTheBoxes)
{
    auto w = Load(R"(<window width="200" height="50"><hbox><probe_widget id="a" width="30"/></hbox>
        <probe_widget id="b" width="30"/></window>)",
                  false);
    // This reference keeps the child alive after its removal, so its parent can still be asked
    // for.
    gui::WidgetPtr a = Child(*w, "a");
    ASSERT_TRUE(a);
    // Called on the window although the child is declared inside the hbox. The tree update and the
    // resize follow, so the boxes are run once more after the child has gone.
    w->RemoveChild(a);
    w->UpdateTree();
    w->SetSize(200, 50);
    EXPECT_EQ(a->GetParent(), nullptr);
    // Item 0 is the hbox: it keeps its place in the window's box and only loses its content.
    EXPECT_EQ(w->GetLayoutBox()->GetItems()[0]->GetItems().size(), 0u) << "removed from the nested box too";
}

} // namespace
