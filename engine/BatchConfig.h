// Configuration of many devices at once. Each device keeps the configuration run's own schedule
// (two broadcasts, then its own address; 500, 1000 and 1500 ms for the acknowledgement), and all
// of them share one sending pace: at most one datagram every 10 ms.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ConfigRun.h"
#include "engine/Run.h"
#include "protocol/DeviceInfo.h"
#include "protocol/SetIp.h"

namespace netvane {

struct BatchJob {
    DEVICE_INFO Device{};
    IP_SETTINGS Settings{};  // what the device is asked to take
    CConfigSchedule Schedule;
    std::uint32_t DueSince = 0;  // when its next datagram became due
};

class CBatchConfig;

// While a batch waits, the front end takes in datagrams and hands each to OnDatagram.
class IBatchWait {
public:
    virtual ~IBatchWait() = default;
    // Takes in datagrams until `ms` milliseconds have passed or one of them ended a job.
    virtual void WaitForBatch(CBatchConfig& batch, std::uint32_t ms) = 0;
};

class CBatchConfig {
public:
    static constexpr std::uint32_t PACE_MS = 10;

    // One job per device, in the order given; each device must have a MAC of its own.
    void Add(const DEVICE_INFO& device, const IP_SETTINGS& settings);

    // Ends the waits that have run out and sends at most one due datagram (the one due longest,
    // among equals the job added first) when the pace allows.
    void OnTime(ITransport& transport, std::uint32_t now);
    // An acknowledgement that names a device of the batch that has been sent to ends its job,
    // whatever its result; a damaged one too, when its MAC bytes name such a device. True when it
    // ended a job.
    bool OnDatagram(const std::uint8_t* data, int length);
    // Milliseconds from `now` until OnTime has something to do.
    std::uint32_t WaitRemaining(std::uint32_t now) const;

    bool Done() const { return Finished() == static_cast<int>(m_jobs.size()); }
    int Finished() const;
    const std::vector<BatchJob>& Jobs() const { return m_jobs; }

private:
    std::vector<BatchJob> m_jobs;
    bool m_started = false;
    bool m_sentAny = false;
    std::uint32_t m_lastSend = 0;
};

// Drives the batch to its end; `progress(done, total)` whenever another job has finished.
template <class Progress>
void RunBatchConfig(CBatchConfig& batch, ITransport& transport, IClock& clock, IBatchWait& wait,
                    Progress&& progress) {
    int reported = -1;
    for (;;) {
        batch.OnTime(transport, clock.TickMs());
        if (batch.Finished() != reported) {
            reported = batch.Finished();
            progress(reported, static_cast<int>(batch.Jobs().size()));
        }
        if (batch.Done())
            return;
        wait.WaitForBatch(batch, batch.WaitRemaining(clock.TickMs()));
    }
}

// "ok", "refused", "no answer", "damaged acknowledgement".
const char* ConfigOutcomeText(ConfigOutcome outcome);

}  // namespace netvane
