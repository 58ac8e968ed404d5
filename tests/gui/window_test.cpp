// Windows: modal chains, focus and keys, closing dialogs, dragging, tooltips,
// show and hide sounds and effects.
#include "gui_fixture.h"
#include "tests/graphics/text_fixture.h"

#include "core/time/TimeSystem.h"
#include "graphics/cursor/CursorManager.h"
#include "gui/ButtonWidget.h"
#include "gui/EditWidget.h"
#include "gui/LabelWidget.h"
#include "gui/ToolTipHelperWidget.h"
#include "gui/WidgetFactory.h"
#include "gui/Window.h"
#include "gui_sounds.h"

#include <gtest/gtest.h>

namespace {

using namespace vx;
using gui::CBaseWidget;
using gui::CBaseWindow;
using gui::CWindow;
using gui::WindowPtr;
using misc::IntVector;
using test::Probe;

// Builds a bare CBaseWindow of the given size, in design units, and returns the first hold on it.
// Tests that need a window to die early have to let go of this pointer themselves.
WindowPtr Plain(const char* name, float w, float h)
{
    WindowPtr window(new CBaseWindow(name));
    window->SetSize(w, h);
    return window;
}

// The owner has a full-size child that would take any press, so a leak past the dialog would show
// up as an "under" entry in the log. The dialog's own button subscribes to presses but does not
// take them, which shows that the owner answers true whether or not anything inside the dialog
// took the press.
TEST(WindowModal, TakesAllInputOfBothPhasesInItsOwnCoordinates)
{
    std::vector<std::string> log;
    auto owner = Plain("owner", 800, 600);
    auto under = Probe("under", 1, CBaseWidget::kMouseDown, &log, 800, 600);
    under->takes = true;
    owner->AddChild(under);
    auto dialog = Plain("dialog", 100, 100);
    dialog->SetPosition(300, 200);
    auto button = Probe("button", 1, CBaseWidget::kMouseDown, &log, 10, 10);
    dialog->AddChild(button);
    owner->ShowModal(dialog);

    // Phase 0 asks only what lies under the pointer. The point misses the 10 by 10 button, so
    // nothing is logged, yet the owner still answers true.
    EXPECT_TRUE(owner->OnMouseDown({5, 5}, 0, 0, false)) << "outside the dialog, still taken";
    EXPECT_TRUE(owner->OnMouseDown({305, 205}, 0, 0, false));
    EXPECT_TRUE(owner->OnMouseDown({5, 5}, 0, 0, true));
    // Two presses are logged out of three. The second, at 305,205, becomes 5,5 once the dialog's
    // position 300,200 is taken off. The third runs in phase 1, which reaches subscribers wherever
    // the pointer is, so 5,5 becomes -295,-195.
    EXPECT_EQ(log, (std::vector<std::string>{"button:down 0 5,5", "button:down 1 -295,-195"}));

    log.clear();
    // The same press at 305,205 reached the button a moment ago, so the flag alone accounts for
    // the empty log.
    dialog->AddFlags(CBaseWidget::kDisabled);
    EXPECT_TRUE(owner->OnMouseDown({305, 205}, 0, 0, false)) << "a disabled dialog swallows";
    EXPECT_TRUE(log.empty());
}

// Sets up the ownership so that closing the dialog drops its last outside hold while its button's
// handler is still on the call stack.
TEST(WindowModal, ADialogThatClosesItselfFromItsOwnButtonRunsClean)
{
    auto owner = Plain("owner", 800, 600);
    // A plain pointer, because a counted one here would keep the dialog alive and the test would
    // no longer exercise its destruction. It may be used only until the dialog is closed.
    CBaseWindow* dialog = nullptr;
    {
        // The counted pointer lives only in this inner scope. After it, the owner's modal hold is
        // the one left.
        WindowPtr d = Plain("dialog", 100, 100);
        dialog = d.get();
        owner->ShowModal(d);
    }
    auto button = Probe("button", 1, 0, nullptr, 10, 10);
    button->takes = true;
    button->onDown = [&] { owner->CloseModal(); };
    dialog->AddChild(button);
    // From here the dialog's child list has the button's only lasting hold, so the button goes
    // when the dialog goes.
    button.reset();
    // The owner's hold was the dialog's only one; the call's own hold keeps
    // the dialog and its button alive until the handler has returned.
    EXPECT_TRUE(owner->OnMouseDown({1, 1}, 0, 0, false));
    EXPECT_FALSE(owner->GetModalWindow());
}

TEST(WindowModal, ARemovedDialogIsClosedInTheNextUpdateWhenItAgrees)
{
    // Refuses to be hidden twice and then agrees: asked becomes 1, 2 and 3, and only 3 is greater
    // than 2. It goes on agreeing afterwards, because the counter is not set back.
    struct Stubborn : CBaseWindow {
        Stubborn() : CBaseWindow("stubborn") {}
        bool OnHide() override { return ++asked > 2; }
        int asked = 0;
    };
    auto owner = Plain("owner", 800, 600);
    // The test keeps its own hold, so the dialog survives being closed and can be shown a second
    // time below.
    boost::intrusive_ptr<Stubborn> dialog(new Stubborn);
    owner->ShowModal(dialog);
    // The flag only requests the close. Each update of the owner then asks OnHide once, and a
    // refusal leaves the dialog in place to be asked again.
    dialog->AddFlags(CBaseWidget::kRemoved);
    owner->UpdateTree();
    owner->UpdateTree();
    EXPECT_EQ(owner->GetModalWindow(), dialog) << "refused twice";
    owner->UpdateTree();
    EXPECT_FALSE(owner->GetModalWindow());
    // Showing has to withdraw the earlier removal request. OnHide would agree by now, so a flag
    // left over from before would close the dialog in the very next update.
    owner->ShowModal(dialog);
    owner->UpdateTree();
    EXPECT_EQ(owner->GetModalWindow(), dialog) << "shown again, it is not closed at once";
}

TEST(WindowModal, ShowingMakesTheOpenerItsParentAndRunsOnShow)
{
    // Counts the OnShow calls, so that a missing call and a doubled one both fail the test.
    struct Dialog : CBaseWindow {
        Dialog() : CBaseWindow("dialog") {}
        void OnShow() override { ++shown; }
        int shown = 0;
    };
    auto owner = Plain("owner", 800, 600);
    owner->SetPosition(100, 50);
    owner->ShowModal(nullptr);
    EXPECT_FALSE(owner->GetModalWindow()) << "an empty pointer changes nothing";

    boost::intrusive_ptr<Dialog> dialog(new Dialog);
    dialog->SetPosition(30, 20);
    auto button = Probe("button", 1, 0, nullptr, 10, 10);
    button->SetPosition(5, 5);
    dialog->AddChild(button);
    owner->ShowModal(dialog);
    EXPECT_EQ(owner->GetModalWindow(), dialog);
    EXPECT_EQ(dialog->GetParentWindow(), owner.get());
    EXPECT_EQ(dialog->shown, 1);
    // The positions add up along the chain of opener, dialog and button: 100 + 30 + 5 = 135 across
    // and 50 + 20 + 5 = 75 down. Without the parent link made by ShowModal the owner's 100,50
    // would be missing.
    EXPECT_EQ(button->GetAbsolutePosition(true), misc::FloatVector(135, 75)) << "design space through the opener";
    EXPECT_EQ(button->GetAbsolutePosition(false), misc::FloatVector(5, 5)) << "within its window";
}

// A dialog that is disabled, or marked removed and not yet closed, takes every
// press and key of its owner and passes none on.
TEST(WindowModal, ADisabledOrRemovedDialogSwallowsPressesAndKeys)
{
    for (const std::uint32_t flag : {CBaseWidget::kDisabled, CBaseWidget::kRemoved}) {
        SCOPED_TRACE(flag);
        std::vector<std::string> log;
        auto owner = Plain("owner", 800, 600);
        // This widget covers the owner, subscribes to both events and gets the focus below. It
        // could therefore be reached by position, by subscription or by focus, and the empty log
        // rules out all three.
        auto under = Probe("under", 1, CBaseWidget::kMouseDown | CBaseWidget::kKeyEvents, &log, 800, 600);
        under->takes = true;
        owner->AddChild(under);
        owner->SetFocus(under.get());
        auto dialog = Plain("dialog", 800, 600);
        auto inside = Probe("inside", 1, CBaseWidget::kMouseDown | CBaseWidget::kKeyEvents, &log, 800, 600);
        inside->takes = true;
        dialog->AddChild(inside);
        owner->ShowModal(dialog);
        // The flag is set after showing, because ShowModal withdraws an earlier removal request.
        // No update follows, so the dialog marked removed is still in place when the input
        // arrives.
        dialog->AddFlags(flag);
        for (const bool phase : {false, true}) {
            EXPECT_TRUE(owner->OnMouseDown({5, 5}, 0, 0, phase));
            EXPECT_TRUE(owner->OnKeyDown(65, 0, 0, phase));
        }
        EXPECT_TRUE(log.empty());
    }
}

// A dialog over a window with a button closes, by CloseModal or by its removed
// flag; the pointer rested on the button before the dialog opened, or moved
// onto it while the dialog was open. The button's hover follows the pointer
// at once only where the closing window takes the input again.
TEST(WindowModal, ClosingADialogLetsTheUncoveredWidgetsSeeWhereThePointerIs)
{
    // The button is 100 by 30 at the owner's origin, so 50,15 lies on it and 500,500 does not.
    const IntVector onButton{50, 15}, elsewhere{500, 500};
    const struct {
        const char* name;
        IntVector before, during; // the pointer before and while the dialog is shown
        bool removedFlag;         // closed by its removed flag and the owner's update
        bool covered;             // a second dialog still lies over the owner's owner
        int state;                // the button's state after the close
    } cases[] = {
        {"hover ends", onButton, elsewhere, false, false, gui::CButtonWidget::kNormal},
        {"hover ends, removed flag", onButton, elsewhere, true, false, gui::CButtonWidget::kNormal},
        {"hover begins", elsewhere, onButton, false, false, gui::CButtonWidget::kOver},
        {"hover begins, removed flag", elsewhere, onButton, true, false, gui::CButtonWidget::kOver},
        {"not the top window", onButton, elsewhere, false, true, gui::CButtonWidget::kOver},
    };
    graphics::CCursorManager& cursors = graphics::CCursorManager::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeGuiHost host;
        auto main = Plain("main", 800, 600);
        // The fake host has to name the top window. Whether the closing window gets the input
        // again is judged from there.
        host.top = main.get();
        // The window under test is a dialog of the main window itself when
        // something else covers it, otherwise the main window.
        WindowPtr owner = main;
        if (c.covered) {
            owner = Plain("middle", 800, 600);
            main->ShowModal(owner);
        }
        boost::intrusive_ptr<gui::CButtonWidget> button(
            new gui::CButtonWidget(graphics::CImage(), nullptr, "button", 1, 0));
        button->SetSize(100, 30);
        owner->AddChild(button);
        // As the window manager moves the pointer: the cursor manager, then both phases.
        const auto move = [&](IntVector p) {
            // CloseModal and UpdateTree take no point, so a close can only work from a position
            // noted earlier. That is why the cursor manager is told of each move along with the
            // windows.
            cursors.OnMouseMove(p);
            for (bool phase : {false, true}) main->OnMouseMove(p, 0, phase);
        };
        // With the pointer on the button this makes it kOver. The later move goes to the dialog
        // instead, so the button keeps that state until the dialog closes.
        move(c.before);
        auto dialog = Plain("dialog", 200, 200);
        dialog->SetPosition(400, 300);
        owner->ShowModal(dialog);
        move(c.during);
        // Placed after the second move and before the close, so that the owner is already cut off
        // from the input at the moment its own dialog goes away.
        if (c.covered) {
            // Another dialog over the main window: the owner is no longer on the way of the input.
            main->ShowModal(Plain("other", 100, 100));
        }
        if (c.removedFlag) {
            dialog->AddFlags(CBaseWidget::kRemoved);
            // The flag does nothing by itself; the owner's update is what closes the dialog.
            owner->UpdateTree();
        } else {
            owner->CloseModal();
        }
        EXPECT_FALSE(owner->GetModalWindow());
        // In the last case the pointer is at 500,500 and the button still says kOver: a window
        // that does not get the input back leaves the hover as it was.
        EXPECT_EQ(button->GetState(), c.state);
    }
}

// One OnKeyDown call with phase false runs both phases. The focused widget hears the key in phase
// 0 and subscribers in phase 1, even though the focused one has already taken it.
TEST(WindowFocus, KeysGoToTheFocusedWidgetAndThenToEverySubscriber)
{
    std::vector<std::string> log;
    auto window = Plain("w", 800, 600);
    auto field = Probe("field", 1, 0, &log);
    auto watcher = Probe("watcher", 1, CBaseWidget::kKeyEvents, &log);
    field->takes = true;
    window->AddChild(field);
    window->AddChild(watcher);
    // The focus is asked for on the widget, not on the window, and the request still has to arrive
    // at the window that holds the tree.
    field->SetFocus(field.get());
    EXPECT_TRUE(field->IsFocused());
    EXPECT_TRUE(window->OnKeyDown(65, 0, 0, false));
    EXPECT_EQ(log, (std::vector<std::string>{"field:key 0", "watcher:key 1"}));

    auto disabled = Probe("disabled", 1, 0, &log);
    disabled->SetFlags(CBaseWidget::kDisabled);
    window->AddChild(disabled);
    // A disabled widget does become the focused one and displaces the old one, but its focus
    // callback is not run.
    window->SetFocus(disabled.get());
    EXPECT_EQ(window->GetFocusedWidget(), disabled.get());
    EXPECT_EQ(disabled->focusCalls, 0) << "focused without being told";
    EXPECT_FALSE(field->IsFocused());
}

// The focused widget is not removed itself but goes along with its parent, so the window has to
// notice that a whole branch has left.
TEST(WindowFocus, IsForgottenWhenTheFocusedWidgetLeavesTheTree)
{
    auto window = Plain("w", 800, 600);
    auto box = Probe("box", 1, 0, nullptr);
    auto field = Probe("field", 1, 0, nullptr);
    box->AddChild(field);
    window->AddChild(box);
    window->SetFocus(field.get());
    window->RemoveChild(box);
    window->UpdateTree();
    EXPECT_EQ(window->GetFocusedWidget(), nullptr);
    // The test's holds go only now, after the window has forgotten the focus. Letting them go
    // destroys the widgets, so a pointer the window had kept would be used by the key press that
    // follows.
    field.reset();
    box.reset();
    EXPECT_FALSE(window->OnKeyDown(65, 0, 0, false)) << "no stale focus to call";
}

// While the pointer is over it, a button selects the hand cursor (101) and
// an edit field the text cursor (102).
TEST(WidgetCursors, AButtonShowsTheHandAndAnEditFieldTheTextCursor)
{
    auto window = Plain("w", 800, 600);
    gui::WidgetPtr button(new gui::CButtonWidget(graphics::CImage(), nullptr, "button", 1, 0));
    button->SetSize(100, 30);
    gui::WidgetPtr edit(
        new gui::CEditWidget(graphics::CImage(), graphics::CImage(), u"", nullptr, misc::Insets(), "edit", 1, 0));
    // Placed below the button, which ends at y 30, so that 5,5 and 5,105 each lie on exactly one
    // widget.
    edit->SetPosition(0, 100);
    edit->SetSize(100, 30);
    window->AddChild(button);
    window->AddChild(edit);
    graphics::CCursorManager& cursors = graphics::CCursorManager::Instance();
    window->OnMouseMove({5, 5}, 0, false);
    EXPECT_EQ(cursors.GetCursor(), 101);
    window->OnMouseMove({5, 105}, 0, false);
    EXPECT_EQ(cursors.GetCursor(), 102);
}

// Gives the window tests a fake host, the standard widget types and a clock that moves only when a
// test calls Step. Delays such as the tooltip's are thus exact and need no waiting.
class WindowWithHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The widget types have to be registered before Load meets an element such as
        // label_widget.
        gui::RegisterStandardWidgets();
        core::CTimeSystem::Instance().SetClock([this] { return clock; });
        // Away from time 0, which the tooltip reads as "not timing".
        Step(1000);
    }
    void Step(double ms)
    {
        // The clock moves first and Update then reads it. In the other order the time system would
        // lag one step behind.
        clock += ms;
        core::CTimeSystem::Instance().Update();
    }
    // A window from a template with a tooltip label (no font: zero size).
    boost::intrusive_ptr<CWindow> Load(const std::string& node, const std::string& templ)
    {
        // The parsed trees are kept in the fixture, so they outlive the call. Another Load
        // replaces both.
        templates = test::ParseElement("<templates>" + templ + "</templates>");
        element = test::ParseElement(node);
        boost::intrusive_ptr<CWindow> w(new CWindow);
        w->Load(*element, *templates);
        return w;
    }

    test::FakeGuiHost host;
    double clock = 0;
    core::CSettingsGroupPtr templates, element;
};

// Mouse points are local to the window, while the limits apply to its position on the design
// screen.
TEST_F(WindowWithHost, DraggingStopsAtTheScreenEdge)
{
    auto w = Load(R"(<window window_template="t" x="100" y="50" width="200" height="100"/>)",
                  R"(<window_template id="t"/>)");
    EXPECT_TRUE(w->OnMouseDown({10, 10}, 0, 0, false));
    EXPECT_TRUE(w->IsDragging());
    // The press took hold at x 10 and the pointer is now at -40, 50 to the left, so the window
    // goes from 100 to 50.
    EXPECT_TRUE(w->OnMouseMove({-40, 10}, 0, false));
    EXPECT_EQ(w->GetPosition(), misc::FloatVector(50, 50));
    w->OnMouseMove({-300, 10}, 0, false);
    EXPECT_EQ(w->GetPosition().X, 0) << "absolute x stops at 0";
    w->OnMouseMove({5000, 10}, 0, false);
    // The design screen is 1920 wide and the window 200, which leaves 1720 as the largest x.
    EXPECT_EQ(w->GetPosition().X, 1720) << "the design width less the window's";
    w->OnMouseUp({0, 0}, 0, 0, false);
    EXPECT_FALSE(w->IsDragging());

    auto fixed = Load(R"(<window window_template="t" moveable="false" width="200" height="100"/>)",
                      R"(<window_template id="t"/>)");
    // With dragging switched off and no children to take the press, nothing claims it and the
    // window answers false.
    EXPECT_FALSE(fixed->OnMouseDown({10, 10}, 0, 0, false));
}

TEST_F(WindowWithHost, TheToolTipShowsOnceAfter500MsBelowThePointer)
{
    auto w = Load(R"(<window window_template="t" width="400" height="300">
                       <label_widget id="l" x="50" y="40" width="100" height="20" tool_tip_text="Hello"/></window>)",
                  R"(<window_template id="t" label_template="tip"/>)");
    host.top = w.get();
    ASSERT_TRUE(w->GetToolTipLabel());
    // Both phases are sent, as for a real move. The point lies on the label, which spans 50 to 150
    // across and 40 to 60 down, and the rest period begins here.
    w->OnMouseMove({60, 45}, 0, false);
    w->OnMouseMove({60, 45}, 0, true);
    Step(400);
    w->UpdateTree();
    EXPECT_TRUE(w->GetToolTipLabel()->GetFlags() & CBaseWidget::kHidden) << "not after 400 ms";
    // Still on the label, so the wait goes on instead of starting again: 400 + 200 = 600 ms is
    // past the 500. The tooltip nevertheless uses this newer point, giving 70,50 + 30.
    w->OnMouseMove({70, 50}, 0, false);
    Step(200);
    w->UpdateTree();
    ASSERT_FALSE(w->GetToolTipLabel()->GetFlags() & CBaseWidget::kHidden);
    EXPECT_EQ(w->GetToolTipLabel()->GetExpandedText(), u"Hello");
    EXPECT_EQ(w->GetToolTipLabel()->GetPosition(), misc::FloatVector(70, 80)) << "the last point, 30 below";

    // Moves the label to a place no tooltip would choose. Showing it again would put it near the
    // pointer, so a position still at 0,0 proves that it was not shown twice.
    w->GetToolTipLabel()->SetPosition(0, 0);
    w->OnMouseMove({80, 52}, 0, false);
    w->OnMouseMove({80, 52}, 0, true);
    Step(600);
    w->UpdateTree();
    EXPECT_EQ(w->GetToolTipLabel()->GetPosition(), misc::FloatVector(0, 0)) << "shown once per rest";
    // Phase 1 alone is enough here, since a widget the pointer has left can hear of the move only
    // as a subscriber.
    w->OnMouseMove({300, 200}, 0, true);
    EXPECT_TRUE(w->GetToolTipLabel()->GetFlags() & CBaseWidget::kHidden) << "leaving hides it";
}

// The helper lies over the whole field as its child. The test makes sure that it neither takes the
// input meant for the field nor changes the coordinates the field is given.
TEST_F(WindowWithHost, ClicksAndMovesReachAWidgetWithATooltipAsWithout)
{
    std::vector<std::string> log;
    auto window = Plain("w", 800, 600);
    auto field = Probe("field", 1, CBaseWidget::kMouseMove, &log, 100, 40);
    boost::intrusive_ptr<gui::CToolTipHelperWidget> tip(new gui::CToolTipHelperWidget);
    tip->SetSize(100, 40);
    field->AddChild(tip);
    field->takes = true;
    window->AddChild(field);
    EXPECT_TRUE(window->OnMouseDown({10, 10}, 0, 0, false));
    window->OnMouseMove({10, 10}, 0, false);
    window->OnMouseMove({500, 10}, 0, true);
    EXPECT_EQ(log, (std::vector<std::string>{"field:down 0 10,10", "field:move 0 10,10", "field:move 1 500,10"}));
    field->SetSize(300, 80);
    EXPECT_EQ(tip->GetSize(), misc::FloatVector(300, 80)) << "the tooltip keeps covering its owner";
}

TEST_F(WindowWithHost, NoToolTipUnderAModalDialogAndOpeningOneHidesIt)
{
    auto w = Load(R"(<window window_template="t" width="400" height="300">
                       <label_widget id="l" width="100" height="20" tool_tip_text="Hi"/></window>)",
                  R"(<window_template id="t" label_template="tip"/>)");
    host.top = w.get();
    // Shown directly, without the helper's delay, so that the test starts from a visible tooltip.
    w->ShowToolTip({20, 20}, u"Hi");
    ASSERT_FALSE(w->GetToolTipLabel()->GetFlags() & CBaseWidget::kHidden);
    w->ShowModal(Plain("dialog", 10, 10));
    EXPECT_TRUE(w->GetToolTipLabel()->GetFlags() & CBaseWidget::kHidden);

    // The helper sees moves only through the dialog now; fed directly, it
    // still asks only the top window, which is the dialog.
    auto helper = w->FindChild("ToolTipHelperWidget", true);
    ASSERT_TRUE(helper);
    // The helper gets the move and the update directly, since the dialog keeps the window's input
    // from it. After 600 ms the delay has run out, so only the question to the top window can keep
    // the tooltip hidden.
    helper->OnMouseMove({5, 5}, 0, false);
    Step(600);
    helper->UpdateTree();
    EXPECT_TRUE(w->GetToolTipLabel()->GetFlags() & CBaseWidget::kHidden);
}

TEST_F(WindowWithHost, AToolTipIsKeptInsideTheWindow)
{
    auto w = Load(R"(<window window_template="t" width="400" height="300"/>)",
                  R"(<window_template id="t" label_template="tip"/>)");
    test::MemoryFont font(test::LetterFontText());
    // Labels loaded here have no font and measure zero. The bounds matter only once the text has a
    // real width.
    w->GetToolTipLabel()->SetFont(&font.font);
    w->ShowToolTip({5, 290}, u"aaaaaaaaaa");
    const misc::FloatVector size = w->GetToolTipLabel()->GetSize();
    ASSERT_EQ(size.X, 100) << "ten letters of 10";
    // From y 290 a height above 10 reaches past the bottom at 300, so the vertical limit is sure
    // to be tested.
    ASSERT_GT(size.Y, 10);
    // Centring a width of 100 on x 5 gives 5 - 50 = -45, which is held at 0.
    EXPECT_EQ(w->GetToolTipLabel()->GetPosition(), misc::FloatVector(0, 300 - size.Y))
        << "centred at x 5 it would start at -45; at y 290 it would leave the window";
}

TEST_F(WindowWithHost, TheOpenSoundPlaysOnEveryShowTheEffectOnlyOnTheFirst)
{
    // Static because the member function of a local struct cannot use an ordinary local variable
    // of the enclosing function.
    static int attached = 0;
    struct Effect : gui::IWidgetEffect {
        void Attach(CBaseWidget&) override { ++attached; }
    };
    gui::CWindowEffectRegistry::Instance().Register(u"fade", [] { return new Effect; });
    test::SoundFolder folder;
    // Only snd_open is declared, which makes the template's close sound an unknown name on
    // purpose.
    test::GuiSounds sounds(folder, {"snd_open"});
    auto dialog =
        Load(R"(<window window_template="t"/>)",
             R"(<window_template id="t" open_sound="snd_open" close_sound="snd_undeclared" show_effect="fade"/>)");
    auto owner = Plain("owner", 800, 600);
    owner->ShowModal(dialog);
    // The expected 1, 0 and 1 are the starts belonging to each step, not a running total.
    EXPECT_EQ(sounds.Started(), 1);
    owner->CloseModal();
    EXPECT_EQ(sounds.Started(), 0) << "an undeclared close sound plays nothing";
    owner->ShowModal(dialog);
    EXPECT_EQ(sounds.Started(), 1) << "the open sound on every showing";
    // The same window object was shown twice, so one attachment means that the second showing did
    // not add the effect again.
    EXPECT_EQ(attached, 1);
}

} // namespace
