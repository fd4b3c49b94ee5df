// One adapter's socket, the device table and the runs of the command line: discovery (by
// broadcast or by a /24 sweep), configuration of a batch of devices, and the restart wait.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/BatchConfig.h"
#include "engine/DeviceTable.h"
#include "engine/DropReason.h"
#include "engine/Run.h"
#include "net/UdpEndpoint.h"

namespace netvane::cli {

// The command line lists every device that answers, up to this many (as many as one simulator
// plays); the window keeps its MAX_DEVICES.
constexpr int kMaxListedDevices = 4096;

// The engine's runs over a plain socket: waiting is poll() on it until a deadline.
class Session : private ITransport, IClock, IRunWait, IRunSink, IBatchWait {
public:
    explicit Session(bool showProgress) : m_table(kMaxListedDevices), m_progress(showProgress) {}

    bool Open(const std::string& interfaceName, std::string& error);

    // One discovery run. `sweepBase` 0: broadcasts; otherwise the /24 network (host order, last
    // octet 0) whose 255 hosts are swept.
    void Discover(std::uint32_t sweepBase);

    // Configures every job of the batch; acknowledgements end their jobs.
    void Configure(CBatchConfig& batch);

    // The devices' time to restart their network settings (300 steps of 40 ms).
    void RestartWait();

    const CDeviceTable& Table() const { return m_table; }
    int Received() const { return m_received; }
    int SendFailures() const { return m_sendFailures; }
    // Forgets the failed sends counted so far (once they have been reported).
    void ClearSendFailures() { m_sendFailures = 0; }
    int LastSendError() const { return m_lastSendError; }
    const std::array<int, kDropReasonCount>& Drops() const { return m_drops; }

private:
    std::uint32_t TickMs() override;
    void Send(const std::uint8_t* bytes, int length, std::uint32_t address,
              std::uint16_t port) override;
    void Pump(std::uint32_t ms) override;
    // The command line configures through the batch, which reads acknowledgements itself.
    void ResetAcknowledgement() override {}
    bool WaitForAcknowledgement(std::uint32_t ms, int& result) override;
    void OnSweepHost(DiscoveryPass pass, int host, int hosts) override;
    void OnRestartStep(int step, int steps) override;
    void WaitForBatch(CBatchConfig& batch, std::uint32_t ms) override;

    // Takes in one datagram if it arrives before `deadline`; true when one did.
    bool TakeOne(std::uint32_t deadline, CBatchConfig* batch, bool* finishedJob);
    void Progress(const std::string& text);
    void EndProgress();

    UdpEndpoint m_endpoint;
    CDeviceTable m_table;
    bool m_progress;
    bool m_progressShown = false;
    int m_received = 0;
    int m_sendFailures = 0;
    int m_lastSendError = 0;
    std::array<int, kDropReasonCount> m_drops{};
};

}  // namespace netvane::cli
