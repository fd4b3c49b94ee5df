// Soak: discovery and configuration runs over and over against netvane-sim, for
// NETVANE_SOAK_SECONDS (default 600). Not part of the suite; scripts/soak.sh runs it under the
// sanitizers and under valgrind.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/NetworkWindow.h"
#include "tests/robust/RobustSupport.h"
#include "tests/support/WindowDriver.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

const char* kDevices = R"(
[device]
kind = b6
mac = 00:1a:2b:00:0a:01
ip = 10.77.0.41
model = NV-CAM6
name = soak accept
restart_delay_ms = 200
[device]
kind = a
mac = 00:1a:2b:00:0a:02
ip = 10.77.0.42
model = NV-A200
name = soak refuse
ack = refuse
[device]
kind = b4
mac = 00:1a:2b:00:0a:03
ip = 10.77.0.43
model = NV-B4
ack = silent
)";

TEST(Soak, DISABLED_RepeatedDiscoveryAndConfiguration) {
    const char* env = std::getenv("NETVANE_SOAK_SECONDS");
    const int seconds = env != nullptr ? std::atoi(env) : 600;
    PeerNetwork net("10.77.0.1/24", "10.77.0.2/24");
    ASSERT_TRUE(net.Ok());
    SimProcess sim(net, kDevices, "--b6 10 --a 10 --b4 10 --first-ip 10.77.0.101 --loss 2");
    ASSERT_TRUE(sim.Started());
    NetworkWindow w;
    w.open();
    ASSERT_TRUE(w.waitIdle());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int discoveries = 1, configurations = 0;
    const long startKb = ResidentKb();
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
        ASSERT_TRUE(w.clickAndWait("enumerateButton"));
        ++discoveries;
        // Configure one of the three named devices in turn (accepted, refused, unanswered).
        const int target = 1 + round % 3;
        const int row = w.rowOfMac("00-1a-2b-00-0a-0" + std::to_string(target));
        if (row < 0)
            continue;
        clickRow(w.dlg, "deviceList", row);
        clickButton(w.dlg, "ipv4DhcpRadio");
        ASSERT_TRUE(w.clickAndWait("setIpButton"));
        ++configurations;
    }
    std::printf("[ figures  ] soak: %d discoveries, %d configurations, VmRSS %ld kB -> %ld kB\n",
                discoveries, configurations, startKb, ResidentKb());
}

}  // namespace
