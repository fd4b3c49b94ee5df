#include "platform/Pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <utility>

#include "platform/Internal.h"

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
DispatchSource g_source;
WaitHook g_waitHook;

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
    if (g_source) {
        // A copy: the source may remove itself while it dispatches.
        const DispatchSource source = g_source;
        if (source())
            any = true;
    }
    return any;
}

void WaitAndDispatch(DWORD maxMs) {
    PumpScope scope;
    if (g_waitHook) {
        // A copy: the hook may replace itself.
        const WaitHook hook = g_waitHook;
        hook(maxMs);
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

void SetDispatchSource(DispatchSource source) {
    g_source = std::move(source);
}

void SetWaitHook(WaitHook hook) {
    g_waitHook = std::move(hook);
}

}  // namespace platform
