// Time that only moves when the test moves it: the window's run timer, and events scheduled by
// the test (device answers). A run that waits twelve seconds takes no real time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "ui/RunController.h"

namespace netvane::testing {

class VirtualTime : public ui::RunTimer {
public:
    explicit VirtualTime(std::uint64_t startMs = 1000) : m_now(startMs) {}

    std::uint64_t nowMs() const { return m_now; }
    std::uint32_t now() override { return static_cast<std::uint32_t>(m_now); }
    void wakeAt(std::uint32_t deadline) override;
    void cancel() override { m_wake.reset(); }
    bool armed() const { return m_wake.has_value(); }

    // Runs `fn` when time reaches `atMs` (absolute) or after `delayMs`.
    void scheduleAt(std::uint64_t atMs, std::function<void()> fn);
    void scheduleIn(std::uint64_t delayMs, std::function<void()> fn) {
        scheduleAt(m_now + delayMs, std::move(fn));
    }

    // Moves time to `ms`, running every event and wake-up due on the way, in order.
    void advanceTo(std::uint64_t ms);
    void advanceBy(std::uint64_t ms) { advanceTo(m_now + ms); }
    // Moves from event to event until nothing is scheduled and no wake-up is armed, or
    // `limitMs` of virtual time have passed. Returns false when the limit stopped it.
    bool runUntilIdle(std::uint64_t limitMs = 600000);
    // Moves from event to event while `busy()` holds (checked before each), at most `limitMs`.
    // Returns false when the limit, or the end of all events, stopped it first.
    bool runWhile(const std::function<bool()>& busy, std::uint64_t limitMs = 600000);

private:
    // The earliest of the armed wake-up and the scheduled events; false when there is none.
    bool nextEvent(std::uint64_t& at) const;
    void runOne();

    std::uint64_t m_now;
    std::optional<std::uint64_t> m_wake;
    std::uint64_t m_seq = 0;
    std::multimap<std::pair<std::uint64_t, std::uint64_t>, std::function<void()>> m_events;
};

}  // namespace netvane::testing
