// Dispatching the UI thread's messages while a run waits.
#pragma once

#include "platform/Types.h"

namespace platform {

// Dispatches what is waiting now (one pass; at most one datagram per socket), without
// blocking. Returns true when something was dispatched.
bool DispatchPending();

// Blocks until a message arrives or `maxMs` milliseconds of the installed clock have passed,
// then dispatches one pass as DispatchPending does. Never spins. Under a virtual clock
// (platform/Testing.h) an idle wait advances virtual time to the next scheduled event or to
// the deadline, whichever comes first.
void WaitAndDispatch(DWORD maxMs);

}  // namespace platform
