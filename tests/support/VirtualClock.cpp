/*
 * Gives tests a platform clock whose time moves only through scheduled events and waits. Install
 * makes it the platform clock and replaces the pump's blocking wait with Wait. Wait first drains
 * toolkit events and virtual datagrams, and otherwise jumps time to the next scheduled event or
 * the wait's deadline. Callbacks sit in a multimap keyed by (time, sequence), so AdvanceTo runs
 * them earliest first and, at equal times, in the order they were scheduled.
 */
#include "tests/support/VirtualClock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <limits>

#include "platform/Pump.h"
#include "tests/support/VirtualNetwork.h"

namespace platform::testing {

namespace {

// The clock whose Wait is the current wait hook, so Uninstall clears only a hook this clock set.
VirtualClock* g_active = nullptr;

// One non-blocking pass over the toolkit's queue.
void processQueued() {
    if (!QCoreApplication::instance())
        return;
    if (QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher())
        dispatcher->processEvents(QEventLoop::AllEvents);
}

}  // namespace

VirtualClock::VirtualClock(std::uint64_t startMs) : m_now(startMs) {}

VirtualClock::~VirtualClock() {
    Uninstall();
}

void VirtualClock::Install() {
    SetClock(this);
    g_active = this;
    SetWaitHook([this](DWORD maxMs) { Wait(maxMs); });
}

void VirtualClock::Uninstall() {
    if (GetClock() == this)
        SetClock(nullptr);
    if (g_active == this) {
        g_active = nullptr;
        SetWaitHook(nullptr);
    }
}

void VirtualClock::Wait(DWORD maxMs) {
    processQueued();
    // Delivered datagrams count as work done, so time does not move in this pass.
    if (VirtualNetwork::DeliverQueued())
        return;
    const std::uint64_t deadline = m_now + maxMs;
    // With nothing scheduled NextEventTime is UINT64_MAX, so Wait(500) at 1000 moves to 1500; an
    // event at 1200 stops it at 1200.
    AdvanceTo(std::min(NextEventTime(), deadline));
    VirtualNetwork::DeliverQueued();
}

void VirtualClock::ScheduleAt(std::uint64_t atMs, std::function<void()> fn) {
    m_events.emplace(std::make_pair(std::max(atMs, m_now), m_seq++), std::move(fn));
}

void VirtualClock::ScheduleIn(std::uint64_t delayMs, std::function<void()> fn) {
    ScheduleAt(m_now + delayMs, std::move(fn));
}

std::uint64_t VirtualClock::NextEventTime() const {
    return m_events.empty() ? std::numeric_limits<std::uint64_t>::max()
                            : m_events.begin()->first.first;
}

void VirtualClock::AdvanceTo(std::uint64_t ms) {
    // Events run in time order (then in the order they were scheduled); an event may schedule
    // further events, which run too when they fall due before `ms`.
    while (!m_events.empty() && m_events.begin()->first.first <= ms) {
        auto it = m_events.begin();
        m_now = std::max(m_now, it->first.first);
        std::function<void()> fn = std::move(it->second);
        // Erased before the call, so the callback may add events without touching this entry.
        m_events.erase(it);
        fn();
    }
    m_now = std::max(m_now, ms);
}

}  // namespace platform::testing
