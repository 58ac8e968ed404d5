/*
 * Drives a CTimeSystem from a clock kept in a plain double and checks how each clock step travels
 * from the root group through nested groups down to the timers. The fixture spends the start-up
 * offset once; after that a test calls Frame and reads the frame delta, group times and timer
 * totals. Other tests change the tree between frames by pausing, changing speed, reparenting,
 * cloning or destroying, and use object counts and handles to see what is still alive. The last
 * case covers CTimerPtr, whose copies each own a timer.
 */
#include "core/time/TimeSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vx::core;

namespace {

// A time system on a clock the test moves by hand.
class TimeSystemTest : public ::testing::Test {
protected:
    TimeSystemTest()
    {
        // Use up the start-up offset, so that every later Frame(ms) steps by ms.
        clock += 20.0;
        // This first update yields a step of 0, so the root group's time is still 0 when a test
        // body begins. Several tests rely on that when they compare root time with a timer's
        // total.
        sys.Update();
    }

    // The clock has to move before Update, because the system learns the time only through the
    // lambda that reads this member. Fractions are allowed.
    void Frame(double ms)
    {
        clock += ms;
        sys.Update();
    }

    // Must stay declared before sys: members are built in declaration order, and the lambda handed
    // to sys reads this one. The start value is not 0, so a clock reading and the time since the
    // start are different numbers here.
    double clock = 5000.0;
    CTimeSystem sys{[this] { return clock; }};
};

} // namespace

// The first update reports the time since construction minus 20: a system built at 0 and updated
// at 100 steps by 80.
TEST(TimeSystemStart, FirstStepIsTwentyMillisecondsShort)
{
    struct Case {
        double sinceStart;
        std::int32_t step;
    };
    // The last case gives 5 - 20 = -15, so the first step may be negative, and the root time and
    // current time follow it below zero.
    for (const Case c : {Case{100.0, 80}, Case{20.0, 0}, Case{5.0, -15}}) {
        double clock = 0.0;
        // A new system for each case, since the offset applies to the first step only.
        CTimeSystem sys([&] { return clock; });
        clock = c.sinceStart;
        sys.Update();
        EXPECT_EQ(sys.GetFrameDelta(), c.step) << c.sinceStart;
        EXPECT_EQ(sys.GetRootGroupTime(), c.step);
        EXPECT_EQ(sys.GetTime(), c.step);
        // Static, so it is read without an instance. It has to show the system that updated last,
        // although each pass of the loop builds another one.
        EXPECT_EQ(CTimeSystem::GetPublishedTime(), sys.GetTime());
    }
}

// Speeds multiply on the way down. A step of 16 becomes 16 * 2 = 32 in the group and 32 * 3 = 96
// in the fast timer. The inner group and its timer keep the default speed of 1, so they receive
// the 32 unchanged.
TEST_F(TimeSystemTest, NestedSpeedsScaleTheStep)
{
    CTimeGroup* group = sys.CreateGroup("scene");
    group->SetSpeed(2.0f);
    CTimer* fast = group->CreateTimer();
    fast->SetSpeed(3.0f);
    CTimeGroup* inner = group->CreateChild("inner");
    CTimer* innerTimer = inner->CreateTimer();
    CTimer* rootTimer = sys.CreateTimer();

    Frame(16);
    EXPECT_EQ(sys.GetFrameDelta(), 16);
    EXPECT_EQ(rootTimer->Total, 16);
    EXPECT_EQ(group->GetTime(), 32);
    EXPECT_EQ(group->GetLastDelta(), 32);
    EXPECT_EQ(fast->Total, 96);
    EXPECT_EQ(fast->LastDelta, 96);
    EXPECT_EQ(inner->GetTime(), 32);
    EXPECT_EQ(innerTimer->Total, 32);
}

TEST_F(TimeSystemTest, PausedGroupHandsZeroToEverythingBelow)
{
    CTimeGroup* group = sys.CreateGroup("menu");
    CTimer* timer = group->CreateTimer();
    CTimeGroup* child = group->CreateChild("child");
    CTimer* childTimer = child->CreateTimer();
    Frame(10);
    group->Pause(true);
    Frame(16);
    EXPECT_EQ(group->GetTime(), 10);
    EXPECT_EQ(group->GetLastDelta(), 0);
    // A group's pause is not written into its timers. The timer's own count stays 0 and it is
    // simply handed a step of 0, which leaves Total at 10 and sets LastDelta to 0.
    EXPECT_EQ(timer->PauseCount, 0);
    EXPECT_EQ(timer->Total, 10);
    EXPECT_EQ(timer->LastDelta, 0);
    EXPECT_EQ(child->GetLastDelta(), 0);
    EXPECT_EQ(childTimer->Total, 10);

    // Time missed during the pause is not made up: the total becomes 10 + 16 = 26, not 42.
    group->Pause(false);
    Frame(16);
    EXPECT_EQ(timer->Total, 26);
    EXPECT_EQ(childTimer->LastDelta, 16);
}

TEST_F(TimeSystemTest, PauseCountsNestAndNeverGoBelowZero)
{
    CTimer* timer = sys.CreateTimer();
    CTimeGroup* group = sys.CreateGroup("g");
    // Takes the operations as callables, so one sequence of calls checks both the timer and the
    // group.
    auto check = [](auto pause, auto paused, auto count, const char* what) {
        pause(false); // resuming what is not paused changes nothing
        EXPECT_EQ(count(), 0) << what;
        pause(true);
        pause(true);
        // Two pauses and one resume leave a count of 1, so the object is still paused; only the
        // matching second resume lets it run.
        pause(false);
        EXPECT_TRUE(paused()) << what;
        pause(false);
        EXPECT_FALSE(paused()) << what;
        pause(false);
        EXPECT_EQ(count(), 0) << what;
        // The count is 8 bits: 255 is the deepest nesting, the 256th wraps.
        for (int i = 0; i < 255; ++i) pause(true);
        EXPECT_EQ(count(), 255) << what;
        pause(true);
        EXPECT_FALSE(paused()) << what;
    };
    // The cast to int makes a failed check print the 8-bit count as a number instead of a
    // character.
    check([&](bool p) { timer->Pause(p); }, [&] { return timer->IsPaused(); }, [&] { return int(timer->PauseCount); },
          "timer");
    check([&](bool p) { group->Pause(p); }, [&] { return group->IsPaused(); },
          [&] { return int(group->GetPauseCount()); }, "group");
}

TEST_F(TimeSystemTest, SpeedIsTruncatedTowardZero)
{
    struct Case {
        float speed;
        std::int8_t stored;
    };
    // The stored speed is a signed 8-bit whole number. Fractions are dropped toward zero (-2.5
    // gives -2), values out of range stop at the nearest end (1000 gives 127, -1000 gives -128),
    // and NaN becomes 0.
    const Case cases[] = {
        {2.7f, 2},     {0.5f, 0},       {0.9f, 0},
        {-1.0f, -1},   {-2.5f, -2},     {127.9f, 127},
        {1000.f, 127}, {-1000.f, -128}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        CTimer* timer = sys.CreateTimer();
        CTimeGroup* group = sys.CreateGroup("");
        timer->SetSpeed(c.speed);
        group->SetSpeed(c.speed);
        EXPECT_EQ(timer->Speed, c.stored) << c.speed;
        EXPECT_EQ(group->GetSpeed(), c.stored) << c.speed;
    }

    // 0.9 is stored as 0, so this timer stands still without counting as paused. A speed of -1
    // runs the other one backwards, from 0 to -16.
    CTimer* still = sys.CreateTimer();
    still->SetSpeed(0.9f);
    CTimer* backwards = sys.CreateTimer();
    backwards->SetSpeed(-1.0f);
    Frame(16);
    EXPECT_FALSE(still->IsPaused());
    EXPECT_EQ(still->Total, 0);
    EXPECT_EQ(backwards->Total, -16);
    EXPECT_EQ(backwards->LastDelta, -16);
}

TEST_F(TimeSystemTest, StepsAddUpToTheChangeOfTheCurrentTime)
{
    const std::int32_t start = sys.GetTime();
    std::int64_t sum = 0;
    // A frame lasts 16.67 ms but steps are whole, so the fraction has to carry over from frame to
    // frame. Cutting every step to 16 would add up to 9600 over 600 frames, and rounding every
    // step to 17 would give 10200, instead of 10000.
    for (int i = 0; i < 600; ++i) {
        Frame(1000.0 / 60.0);
        const std::int32_t step = sys.GetFrameDelta();
        EXPECT_TRUE(step == 16 || step == 17) << step;
        sum += step;
    }
    EXPECT_EQ(sum, sys.GetTime() - start);
    EXPECT_NEAR(static_cast<double>(sum), 10000.0, 1.0);
    // Holds because the root group's time was 0 at the start of the test, while the current time
    // need not have been.
    EXPECT_EQ(sys.GetRootGroupTime(), sys.GetTime() - start);
}

// After hours of play a float clock reading moves in steps of 2, 4 or 8 ms,
// which would make 60 fps frames alternate between uneven lengths.
TEST_F(TimeSystemTest, FrameStepsStayExactAfterHoursOfPlay)
{
    // The jumps add up, so the clock stands near 5, 15, 65 and 265 hours. At 265 hours, about
    // 954,000,000 ms, neighbouring float values are 64 apart, which is the tolerance given to
    // GetClockTime below.
    for (double hours : {5.0, 10.0, 50.0, 200.0}) {
        Frame(hours * 3600.0 * 1000.0);
        // Taken after the long jump, so that only the 120 short frames are measured.
        const std::int32_t start = sys.GetTime();
        const double clockStart = clock;
        for (int i = 0; i < 120; ++i) {
            Frame(1000.0 / 60.0);
            const std::int32_t step = sys.GetFrameDelta();
            ASSERT_TRUE(step == 16 || step == 17) << hours << " h: step " << step;
        }
        EXPECT_NEAR(static_cast<double>(sys.GetTime() - start), clock - clockStart, 1.0);
        // The float interface keeps working at its own precision.
        EXPECT_NEAR(sys.GetClockTime(), sys.GetClockTimePrecise(), 64.0);
    }
}

TEST_F(TimeSystemTest, ResumingTheRootDoesNotJump)
{
    CTimer* timer = sys.CreateTimer();
    Frame(16);

    // Paused with no updates in between: only the time after resuming counts.
    sys.Pause(true);
    // Moves the clock directly, because Frame would also run an update during the pause.
    clock += 5000.0;
    sys.Pause(false);
    Frame(16);
    // Resuming takes the clock reading of that moment as the new base. Without it this step would
    // be 5016.
    EXPECT_EQ(sys.GetFrameDelta(), 16);
    EXPECT_EQ(timer->Total, 32);

    // Paused with the frame running on: the steps are 0, and resuming still
    // picks up from the moment of resumption.
    sys.Pause(true);
    for (int i = 0; i < 10; ++i) {
        Frame(500);
        EXPECT_EQ(sys.GetFrameDelta(), 0);
    }
    // These 123 ms pass after the last paused update but before the resume, and must be dropped
    // too. Measured from that last update, the next step would be 139.
    clock += 123.0;
    sys.Pause(false);
    Frame(16);
    EXPECT_EQ(sys.GetFrameDelta(), 16);
    EXPECT_EQ(timer->Total, 48);
    EXPECT_EQ(sys.GetRootGroupTime(), timer->Total);
}

TEST_F(TimeSystemTest, RootPausesNestAndAStrayResumeChangesNothing)
{
    sys.Pause(true);
    sys.Pause(true);
    sys.Pause(false);
    // One of the two pauses is still in force, so the step is 0, and these 16 ms are not added to
    // the step after the final resume.
    Frame(16);
    EXPECT_EQ(sys.GetFrameDelta(), 0);
    sys.Pause(false);
    Frame(16);
    EXPECT_EQ(sys.GetFrameDelta(), 16);

    // A resume without a pause must not re-base the clock.
    clock += 10.0;
    // If this call took a new base, the update below would report 6 instead of 10 + 6 = 16.
    sys.Pause(false);
    clock += 6.0;
    sys.Update();
    EXPECT_EQ(sys.GetFrameDelta(), 16);
}

TEST_F(TimeSystemTest, DestroyingAGroupTakesItsSubtree)
{
    const std::size_t groups = sys.GetGroupCount();
    const std::size_t timers = sys.GetTimerCount();
    CTimeGroup* group = sys.CreateGroup("level");
    CTimeGroup* child = group->CreateChild("child");
    CTimeGroup* grandchild = child->CreateChild("grandchild");
    group->CreateTimer();
    // Handles are kept instead of raw pointers, so that the test can ask whether an object is
    // alive after it has been destroyed.
    CTimerHandle childTimer = sys.HandleOf(child->CreateTimer());
    CTimerHandle deepTimer = sys.HandleOf(grandchild->CreateTimer());
    CTimeGroupHandle handle = sys.HandleOf(group), childHandle = sys.HandleOf(child);
    EXPECT_EQ(sys.GetGroupCount(), groups + 3);
    EXPECT_EQ(sys.GetTimerCount(), timers + 3);
    EXPECT_EQ(sys.FindGroup("grandchild"), grandchild);

    sys.DestroyGroup(handle);
    EXPECT_EQ(sys.GetGroupCount(), groups);
    EXPECT_EQ(sys.GetTimerCount(), timers);
    EXPECT_FALSE(handle);
    // Handles to objects further down are emptied as well, not only the one passed to
    // DestroyGroup.
    EXPECT_FALSE(childHandle);
    EXPECT_FALSE(childTimer);
    EXPECT_FALSE(deepTimer);
    EXPECT_EQ(sys.FindGroup("grandchild"), nullptr);
    EXPECT_TRUE(sys.GetRootGroup()->GetChildren().empty());

    sys.DestroyGroup(handle); // again: nothing
    sys.DestroyTimer(deepTimer);
    EXPECT_EQ(sys.GetGroupCount(), groups);
    // One more update walks the tree, which must no longer hold an entry for the destroyed
    // subtree.
    Frame(16);
    EXPECT_EQ(sys.GetFrameDelta(), 16);
}

TEST_F(TimeSystemTest, TheRootGroupIsNeverDestroyedOrReparented)
{
    CTimeGroup* root = sys.GetRootGroup();
    CTimeGroup* group = sys.CreateGroup("g");
    // Neither route, through the system or on the group itself, may remove the root. The count of
    // 2 below is the root plus "g".
    sys.DestroyGroup(root);
    root->Destroy();
    EXPECT_FALSE(root->SetParent(group));
    EXPECT_EQ(sys.GetRootGroup(), root);
    EXPECT_EQ(sys.GetGroupCount(), 2u);
    EXPECT_EQ(root->GetParent(), nullptr);
    Frame(16);
    EXPECT_EQ(group->GetTime(), 16);
}

TEST_F(TimeSystemTest, SetParentMovesAGroupButRefusesLoops)
{
    CTimeGroup* slow = sys.CreateGroup("slow");
    slow->SetSpeed(0.0f);
    CTimeGroup* group = sys.CreateGroup("g");
    CTimeGroup* child = group->CreateChild("c");
    CTimeGroup* grandchild = child->CreateChild("gc");
    CTimer* timer = grandchild->CreateTimer();

    // Both calls would close a loop, the first with the group itself and the second through its
    // grandchild. A refused call returns false and leaves the parent as it was.
    EXPECT_FALSE(group->SetParent(group));
    EXPECT_FALSE(group->SetParent(grandchild));
    EXPECT_EQ(group->GetParent(), sys.GetRootGroup());

    EXPECT_TRUE(child->SetParent(slow));
    EXPECT_EQ(group->FindChild("c"), nullptr);
    EXPECT_EQ(slow->FindChild("c"), child);
    // The timer sits two levels below "slow", whose speed of 0 turns the step into 0. A total of 0
    // therefore shows that the step now arrives through the new parent.
    Frame(16);
    EXPECT_EQ(timer->Total, 0);

    // Detached: alive but not advanced, and still destroyable.
    EXPECT_TRUE(child->SetParent(nullptr));
    EXPECT_TRUE(slow->GetChildren().empty());
    Frame(16);
    EXPECT_EQ(timer->Total, 0);
    const std::size_t groups = sys.GetGroupCount();
    sys.DestroyGroup(child);
    // Detached groups are still counted, and destroying one takes its subtree along: "c" and "gc"
    // make the difference of 2.
    EXPECT_EQ(sys.GetGroupCount(), groups - 2);
}

TEST_F(TimeSystemTest, TimerSetGroupAndDetach)
{
    CTimeGroup* fast = sys.CreateGroup("fast");
    fast->SetSpeed(4.0f);
    CTimer* timer = sys.CreateTimer();
    timer->SetGroup(fast);
    EXPECT_EQ(timer->GetGroup(), fast);
    // Moving a timer also removes it from the list of its former group; left in both lists, it
    // would be advanced twice a frame.
    EXPECT_TRUE(sys.GetRootGroup()->GetTimers().empty());
    Frame(10);
    EXPECT_EQ(timer->Total, 40);
    timer->SetGroup(nullptr);
    EXPECT_TRUE(fast->GetTimers().empty());
    Frame(10);
    // A timer without a group gets no step, so it keeps the 10 * 4 = 40 from before.
    EXPECT_EQ(timer->Total, 40);
    const std::size_t timers = sys.GetTimerCount();
    sys.DestroyGroup(fast); // the detached timer is not its any more
    EXPECT_EQ(sys.GetTimerCount(), timers);
    timer->Destroy();
    EXPECT_EQ(sys.GetTimerCount(), timers - 1);
}

TEST_F(TimeSystemTest, GroupCloneCopiesTheSubtreeAndItsState)
{
    CTimeGroup* group = sys.CreateGroup("source");
    group->SetSpeed(2.0f);
    CTimer* timer = group->CreateTimer();
    timer->SetSpeed(3.0f);
    CTimeGroup* child = group->CreateChild("child");
    child->CreateTimer();
    // Gives the group 10 * 2 = 20 and its timer 20 * 3 = 60. The pauses come after this frame, so
    // the copy must show a last delta of 20 together with a pause count of 1.
    Frame(10);
    group->Pause(true);
    timer->Pause(true);

    CTimeGroup* copy = group->Clone();
    EXPECT_EQ(copy->GetParent(), sys.GetRootGroup());
    // Names are not copied, neither for the group itself nor for the groups below it.
    EXPECT_TRUE(copy->GetName().IsEmpty());
    EXPECT_EQ(copy->GetTime(), 20);
    EXPECT_EQ(copy->GetLastDelta(), 20);
    EXPECT_EQ(copy->GetPauseCount(), 1);
    EXPECT_EQ(copy->GetSpeed(), 2);
    ASSERT_EQ(copy->GetTimers().size(), 1u);
    const CTimer* copiedTimer = copy->GetTimers()[0];
    EXPECT_NE(copiedTimer, timer);
    EXPECT_EQ(copiedTimer->Total, 60);
    EXPECT_EQ(copiedTimer->PauseCount, 1);
    EXPECT_EQ(copiedTimer->Speed, 3);
    ASSERT_EQ(copy->GetChildren().size(), 1u);
    EXPECT_EQ(copy->GetChildren()[0]->GetTimers().size(), 1u);
    EXPECT_TRUE(copy->GetChildren()[0]->GetName().IsEmpty());

    // The copy lives on its own.
    const std::size_t timers = sys.GetTimerCount();
    sys.DestroyGroup(group);
    // Only the two timers of the source subtree go; the two made for the copy remain.
    EXPECT_EQ(sys.GetTimerCount(), timers - 2);
    // One resume is enough because the copied count was 1. The next frame then adds 10 * 2 to the
    // copied 20.
    copy->Pause(false);
    Frame(10);
    EXPECT_EQ(copy->GetTime(), 40);
}

TEST_F(TimeSystemTest, GroupCloneIntoItsOwnSubtreeEnds)
{
    CTimeGroup* group = sys.CreateGroup("g");
    CTimeGroup* child = group->CreateChild("c");
    child->CreateTimer();
    const std::size_t groups = sys.GetGroupCount();

    // The target lies inside the tree being copied, so the new group becomes a child of a group
    // that is itself to be copied. Following the child lists as they grow would never finish.
    CTimeGroup* copy = group->Clone(child);
    EXPECT_EQ(copy->GetParent(), child);
    // The copy holds a copy of "c" as it was, not of itself.
    EXPECT_EQ(sys.GetGroupCount(), groups + 2);
    ASSERT_EQ(copy->GetChildren().size(), 1u);
    EXPECT_TRUE(copy->GetChildren()[0]->GetChildren().empty());
    EXPECT_EQ(copy->GetChildren()[0]->GetTimers().size(), 1u);
    Frame(16);
    EXPECT_EQ(copy->GetTime(), 16);
}

TEST_F(TimeSystemTest, NamesFindChildrenAndGroups)
{
    CTimeGroup* parent = sys.CreateGroup("parent");
    CTimeGroup* a = parent->CreateChild("a");
    CTimeGroup* longName = parent->CreateChild("a_name_of_more_than_23_characters");
    // An unnamed child exists here, yet a search for the empty name must still return null.
    parent->CreateChild("");
    EXPECT_EQ(parent->FindChild("a"), a);
    EXPECT_EQ(parent->FindChild(""), nullptr);
    EXPECT_EQ(parent->FindChild("missing"), nullptr);
    EXPECT_EQ(sys.GetRootGroup()->FindChild("a"), nullptr); // direct children only
    // Names are cut to 23 characters, but searching with the full, longer name still finds the
    // group.
    EXPECT_EQ(longName->GetName().Length(), 23u);
    EXPECT_EQ(parent->FindChild("a_name_of_more_than_23_characters"), longName);

    // The name map follows the latest group of a name; destroying an older one
    // leaves the newer one's entry alone.
    CTimeGroup* older = sys.CreateGroup("twin");
    CTimeGroup* newer = sys.CreateGroup("twin");
    EXPECT_EQ(sys.FindGroup("twin"), newer);
    // If destroying the older twin removed the map entry by name alone, the newer one could no
    // longer be found.
    older->Destroy();
    EXPECT_EQ(sys.FindGroup("twin"), newer);
    newer->Destroy();
    EXPECT_EQ(sys.FindGroup("twin"), nullptr);
}

TEST_F(TimeSystemTest, TimerCloneKeepsStateInTheSameOrAGivenGroup)
{
    CTimeGroup* group = sys.CreateGroup("g");
    CTimeGroup* other = sys.CreateGroup("o");
    CTimer* timer = group->CreateTimer();
    timer->SetSpeed(2.0f);
    Frame(7);
    timer->Pause(true);
    // Replaces the total only: LastDelta keeps the 7 * 2 = 14 of the last frame, and the copies
    // must carry both values.
    timer->SetTime(1234);

    CTimer* same = timer->Clone();
    CTimer* moved = timer->Clone(other);
    for (CTimer* copy : {same, moved}) {
        EXPECT_EQ(copy->Total, 1234);
        EXPECT_EQ(copy->LastDelta, 14);
        EXPECT_EQ(copy->PauseCount, 1);
        EXPECT_EQ(copy->Speed, 2);
    }
    EXPECT_EQ(same->GetGroup(), group);
    EXPECT_EQ(moved->GetGroup(), other);
}

TEST_F(TimeSystemTest, TimerPtrCopiesOwnTheirTimers)
{
    CTimeGroup* group = sys.CreateGroup("g");
    const std::size_t timers = sys.GetTimerCount();
    CTimerPtr first(group->CreateTimer());
    first->SetSpeed(3.0f);
    first->Pause(true);
    first->SetTime(500);
    {
        // Copying clones the timer into the same group, so the count rises by one and falls again
        // when this scope ends.
        CTimerPtr copy(first);
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.Get(), first.Get());
        EXPECT_EQ(copy->Total, 500);
        EXPECT_EQ(copy->PauseCount, 1);
        EXPECT_EQ(copy->Speed, 3);
        EXPECT_EQ(copy->GetGroup(), group);
        EXPECT_EQ(sys.GetTimerCount(), timers + 2);
    }
    EXPECT_EQ(sys.GetTimerCount(), timers + 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Total, 500);

    CTimer* own = first.Get();
    CTimerPtr& alias = first;
    // Assigning to a holder gives up the timer it had, so assigning it to itself must not destroy
    // the timer first.
    first = alias; // self-assignment keeps the timer
    EXPECT_EQ(first.Get(), own);

    // A move hands over the same timer, so the count does not change and the source is left empty.
    CTimerPtr moved(std::move(first));
    EXPECT_EQ(moved.Get(), own);
    EXPECT_FALSE(first);
    EXPECT_EQ(sys.GetTimerCount(), timers + 1);

    moved = CTimerPtr(); // assigning an empty pointer destroys the timer
    EXPECT_FALSE(moved);
    EXPECT_EQ(sys.GetTimerCount(), timers);

    moved.Reset(sys.CreateTimer());
    moved.Reset(sys.CreateTimer()); // Reset destroys the one it owned
    EXPECT_EQ(sys.GetTimerCount(), timers + 1);
    moved.Clear();
    EXPECT_EQ(sys.GetTimerCount(), timers);
}
