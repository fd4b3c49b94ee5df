// One adapter's socket, the device table and the runs of the command line: discovery (by
// broadcast or by a /24 sweep), configuration of a batch of devices, and its verification.
#pragma once

#include <signal.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/BatchConfig.h"
#include "engine/DeviceTable.h"
#include "engine/DiscoveryRun.h"
#include "engine/DropReason.h"
#include "engine/Run.h"
#include "engine/VerificationRun.h"
#include "net/UdpEndpoint.h"

namespace netvane::cli {

// The command line lists every device that answers, up to this many (as many as one simulator
// plays); the window keeps its MAX_DEVICES.
constexpr int kMaxListedDevices = 4096;

// The discovery run `sweepBase` asks for: 0 broadcasts, otherwise a sweep of that /24 network.
DiscoveryPlan DiscoveryPlanFor(std::uint32_t sweepBase);

// The engine's schedules over a plain socket: each waits in ppoll() on it until its next
// deadline, to the nanosecond, so that waiting costs no CPU.
class Session : private ITransport, IClock, IRunSink, IBatchWait, IVerificationWait {
public:
    explicit Session(bool showProgress);

    bool Open(const std::string& interfaceName, std::string& error);

    // One discovery run. `sweepBase` 0: broadcasts; otherwise the /24 network (host order, last
    // octet 0) whose 255 hosts are swept.
    void Discover(std::uint32_t sweepBase);

    // The same run in steps, for several sessions waiting together (DiscoverTogether):
    // begins it (the table emptied), does what is due and says whether the run is over, and
    // the moment its next step is due.
    void BeginDiscovery(std::uint32_t sweepBase);
    bool AdvanceDiscovery();
    std::chrono::steady_clock::time_point DiscoveryDeadline() const;
    // The socket's descriptor, and the intake of every datagram that has already arrived on it.
    int Descriptor() const { return m_endpoint.Descriptor(); }
    void TakeArrived();

    // Configures every job of the batch; acknowledgements end their jobs.
    void Configure(CBatchConfig& batch);

    // Rediscovers until every device of `schedule` shows its new settings, or until its restart
    // deadline and the full discovery after it are over. The schedule is begun here.
    void Verify(VerificationSchedule& schedule);

    const CDeviceTable& Table() const { return m_table; }
    int Received() const { return m_received; }
    int SendFailures() const { return m_sendFailures; }
    // Forgets the failed sends counted so far (once they have been reported).
    void ClearSendFailures() { m_sendFailures = 0; }
    int LastSendError() const { return m_lastSendError; }
    const std::array<int, kDropReasonCount>& Drops() const { return m_drops; }

private:
    // Milliseconds since the session began.
    std::uint32_t TickMs() override;
    void Send(const std::uint8_t* bytes, int length, std::uint32_t address,
              std::uint16_t port) override;
    void OnSweepHost(DiscoveryPass pass, int host, int hosts) override;
    void WaitForBatch(CBatchConfig& batch, std::uint32_t ms) override;
    void WaitForReplies(VerificationSchedule& schedule, std::uint32_t deadline) override;

    // Takes in datagrams until the tick `deadline`. Each goes to `take` first, when given; what
    // it does not take goes to the device table. Returns early once `take` returns true.
    using Take = std::function<bool(const std::uint8_t* data, int length)>;
    void waitUntil(std::uint32_t deadline, const Take& take);
    void intake(const std::uint8_t* data, int length);
    void Progress(const std::string& text);
    void EndProgress();

    UdpEndpoint m_endpoint;
    std::optional<DiscoverySchedule> m_discovery;
    CDeviceTable m_table;
    std::chrono::steady_clock::time_point m_origin;
    bool m_progress;
    bool m_fullFunction = true;  // the host's answer, asked once per verification
    bool m_progressShown = false;
    std::string m_lastProgress;
    int m_received = 0;
    int m_sendFailures = 0;
    int m_lastSendError = 0;
    std::array<int, kDropReasonCount> m_drops{};
};

// What ends the waits of DiscoverTogether and IdleTogether: the stopWith blocked outside them
// (`Mask` is the mask to wait with, with those stopWith let through) and the flag their handler
// raises. Without a mask the waits cannot be interrupted.
struct WaitSignals {
    const sigset_t* Mask = nullptr;
    const volatile std::sig_atomic_t* Stop = nullptr;
    bool stopped() const { return Stop != nullptr && *Stop != 0; }
};

// One discovery run on each session at once, in one ppoll() loop over their sockets. False when
// a signal ended it early.
bool DiscoverTogether(const std::vector<Session*>& sessions, std::uint32_t sweepBase,
                      const WaitSignals& stopWith);

// Waits until `until`, taking in what arrives meanwhile. False when a signal ended the wait.
bool IdleTogether(const std::vector<Session*>& sessions,
                  std::chrono::steady_clock::time_point until, const WaitSignals& stopWith);

}  // namespace netvane::cli
