#include "platform/Pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <ctime>

#include "platform/Internal.h"
#include "platform/Testing.h"

namespace platform {

namespace {

// One non-blocking pass over the toolkit's queue.
bool processQueued() {
    if (!QCoreApplication::instance())
        return false;
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    if (!dispatcher)
        return false;
    return dispatcher->processEvents(QEventLoop::AllEvents);
}

int g_pumpDepth = 0;

struct PumpScope {
    PumpScope() { ++g_pumpDepth; }
    ~PumpScope() { --g_pumpDepth; }
    PumpScope(const PumpScope&) = delete;
    PumpScope& operator=(const PumpScope&) = delete;
};

void sleepMs(DWORD ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

}  // namespace

namespace internal {
int PumpDepth() {
    return g_pumpDepth;
}
}  // namespace internal

bool DispatchPending() {
    PumpScope scope;
    bool any = processQueued();
    if (internal::ActiveVirtualNetwork() && internal::DeliverVirtualDatagrams())
        any = true;
    return any;
}

void WaitAndDispatch(DWORD maxMs) {
    PumpScope scope;
    if (testing::VirtualClock* clock = internal::ActiveVirtualClock()) {
        processQueued();
        if (internal::ActiveVirtualNetwork() && internal::DeliverVirtualDatagrams())
            return;
        const std::uint64_t deadline = clock->NowMs() + maxMs;
        clock->AdvanceTo(std::min(clock->NextEventTime(), deadline));
        if (internal::ActiveVirtualNetwork())
            internal::DeliverVirtualDatagrams();
        return;
    }

    QAbstractEventDispatcher* dispatcher =
        QCoreApplication::instance() ? QThread::currentThread()->eventDispatcher() : nullptr;
    if (!dispatcher) {
        sleepMs(maxMs);
        return;
    }
    // The timer guarantees that the blocking call returns by the deadline; any other event
    // (a datagram, input, painting) ends the wait earlier.
    QTimer deadline;
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] {});
    deadline.start(static_cast<int>(std::min<DWORD>(maxMs, 0x7FFFFFFF)));
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace platform
