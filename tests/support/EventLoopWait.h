// Waiting in a test the way the program waits: the event loop blocks until something happens
// and handles it at once, with no pause between passes (QTest::qWaitFor sleeps 10 ms between
// its passes, which would throttle the socket reads and delay the timers that a figure
// measures).
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace netvane::testing {

// Handles events until `done` holds or `limitMs` have passed; true when it held. `done` is also
// looked at every 10 ms, for conditions that other threads change.
inline bool processEventsUntil(const std::function<bool()>& done, int limitMs) {
    const QDeadlineTimer deadline(limitMs, Qt::PreciseTimer);
    QTimer look;
    look.setInterval(10);
    look.start();
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Handles events for `ms` milliseconds.
inline void processEventsFor(int ms) {
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    processEventsUntil([&deadline] { return deadline.hasExpired(); }, ms + 1000);
}

}  // namespace netvane::testing
