/*
 * Keeps one process-wide clock pointer, defaulting to a steady-clock instance; SetClock swaps it
 * and GetTickCount reads whichever clock is installed.
 */
#include "platform/Time.h"

#include <chrono>

namespace platform {

namespace {

class SteadyClock : public IClock {
public:
    std::uint64_t NowMs() override {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

SteadyClock g_steady;
IClock* g_clock = &g_steady;

}  // namespace

void SetClock(IClock* clock) {
    g_clock = clock ? clock : &g_steady;
}
IClock* GetClock() {
    return g_clock;
}

}  // namespace platform

DWORD GetTickCount() {
    // Keeps only the low 32 bits, so the tick wraps about every 49.7 days of clock time.
    return static_cast<DWORD>(platform::GetClock()->NowMs() & 0xFFFFFFFFu);
}
