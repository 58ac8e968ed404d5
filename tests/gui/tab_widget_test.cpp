// Tab widgets: where the tabs go, which panel shows, what a press on a tab
// does, the panels' common size, and the node's own keys with and without
// tabs.
#include "gui_fixture.h"

#include "gui/ButtonWidget.h"
#include "gui/ImageWidget.h"
#include "gui/TabWidget.h"
#include "gui/WidgetFactory.h"
#include "tests/graphics/drawable_image_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace vx;
using gui::CBaseWidget;
using gui::CTabWidget;
using misc::FloatVector;

// Records the events its children tell it.
struct Receiver : gui::CWidget {
    // Large enough to contain the tab widgets, which measure a few hundred units.
    Receiver() : CWidget("receiver", 0, 0) { SetSize(1000, 1000); }
    void OnEvent(const char* name, gui::CBaseWidget* sender) override { events.push_back(name); }
    std::vector<std::string> events;
};

// Loads tab widgets with three tabs from XML and checks where buttons, panels and background end
// up, and what a press changes. The images and templates come first in SetUp, since Load looks
// them up. A Receiver is the parent of the widgets made by Load and keeps the names of the events
// they send.
class TabWidgetTest : public test::DrawableImageTest {
protected:
    void SetUp() override
    {
        DrawableImageTest::SetUp();
        WritePng("tab.png", 400, 30); // four states of 100 x 30
        WritePng("back.png", 60, 60);
        Build(R"(<surfaces><surface path="tab.png"/><surface path="back.png"/></surfaces>
            <group id="g"><image id="tab" path="tab.png"/><image id="back" path="back.png"/></group>)");
        gui::RegisterStandardWidgets();
        // Template "t" has the tabs in a row, overlapping, with insets in the panels. Template
        // "left" puts them in a column and sets neither overlap nor insets.
        templates = test::ParseElement(R"(<templates>
            <button_template id="b" image="tab"/>
            <tab_template id="t" button_template="b" back_image="back" tab_offset_left="10" tab_space="8"
                          tab_offset_bottom="4"><tab_insets left="3" top="2"/></tab_template>
            <tab_template id="left" button_template="b" back_image="back" alignment_left="true" tab_offset_left="5"/>
          </templates>)");
    }
    boost::intrusive_ptr<CTabWidget> Load(const std::string& attributes, const std::string& templateId = "t")
    {
        // The three tabs are the same in each call; only the third has content, and its 300 x 200
        // image determines the size of all panels.
        const std::string xml = "<tab_widget id=\"tabs\" x=\"7\" tab_template=\"" + templateId + "\" " + attributes +
                                R"(><tabs><tab caption="One" id="p1"/><tab caption="Two" id="p2"/>
                                   <tab caption="Three" id="p3"><image_widget id="big" width="300" height="200"/></tab>
                                   </tabs></tab_widget>)";
        boost::intrusive_ptr<gui::CWidget> w(gui::CWidgetFactoryRegistry::Instance().Create("tab_widget"));
        // The parent is set before loading, so events sent during the load are recorded as well. A
        // test that compares events has to clear them first.
        receiver->AddChild(w);
        w->Load(*test::ParseElement(xml), *templates);
        return boost::static_pointer_cast<CTabWidget>(w);
    }
    static bool Shown(const gui::CWidget* panel)
    {
        // Both flags must be clear: a panel that is visible but disabled does not count as shown.
        return !(panel->GetFlags() & (CBaseWidget::kHidden | CBaseWidget::kDisabled));
    }
    void Press(CTabWidget& tabs, int x, int y)
    {
        // Press and release at one point, in the first phase only, which is enough to work a tab's
        // button.
        tabs.OnMouseDown({x, y}, 0, 0, false);
        tabs.OnMouseUp({x, y}, 0, 0, false);
    }

    core::CSettingsGroupPtr templates;
    boost::intrusive_ptr<Receiver> receiver{new Receiver};
};

TEST_F(TabWidgetTest, TabsOverlapByTheTabSpaceAndTheFirstPanelShows)
{
    const auto tabs = Load("");
    ASSERT_EQ(tabs->GetPanelCount(), 3);
    EXPECT_EQ(tabs->GetId(), misc::CInternedString("tabs"));
    EXPECT_EQ(tabs->GetPosition().X, 7);
    // A tab is 100 wide and overlaps the one before by 8: 10, then 10 + 100 - 8 = 102, then 194.
    const float xs[] = {10, 102, 194};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tabs->GetTabButton(i)->GetPosition(), FloatVector(xs[i], 0));
        EXPECT_EQ(tabs->GetPanel(i)->GetPosition(), FloatVector(0, 30));
        // The largest content plus the insets: 300 + 3 by 200 + 2.
        EXPECT_EQ(tabs->GetPanel(i)->GetSize(), FloatVector(303, 202)) << "every panel as large as the largest";
        EXPECT_EQ(tabs->GetPanel(i)->GetInsets(), (gui::WidgetInsets{3, 0, 2, 0}));
        EXPECT_EQ(Shown(tabs->GetPanel(i)), i == 0);
    }
    EXPECT_EQ(tabs->GetSelectedPanel(), 0);
    EXPECT_EQ(tabs->GetTabButton(0)->GetState(), gui::CButtonWidget::kDisabledState);
    // The selected tab has the layer -1. The others get count - index + 2: 3 - 1 + 2 = 4 and 3 - 2
    // + 2 = 3.
    EXPECT_EQ(tabs->GetTabButton(0)->GetLayer(), -1);
    EXPECT_EQ(tabs->GetTabButton(1)->GetLayer(), 4);
    EXPECT_EQ(tabs->GetTabButton(2)->GetLayer(), 3);
    // The tab row of 30 and the panel of 202 make 232. The row ends at 194 + 100 = 294, so the
    // panels decide the width.
    EXPECT_EQ(tabs->GetSize(), FloatVector(303, 232));
    // The bottom offset of 4 moves the top edge up, 30 - 4 = 26, and is added to the height, 202 +
    // 4 = 206, so the lower edge stays at 232.
    EXPECT_EQ(tabs->GetBackground()->GetPosition(), FloatVector(0, 26)) << "reaching back over the tab row";
    EXPECT_EQ(tabs->GetBackground()->GetSize(), FloatVector(303, 206));
    EXPECT_EQ(tabs->FindPanelIndex(misc::CInternedString("p3")), 2);
    EXPECT_EQ(tabs->FindPanel(misc::CInternedString("none")), nullptr);
    // An index past the end or below zero gives null, as an unknown id does.
    EXPECT_EQ(tabs->GetPanel(3), nullptr);
    EXPECT_EQ(tabs->GetTabButton(-1), nullptr);
}

TEST_F(TabWidgetTest, PressingAnotherTabSwapsThePanelsAndPressingTheSelectedOneDoesNothing)
{
    const auto tabs = Load("");
    receiver->events.clear();
    Press(*tabs, 50, 15);
    EXPECT_EQ(tabs->GetSelectedPanel(), 0);
    EXPECT_TRUE(receiver->events.empty()) << "the selected tab's button is disabled";

    Press(*tabs, 150, 15);
    EXPECT_EQ(tabs->GetSelectedPanel(), 1);
    // The button's own event comes first; the switch of panels that it causes is told after it.
    EXPECT_EQ(receiver->events, (std::vector<std::string>{"pressed", "panel_selected"}));
    EXPECT_FALSE(Shown(tabs->GetPanel(0)));
    EXPECT_TRUE(Shown(tabs->GetPanel(1)));
    EXPECT_EQ(tabs->GetTabButton(0)->GetLayer(), 5) << "back to count - index + 2";
    // The tab left behind must be enabled again, or it could not be pressed to go back.
    EXPECT_NE(tabs->GetTabButton(0)->GetState(), gui::CButtonWidget::kDisabledState);
    EXPECT_EQ(tabs->GetTabButton(1)->GetLayer(), -1);
}

TEST_F(TabWidgetTest, TheSelectedKeyPicksThePanelAndBadIndicesAreRefused)
{
    EXPECT_TRUE(Shown(Load(R"(selected="2")")->GetPanel(2)));
    struct Case {
        const char* selected;
        const char* logged;
    };
    // Too large and negative are refused with different messages. Neither falls back to the first
    // panel: none is selected and all stay hidden.
    for (const Case& c : {Case{"5", "no tab 5 of 3"}, Case{"-1", "tab -1 refused"}}) {
        SCOPED_TRACE(c.selected);
        const auto tabs = Load(std::string("selected=\"") + c.selected + "\"");
        EXPECT_EQ(tabs->GetSelectedPanel(), -1);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(Shown(tabs->GetPanel(i)));
        EXPECT_EQ(m_Log.Count(c.logged), 1);
    }
}

TEST_F(TabWidgetTest, TabsOnTheLeftStandInAColumnBesideThePanels)
{
    const auto tabs = Load("", "left");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The offset of 5 now applies downwards, and the buttons follow one another at their full
        // height of 30.
        EXPECT_EQ(tabs->GetTabButton(i)->GetPosition(), FloatVector(0, 5 + 30.0f * i));
        EXPECT_EQ(tabs->GetTabButton(i)->GetSize().X, 100);
        EXPECT_EQ(tabs->GetPanel(i)->GetPosition(), FloatVector(100, 0));
    }
    // The column of 100 plus the panel's 300 gives the width. The panel's 200 is the height, as
    // the column ends at 5 + 3 x 30 = 95.
    EXPECT_EQ(tabs->GetSize(), FloatVector(400, 200));
}

TEST_F(TabWidgetTest, WithoutTabsTheWidgetIsEmptyButTakesItsOwnKeys)
{
    boost::intrusive_ptr<CTabWidget> tabs(new CTabWidget("", 0, 0));
    // "selected" names a panel that does not exist, and the template's images are available, yet
    // no background or child is created.
    tabs->Load(*test::ParseElement(R"(<tab_widget id="empty" x="12" y="34" tab_template="t" selected="1"/>)"),
               *templates);
    EXPECT_EQ(tabs->GetPanelCount(), 0);
    EXPECT_EQ(tabs->GetId(), misc::CInternedString("empty"));
    EXPECT_EQ(tabs->GetPosition(), FloatVector(12, 34));
    EXPECT_EQ(tabs->GetPreferredSize(), FloatVector(0, 0));
    EXPECT_EQ(tabs->GetBackground(), nullptr);
    EXPECT_TRUE(tabs->GetChildren().empty());
    // With no panels even index 0 is out of range, so the selection stays at -1.
    tabs->SelectPanel(0);
    EXPECT_EQ(tabs->GetSelectedPanel(), -1);
}

} // namespace
