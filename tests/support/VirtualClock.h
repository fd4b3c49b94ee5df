// A clock that only moves when waits move it, for timing the runs exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "platform/Time.h"
#include "platform/Types.h"

namespace platform::testing {

// While it is installed, an idle WaitAndDispatch jumps straight to the next scheduled event
// or to its deadline, and datagrams of an installed VirtualNetwork are delivered on the way.
class VirtualClock : public IClock {
public:
    explicit VirtualClock(std::uint64_t startMs = 1000);
    ~VirtualClock() override;  // uninstalls itself if installed
    std::uint64_t NowMs() override { return m_now; }

    void Install();  // SetClock(this) and virtual waiting
    void Uninstall();

    // Runs `fn` when virtual time reaches `atMs` (absolute) or after `delayMs`.
    void ScheduleAt(std::uint64_t atMs, std::function<void()> fn);
    void ScheduleIn(std::uint64_t delayMs, std::function<void()> fn);
    // Time of the next scheduled event, or UINT64_MAX.
    std::uint64_t NextEventTime() const;
    // Moves time forward to `ms` (not backwards), running every event due on the way in order.
    void AdvanceTo(std::uint64_t ms);

private:
    void Wait(DWORD maxMs);

    std::uint64_t m_now;
    std::uint64_t m_seq = 0;
    std::multimap<std::pair<std::uint64_t, std::uint64_t>, std::function<void()>> m_events;
};

}  // namespace platform::testing
