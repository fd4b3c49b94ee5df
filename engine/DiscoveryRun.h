// The discovery run's schedule: pass A, then pass B, then a closing wait.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/DeviceTable.h"
#include "engine/Run.h"
#include "protocol/Framing.h"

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

// The discovery run as a state machine with no clock or socket of its own.
class DiscoverySchedule {
public:
    DiscoverySchedule(const DiscoveryPlan& plan, std::uint32_t start);
    // A schedule of the closing wait alone: its first period starts at `start`.
    static DiscoverySchedule closingWait(std::uint32_t start);

    // Does everything due at `now` (32-bit ms ticks compared by unsigned differences): sends the
    // requests whose time has come through `transport` (calling sink.OnSweepHost before each sweep
    // host's first request), calls sink.OnPassesDone() once when pass B's last wait has ended, and
    // in the closing wait ends the run at a period boundary when `hasRecords` is true or
    // `newRunRequested` is true, or after the 20th period.
    void advance(std::uint32_t now, ITransport& transport, IRunSink& sink, bool hasRecords,
                 bool newRunRequested);
    // The same, asking `closingWaitOver` at each period boundary where the run could end early
    // (never after the 20th period), at the moment the boundary is reached.
    void advance(std::uint32_t now, ITransport& transport, IRunSink& sink,
                 const std::function<bool()>& closingWaitOver);
    bool finished() const { return m_phase == Phase::Finished; }
    // The tick at which advance() must be called next (only meaningful while !finished()).
    std::uint32_t deadline() const { return m_start + m_at; }

private:
    enum class Phase { PassA, PassB, PassesDone, Closing, Finished };

    void step(ITransport& transport, IRunSink& sink, const std::function<bool()>& closingWaitOver);
    void sendNext(ITransport& transport, IRunSink& sink);

    DiscoveryPlan m_plan;
    std::uint32_t m_start;
    std::uint32_t m_at = 0;  // the next step's time, in ms after m_start
    Phase m_phase = Phase::PassA;
    int m_index = 0;  // the pass's next send, or the closing wait's periods done
    std::uint8_t m_requestA[DISCOVERY_REQUEST_SIZE];
    std::uint8_t m_requestB[DISCOVERY_REQUEST_SIZE];
};

// The blocking drivers below walk a DiscoverySchedule, pumping until each next deadline. They keep
// time by what they asked to pump: each pump is taken to last exactly its length.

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
