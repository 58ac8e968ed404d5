#pragma once
// The time system: a tree of time groups, each with its own pause count and
// speed, whose leaves are timers. Once per frame the root group is advanced by
// the frame's length in whole milliseconds and hands its (scaled, or zero while
// paused) step down the tree.
//
// The time system owns every group and timer. A raw pointer is valid only until
// its object is destroyed, and destroying a group takes its whole subtree with
// it, so anything that keeps a timer or group beyond the current call holds it
// through a CTimerPtr (which is cleared when its timer is destroyed elsewhere)
// or a CTimerHandle / CTimeGroupHandle (which stops resolving once its object is
// gone, even when a newer object reuses the address). The destroy operations of
// the time system take handles for that reason.
//
// Main thread only; nothing is locked.
#include "core/strings/HashedString.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx::core {

class CTimeSystem;
class CTimeGroup;
class CTimer;
class CTimerPtr;

using TimeGroupName = misc::THashedString<char, 24>;

// Milliseconds of the clock under the time system, since some origin. Readings
// must never decrease.
using ClockFunction = std::function<double()>;

namespace time_detail {
// Two's-complement arithmetic on the 32-bit millisecond fields: a total that
// runs past the range wraps instead of overflowing.
inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapSub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapMul(std::int32_t step, std::int8_t speed)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(step) * speed));
}
// Fixed-size slots for the time system's objects, handed out last-freed first.
// Free slots are poisoned for AddressSanitizer, so a stale pointer is still
// caught when it is used.
class CSlotPool {
public:
    CSlotPool(std::size_t slotSize, std::size_t alignment, std::size_t slotsPerBlock);
    ~CSlotPool();
    CSlotPool(const CSlotPool&) = delete;
    CSlotPool& operator=(const CSlotPool&) = delete;

    void* Allocate();
    void Free(void* slot);

private:
    std::size_t m_SlotSize;
    std::size_t m_Alignment;
    std::size_t m_SlotsPerBlock;
    std::vector<unsigned char*> m_Blocks;
    void* m_FreeList = nullptr;
};

// A float speed truncated toward zero into the signed 8-bit field; values
// outside it stop at its ends, NaN gives 0.
std::int8_t SpeedFromFloat(float speed);
} // namespace time_detail

// The clock: a monotonic clock of the platform (or the one a test injects),
// read as milliseconds since Start.
class CTimeSource {
public:
    explicit CTimeSource(ClockFunction clock = {});

    // Takes the first reading as the origin. The system clock logs its choice.
    void Start();
    // Milliseconds since Start. The float form is the published interface; the
    // time system itself reads the double one, whose steps stay finer than a
    // microsecond however long the process runs.
    float GetElapsedMs() const { return static_cast<float>(GetElapsedMsPrecise()); }
    double GetElapsedMsPrecise() const { return Read() - m_Start; }

private:
    double Read() const;

    ClockFunction m_Clock;
    double m_Start = 0.0;
};

// A leaf of the time tree. Created only by the time system.
class CTimer {
public:
    std::int32_t Total = 0;     // milliseconds accumulated
    std::int32_t LastDelta = 0; // the step added at the last advance (0 while paused)
    std::uint8_t PauseCount = 0;
    std::int8_t Speed = 1;

    // Pause adds 1, resume subtracts 1 but never below 0; the 8-bit count wraps
    // after 255 nested pauses.
    void Pause(bool pause);
    bool IsPaused() const { return PauseCount != 0; }
    // Truncated toward zero: 0.5 stands still, -1 runs backwards.
    void SetSpeed(float speed) { Speed = time_detail::SpeedFromFloat(speed); }
    void SetTime(std::int32_t ms) { Total = ms; }

    // A new timer in `group` (this timer's group when null) with this timer's
    // total, last delta, pause count and speed.
    CTimer* Clone(CTimeGroup* group = nullptr) const;
    // Moves the timer to another group; null leaves it detached (not advanced).
    void SetGroup(CTimeGroup* group);
    CTimeGroup* GetGroup() const { return m_Group; }
    // Destroys this timer (its CTimerPtr, if any, becomes empty).
    void Destroy();

    void Advance(std::int32_t step)
    {
        if (PauseCount != 0) {
            LastDelta = 0;
        } else {
            LastDelta = time_detail::WrapMul(step, Speed);
            Total = time_detail::WrapAdd(Total, LastDelta);
        }
    }

    CTimeSystem* GetSystem() const { return m_System; }
    // Never reused within its time system; handles compare it.
    std::uint64_t GetSerial() const { return m_Serial; }

private:
    friend class CTimeSystem;
    friend class CTimeGroup;
    friend class CTimerPtr;

    CTimer(CTimeSystem* system, std::uint64_t serial) : m_System(system), m_Serial(serial) {}
    ~CTimer() = default;
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    std::uint32_t m_Slot = 0; // index in the group's timer list
    CTimeGroup* m_Group = nullptr;
    CTimeSystem* m_System;
    CTimerPtr* m_Holder = nullptr; // the owning CTimerPtr, cleared on destruction
    std::uint64_t m_Serial;
};

// A node of the time tree. Created only by the time system.
class CTimeGroup {
public:
    void Pause(bool pause);
    bool IsPaused() const { return m_PauseCount != 0; }
    void SetSpeed(float speed) { m_Speed = time_detail::SpeedFromFloat(speed); }

    CTimer* CreateTimer();
    CTimeGroup* CreateChild(std::string_view name);
    // A direct child with that name; an empty name finds nothing.
    CTimeGroup* FindChild(std::string_view name) const;
    // Moves the group under another parent; null leaves it detached (not
    // advanced). Refused (false) for the root group and for a parent inside
    // this group's own subtree, which would make the tree a loop.
    bool SetParent(CTimeGroup* parent);
    // An anonymous copy under `parent` (this group's parent when null) with
    // copies of every timer and child group, pause count, time, last delta and
    // speed.
    CTimeGroup* Clone(CTimeGroup* parent = nullptr) const;
    // Destroys this group with its timers and child groups. The root group is
    // never destroyed.
    void Destroy();

    void Advance(std::int32_t step)
    {
        if (m_PauseCount != 0) {
            m_LastDelta = 0;
        } else {
            m_LastDelta = time_detail::WrapMul(step, m_Speed);
            m_Time = time_detail::WrapAdd(m_Time, m_LastDelta);
        }
        for (CTimer* timer : m_Timers) timer->Advance(m_LastDelta);
        for (CTimeGroup* child : m_Children) child->Advance(m_LastDelta);
    }

    const TimeGroupName& GetName() const { return m_Name; }
    std::int32_t GetTime() const { return m_Time; }
    std::int32_t GetLastDelta() const { return m_LastDelta; }
    std::uint8_t GetPauseCount() const { return m_PauseCount; }
    std::int8_t GetSpeed() const { return m_Speed; }
    CTimeGroup* GetParent() const { return m_Parent; }
    const std::vector<CTimeGroup*>& GetChildren() const { return m_Children; }
    const std::vector<CTimer*>& GetTimers() const { return m_Timers; }
    CTimeSystem* GetSystem() const { return m_System; }
    std::uint64_t GetSerial() const { return m_Serial; }

private:
    friend class CTimeSystem;
    friend class CTimer;

    CTimeGroup(CTimeSystem* system, std::uint64_t serial, std::string_view name)
        : m_Name(name), m_System(system), m_Serial(serial)
    {}
    ~CTimeGroup() = default;
    CTimeGroup(const CTimeGroup&) = delete;
    CTimeGroup& operator=(const CTimeGroup&) = delete;

    void AddTimer(CTimer* timer);
    void RemoveTimer(CTimer* timer);
    void AddChild(CTimeGroup* child);
    void RemoveChild(CTimeGroup* child);
    bool IsInSubtreeOf(const CTimeGroup* ancestor) const;

    TimeGroupName m_Name;
    std::vector<CTimeGroup*> m_Children;
    std::vector<CTimer*> m_Timers;
    std::int32_t m_Time = 0;
    std::int32_t m_LastDelta = 0;
    std::uint8_t m_PauseCount = 0;
    std::int8_t m_Speed = 1;
    CTimeGroup* m_Parent = nullptr;
    CTimeSystem* m_System;
    std::uint64_t m_Serial;
    std::size_t m_Slot = 0; // index in the parent's child list
};

// A checked reference to a timer or group: Get() gives the object while it is
// alive and null once it has been destroyed, also when a newer object of the
// time system now lives at the same address. CTimeSystem::HandleOf makes one
// from a pointer; take it while the pointer is known to be live (right after
// creating the object).
template <typename T>
class TTimeHandle {
public:
    TTimeHandle() = default;

    T* Get() const;
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = TTimeHandle(); }

private:
    friend class CTimeSystem;
    TTimeHandle(T* object, CTimeSystem* system, std::uint64_t serial)
        : m_Object(object), m_System(system), m_Serial(serial)
    {}

    T* m_Object = nullptr;
    CTimeSystem* m_System = nullptr;
    std::uint64_t m_Serial = 0;
};
using CTimerHandle = TTimeHandle<CTimer>;
using CTimeGroupHandle = TTimeHandle<CTimeGroup>;

// The process's time tree and clock.
class CTimeSystem {
public:
    // The process-wide time system, created (and its clock started) on first
    // use and never destroyed.
    static CTimeSystem& Instance();
    // Makes the process's time system as fresh as a new one (every group and
    // timer destroyed, a new root, the platform clock), in place, so that the
    // handles other services keep stop resolving instead of dangling. Tests
    // run whole in one process this way.
    static void Shutdown();

    // An independent time system on the given clock (the platform's monotonic
    // clock when empty).
    explicit CTimeSystem(ClockFunction clock = {});
    ~CTimeSystem();
    CTimeSystem(const CTimeSystem&) = delete;
    CTimeSystem& operator=(const CTimeSystem&) = delete;

    // Once per active frame: moves the current time to the clock (less the
    // offset) and advances the root group by the difference.
    void Update();
    // Pauses or resumes the root group; the resumption that unpauses it
    // absorbs the time spent paused, so the next step starts from then.
    void Pause(bool pause);

    std::int32_t GetTime() const { return m_CurrentTime; }
    std::int32_t GetFrameDelta() const { return m_FrameDelta; }
    std::int32_t GetRootGroupTime() const;
    // Milliseconds of the clock since the time system started.
    float GetClockTime() const { return m_Source.GetElapsedMs(); }
    double GetClockTimePrecise() const { return m_Source.GetElapsedMsPrecise(); }
    // The current time of the latest Update of any time system, readable
    // without one (the texture manager marks the surfaces of a frame with it).
    static std::int32_t GetPublishedTime() { return s_PublishedTime.load(std::memory_order_relaxed); }

    // A timer in `group` (the root group when null). The group must be live.
    CTimer* CreateTimer(CTimeGroup* group = nullptr);
    // A group under `parent` (the root group when null); names longer than 23
    // characters are cut.
    CTimeGroup* CreateGroup(std::string_view name, CTimeGroup* parent = nullptr);
    // Handles whose object is gone (or belongs to another time system) are
    // ignored. Destroying a group destroys its timers and child groups; the
    // root group is never destroyed.
    void DestroyTimer(const CTimerHandle& timer);
    void DestroyGroup(const CTimeGroupHandle& group);
    // The same for a raw pointer: it is looked up in this system's tables and
    // never read, so a pointer that is not live here (destroyed, foreign,
    // made up) is ignored. A newer object at a reused address is live, though:
    // keep a handle to tell the two apart.
    void DestroyTimer(CTimer* timer);
    void DestroyGroup(CTimeGroup* group);
    // A handle of a live object of this system; an empty one for any other
    // pointer (looked up, never read).
    CTimerHandle HandleOf(CTimer* timer) const;
    CTimeGroupHandle HandleOf(CTimeGroup* group) const;

    std::size_t GetTimerCount() const { return m_Timers.size(); }
    std::size_t GetGroupCount() const { return m_Groups.size(); }
    CTimeGroup* GetRootGroup() const { return m_Root; }
    // The latest live group created under that name (anywhere in the tree).
    CTimeGroup* FindGroup(std::string_view name) const;

    // Replaces the clock. The current time carries on from where it is, so the
    // next step measures only the new clock's progress.
    void SetClock(ClockFunction clock);

    CTimer* Resolve(const CTimerHandle& handle) const;
    CTimeGroup* Resolve(const CTimeGroupHandle& handle) const;

private:
    friend class CTimer;
    friend class CTimeGroup;
    friend class CTimerPtr;

    void DestroyLiveTimer(CTimer* timer);
    void DestroyLiveGroup(CTimeGroup* group);

    static std::atomic<std::int32_t> s_PublishedTime;

    template <typename T, typename... Args>
    T* NewObject(time_detail::CSlotPool& pool, Args&&... args);
    template <typename T>
    void DeleteObject(time_detail::CSlotPool& pool, T* object);

    // The live objects and their serials, keyed by address so that a pointer
    // can be checked without reading through it.
    std::unordered_map<CTimer*, std::uint64_t> m_Timers;
    std::unordered_map<CTimeGroup*, std::uint64_t> m_Groups;
    std::map<TimeGroupName, CTimeGroup*> m_GroupsByName;
    CTimeGroup* m_Root = nullptr;
    std::int32_t m_CurrentTime = 0;
    double m_Offset = 20.0; // milliseconds subtracted from the clock
    std::int32_t m_FrameDelta = 0;
    std::uint64_t m_NextSerial = 1;
    CTimeSource m_Source;
    time_detail::CSlotPool m_TimerSlots;
    time_detail::CSlotPool m_GroupSlots;
};

template <typename T>
T* TTimeHandle<T>::Get() const
{
    return m_System ? m_System->Resolve(*this) : nullptr;
}

// The single owner of one timer. Copying gives the copy a clone of the timer in
// the same group; the destructor destroys the timer. When the timer is
// destroyed by other means (its group was destroyed) the pointer becomes empty.
class CTimerPtr {
public:
    CTimerPtr() = default;
    // Takes ownership; a timer owned by another CTimerPtr moves here.
    explicit CTimerPtr(CTimer* timer) { Attach(timer); }
    CTimerPtr(const CTimerPtr& other) { *this = other; }
    CTimerPtr& operator=(const CTimerPtr& other);
    CTimerPtr(CTimerPtr&& other) noexcept;
    CTimerPtr& operator=(CTimerPtr&& other) noexcept;
    ~CTimerPtr() { Clear(); }

    // Destroys the owned timer, then owns `timer`.
    void Reset(CTimer* timer);
    void Clear() { Reset(nullptr); }

    CTimer* Get() const { return m_Timer; }
    CTimer* operator->() const { return m_Timer; }
    CTimer& operator*() const { return *m_Timer; }
    explicit operator bool() const { return m_Timer != nullptr; }

private:
    friend class CTimeSystem;
    void Attach(CTimer* timer);

    CTimer* m_Timer = nullptr;
};

} // namespace vx::core
