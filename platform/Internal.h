// Pieces shared between the platform's own .cpp files. Not for use outside platform/.
#pragma once

#include <cstdint>

namespace platform {

namespace testing {
class VirtualClock;
class VirtualNetwork;
}  // namespace testing

namespace internal {

// The virtual clock that drives waiting, or nullptr for real waiting.
testing::VirtualClock* ActiveVirtualClock();
void SetActiveVirtualClock(testing::VirtualClock* clock);

// The in-memory network new sockets talk to, or nullptr for the kernel.
testing::VirtualNetwork* ActiveVirtualNetwork();
void SetActiveVirtualNetwork(testing::VirtualNetwork* network);

// Calls OnReceive once on every virtual socket that has a datagram queued. Returns true when
// at least one socket was notified.
bool DeliverVirtualDatagrams();

// How deeply the thread is inside the runs' own message pumping (WaitAndDispatch,
// DispatchPending); 0 in a dialog's modal loop.
int PumpDepth();

// Test seam of AfxSocketInit.
bool SocketInitForcedToFail();

}  // namespace internal
}  // namespace platform
