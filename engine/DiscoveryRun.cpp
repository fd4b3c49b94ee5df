#include "engine/DiscoveryRun.h"

#include <initializer_list>

#include "protocol/Framing.h"

namespace netvane {

DiscoveryPlan PlanDiscovery(std::uint32_t address, std::uint32_t mask) {
    DiscoveryPlan plan;
    plan.Sweep = (address & 0xFF) == 0 && address != 0 && mask == 0;
    if (plan.Sweep)
        plan.Subnet = address & 0xFFFFFF00u;
    return plan;
}

void RunDiscoveryPasses(const DiscoveryPlan& plan, ITransport& transport, IRunWait& wait,
                        IRunSink& sink) {
    struct Pass {
        DiscoveryPass pass;
        std::uint16_t code;
        std::uint16_t port;
        int sweepRequests;
    };
    for (const Pass& pass : {Pass{DiscoveryPass::A, CMD_DISCOVER_A, PORT_A, SWEEP_REQUESTS_A},
                             Pass{DiscoveryPass::B, CMD_DISCOVER_B, PORT_B, SWEEP_REQUESTS_B}}) {
        std::uint8_t request[DISCOVERY_REQUEST_SIZE];
        BuildDiscoveryRequest(pass.code, request);
        if (plan.Sweep) {
            for (int h = 1; h <= SWEEP_HOSTS; ++h) {
                sink.OnSweepHost(pass.pass, h, SWEEP_HOSTS);
                const std::uint32_t host = plan.Subnet | static_cast<std::uint32_t>(h);
                for (int n = 0; n < pass.sweepRequests; ++n) {
                    transport.Send(request, DISCOVERY_REQUEST_SIZE, host, pass.port);
                    wait.Pump(SWEEP_PUMP_MS);
                }
            }
        } else {
            for (int n = 0; n < BROADCAST_REQUESTS; ++n) {
                transport.Send(request, DISCOVERY_REQUEST_SIZE, BROADCAST_ADDRESS, pass.port);
                wait.Pump(BROADCAST_PUMP_MS);
            }
        }
    }
}

void RunClosingWait(const CDeviceTable& table, IRunWait& wait) {
    for (int i = 0; i < CLOSING_PERIODS && table.m_nDeviceCount == 0; ++i) {
        if (wait.NewDiscoveryRequested())
            break;
        wait.Pump(CLOSING_PERIOD_MS);
    }
}

void RunDiscovery(const DiscoveryPlan& plan, ITransport& transport, IRunWait& wait,
                  const CDeviceTable& table, IRunSink& sink) {
    RunDiscoveryPasses(plan, transport, wait, sink);
    sink.OnPassesDone();
    RunClosingWait(table, wait);
}

}  // namespace netvane
