// Drives the engine's run schedules for the window: one run at a time, woken by a timer at the
// schedule's next deadline and by the socket when a datagram arrives. Nothing blocks or spins;
// the window follows the runs through signals.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/BatchConfig.h"
#include "engine/ConfigRun.h"
#include "engine/DeviceTable.h"
#include "engine/DiscoveryRun.h"
#include "engine/Run.h"

namespace netvane::ui {

// Where the runs' datagrams go and come from: the adapter's socket, or a test's network.
class DatagramLink {
public:
    virtual ~DatagramLink() = default;
    // Opens on interface `interfaceName`; false with `error` when it cannot.
    virtual bool open(const std::string& interfaceName, std::string& error) = 0;
    virtual void close() = 0;
    // Sends to an IPv4 address in host order; whether it left is not examined.
    virtual void send(const std::uint8_t* bytes, int length, std::uint32_t address,
                      std::uint16_t port) = 0;
    // Every datagram received while open, as it is read (length -1: a failed receive).
    std::function<void(const std::uint8_t* bytes, int length)> onDatagram;
};

// The runs' time: a 32-bit millisecond tick and one wake-up at a deadline.
class RunTimer {
public:
    virtual ~RunTimer() = default;
    virtual std::uint32_t now() = 0;
    // Calls onWake once `deadline` has come; replaces an earlier request.
    virtual void wakeAt(std::uint32_t deadline) = 0;
    virtual void cancel() = 0;
    std::function<void()> onWake;
};

class RunController : public QObject, private ITransport, private IRunSink {
    Q_OBJECT
public:
    enum class Phase { Idle, Passes, ClosingWait, Configuring, ConfiguringBatch, Restarting };

    RunController(CDeviceTable& table, DatagramLink& link, RunTimer& timer,
                  QObject* parent = nullptr);
    ~RunController() override;

    Phase phase() const { return m_phase; }
    bool busy() const { return m_phase != Phase::Idle; }

    // (Re)opens the link on `interfaceName`, empties the table and starts a discovery. False
    // (nothing started) when the link cannot be opened: linkFailed() has been emitted then.
    // Only while idle.
    bool discover(const std::string& interfaceName, const DiscoveryPlan& plan);
    // Ends the closing wait at its next step (the user asked for a new discovery).
    void endClosingWait() { m_newRunRequested = true; }
    // Configures the selected record with `request`, sent to its `deviceAddress` on the third
    // attempt; after an accepted request the restart wait follows.
    void configure(const SetIpRequest& request, std::uint32_t deviceAddress);
    // Configures several devices at once, each with its settings (devices with MACs of their
    // own), at the batch's pace; when any accepted, the restart wait follows.
    void configureBatch(const std::vector<std::pair<DEVICE_INFO, IP_SETTINGS>>& jobs);
    // Ends whatever runs, without signals (the window is going away).
    void stop();

    // The interface that the table's records came from ("" before the first discovery).
    const std::string& interfaceName() const { return m_interface; }
    // Valid replies that the full table turned away since the current discovery began.
    int repliesRefusedFull() const { return m_refusedFull; }

signals:
    void discoveryStarted(bool sweep);
    void recordAdded(int index);
    // A sweep is about to ask `address`, host `host` of `hosts` in pass A (0) or B (1).
    void sweepHost(std::uint32_t address, int pass, int host, int hosts);
    void passesDone();
    void discoveryFinished();
    void configurationFinished(netvane::ConfigResult result, int attempts);
    // Job `job` of the batch (in the order given) has ended.
    void batchJobFinished(int job, netvane::ConfigResult result);
    // The batch has ended; the restart wait runs when `accepted` > 0.
    void batchFinished(int accepted, int total);
    void restartStep(int step, int steps);
    void restartFinished();
    void linkFailed(const QString& error);

private:
    void Send(const std::uint8_t* bytes, int length, std::uint32_t address,
              std::uint16_t port) override;
    void OnSweepHost(DiscoveryPass pass, int host, int hosts) override;
    void OnPassesDone() override;
    void OnRestartStep(int step, int steps) override;

    void onWake();
    void onDatagram(const std::uint8_t* bytes, int length);
    void step();
    void finish();
    void reportBatchJobs();

    CDeviceTable& m_table;
    DatagramLink& m_link;
    RunTimer& m_timer;
    Phase m_phase = Phase::Idle;
    std::string m_interface;
    std::uint32_t m_sweepSubnet = 0;
    int m_refusedFull = 0;
    bool m_newRunRequested = false;
    std::optional<DiscoverySchedule> m_discovery;
    std::optional<CConfigSchedule> m_config;
    std::optional<CBatchConfig> m_batch;
    std::vector<bool> m_batchReported;  // per job: batchJobFinished was emitted
    std::optional<RestartSchedule> m_restart;
};

}  // namespace netvane::ui
