// Manual-reset event. Everything runs on the one UI thread, so it is a flag.
#pragma once

#include "platform/Types.h"

class CManualResetEvent {
public:
    void Set() { m_signalled = true; }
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
