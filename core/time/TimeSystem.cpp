/*
 * Implements the clock, the slot pools, the tree of groups and timers, and the owning timer
 * pointer. CTimeSystem::Update turns a clock reading into a whole-millisecond step and hands it to
 * the root group, which passes it down the tree. Creation and destruction go through CTimeSystem,
 * which keeps its address and name tables in step with the lists inside the groups, and undoes
 * those links before a slot is freed. Pause and SetClock recompute the clock offset from the
 * current time, so that the next Update sees no jump.
 */
#include "core/time/TimeSystem.h"

#include "core/diag/Assert.h"
#include "core/log/Log.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_set>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define VX_TIME_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test is nested rather than joined with &&, because a preprocessor without
// __has_feature could not parse the call.
#define VX_TIME_ASAN 1
#endif
#endif
#if defined(VX_TIME_ASAN)
#include <sanitizer/asan_interface.h>
#define VX_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define VX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define VX_POISON(p, n) ((void)(p), (void)(n))
#define VX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace vx::core {

namespace time_detail {

std::int8_t SpeedFromFloat(float speed)
{
    if (std::isnan(speed)) return 0;
    if (speed >= 127.0f) return 127;
    if (speed <= -128.0f) return -128;
    return static_cast<std::int8_t>(speed); // truncates toward zero
}

namespace {
// Whole milliseconds of a clock difference, truncated toward zero and wrapped
// into 32 bits like every other millisecond field.
std::int32_t TruncateMs(double ms)
{
    if (!std::isfinite(ms)) return 0;
    // Just inside the 64-bit range (about 9.22e18), so the cast below is defined. The step through
    // unsigned then keeps the low 32 bits: 4294967301.7 becomes 4294967301 and ends as 5, while
    // -20.0 stays -20.
    constexpr double limit = 9.0e18;
    if (ms > limit) ms = limit;
    if (ms < -limit) ms = -limit;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(ms)));
}
} // namespace

CSlotPool::CSlotPool(std::size_t slotSize, std::size_t alignment, std::size_t slotsPerBlock)
    : m_SlotSize(0),
      m_Alignment(std::max(alignment, alignof(void*))),
      m_SlotsPerBlock(slotsPerBlock ? slotsPerBlock : 1)
{
    // Slots hold the free-list link while free; each one keeps the alignment.
    const std::size_t size = std::max(slotSize, sizeof(void*));
    // Rounds up to a multiple of the alignment: 20 bytes at alignment 8 give (20 + 7) / 8 * 8 =
    // 24. This runs in the body because it needs the adjusted alignment.
    m_SlotSize = (size + m_Alignment - 1) / m_Alignment * m_Alignment;
}

CSlotPool::~CSlotPool()
{
    // Frees raw memory only and runs no destructors, so the objects in the slots must be destroyed
    // before the pool goes. Free slots are still poisoned here and are opened up before the block
    // returns to the allocator.
    for (unsigned char* block : m_Blocks) {
        VX_UNPOISON(block, m_SlotSize * m_SlotsPerBlock);
        ::operator delete(block, std::align_val_t(m_Alignment));
    }
}

void* CSlotPool::Allocate()
{
    if (!m_FreeList) {
        auto* block =
            static_cast<unsigned char*>(::operator new(m_SlotSize* m_SlotsPerBlock, std::align_val_t(m_Alignment)));
        m_Blocks.push_back(block);
        // Linked so that the lowest slot comes out first.
        for (std::size_t i = m_SlotsPerBlock; i-- > 0;) {
            unsigned char* slot = block + i * m_SlotSize;
            // The link to the next free slot lives in the slot's own first bytes, so it has to be
            // written before the slot is poisoned.
            std::memcpy(slot, &m_FreeList, sizeof(void*));
            m_FreeList = slot;
            VX_POISON(slot, m_SlotSize);
        }
    }
    void* slot = m_FreeList;
    // Unpoisoned before the link is read, since that read touches the slot itself.
    VX_UNPOISON(slot, m_SlotSize);
    std::memcpy(&m_FreeList, slot, sizeof(void*));
    return slot;
}

void CSlotPool::Free(void* slot)
{
    if (!slot) return;
    // Overwrites the start of the slot, so the object in it must already have been destroyed.
    std::memcpy(slot, &m_FreeList, sizeof(void*));
    m_FreeList = slot;
    VX_POISON(slot, m_SlotSize);
}

} // namespace time_detail

namespace {
constexpr std::size_t kSlotsPerBlock = 256;
} // namespace

// ---- CTimeSource ----

CTimeSource::CTimeSource(ClockFunction clock) : m_Clock(std::move(clock)) {}

void CTimeSource::Start()
{
    // The monotonic clock has sub-millisecond resolution without asking for
    // it, so the multimedia-timer path is always the one taken.
    if (!m_Clock) CLog::Instance().Write("core", 1, "Time system choose multimedia timer");
    m_Start = Read();
}

double CTimeSource::Read() const { return m_Clock ? m_Clock() : platform::GetMonotonicMs(); }

// ---- CTimer ----

void CTimer::Pause(bool pause)
{
    if (pause)
        ++PauseCount;
    else if (PauseCount != 0)
        --PauseCount;
}

// The copy has its own serial and no owning CTimerPtr. A detached timer has no group to pass on,
// so cloning it with a null group puts the copy in the root group.
CTimer* CTimer::Clone(CTimeGroup* group) const
{
    CTimer* copy = m_System->CreateTimer(group ? group : m_Group);
    copy->PauseCount = PauseCount;
    copy->Total = Total;
    copy->LastDelta = LastDelta;
    copy->Speed = Speed;
    return copy;
}

// The timer stays in the time system's table during the move, so its handles and its CTimerPtr
// remain valid.
void CTimer::SetGroup(CTimeGroup* group)
{
    if (group == m_Group) return;
    if (m_Group) m_Group->RemoveTimer(this);
    m_Group = group;
    if (group) group->AddTimer(this);
}

void CTimer::Destroy() { m_System->DestroyLiveTimer(this); }

// ---- CTimeGroup ----

void CTimeGroup::Pause(bool pause)
{
    if (pause)
        ++m_PauseCount;
    else if (m_PauseCount != 0)
        --m_PauseCount;
}

CTimer* CTimeGroup::CreateTimer() { return m_System->CreateTimer(this); }

CTimeGroup* CTimeGroup::CreateChild(std::string_view name) { return m_System->CreateGroup(name, this); }

CTimeGroup* CTimeGroup::FindChild(std::string_view name) const
{
    if (name.empty()) return nullptr;
    // The key is built by the same type as the stored names, so an overlong name is cut the same
    // way on both sides and still matches.
    const TimeGroupName key(name);
    for (CTimeGroup* child : m_Children) {
        if (child->m_Name == key) return child;
    }
    return nullptr;
}

// Walks up the parent links. A group counts as part of its own subtree, which is how SetParent
// also refuses a group as its own parent.
bool CTimeGroup::IsInSubtreeOf(const CTimeGroup* ancestor) const
{
    for (const CTimeGroup* g = this; g; g = g->m_Parent) {
        if (g == ancestor) return true;
    }
    return false;
}

bool CTimeGroup::SetParent(CTimeGroup* parent)
{
    if (parent == m_Parent) return true;
    // The root stays the root; a parent below this group would close a loop
    // that Advance and Destroy would walk forever.
    if (this == m_System->m_Root || (parent && parent->IsInSubtreeOf(this))) return false;
    if (m_Parent) m_Parent->RemoveChild(this);
    m_Parent = parent;
    if (parent) parent->AddChild(this);
    return true;
}

CTimeGroup* CTimeGroup::Clone(CTimeGroup* parent) const
{
    // Copies made by this call are skipped while walking, so a clone placed
    // inside the source's own subtree is not copied again into itself.
    std::unordered_set<const CTimeGroup*> made;
    struct Copier {
        CTimeSystem* system;
        std::unordered_set<const CTimeGroup*>& made;

        CTimeGroup* Copy(const CTimeGroup& source, CTimeGroup* under)
        {
            // The empty name keeps the copy out of the name table, so FindGroup goes on finding
            // the source.
            CTimeGroup* copy = system->CreateGroup(std::string_view(), under);
            made.insert(copy);
            const std::vector<CTimer*> timers = source.m_Timers;
            for (CTimer* timer : timers) timer->Clone(copy);
            const std::vector<CTimeGroup*> children = source.m_Children;
            for (CTimeGroup* child : children) {
                // Example: when a group is cloned under its own child, the new copy is already in
                // that child's list by the time the child is walked. Without this test the copying
                // would never end.
                if (!made.count(child)) Copy(*child, copy);
            }
            copy->m_PauseCount = source.m_PauseCount;
            copy->m_Time = source.m_Time;
            copy->m_LastDelta = source.m_LastDelta;
            copy->m_Speed = source.m_Speed;
            return copy;
        }
    };
    Copier copier{m_System, made};
    // For the root or a detached group both pointers are null, and CreateGroup then places the
    // copy under the root.
    return copier.Copy(*this, parent ? parent : m_Parent);
}

void CTimeGroup::Destroy()
{
    // The check stands here because DestroyLiveGroup has none: Shutdown and the destructor use it
    // to remove the root as well.
    if (this == m_System->m_Root) return;
    m_System->DestroyLiveGroup(this);
}

void CTimeGroup::AddTimer(CTimer* timer)
{
    timer->m_Slot = static_cast<std::uint32_t>(m_Timers.size());
    m_Timers.push_back(timer);
}

// Removes in constant time by moving the last timer into the gap, so the list order is not kept.
// Removing index 0 of three moves the timer at index 2 to index 0 and updates its slot.
void CTimeGroup::RemoveTimer(CTimer* timer)
{
    const std::size_t slot = timer->m_Slot;
    if (slot >= m_Timers.size() || m_Timers[slot] != timer) return;
    m_Timers[slot] = m_Timers.back();
    m_Timers[slot]->m_Slot = static_cast<std::uint32_t>(slot);
    m_Timers.pop_back();
}

void CTimeGroup::AddChild(CTimeGroup* child)
{
    child->m_Slot = m_Children.size();
    m_Children.push_back(child);
}

void CTimeGroup::RemoveChild(CTimeGroup* child)
{
    const std::size_t slot = child->m_Slot;
    if (slot >= m_Children.size() || m_Children[slot] != child) return;
    m_Children[slot] = m_Children.back();
    m_Children[slot]->m_Slot = slot;
    m_Children.pop_back();
}

// ---- CTimeSystem ----

std::atomic<std::int32_t> CTimeSystem::s_PublishedTime{0};

namespace {
// Shutdown resets the object behind this pointer but keeps its address, because handles store that
// address and compare it in Resolve.
CTimeSystem* g_TimeSystem = nullptr;
} // namespace

CTimeSystem& CTimeSystem::Instance()
{
    // Not destroyed at exit: timers held by static objects may be released
    // then in any order.
    if (!g_TimeSystem) g_TimeSystem = new CTimeSystem();
    return *g_TimeSystem;
}

void CTimeSystem::Shutdown()
{
    if (!g_TimeSystem) return;
    // Made fresh in place: services that outlive this call keep handles to
    // the old tree, which stop resolving (serials are never reused).
    CTimeSystem& system = *g_TimeSystem;
    while (!system.m_Groups.empty()) system.DestroyLiveGroup(system.m_Groups.begin()->first);
    while (!system.m_Timers.empty()) system.DestroyLiveTimer(system.m_Timers.begin()->first);
    system.m_GroupsByName.clear();
    system.m_Source = CTimeSource(ClockFunction());
    system.m_Source.Start();
    system.m_Root = system.CreateGroup(std::string_view(), nullptr);
    system.m_CurrentTime = time_detail::TruncateMs(system.m_Source.GetElapsedMsPrecise());
    system.m_Offset = 20.0;
    system.m_FrameDelta = 0;
}

template <typename T, typename... Args>
T* CTimeSystem::NewObject(time_detail::CSlotPool& pool, Args&&... args)
{
    return new (pool.Allocate()) T(std::forward<Args>(args)...);
}

template <typename T>
void CTimeSystem::DeleteObject(time_detail::CSlotPool& pool, T* object)
{
    // The destructor must run first, since Free writes the free-list link over the object's bytes.
    object->~T();
    pool.Free(object);
}

CTimeSystem::CTimeSystem(ClockFunction clock)
    : m_Source(std::move(clock)),
      m_TimerSlots(sizeof(CTimer), alignof(CTimer), kSlotsPerBlock),
      m_GroupSlots(sizeof(CTimeGroup), alignof(CTimeGroup), kSlotsPerBlock)
{
    m_Source.Start();
    // m_Root is still null here, so CreateGroup leaves the new group without a parent.
    m_Root = CreateGroup(std::string_view(), nullptr);
    m_CurrentTime = time_detail::TruncateMs(m_Source.GetElapsedMsPrecise());
    m_Offset = 20.0;
    m_FrameDelta = 0;
}

// Both loops start again from begin() because destroying a group also erases its subtree from the
// tables, which could invalidate a held iterator. The second loop catches timers detached with
// SetGroup(nullptr). All of this must happen before the pools release their blocks.
CTimeSystem::~CTimeSystem()
{
    // Everything goes, the root and detached groups included; CTimerPtrs that
    // outlive this system are left empty.
    while (!m_Groups.empty()) DestroyLiveGroup(m_Groups.begin()->first);
    while (!m_Timers.empty()) DestroyLiveTimer(m_Timers.begin()->first);
    m_Root = nullptr;
}

void CTimeSystem::Update()
{
    // The clock is read in double precision: a float reading has 2 ms steps
    // after 4.7 hours and 4 ms after 9.3, which would turn 16 ms frames into
    // uneven jumps.
    const double c = m_Source.GetElapsedMsPrecise();
    // The running time is truncated, not the step, so fractions carry over: times of 16.6, 33.2
    // and 49.8 become 16, 33 and 49, giving steps of 16, 17 and 16.
    const std::int32_t now = time_detail::TruncateMs(c - m_Offset);
    // The wrapping subtraction keeps the step right when the time passes the 32-bit end: from
    // 2147483647 to -2147483648 is a step of 1.
    const std::int32_t step = time_detail::WrapSub(now, m_CurrentTime);
    m_CurrentTime = now;
    s_PublishedTime.store(now, std::memory_order_relaxed);
    m_Root->Advance(step);
    // This is the step after the root's speed and pause are applied, so it is 0 while the root is
    // paused.
    m_FrameDelta = m_Root->GetLastDelta();
}

void CTimeSystem::Pause(bool pause)
{
    const bool wasPaused = m_Root->IsPaused();
    m_Root->Pause(pause);
    if (wasPaused && !m_Root->IsPaused()) {
        // The current time stays; the clock's progress while paused moves into
        // the offset.
        m_Offset = m_Source.GetElapsedMsPrecise() - m_CurrentTime;
    }
}

std::int32_t CTimeSystem::GetRootGroupTime() const { return m_Root ? m_Root->GetTime() : 0; }

CTimer* CTimeSystem::CreateTimer(CTimeGroup* group)
{
    if (!group) group = m_Root;
    VX_ASSERT(m_Groups.count(group) && "create timers in a live group of this time system");
    CTimer* timer = NewObject<CTimer>(m_TimerSlots, this, m_NextSerial++);
    m_Timers.emplace(timer, timer->m_Serial);
    timer->m_Group = group;
    group->AddTimer(timer);
    return timer;
}

CTimeGroup* CTimeSystem::CreateGroup(std::string_view name, CTimeGroup* parent)
{
    if (!parent) parent = m_Root; // null only while the root itself is created
    VX_ASSERT((!parent || m_Groups.count(parent)) && "create groups under a live group of this time system");
    CTimeGroup* group = NewObject<CTimeGroup>(m_GroupSlots, this, m_NextSerial++, name);
    m_Groups.emplace(group, group->m_Serial);
    // A newer group takes over the entry of an older one with the same name.
    if (!group->m_Name.IsEmpty()) m_GroupsByName[group->m_Name] = group;
    group->m_Parent = parent;
    if (parent) parent->AddChild(group);
    return group;
}

CTimer* CTimeSystem::Resolve(const CTimerHandle& handle) const
{
    if (handle.m_System != this) return nullptr;
    const auto it = m_Timers.find(handle.m_Object);
    // The address is only a lookup key and is never read through. If a timer with serial 7 is
    // destroyed and its slot goes to one with serial 12, the old handle finds the entry but the
    // serials differ, so it gives null.
    return it != m_Timers.end() && it->second == handle.m_Serial ? it->first : nullptr;
}

CTimeGroup* CTimeSystem::Resolve(const CTimeGroupHandle& handle) const
{
    if (handle.m_System != this) return nullptr;
    const auto it = m_Groups.find(handle.m_Object);
    return it != m_Groups.end() && it->second == handle.m_Serial ? it->first : nullptr;
}

CTimerHandle CTimeSystem::HandleOf(CTimer* timer) const
{
    const auto it = m_Timers.find(timer);
    return it != m_Timers.end() ? CTimerHandle(it->first, const_cast<CTimeSystem*>(this), it->second) : CTimerHandle();
}

CTimeGroupHandle CTimeSystem::HandleOf(CTimeGroup* group) const
{
    const auto it = m_Groups.find(group);
    return it != m_Groups.end() ? CTimeGroupHandle(it->first, const_cast<CTimeSystem*>(this), it->second)
                                : CTimeGroupHandle();
}

// A null or unknown pointer yields an empty handle, whose null system pointer makes Resolve reject
// it.
void CTimeSystem::DestroyTimer(CTimer* timer) { DestroyTimer(HandleOf(timer)); }

void CTimeSystem::DestroyGroup(CTimeGroup* group) { DestroyGroup(HandleOf(group)); }

void CTimeSystem::DestroyTimer(const CTimerHandle& timer)
{
    if (CTimer* live = Resolve(timer)) DestroyLiveTimer(live);
}

void CTimeSystem::DestroyGroup(const CTimeGroupHandle& group)
{
    CTimeGroup* live = Resolve(group);
    if (live && live != m_Root) DestroyLiveGroup(live);
}

CTimeGroup* CTimeSystem::FindGroup(std::string_view name) const
{
    if (name.empty()) return nullptr;
    const auto it = m_GroupsByName.find(TimeGroupName(name));
    return it != m_GroupsByName.end() ? it->second : nullptr;
}

void CTimeSystem::SetClock(ClockFunction clock)
{
    m_Source = CTimeSource(std::move(clock));
    m_Source.Start();
    // The offset may be negative: with the current time at 5000 and the new clock at 0 it is
    // -5000, and a reading of 16 then gives 5016.
    m_Offset = m_Source.GetElapsedMsPrecise() - m_CurrentTime;
}

void CTimeSystem::DestroyLiveTimer(CTimer* timer)
{
    if (timer->m_Group) timer->m_Group->RemoveTimer(timer);
    // Empties the owner, so that its destructor does not destroy the timer a second time.
    if (timer->m_Holder) timer->m_Holder->m_Timer = nullptr;
    m_Timers.erase(timer);
    DeleteObject(m_TimerSlots, timer);
}

void CTimeSystem::DestroyLiveGroup(CTimeGroup* group)
{
    if (!group->m_Name.IsEmpty()) {
        // Only this group's own entry: a newer group of the same name keeps its.
        const auto it = m_GroupsByName.find(group->m_Name);
        if (it != m_GroupsByName.end() && it->second == group) m_GroupsByName.erase(it);
    }
    // Each group must leave its parent's list here, because the child loop below runs in the
    // parent's call until that list is empty.
    if (group->m_Parent) group->m_Parent->RemoveChild(group);
    group->m_Parent = nullptr;
    while (!group->m_Timers.empty()) DestroyLiveTimer(group->m_Timers.back());
    while (!group->m_Children.empty()) DestroyLiveGroup(group->m_Children.back());
    m_Groups.erase(group);
    // CreateGroup relies on this null when Shutdown builds the new root.
    if (group == m_Root) m_Root = nullptr;
    DeleteObject(m_GroupSlots, group);
}

// ---- CTimerPtr ----

void CTimerPtr::Attach(CTimer* timer)
{
    // Overwrites the pointer without destroying what it held, so callers make sure this CTimerPtr
    // is empty first.
    m_Timer = timer;
    if (!timer) return;
    if (timer->m_Holder && timer->m_Holder != this) timer->m_Holder->m_Timer = nullptr;
    timer->m_Holder = this;
}

void CTimerPtr::Reset(CTimer* timer)
{
    // Without this test, resetting to the timer already owned would destroy it and then attach the
    // dead pointer.
    if (timer == m_Timer) return;
    if (m_Timer) {
        CTimer* old = m_Timer;
        m_Timer = nullptr;
        old->m_Holder = nullptr;
        old->m_System->DestroyLiveTimer(old);
    }
    Attach(timer);
}

CTimerPtr& CTimerPtr::operator=(const CTimerPtr& other)
{
    if (&other == this) return *this;
    Reset(nullptr);
    // Cloning gives each CTimerPtr its own timer, which keeps ownership single.
    if (other.m_Timer) Attach(other.m_Timer->Clone(nullptr));
    return *this;
}

CTimerPtr::CTimerPtr(CTimerPtr&& other) noexcept
{
    CTimer* timer = other.m_Timer;
    other.m_Timer = nullptr;
    // The back link is cut on both sides before Attach, so a timer never points to a holder that
    // has given it up.
    if (timer) timer->m_Holder = nullptr;
    Attach(timer);
}

CTimerPtr& CTimerPtr::operator=(CTimerPtr&& other) noexcept
{
    if (&other == this) return *this;
    CTimer* timer = other.m_Timer;
    other.m_Timer = nullptr;
    if (timer) timer->m_Holder = nullptr;
    // Destroys the timer owned until now; the incoming one is already detached from its old
    // holder.
    Reset(nullptr);
    Attach(timer);
    return *this;
}

} // namespace vx::core
