// Manual-reset event. Everything runs on the one UI thread, so it is a flag.
#pragma once

#include "platform/Types.h"

namespace platform {
// How many times any event has been signalled; the socket layer stops reading further datagrams
// in a dispatch pass once this moves, so a waiting run sees the signal before the next datagram.
unsigned EventSignalCount();
void CountEventSignal();
}  // namespace platform

class CManualResetEvent {
public:
    void Set() {
        m_signalled = true;
        platform::CountEventSignal();
    }
    void Reset() { m_signalled = false; }
    bool IsSet() const { return m_signalled; }

private:
    bool m_signalled = false;
};

using HANDLE = CManualResetEvent*;

HANDLE CreateManualResetEvent(BOOL initialState);
BOOL SetEvent(HANDLE h);
BOOL ResetEvent(HANDLE h);
// Only a zero time-out is supported: WAIT_OBJECT_0 when signalled, WAIT_TIMEOUT otherwise.
DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds);
BOOL CloseHandle(HANDLE h);
