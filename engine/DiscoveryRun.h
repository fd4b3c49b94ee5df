// The discovery run's schedule: pass A, then pass B, then a closing wait.
#pragma once

#include <cstdint>

#include "engine/DeviceTable.h"
#include "engine/Run.h"

namespace netvane {

// Broadcast mode: each pass sends its request 3 times to 255.255.255.255, 150 ms apart.
constexpr int BROADCAST_REQUESTS = 3;
constexpr std::uint32_t BROADCAST_PUMP_MS = 150;
// Sweep mode: hosts .1 to .255 of one /24, 2 requests per host in pass A and 3 in pass B, each
// followed by 10 ms.
constexpr int SWEEP_HOSTS = 255;
constexpr int SWEEP_REQUESTS_A = 2;
constexpr int SWEEP_REQUESTS_B = 3;
constexpr std::uint32_t SWEEP_PUMP_MS = 10;
// After the passes: up to 20 periods of 200 ms, ended once the table holds a record.
constexpr int CLOSING_PERIODS = 20;
constexpr std::uint32_t CLOSING_PERIOD_MS = 200;

struct DiscoveryPlan {
    bool Sweep = false;
    std::uint32_t Subnet = 0;  // sweep mode: the /24, last octet 0
};

// From the address and mask the user entered: a sweep of A.B.C.1 to A.B.C.255 when the address
// is A.B.C.0 (not 0.0.0.0) and the mask is 0.0.0.0; broadcasts otherwise.
DiscoveryPlan PlanDiscovery(std::uint32_t address, std::uint32_t mask);

// Pass A (CMD_DISCOVER_A to PORT_A) then pass B (CMD_DISCOVER_B to PORT_B), each send followed by
// its pump time. Replies reach the table through the front end's intake while it pumps.
void RunDiscoveryPasses(const DiscoveryPlan& plan, ITransport& transport, IRunWait& wait,
                        IRunSink& sink);

// Pumps 200 ms at a time, at most 20 times, until `table` is not empty or a new discovery has
// been requested (IRunWait::NewDiscoveryRequested, asked before each period).
void RunClosingWait(const CDeviceTable& table, IRunWait& wait);

// The whole schedule: the passes, sink.OnPassesDone(), the closing wait. The caller empties the
// table before and shows what it holds after.
void RunDiscovery(const DiscoveryPlan& plan, ITransport& transport, IRunWait& wait,
                  const CDeviceTable& table, IRunSink& sink);

}  // namespace netvane
