// The command line's socket waits until a deadline exactly: it never returns before it (a caller
// that waits again for what is left would poll without sleeping), and sleeping costs no CPU.
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "net/UdpEndpoint.h"
#include "tests/support/NetNs.h"

namespace netvane {
namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

TEST(UdpEndpointTest, AWaitEndsAtItsDeadlineAndNotBefore) {
    using namespace std::chrono;
    netvane::testing::PeerNetwork net("10.77.32.1/24", "10.77.32.2/24");
    ASSERT_TRUE(net.Ok());
    UdpEndpoint endpoint;
    std::string error;
    ASSERT_TRUE(endpoint.Open(net.LocalInterface(), error)) << error;
    std::uint8_t buffer[64];
    const double cpuBefore = threadCpuMs();
    // Deadlines between whole milliseconds, which a wait in whole milliseconds rounded down.
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const auto deadline = steady_clock::now() + microseconds(5000 + 37 * i);
        EXPECT_EQ(UdpEndpoint::kTimedOut, endpoint.ReceiveUntil(buffer, sizeof buffer, deadline));
        EXPECT_GE(steady_clock::now(), deadline);
        const auto start = steady_clock::now();
        EXPECT_EQ(UdpEndpoint::kTimedOut, endpoint.Receive(buffer, sizeof buffer, 2));
        EXPECT_GE(steady_clock::now() - start, milliseconds(2));
    }
    // 40 sleeps of 2 to 6 ms, about 160 ms in all: a few system calls each. Waits that spun would
    // spend most of that time on the processor.
    EXPECT_LT(threadCpuMs() - cpuBefore, 50.0);
    // A deadline that has passed takes only what has arrived.
    const auto before = steady_clock::now();
    EXPECT_EQ(UdpEndpoint::kTimedOut,
              endpoint.ReceiveUntil(buffer, sizeof buffer, before - milliseconds(5)));
    // It does not wait (the bound only catches a wait that never ends, on a loaded machine).
    EXPECT_LT(steady_clock::now() - before, seconds(5));
}

}  // namespace
}  // namespace netvane
