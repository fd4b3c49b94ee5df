#include "app/Wait.h"

#include "platform/Pump.h"
#include "platform/Time.h"

namespace netvane {

void PumpMessages(DWORD ms) {
    const DWORD start = GetTickCount();
    if (ms == 0)
        return;
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;  // unsigned: survives the wrap-around
        if (elapsed >= ms)
            return;
        platform::WaitAndDispatch(ms - elapsed);
    }
}

DWORD WaitWithPump(HANDLE event, DWORD ms) {
    const DWORD start = GetTickCount();
    if (ms == 0)
        return WAIT_TIMEOUT;
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed < ms)
            platform::WaitAndDispatch(ms - elapsed);
        // Tested right after each dispatch pass, so an acknowledgement handled in that pass is
        // seen before any later datagram can overwrite its result.
        if (WaitForSingleObject(event, 0) == WAIT_OBJECT_0)
            return WAIT_OBJECT_0;
        if (GetTickCount() - start >= ms)
            return WAIT_TIMEOUT;
    }
}

}  // namespace netvane
