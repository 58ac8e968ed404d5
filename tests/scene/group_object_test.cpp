/*
 * Checks that a group object passes placement, drawing, updates, hits and saved state on to its
 * children. Some tests use a group of probes put together in code, which log their calls into a
 * shared list so that order can be compared. The others load a group from a record block through a
 * scene, as nested data would be, and then clone it, save it or feed it damaged state.
 */
#include "graphics/Renderer.h"
#include "probe_object.h"
#include "record_builder.h"
#include "scene/AreaObject.h"
#include "scene/GroupObject.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

using namespace ka;
using namespace ka::test;

namespace {

const std::vector<std::pair<float, float>> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// A group of probes a, b, c built in code.
struct ProbeGroup {
    ProbeGroup()
    {
        for (const char* tag : {"a", "b", "c"}) {
            auto probe = std::make_unique<ProbeObject>(nullptr, tag, &calls);
            // The raw pointer is taken before the move, because the group owns the probe
            // afterwards. These pointers are valid only as long as the group keeps its children.
            probes.push_back(probe.get());
            group.AddChild(std::move(probe));
        }
    }
    // Declared before the group on purpose of lifetime: members are destroyed in reverse order, so
    // the probes, which hold this list's address, go first.
    std::vector<std::string> calls;
    CGroupObject group{nullptr};
    std::vector<ProbeObject*> probes;
};

} // namespace

TEST(GroupObject, PlacementGoesToEveryChild)
{
    ProbeGroup g;
    // Puts one child elsewhere first, to show that the group's position replaces a child's own and
    // is not added to it.
    g.probes[0]->SetPosition(1, 2);
    g.group.SetPosition(100, 100);
    g.group.SetSize(30, 40);
    g.group.SetAngle(0.5f);
    for (ProbeObject* p : g.probes) {
        EXPECT_EQ(p->position, vx::misc::FloatVector(100, 100));
        EXPECT_EQ(p->size, vx::misc::FloatVector(30, 40));
        EXPECT_FLOAT_EQ(p->angle, 0.5f);
    }
    g.probes[1]->SetPosition(7, 7); // the group reports its first child
    EXPECT_EQ(g.group.GetPosition(), vx::misc::FloatVector(100, 100));

    // With no first child to ask, an empty group reports zero placement and cannot be hit.
    CGroupObject empty(nullptr);
    EXPECT_EQ(empty.GetPosition(), vx::misc::FloatVector());
    EXPECT_EQ(empty.GetSize(), vx::misc::FloatVector());
    EXPECT_EQ(empty.GetAngle(), 0.0f);
    EXPECT_FALSE(empty.HitTest({0, 0}));
}

TEST(GroupObject, DrawsActiveChildrenLastFirstAndUpdatesInOrder)
{
    ProbeGroup g;
    // A done child is left out of drawing but is still updated, so b appears once in the list
    // below.
    g.probes[1]->AddFlags(kObjectDone);
    g.probes[2]->SetAlpha(0.5f);
    vx::graphics::CRenderer renderer;
    g.group.Draw(renderer);
    g.group.Update();
    // Drawing runs from the last child to the first, which leaves the first child painted on top;
    // updating runs forwards.
    EXPECT_EQ(g.calls, (std::vector<std::string>{"draw c", "draw a", "update a", "update b", "update c"}));
    // Half of 255 is 127.5, cut down to 127.
    EXPECT_EQ(g.probes[2]->drawnColor.A, 127); // drawn through Render
}

TEST(GroupObject, HitsOnlyThroughInteractiveChildren)
{
    ProbeGroup g;
    for (ProbeObject* p : g.probes) p->SetPosition(50, 50);
    EXPECT_TRUE(g.group.HitTest({50, 50}));
    g.probes[0]->AddFlags(kObjectHidden);
    g.probes[1]->AddFlags(kObjectDisabled);
    // Child c alone is still interactive, and one such child is enough for the group to be hit.
    EXPECT_TRUE(g.group.HitTest({50, 50}));
    g.probes[2]->AddFlags(kObjectDone);
    EXPECT_FALSE(g.group.HitTest({50, 50}));     // every child hidden, disabled or done
    EXPECT_TRUE(g.probes[0]->HitTest({50, 50})); // while each still answers itself
    EXPECT_EQ(g.group.GetFirstInteractiveChild(), nullptr);
    g.probes[1]->ClearFlags(kObjectDisabled);
    // Child a comes earlier but is still hidden, so the search passes over it and returns b.
    EXPECT_EQ(g.group.GetFirstInteractiveChild(), g.probes[1]);
}

TEST(GroupObject, BuiltFromItsRecordThroughTheScene)
{
    const RecordBlock block(
        GroupRecord("box", 1,
                    {AreaRecord("left", 2, kSquare, 8), GroupRecord("inner", 3, {AreaRecord("deep", 4, kSquare)}),
                     AreaRecord("right", 5, kSquare)}));
    // The record's computed size must match the block exactly, nested group included, before
    // anything is loaded from it.
    ASSERT_EQ(ObjectRecordSize(block.Data(), block.Size()), block.Size());
    CScene scene;
    CGroupObject group(&scene);
    group.LoadFromRecord(&block.Record());
    ASSERT_EQ(group.GetChildCount(), 3u);
    EXPECT_STREQ(group.GetChildren()[0]->GetName().CStr(), "left");
    EXPECT_EQ(group.GetChildren()[0]->GetFlags(), 8);
    EXPECT_EQ(group.GetChildren()[1]->GetType(), SceneObjectType::Group);
    EXPECT_EQ(static_cast<CGroupObject&>(*group.GetChildren()[1]).GetChildCount(), 1u);
    EXPECT_EQ(group.FindChild(KeyString("right")), group.GetChildren()[2].get());
    EXPECT_EQ(group.FindChild(KeyString("deep")), nullptr); // direct children only
    EXPECT_TRUE(group.HitTest({5, 5}));

    // The state: base, count and the children's: 16 + 12 + (16 + 12) + 12.
    EXPECT_EQ(group.GetStateSize(), 68);
    const auto clone = group.Clone();
    EXPECT_EQ(static_cast<CGroupObject&>(*clone).GetChildCount(), 3u);
    // The clone has children of its own rather than sharing the original's.
    EXPECT_NE(static_cast<CGroupObject&>(*clone).GetChildren()[0].get(), group.GetChildren()[0].get());
}

TEST(GroupObject, StateRoundTripAndRefusals)
{
    const RecordBlock block(GroupRecord("box", 1, {AreaRecord("left", 2, kSquare), AreaRecord("right", 3, kSquare)}));
    CScene scene;
    CGroupObject group(&scene);
    group.LoadFromRecord(&block.Record());
    group.GetChildren()[1]->SetFlags(4 | 64);

    CSaveWriter w;
    w.Allocate(group.GetStateSize());
    group.SaveState(w);
    ASSERT_FALSE(w.Failed());
    // The layout the damage cases rely on: the group takes bytes 0 to 15 with its child count at
    // 12, "left" takes 16 to 27 and "right" 28 to 39.
    ASSERT_EQ(w.GetPosition(), 16 + 12 + 12);
    const std::vector<std::uint8_t> saved(w.GetData(), w.GetData() + w.GetSize());

    {
        CGroupObject fresh(&scene);
        fresh.LoadFromRecord(&block.Record());
        CSaveReader r(saved.data(), static_cast<std::int32_t>(saved.size()));
        EXPECT_TRUE(fresh.LoadState(r));
        EXPECT_EQ(fresh.GetChildren()[1]->GetFlags(), 4 | 64);
    }
    // Each case gives an offset, the value written there and the length kept. The first turns the
    // count of 2 into 3, and the second turns guid 3 of "right" into 9. The last writes the
    // group's own guid 1 back over itself, so only the cut from 40 bytes to 38 matters.
    const Damage cases[] = {
        {"child count differs", 12, 3, saved.size()},
        {"a child's guid differs", 28, 9, saved.size()},
        {"truncated in the last child", 0, 1, saved.size() - 2},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<std::uint8_t> bad = Damaged(saved, c);
        // A new group for each case, so that one refused load cannot influence the next.
        CGroupObject fresh(&scene);
        fresh.LoadFromRecord(&block.Record());
        CSaveReader r(bad.data(), static_cast<std::int32_t>(bad.size()));
        EXPECT_FALSE(fresh.LoadState(r));
    }
}
