// A pointer kept past its object's destruction must never destroy whatever the
// time system later creates at the same address. The time system hands freed
// slots straight back, so each case below really has a new object sitting at
// the stale address.
#include "core/time/TimeSystem.h"

#include <gtest/gtest.h>

using namespace vx::core;

namespace {

class TimeHandleTest : public ::testing::Test {
protected:
    double clock = 0.0;
    CTimeSystem sys{[this] { return clock; }};
};

} // namespace

TEST_F(TimeHandleTest, StaleTimerHandleSparesTheNewerTimerAtItsAddress)
{
    CTimer* first = sys.CreateTimer();
    const CTimerHandle stale = sys.HandleOf(first);
    sys.DestroyTimer(stale);
    EXPECT_FALSE(stale);

    CTimer* newer = sys.CreateTimer();
    ASSERT_EQ(static_cast<void*>(newer), static_cast<void*>(first)) << "slot not reused";
    const CTimerHandle current = sys.HandleOf(newer);

    sys.DestroyTimer(stale);
    EXPECT_EQ(sys.GetTimerCount(), 1u);
    EXPECT_EQ(current.Get(), newer);
    EXPECT_EQ(stale.Get(), nullptr);
}

TEST_F(TimeHandleTest, StaleGroupHandleSparesTheNewerGroupAtItsAddress)
{
    CTimeGroup* parent = sys.CreateGroup("parent");
    CTimeGroup* child = parent->CreateChild("child");
    const CTimeGroupHandle staleChild = sys.HandleOf(child);
    sys.DestroyGroup(parent); // the child goes with it

    CTimeGroup* reused = sys.CreateGroup("a");
    CTimeGroup* newer = sys.CreateGroup("b");
    newer->CreateTimer();
    ASSERT_TRUE(static_cast<void*>(reused) == static_cast<void*>(child) ||
                static_cast<void*>(newer) == static_cast<void*>(child))
        << "slot not reused";
    const std::size_t groups = sys.GetGroupCount();

    sys.DestroyGroup(staleChild);
    EXPECT_EQ(sys.GetGroupCount(), groups);
    EXPECT_EQ(sys.GetTimerCount(), 1u);
    EXPECT_EQ(sys.FindGroup("a"), reused);
    EXPECT_EQ(sys.FindGroup("b"), newer);
}

TEST_F(TimeHandleTest, RawPointersThatAreNoLongerLiveAreIgnoredWithoutBeingRead)
{
    CTimer* timer = sys.CreateTimer();
    CTimeGroup* group = sys.CreateGroup("g");
    group->CreateTimer();
    sys.DestroyTimer(timer);
    sys.DestroyGroup(group);
    // Both slots are free (and poisoned under AddressSanitizer): reading
    // through either pointer would fault here.
    sys.DestroyTimer(timer);
    sys.DestroyGroup(group);
    EXPECT_FALSE(sys.HandleOf(timer));
    EXPECT_FALSE(sys.HandleOf(group));
    EXPECT_EQ(sys.GetTimerCount(), 0u);
    EXPECT_EQ(sys.GetGroupCount(), 1u) << "the root group stays";
}

TEST_F(TimeHandleTest, TimerPtrLetsGoWhenItsGroupIsDestroyed)
{
    CTimeGroup* group = sys.CreateGroup("clip");
    CTimer* held = nullptr;
    {
        CTimerPtr ptr(group->CreateTimer());
        held = ptr.Get();
        sys.DestroyGroup(group);
        EXPECT_FALSE(ptr);

        CTimer* newer = sys.CreateTimer();
        ASSERT_EQ(static_cast<void*>(newer), static_cast<void*>(held)) << "slot not reused";
        // Copying, resetting and destroying the emptied pointer touch nothing.
        CTimerPtr copy(ptr);
        EXPECT_FALSE(copy);
        ptr.Reset(nullptr);
    }
    EXPECT_EQ(sys.GetTimerCount(), 1u);
}

TEST_F(TimeHandleTest, TimerPtrTakingAHeldTimerLeavesTheOtherEmpty)
{
    CTimerPtr a(sys.CreateTimer());
    CTimerPtr b;
    b.Reset(a.Get());
    EXPECT_FALSE(a);
    ASSERT_TRUE(b);
    a.Clear(); // must not destroy b's timer
    EXPECT_EQ(sys.GetTimerCount(), 1u);
    b->Destroy(); // destroyed directly: the holder lets go
    EXPECT_FALSE(b);
    EXPECT_EQ(sys.GetTimerCount(), 0u);
}

TEST_F(TimeHandleTest, HandlesOfAnotherTimeSystemAreIgnored)
{
    CTimeSystem other([this] { return clock; });
    CTimer* foreign = other.CreateTimer();
    CTimeGroup* foreignGroup = other.CreateGroup("f");
    sys.DestroyTimer(foreign);
    sys.DestroyGroup(foreignGroup);
    EXPECT_EQ(other.GetTimerCount(), 1u);
    EXPECT_EQ(other.GetGroupCount(), 2u);
    EXPECT_EQ(sys.Resolve(other.HandleOf(foreign)), nullptr);
    EXPECT_EQ(CTimerHandle().Get(), nullptr);
}

TEST(TimeHandle, HoldersOutlivingTheirTimeSystemAreEmptied)
{
    CTimerPtr ptr;
    {
        CTimeSystem sys([] { return 0.0; });
        ptr.Reset(sys.CreateGroup("g")->CreateTimer());
        ASSERT_TRUE(ptr);
    }
    EXPECT_FALSE(ptr);
}
