/*
 * Implements the event handle functions over CManualResetEvent objects allocated with new and
 * freed by CloseHandle. It also keeps the process-wide count that each Set bumps. Set, Reset and
 * Close return FALSE for a null handle.
 */
#include "platform/Event.h"

namespace platform {
namespace {
unsigned g_signals = 0;
}
unsigned EventSignalCount() {
    return g_signals;
}
void CountEventSignal() {
    ++g_signals;
}
}  // namespace platform

HANDLE CreateManualResetEvent(BOOL initialState) {
    auto* event = new CManualResetEvent;
    if (initialState)
        event->Set();
    return event;
}

BOOL SetEvent(HANDLE h) {
    if (!h)
        return FALSE;
    h->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE h) {
    if (!h)
        return FALSE;
    h->Reset();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE h, DWORD /*milliseconds*/) {
    return h && h->IsSet() ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL CloseHandle(HANDLE h) {
    if (!h)
        return FALSE;
    delete h;
    return TRUE;
}
