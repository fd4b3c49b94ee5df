// Millisecond tick count from a replaceable clock.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace platform {

class IClock {
public:
    virtual ~IClock() = default;
    virtual std::uint64_t NowMs() = 0;  // monotonic milliseconds
};

// Installs a clock (nullptr restores the steady system clock). Not owned.
void SetClock(IClock* clock);
IClock* GetClock();

}  // namespace platform

// 32-bit millisecond tick that wraps around; differences are taken as unsigned.
DWORD GetTickCount();
