// The two ways a run of the window waits while the window stays live: for a time, or for an
// event. They pump the UI thread's messages, so the socket's datagrams reach the intake meanwhile;
// the dialog's run host (app/RunHost.h) gives them to the engine's runs as their wait.
#pragma once

#include "platform/Event.h"
#include "platform/Types.h"

namespace netvane {

// Dispatches the thread's messages until `ms` milliseconds have passed. Blocks between
// messages instead of polling; returns at once for 0.
void PumpMessages(DWORD ms);

// Dispatches messages until `event` is signalled (WAIT_OBJECT_0) or `ms` have passed
// (WAIT_TIMEOUT). The event is tested right after each dispatch pass.
DWORD WaitWithPump(HANDLE event, DWORD ms);

}  // namespace netvane
