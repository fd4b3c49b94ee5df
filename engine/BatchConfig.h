// Configuration of many devices at once: each device keeps the schedule of a single
// configuration (two broadcasts, then its own address; 500, 1000 and 1500 ms for the
// acknowledgement), and all of them share one sending pace.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/DeviceInfo.h"
#include "protocol/SetIp.h"

namespace netvane {

enum class ConfigOutcome {
    Pending,   // still sending or waiting
    Accepted,  // acknowledged with result 0
    Refused,   // acknowledged with another result (in Result)
    NoAnswer,  // no acknowledgement after the third attempt
    Damaged,   // an acknowledgement that failed its checksum
};

struct BatchJob {
    DEVICE_INFO Device{};
    SetIpRequest Request;
    ConfigOutcome Outcome = ConfigOutcome::Pending;
    int Result = -1;   // the acknowledgement's result byte, or -1
    int Attempts = 0;  // datagrams sent so far
    std::uint32_t SentAt = 0;
    bool Ready = true;  // due to send (as soon as the pace allows)
    std::uint32_t ReadyAt = 0;
};

// Sending and time, as the batch needs them. Times are 32-bit millisecond ticks that may wrap.
class IBatchLink {
public:
    virtual ~IBatchLink() = default;
    virtual std::uint32_t Now() = 0;
    virtual void Send(const std::uint8_t* bytes, int length, std::uint32_t addressHostOrder,
                      std::uint16_t port) = 0;
    // Takes in datagrams (handing each to `batch.OnDatagram`) until the tick `deadline`, or until
    // one of them finished a job; returns then.
    virtual void WaitUntil(class BatchConfig& batch, std::uint32_t deadline) = 0;
};

class BatchConfig {
public:
    static constexpr std::uint32_t kPaceMs = 10;  // at most one datagram per 10 ms overall
    static constexpr std::uint32_t kFirstTimeoutMs = 500;
    static constexpr std::uint32_t kTimeoutStepMs = 500;
    static constexpr std::uint32_t kTimeoutLimitMs = 2000;
    static constexpr int kBroadcastAttempts = 2;  // then the device's own address

    // One job per device, in the order given; each device must have a MAC of its own.
    void Add(const DEVICE_INFO& device, const IP_SETTINGS& settings);

    // Sends what is due now (at most one datagram) and ends the jobs whose last wait ran out.
    void OnTime(IBatchLink& link);
    // An acknowledgement for a device of the batch that has been sent to ends its job.
    // Returns true when it ended one.
    bool OnDatagram(const std::uint8_t* data, int length);
    // The next tick at which OnTime has something to do.
    std::uint32_t NextWake(std::uint32_t now) const;
    bool Done() const;

    const std::vector<BatchJob>& Jobs() const { return m_jobs; }

    // Runs the batch to its end over `link`; `progress(done, total)` after each finished job.
    template <class Progress>
    void Run(IBatchLink& link, Progress&& progress) {
        int reported = -1;
        while (!Done()) {
            OnTime(link);
            ReportProgress(progress, reported);
            if (Done())
                break;
            link.WaitUntil(*this, NextWake(link.Now()));
        }
        ReportProgress(progress, reported);
    }
    void Run(IBatchLink& link) {
        Run(link, [](int, int) {});
    }

    int Finished() const;

private:
    template <class Progress>
    void ReportProgress(Progress& progress, int& reported) {
        const int finished = Finished();
        if (finished != reported) {
            reported = finished;
            progress(finished, static_cast<int>(m_jobs.size()));
        }
    }
    static std::uint32_t TimeoutOf(int attempt) {
        return kFirstTimeoutMs + kTimeoutStepMs * static_cast<std::uint32_t>(attempt);
    }

    std::vector<BatchJob> m_jobs;
    bool m_started = false;
    bool m_sentAny = false;
    std::uint32_t m_lastSend = 0;
};

const char* ConfigOutcomeText(ConfigOutcome outcome);

}  // namespace netvane
