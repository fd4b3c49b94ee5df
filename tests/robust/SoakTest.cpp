// Soak: discovery and configuration runs over and over against netvane-sim, for
// NETVANE_SOAK_SECONDS (default 600). Not part of the suite; scripts/soak.sh runs it under the
// sanitizers and under valgrind.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/MessageBox.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/robust/RobustSupport.h"
#include "tests/support/DialogDriver.h"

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
    platform::SetMessageBoxHandler([](const platform::MessageBoxInfo&) { return IDOK; });
    PeerNetwork net("10.77.0.1/24", "10.77.0.2/24");
    ASSERT_TRUE(net.Ok());
    SimProcess sim(net, kDevices, "--b6 10 --a 10 --b4 10 --first-ip 10.77.0.101 --loss 2");
    ASSERT_TRUE(sim.Started());
    CNetvaneDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int discoveries = 1, configurations = 0;
    const long startKb = ResidentKb();
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
        dlg.OnBnClickedEnumerate();
        ++discoveries;
        // Configure one of the three named devices in turn (accepted, refused, unanswered).
        const std::uint8_t target = static_cast<std::uint8_t>(1 + round % 3);
        int row = -1;
        for (int i = 0; i < dlg.ListGetItemCount(1127); ++i) {
            if (dlg.ListGetItemText(1127, i, 2) == "00-1a-2b-00-0a-0" + std::to_string(target))
                row = i;
        }
        if (row < 0)
            continue;
        platform::testing::ClickListRow(dlg, 1127, row);
        platform::testing::Click(dlg, 1132);
        dlg.OnBnClickedSetIp();
        ++configurations;
    }
    std::printf("[ figures  ] soak: %d discoveries, %d configurations, VmRSS %ld kB -> %ld kB\n",
                discoveries, configurations, startKb, ResidentKb());
    platform::SetMessageBoxHandler(nullptr);
}

}  // namespace
