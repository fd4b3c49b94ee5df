/*
 * Runs discovery as a tick-driven schedule: pass A's sends, pass B's sends, a passes-done notice,
 * then a closing wait of fixed periods. DiscoverySchedule keeps only its phase, an index and the
 * next step's offset from its start, and advance performs every step already due. The drive helper
 * makes this blocking by pumping the wait up to each next deadline. The three runners differ in
 * the schedule, sink, transport and end test they hand to drive.
 */
#include "engine/DiscoveryRun.h"

namespace netvane {

namespace {

// True once `now` has reached `at`, across the tick's wrap-around.
bool reached(std::uint32_t now, std::uint32_t at) {
    // Unsigned subtraction counts `at` as reached up to 2^31 - 1 ms after it: at 0xFFFFFFF0, now
    // 0x10 gives 0x20 (reached); now 0xFFFFFFE0 gives 0xFFFFFFF0 (not yet).
    return now - at < 0x80000000u;
}

// Passes progress on to another sink, but not the end of the passes.
class PassesOnlySink : public IRunSink {
public:
    // OnPassesDone is not overridden, so the wrapped sink never receives it.
    explicit PassesOnlySink(IRunSink& sink) : m_sink(sink) {}
    void OnSweepHost(DiscoveryPass pass, int host, int hosts) override {
        m_sink.OnSweepHost(pass, host, hosts);
    }

private:
    IRunSink& m_sink;
};

class NoTransport : public ITransport {
public:
    void Send(const std::uint8_t*, int, std::uint32_t, std::uint16_t) override {}
};

// Walks `schedule` to its end, pumping until each next deadline.
void drive(DiscoverySchedule& schedule, ITransport& transport, IRunWait& wait, IRunSink& sink,
           const std::function<bool()>& closingWaitOver) {
    // The clock starts at the first deadline and then moves only by what was pumped.
    std::uint32_t now = schedule.deadline();
    for (;;) {
        schedule.advance(now, transport, sink, closingWaitOver);
        if (schedule.finished())
            return;
        // advance has done every step due at `now`, so this pump is positive, e.g. 150 ms after a
        // broadcast send.
        wait.Pump(schedule.deadline() - now);
        now = schedule.deadline();
    }
}

}  // namespace

DiscoveryPlan PlanDiscovery(std::uint32_t address, std::uint32_t mask) {
    DiscoveryPlan plan;
    plan.Sweep = (address & 0xFF) == 0 && address != 0 && mask == 0;
    if (plan.Sweep)
        plan.Subnet = address & 0xFFFFFF00u;
    return plan;
}

DiscoverySchedule::DiscoverySchedule(const DiscoveryPlan& plan, std::uint32_t start)
    : m_plan(plan), m_start(start) {
    BuildDiscoveryRequest(CMD_DISCOVER_A, m_requestA);
    BuildDiscoveryRequest(CMD_DISCOVER_B, m_requestB);
}

DiscoverySchedule DiscoverySchedule::closingWait(std::uint32_t start) {
    DiscoverySchedule schedule(DiscoveryPlan{}, start);
    schedule.m_phase = Phase::Closing;
    return schedule;
}

void DiscoverySchedule::advance(std::uint32_t now, ITransport& transport, IRunSink& sink,
                                bool hasRecords, bool newRunRequested) {
    const bool over = hasRecords || newRunRequested;
    advance(now, transport, sink, [over] { return over; });
}

void DiscoverySchedule::advance(std::uint32_t now, ITransport& transport, IRunSink& sink,
                                const std::function<bool()>& closingWaitOver) {
    // A late call catches up step by step from the times each step was due, not from `now`.
    while (!finished() && reached(now, deadline()))
        step(transport, sink, closingWaitOver);
}

void DiscoverySchedule::step(ITransport& transport, IRunSink& sink,
                             const std::function<bool()>& closingWaitOver) {
    switch (m_phase) {
        case Phase::PassA:
        case Phase::PassB:
            sendNext(transport, sink);
            break;
        case Phase::PassesDone:
            sink.OnPassesDone();
            // m_at is left as it is, so the first closing check runs in the same advance call.
            m_phase = Phase::Closing;
            m_index = 0;
            break;  // the first period's check is due at once
        case Phase::Closing:
            // The end test is asked only while periods remain: at 0, 200, ..., 3800 ms after the
            // passes; at 4000 ms the run ends without asking.
            if (m_index == CLOSING_PERIODS || closingWaitOver()) {
                m_phase = Phase::Finished;
            } else {
                ++m_index;
                m_at += CLOSING_PERIOD_MS;
            }
            break;
        case Phase::Finished:
            break;
    }
}

void DiscoverySchedule::sendNext(ITransport& transport, IRunSink& sink) {
    const bool passA = m_phase == Phase::PassA;
    const std::uint8_t* request = passA ? m_requestA : m_requestB;
    const std::uint16_t port = passA ? PORT_A : PORT_B;
    int sends = BROADCAST_REQUESTS;
    if (m_plan.Sweep) {
        const int perHost = passA ? SWEEP_REQUESTS_A : SWEEP_REQUESTS_B;
        // 510 sends in pass A and 765 in pass B, each followed by 10 ms: 5.1 s and 7.65 s.
        sends = SWEEP_HOSTS * perHost;
        // A host's sends come in a row: in pass B, indexes 0-2 go to .1, 3-5 to .2, up to .255.
        const int host = 1 + m_index / perHost;
        if (m_index % perHost == 0)
            sink.OnSweepHost(passA ? DiscoveryPass::A : DiscoveryPass::B, host, SWEEP_HOSTS);
        transport.Send(request, DISCOVERY_REQUEST_SIZE,
                       m_plan.Subnet | static_cast<std::uint32_t>(host), port);
        m_at += SWEEP_PUMP_MS;
    } else {
        transport.Send(request, DISCOVERY_REQUEST_SIZE, BROADCAST_ADDRESS, port);
        m_at += BROADCAST_PUMP_MS;
    }
    // After pass B's last send, its wait ends before the PassesDone step comes due.
    if (++m_index == sends) {
        m_phase = passA ? Phase::PassB : Phase::PassesDone;
        m_index = 0;
    }
}

void RunDiscoveryPasses(const DiscoveryPlan& plan, ITransport& transport, IRunWait& wait,
                        IRunSink& sink) {
    // The run ends at the closing wait's first check: the end of pass B's last wait.
    DiscoverySchedule schedule(plan, 0);
    // The always-true end test stops the run at the closing wait's first check, right after pass
    // B's last wait.
    PassesOnlySink passes(sink);
    drive(schedule, transport, wait, passes, [] { return true; });
}

void RunClosingWait(const CDeviceTable& table, IRunWait& wait) {
    // The closing wait alone sends nothing and reports nothing.
    DiscoverySchedule schedule = DiscoverySchedule::closingWait(0);
    NoTransport transport;
    IRunSink sink;
    // Read fresh at each check, so replies taken in during the last pump end the wait.
    drive(schedule, transport, wait, sink,
          [&] { return table.m_nDeviceCount != 0 || wait.NewDiscoveryRequested(); });
}

void RunDiscovery(const DiscoveryPlan& plan, ITransport& transport, IRunWait& wait,
                  const CDeviceTable& table, IRunSink& sink) {
    DiscoverySchedule schedule(plan, 0);
    drive(schedule, transport, wait, sink,
          [&] { return table.m_nDeviceCount != 0 || wait.NewDiscoveryRequested(); });
}

}  // namespace netvane
