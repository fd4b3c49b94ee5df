#include "tests/support/VirtualTime.h"

#include <QCoreApplication>

namespace netvane::testing {

void VirtualTime::wakeAt(std::uint32_t deadline) {
    // The deadline is a 32-bit tick: its distance from now, taken unsigned, places it.
    const std::uint32_t left = deadline - now();
    m_wake = m_now + (left > 0x7FFFFFFFu ? 0 : left);
}

void VirtualTime::scheduleAt(std::uint64_t atMs, std::function<void()> fn) {
    m_events.emplace(std::make_pair(atMs < m_now ? m_now : atMs, m_seq++), std::move(fn));
}

bool VirtualTime::nextEvent(std::uint64_t& at) const {
    bool any = false;
    if (m_wake) {
        at = *m_wake;
        any = true;
    }
    if (!m_events.empty() && (!any || m_events.begin()->first.first < at)) {
        at = m_events.begin()->first.first;
        any = true;
    }
    return any;
}

// Scheduled events come before a wake-up due at the same moment: a datagram that arrives at
// the deadline is read before the run looks at the time.
void VirtualTime::runOne() {
    if (!m_events.empty() && (!m_wake || m_events.begin()->first.first <= *m_wake)) {
        auto it = m_events.begin();
        m_now = it->first.first;
        auto fn = std::move(it->second);
        m_events.erase(it);
        fn();
    } else if (m_wake) {
        m_now = *m_wake;
        m_wake.reset();
        if (onWake)
            onWake();
    }
    // Deferred deletions and queued signals of the window, as its event loop would run them.
    QCoreApplication::sendPostedEvents();
}

void VirtualTime::advanceTo(std::uint64_t ms) {
    std::uint64_t at = 0;
    while (nextEvent(at) && at <= ms)
        runOne();
    if (ms > m_now)
        m_now = ms;
}

bool VirtualTime::runUntilIdle(std::uint64_t limitMs) {
    const std::uint64_t end = m_now + limitMs;
    std::uint64_t at = 0;
    while (nextEvent(at)) {
        if (at > end)
            return false;
        runOne();
    }
    return true;
}

bool VirtualTime::runWhile(const std::function<bool()>& busy, std::uint64_t limitMs) {
    const std::uint64_t end = m_now + limitMs;
    std::uint64_t at = 0;
    while (busy()) {
        if (!nextEvent(at) || at > end)
            return false;
        runOne();
    }
    return true;
}

}  // namespace netvane::testing
