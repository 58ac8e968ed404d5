#pragma once
// Who must hear before a holder gives back memory that others point into (the
// pack's mapping, the texture table's image). Each watcher is told once, at
// the next give-back, and is forgotten before it is told, so it may drop what
// it built, or watch again, from inside the call.
#include <algorithm>
#include <utility>
#include <vector>

namespace vx::core {

class CReleaseWatchers {
public:
    using Callback = void (*)(void* user);

    void Watch(void* user, Callback callback)
    {
        Unwatch(user);
        m_Watchers.emplace_back(user, callback);
    }
    void Unwatch(const void* user)
    {
        std::erase_if(m_Watchers, [user](const auto& w) { return w.first == user; });
    }
    bool IsWatching(const void* user) const
    {
        return std::any_of(m_Watchers.begin(), m_Watchers.end(), [user](const auto& w) { return w.first == user; });
    }
    void NotifyAndForget()
    {
        std::vector<std::pair<void*, Callback>> told;
        told.swap(m_Watchers);
        for (const auto& [user, callback] : told) callback(user);
    }

private:
    std::vector<std::pair<void*, Callback>> m_Watchers;
};

} // namespace vx::core
