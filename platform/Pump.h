// Dispatching the UI thread's messages while a run waits.
#pragma once

#include <functional>

#include "platform/Types.h"

namespace platform {

// Dispatches what is waiting now (one pass; at most one datagram per socket), without
// blocking. Returns true when something was dispatched.
bool DispatchPending();

// Blocks until a message arrives or `maxMs` milliseconds of the installed clock have passed,
// then dispatches one pass as DispatchPending does. Never spins. While a wait hook is
// installed, the hook does the waiting instead.
void WaitAndDispatch(DWORD maxMs);

// Seams for a test clock and an in-memory network (nullptr removes them):
// a source of messages besides the toolkit's queue, which DispatchPending dispatches after the
// queue (it returns true when it dispatched something) ...
using DispatchSource = std::function<bool()>;
void SetDispatchSource(DispatchSource source);
// ... and what WaitAndDispatch does instead of blocking, e.g. advancing a virtual clock to the
// next scheduled event. It runs inside the pump, as the blocking wait would.
using WaitHook = std::function<void(DWORD maxMs)>;
void SetWaitHook(WaitHook hook);

}  // namespace platform
