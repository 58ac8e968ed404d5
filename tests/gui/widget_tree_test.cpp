// The widget base: child order by layer, deferred removal, the two input
// phases, updates, anchoring, coordinate conversion and the reference count.
#include "gui_fixture.h"

#include "gui/Widget.h"
#include "gui/WidgetTesting.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace vx;
using gui::CBaseWidget;
using gui::CWidget;
using misc::IntVector;
using test::Probe;

// A plain container: a window without a look.
boost::intrusive_ptr<gui::CBaseWindow> Root(float w = 500, float h = 500)
{
    // The tests press and move at points inside the default 500 x 500 unless they mean to miss a
    // child.
    boost::intrusive_ptr<gui::CBaseWindow> root(new gui::CBaseWindow("root"));
    root->SetSize(w, h);
    return root;
}

// Lists the direct children front to back: the first is asked first for input and the last is
// drawn first.
std::vector<std::string> Ids(const CBaseWidget& w)
{
    std::vector<std::string> ids;
    for (const gui::WidgetPtr& c : w.GetChildren()) ids.push_back(c->GetId().CStr());
    return ids;
}

// Layer 0 is a request that AddChild resolves, so GetLayer gives the layer that was chosen and not
// 0.
TEST(WidgetLayers, ZeroTakesTheTopLayerThatIsNotMinusOneAndMinusOneStaysOnTop)
{
    auto root = Root();
    auto first = Probe("first", 0, 0, nullptr);
    root->AddChild(first);
    EXPECT_EQ(first->GetLayer(), 1) << "no children: layer 1";

    auto root2 = Root();
    auto top = Probe("top", -1, 0, nullptr);
    auto five = Probe("five", 5, 0, nullptr);
    root2->AddChild(top);
    root2->AddChild(five);
    auto zero = Probe("zero", 0, 0, nullptr);
    root2->AddChild(zero);
    EXPECT_EQ(zero->GetLayer(), 5);
    EXPECT_EQ(Ids(*root2), (std::vector<std::string>{"top", "zero", "five"}))
        << "a newcomer goes in front of its own layer; -1 sorts above all";
}

TEST(WidgetLayers, OfEqualLayersTheLaterTakesInputFirstAndDrawsLast)
{
    std::vector<std::string> log;
    auto root = Root();
    auto a = Probe("a", 3, 0, &log);
    auto b = Probe("b", 3, 0, &log);
    // Both probes would take the press and both cover the point, so the single log entry shows
    // that a was not asked once b took it.
    a->takes = b->takes = true;
    root->AddChild(a);
    root->AddChild(b);
    root->OnMouseDown({10, 10}, 0, 0, false);
    EXPECT_EQ(log, (std::vector<std::string>{"b:down 0 10,10"}));
    // Drawing runs the list from the end: a first, b over it.
    EXPECT_EQ(Ids(*root), (std::vector<std::string>{"b", "a"}));
}

TEST(WidgetLayers, ALayerChangeReSortsStablyAtTheEndOfTheUpdate)
{
    auto root = Root();
    auto a = Probe("a", 2, 0, nullptr), b = Probe("b", 2, 0, nullptr), c = Probe("c", 1, 0, nullptr);
    root->AddChild(a);
    root->AddChild(b);
    root->AddChild(c);
    // Sorting waits for UpdateTree. c then joins layer 2 behind b and a, because a stable sort
    // keeps the current order; the rule that a newcomer goes in front applies to AddChild, not to
    // SetLayer.
    c->SetLayer(2);
    EXPECT_EQ(Ids(*root), (std::vector<std::string>{"b", "a", "c"})) << "not before the update";
    root->UpdateTree();
    EXPECT_EQ(Ids(*root), (std::vector<std::string>{"b", "a", "c"})) << "equal layers keep their order";
    c->SetLayer(9);
    root->UpdateTree();
    EXPECT_EQ(Ids(*root), (std::vector<std::string>{"c", "b", "a"}));
}

TEST(WidgetRemoval, IsDeferredUntilTheNextUpdateTree)
{
    std::vector<std::string> log;
    auto root = Root();
    // The child both takes hits and subscribes to presses, so an entry in the log would betray
    // either input phase.
    auto child = Probe("child", 1, CBaseWidget::kMouseDown, &log);
    child->takes = true;
    root->AddChild(child);
    ASSERT_TRUE(root->RemoveChild(child));
    EXPECT_FALSE(root->RemoveChild(Probe("stranger", 1, 0, nullptr))) << "not a child";

    // Until the update the child is still in the list and can be found, but it reports no size and
    // gets no input.
    EXPECT_EQ(root->FindChild("child", false), child);
    EXPECT_EQ(child->GetSize(), misc::FloatVector(0, 0));
    // The last argument picks the phase: false is the hit-tested phase 0, true is phase 1 for
    // subscribers.
    EXPECT_FALSE(root->OnMouseDown({5, 5}, 0, 0, false));
    EXPECT_FALSE(root->OnMouseDown({5, 5}, 0, 0, true));
    EXPECT_TRUE(log.empty());

    root->UpdateTree();
    EXPECT_FALSE(root->FindChild("child", false));
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->updates, 0) << "dropped before the children update";
}

TEST(WidgetRemoval, AWidgetAddedAgainAfterRemovalIsKept)
{
    auto root = Root();
    auto other = Root();
    auto child = Probe("child", 1, 0, nullptr);
    root->AddChild(child);
    root->RemoveChild(child);
    // This update finishes the removal, so the child is free of its first parent before the second
    // takes it.
    root->UpdateTree();
    other->AddChild(child);
    other->UpdateTree();
    EXPECT_EQ(other->FindChild("child", false), child) << "the removed flag went with the new parent";
    // The zero size reported during a removal is not kept: the probe has its 100 x 100 back.
    EXPECT_EQ(child->GetSize(), misc::FloatVector(100, 100));
}

// A widget moved to another parent before the old one's update (with or
// without RemoveChild first, whichever parent updates first) sits in one list.
TEST(WidgetRemoval, AMoveToAnotherParentLeavesTheOldListAtOnce)
{
    // The two switches give four cases, covering a pending removal or none and either order of
    // updates.
    struct Case {
        const char* what;
        bool removeFirst;
        bool oldUpdatesFirst;
    };
    const Case cases[] = {{"removed, old parent updates first", true, true},
                          {"removed, new parent updates first", true, false},
                          {"not removed, old parent updates first", false, true},
                          {"not removed, new parent updates first", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is new for each case, so entries of one case can't satisfy the next.
        std::vector<std::string> log;
        auto oldParent = Root();
        auto newParent = Root();
        auto child = Probe("child", 1, CBaseWidget::kMouseDown, &log);
        child->takes = true;
        oldParent->AddChild(child);
        if (c.removeFirst) {
            ASSERT_TRUE(oldParent->RemoveChild(child));
        }
        // Adding to a new parent takes the child out of the old list at once, unlike RemoveChild,
        // which waits for an update.
        newParent->AddChild(child);
        EXPECT_TRUE(oldParent->GetChildren().empty()) << "before any update";
        EXPECT_EQ(child->GetParent(), newParent.get());
        EXPECT_FALSE(oldParent->RemoveChild(child)) << "no longer the old parent's";
        (c.oldUpdatesFirst ? oldParent : newParent)->UpdateTree();
        (c.oldUpdatesFirst ? newParent : oldParent)->UpdateTree();
        EXPECT_TRUE(oldParent->GetChildren().empty());
        EXPECT_EQ(Ids(*newParent), std::vector<std::string>{"child"});
        // Both parents have updated by now. A child left in both lists would count 2, and one
        // dropped by a stale removal would count 0.
        EXPECT_EQ(child->updates, 1) << "updated once";

        // Tries both phases, since a child left in the old list could be reached by hit or by
        // subscription.
        oldParent->OnMouseDown({5, 5}, 0, 0, false);
        oldParent->OnMouseDown({5, 5}, 0, 0, true);
        EXPECT_TRUE(log.empty()) << "no input through the old parent";
        newParent->OnMouseDown({5, 5}, 0, 0, false);
        EXPECT_EQ(log, std::vector<std::string>{"child:down 0 5,5"});

        // The new parent held the child but does not take it along: the local pointer keeps it
        // alive, and its parent pointer must be cleared so that it does not dangle.
        newParent.reset();
        EXPECT_EQ(child->GetParent(), nullptr) << "the new parent went";
        oldParent->AddChild(child);
        ASSERT_TRUE(oldParent->RemoveChild(child)) << "and the old one can take it again and drop it";
        oldParent->UpdateTree();
        EXPECT_TRUE(oldParent->GetChildren().empty());
    }
}

TEST(WidgetRemoval, AddingAgainToTheSameParentCancelsThePendingRemoval)
{
    auto root = Root();
    auto child = Probe("child", 1, 0, nullptr);
    root->AddChild(child);
    root->RemoveChild(child);
    // Without the cancel, the update below would carry out the removal and leave the root empty.
    root->AddChild(child);
    root->UpdateTree();
    EXPECT_EQ(Ids(*root), std::vector<std::string>{"child"});
    EXPECT_EQ(child->GetParent(), root.get());
}

// Counts the widgets a key visits instead of measuring time. The 2000 labels don't subscribe to
// keys, so a search through the siblings would show at once in the count.
TEST(WidgetKeys, AKeyToAFocusedWidgetCostsTheSubscribersNotEverySibling)
{
    std::vector<std::string> log;
    auto window = Root();
    std::vector<boost::intrusive_ptr<test::ProbeWidget>> labels;
    for (int i = 0; i < 2000; ++i) {
        labels.push_back(Probe(("label" + std::to_string(i)).c_str(), 1, 0, nullptr));
        window->AddChild(labels.back());
    }
    auto watcher = Probe("watcher", 1, CBaseWidget::kKeyEvents, &log);
    window->AddChild(watcher);
    // Steps of 97 from 0 to 1940 move the focus to 21 different labels, hence the 21 keys in the
    // log.
    for (int i = 0; i < 2000; i += 97) {
        window->SetFocus(labels[i].get());
        // The counter is a running total, so the cost of one key is the difference around the
        // call.
        const std::uint64_t before = gui::testing::KeyDispatchVisits();
        window->OnKeyDown(65, 0, 0, false);
        // The window's one subscriber; the focused label has no children.
        EXPECT_EQ(gui::testing::KeyDispatchVisits() - before, 1u) << "focused label " << i;
    }
    EXPECT_EQ(log.size(), 21u) << "the subscriber still gets every key";
}

// The routes are cached: each change of the tree after a first key must show
// in the next one.
TEST(WidgetKeys, SubscribersAddedMovedOrDroppedAfterAKeyAreRoutedRight)
{
    // Two plain boxes and a subscriber beside them, made afresh for each case. The probes write to
    // the log through its address, so a Tree is handed on by reference and not copied.
    struct Tree {
        boost::intrusive_ptr<gui::CBaseWindow> window = Root();
        gui::WidgetPtr boxA{new CWidget("a", 1, 0)};
        gui::WidgetPtr boxB{new CWidget("b", 1, 0)};
        std::vector<std::string> log;
        boost::intrusive_ptr<test::ProbeWidget> deep = Probe("deep", 1, CBaseWidget::kKeyEvents, &log);
        boost::intrusive_ptr<test::ProbeWidget> top = Probe("top", 1, CBaseWidget::kKeyEvents, &log);
    };
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
        // The order matters here: it is the order in which the subscribers must get the second
        // key.
        std::vector<std::string> keys;
    };
    // "deep" goes into box a and a key passes before the change.
    const auto routedThen = [](std::function<void(Tree&)> then) {
        // Keeps its own copy of `then`, because the case table calls the returned function after
        // routedThen has returned.
        return [then](Tree& t) {
            t.boxA->AddChild(t.deep);
            // This key caches a route that includes "deep". Without it the change would be made
            // before any such route existed, and a stale one could not show.
            t.window->OnKeyDown(1, 0, 0, false);
            t.log.clear();
            then(t);
        };
    };
    const Case cases[] = {
        {"nothing changed", [](Tree&) {}, {"top:key 1"}},
        {"a subscriber added two levels down", [](Tree& t) { t.boxA->AddChild(t.deep); }, {"top:key 1", "deep:key 1"}},
        {"added, then removed and dropped",
         routedThen([](Tree& t) {
             t.boxA->RemoveChild(t.deep);
             // The removal is deferred, so "deep" leaves the tree in this update.
             t.window->UpdateTree();
         }),
         {"top:key 1"}},
        {"added, then moved to another box",
         routedThen([](Tree& t) { t.boxB->AddChild(t.deep); }),
         {"top:key 1", "deep:key 1"}},
        {"added, then its box emptied", routedThen([](Tree& t) { t.boxA->RemoveAllChildren(); }), {"top:key 1"}},
        {"the subscriber disabled", [](Tree& t) { t.top->AddFlags(CBaseWidget::kDisabled); }, {}},
        {"its box raised above the other subscriber",
         routedThen([](Tree& t) {
             // The new layer counts from the update on. Box a then lies in front of "top", so its
             // subscriber comes first.
             t.boxA->SetLayer(5);
             t.window->UpdateTree();
         }),
         {"deep:key 1", "top:key 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        // All three are in layer 1 and the latest goes in front, so the list is "top", box b, box
        // a. That is why "top" comes before "deep" in most cases.
        t.window->AddChild(t.boxA);
        t.window->AddChild(t.boxB);
        t.window->AddChild(t.top);
        // Caches the routes of the unchanged tree; the log is cleared so that just the key after
        // the change is compared.
        t.window->OnKeyDown(1, 0, 0, false);
        t.log.clear();
        c.change(t);
        t.window->OnKeyDown(65, 0, 0, false);
        EXPECT_EQ(t.log, c.keys);
    }
}

TEST(WidgetDispatch, HiddenChildrenTakePhaseZeroAndDisabledSubtreesGetNothing)
{
    std::vector<std::string> log;
    auto root = Root();
    auto hidden = Probe("hidden", 2, 0, &log);
    hidden->takes = true;
    hidden->SetFlags(CBaseWidget::kHidden);
    hidden->SetPosition(10, 20);
    root->AddChild(hidden);
    // The hidden child at (10, 20) is still hit, and the point reaches it as (15 - 10, 25 - 20) =
    // (5, 5).
    EXPECT_TRUE(root->OnMouseDown({15, 25}, 0, 0, false));
    EXPECT_EQ(log, (std::vector<std::string>{"hidden:down 0 5,5"})) << "point in the child's coordinates";

    log.clear();
    auto box = Probe("box", 3, 0, &log, 300, 300);
    auto inner = Probe("inner", 1, CBaseWidget::kMouseDown, &log);
    // The inner probe would answer in both phases, so its absence from the log is due to the
    // disabled box above it.
    inner->takes = true;
    box->AddChild(inner);
    box->SetFlags(CBaseWidget::kDisabled);
    root->AddChild(box);
    // The point (1, 1) lies in the box and outside the hidden child.
    root->OnMouseDown({1, 1}, 0, 0, false);
    root->OnMouseDown({1, 1}, 0, 0, true);
    root->UpdateTree();
    EXPECT_EQ(std::count(log.begin(), log.end(), "inner:down 0 1,1") +
                  std::count(log.begin(), log.end(), "inner:down 1 1,1"),
              0);
    EXPECT_EQ(inner->updates, 1) << "a disabled widget's children still update";
    EXPECT_EQ(box->updates, 0) << "but not the disabled widget itself";
}

TEST(WidgetDispatch, PhaseOneReachesEverySubscriberOffTargetThroughNonSubscribers)
{
    std::vector<std::string> log;
    auto root = Root();
    auto plain = Probe("plain", 1, 0, &log, 50, 50);
    // The positions add up on the way down: 400 - 100 - 5 = 295 in the coordinates of "deep".
    plain->SetPosition(100, 100);
    auto deep = Probe("deep", 1, CBaseWidget::kMouseMove, &log, 10, 10);
    deep->SetPosition(5, 5);
    plain->AddChild(deep);
    auto near = Probe("near", 1, CBaseWidget::kMouseMove, &log, 10, 10);
    // Added last in the same layer, "near" stands in front of "plain" and is reached first.
    root->AddChild(plain);
    root->AddChild(near);
    root->OnMouseMove({400, 400}, 0, true);
    EXPECT_EQ(log, (std::vector<std::string>{"near:move 1 400,400", "deep:move 1 295,295"}))
        << "no hit test in phase 1; the non-subscriber's own handler is skipped";
}

TEST(WidgetDispatch, PhaseZeroFallsThroughToTheNextChildWhenTheHitOneDeclines)
{
    std::vector<std::string> log;
    auto root = Root();
    auto below = Probe("below", 1, 0, &log);
    below->takes = true;
    // "above" keeps the default of not taking the press, so it is asked and logged before the
    // press goes on to "below".
    auto above = Probe("above", 2, 0, &log);
    root->AddChild(below);
    root->AddChild(above);
    EXPECT_TRUE(root->OnMouseDown({50, 50}, 0, 0, false));
    EXPECT_EQ(log, (std::vector<std::string>{"above:down 0 50,50", "below:down 0 50,50"}));
}

TEST(WidgetDispatch, AHandlerThatDropsItsSiblingsAndItselfRunsToTheEnd)
{
    std::vector<std::string> log;
    auto root = Root();
    auto victim = Probe("victim", 1, 0, &log);
    boost::intrusive_ptr<test::ProbeWidget> killer = Probe("killer", 2, 0, &log);
    test::ProbeWidget* raw = killer.get();
    // The handler empties the list that the dispatch is working through at that moment.
    raw->onDown = [&] { root->RemoveAllChildren(); };
    root->AddChild(victim);
    root->AddChild(killer);
    // Drops the local holders, so the root's list alone keeps both probes alive when the press
    // starts.
    killer.reset();
    victim.reset();
    // The killer's only other holder is gone when RemoveAllChildren returns;
    // the dispatch's hold keeps it alive until its handler has returned.
    root->OnMouseDown({10, 10}, 0, 0, false);
    // No UpdateTree has run: RemoveAllChildren empties the list at once, where RemoveChild waits.
    EXPECT_TRUE(root->GetChildren().empty());
}

TEST(WidgetAnchors, FollowTheParentsResize)
{
    struct Case {
        std::uint32_t anchor;
        float oldWidth;
        misc::FloatVector position, size;
        const char* why;
    };
    // The child starts at x 10 with width 20 and the parent grows to 150. From 100, the right
    // margin of 70 is kept by moving to 60 or by widening to 70; with neither side anchored, 10
    // and 20 become 15 and 30.
    const Case cases[] = {
        {CWidget::kAnchorRight | CWidget::kAnchorTop, 100, {60, 0}, {20, 10}, "right only: moves by 50, same width"},
        {CWidget::kAnchorLeft | CWidget::kAnchorRight | CWidget::kAnchorTop,
         100,
         {10, 0},
         {70, 10},
         "left and right: both margins kept"},
        {CWidget::kAnchorTop, 100, {15, 0}, {30, 10}, "neither: proportional by 150 / 100"},
        {CWidget::kAnchorTop, 0, {10, 0}, {20, 10}, "neither, old width 0: nothing to scale by"},
        {CWidget::kAnchorLeft | CWidget::kAnchorTop, 100, {10, 0}, {20, 10}, "left only: unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The height stays 100 before and after, so y and the child's height must not change.
        auto root = Root(c.oldWidth, 100);
        auto child = Probe("c", 1, 0, nullptr, 20, 10);
        child->SetPosition(10, 0);
        child->SetAnchor(c.anchor);
        root->AddChild(child);
        // The child is already placed, anchored and added, so this resize is the one it follows.
        root->SetSize(150, 100);
        EXPECT_EQ(child->GetPosition(), c.position);
        EXPECT_EQ(child->GetSize(), c.size);
    }
}

// The local point is the parent's point less the position, then rounded. Both signs of a half are
// tried because rounding half up would give 0 instead of -1 for -0.5.
TEST(WidgetGeometry, ParentToLocalRoundsHalfAwayFromZeroAndHitTestCutsTheSize)
{
    auto w = Probe("w", 1, 0, nullptr, 10.7f, 5);
    w->SetPosition(-0.5f, 0.4f);
    EXPECT_EQ(w->ParentToLocal({0, 0}), IntVector(1, 0)) << "0.5 -> 1, -0.4 -> 0";
    w->SetPosition(0.5f, 0);
    EXPECT_EQ(w->ParentToLocal({0, 0}), IntVector(-1, 0)) << "-0.5 -> -1";
    // The right bound is exclusive: 9 is the last column of a width cut to 10, and 10 misses
    // although it is below 10.7.
    EXPECT_TRUE(w->HitTest({9, 0}));
    EXPECT_FALSE(w->HitTest({10, 0})) << "width 10.7 is cut to 10";
}

TEST(WidgetFlags, HooksRunBeforeTheStoreHiddenFirst)
{
    struct Hooked : CWidget {
        Hooked() : CWidget("h", 1, 0) {}
        // Records GetFlags() rather than the argument, to show what a hook sees if it reads the
        // flags while it runs.
        void OnHiddenChanged(bool hidden) override { seen.push_back("hidden " + std::to_string(GetFlags())); }
        void OnDisabledChanged(bool d) override { seen.push_back("disabled " + std::to_string(GetFlags())); }
        std::vector<std::string> seen;
    };
    boost::intrusive_ptr<Hooked> h(new Hooked);
    // Both flags change in one call and both hooks still read 0, so the new value is stored once,
    // after the second hook.
    h->SetFlags(CBaseWidget::kHidden | CBaseWidget::kDisabled);
    EXPECT_EQ(h->seen, (std::vector<std::string>{"hidden 0", "disabled 0"}));
}

TEST(WidgetReferenceCount, HoldsMoreThan255Holders)
{
    auto w = Probe("w", 1, 0, nullptr);
    // Filling the vector makes 300 holders beside `w`. The temporary pointer made for the
    // conversion is gone after this statement, so the count is 301, more than 8 bits can hold.
    std::vector<gui::WidgetPtr> holders(300, w);
    EXPECT_EQ(w->GetRefCount(), 301u);
    holders.clear();
    EXPECT_EQ(w->GetRefCount(), 1u);
}

} // namespace
