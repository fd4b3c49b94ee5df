// Pieces shared between the platform's own .cpp files. Not for use outside platform/.
#pragma once

namespace platform::internal {

// How deeply the thread is inside the runs' own message pumping (WaitAndDispatch,
// DispatchPending); 0 in a dialog's modal loop.
int PumpDepth();

}  // namespace platform::internal
