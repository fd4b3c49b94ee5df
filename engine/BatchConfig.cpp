#include "engine/BatchConfig.h"

#include <cstring>

#include "protocol/Framing.h"

namespace netvane {

namespace {

constexpr std::uint32_t kBroadcast = 0xFFFFFFFFu;
constexpr int kAckMac = 4;  // bytes 4-9 of an acknowledgement

// Signed difference of two ticks, correct across the wrap-around.
std::int32_t since(std::uint32_t now, std::uint32_t then) {
    return static_cast<std::int32_t>(now - then);
}

std::uint32_t packed(const std::uint8_t b[4]) {
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           b[3];
}

bool awaiting(const BatchJob& job) {
    return job.Outcome == ConfigOutcome::Pending && job.Attempts > 0;
}

}  // namespace

void BatchConfig::Add(const DEVICE_INFO& device, const IP_SETTINGS& settings) {
    BatchJob job;
    job.Device = device;
    job.Request = BuildSetIpRequest(device, settings);
    m_jobs.push_back(job);
}

void BatchConfig::OnTime(IBatchLink& link) {
    const std::uint32_t now = link.Now();
    if (!m_started) {
        m_started = true;
        for (BatchJob& job : m_jobs)
            job.ReadyAt = now;
    }
    // A wait that ran out makes the job due again, or ends it after the last attempt.
    for (BatchJob& job : m_jobs) {
        if (!awaiting(job) || job.Ready)
            continue;
        const std::uint32_t timeout = TimeoutOf(job.Attempts - 1);
        if (since(now, job.SentAt) < static_cast<std::int32_t>(timeout))
            continue;
        if (TimeoutOf(job.Attempts) >= kTimeoutLimitMs) {
            job.Outcome = ConfigOutcome::NoAnswer;
        } else {
            job.Ready = true;
            job.ReadyAt = job.SentAt + timeout;
        }
    }
    if (m_sentAny && since(now, m_lastSend) < static_cast<std::int32_t>(kPaceMs))
        return;
    // The job that has been due longest goes first; among equals, the one added first.
    BatchJob* next = nullptr;
    for (BatchJob& job : m_jobs) {
        if (job.Outcome != ConfigOutcome::Pending || !job.Ready)
            continue;
        if (since(now, job.ReadyAt) < 0)
            continue;
        if (next == nullptr || since(next->ReadyAt, job.ReadyAt) > 0)
            next = &job;
    }
    if (next == nullptr)
        return;
    const std::uint32_t destination =
        next->Attempts >= kBroadcastAttempts ? packed(next->Device.IpAddress) : kBroadcast;
    m_sentAny = true;
    m_lastSend = now;
    next->Attempts += 1;
    next->SentAt = now;
    next->Ready = false;
    link.Send(next->Request.Bytes, next->Request.Length, destination, next->Request.Port);
}

bool BatchConfig::OnDatagram(const std::uint8_t* data, int length) {
    std::uint16_t code = 0;
    if (!ReadHeader(data, length, &code) || (code != RSP_SETIP_A && code != RSP_SETIP_B))
        return false;
    if (length < kAckMac + 6)
        return false;  // no MAC to tell whose it is
    for (BatchJob& job : m_jobs) {
        if (!awaiting(job) || std::memcmp(data + kAckMac, job.Device.Mac, 6) != 0)
            continue;
        const AckReading reading = ReadSetIpAck(data, length, &job.Device);
        switch (reading.Outcome) {
            case AckOutcome::Ignored:
                return false;
            case AckOutcome::Corrupt:
                job.Outcome = ConfigOutcome::Damaged;
                return true;
            case AckOutcome::Result:
                job.Result = reading.Result;
                job.Outcome =
                    reading.Result == 0 ? ConfigOutcome::Accepted : ConfigOutcome::Refused;
                return true;
        }
    }
    return false;
}

std::uint32_t BatchConfig::NextWake(std::uint32_t now) const {
    bool any = false;
    std::uint32_t wake = now;
    auto consider = [&](std::uint32_t at) {
        if (!any || since(wake, at) > 0)
            wake = at;
        any = true;
    };
    for (const BatchJob& job : m_jobs) {
        if (job.Outcome != ConfigOutcome::Pending)
            continue;
        if (job.Ready) {
            std::uint32_t at = m_started ? job.ReadyAt : now;
            if (m_sentAny && since(m_lastSend + kPaceMs, at) > 0)
                at = m_lastSend + kPaceMs;
            consider(at);
        } else {
            consider(job.SentAt + TimeoutOf(job.Attempts - 1));
        }
    }
    return any && since(wake, now) > 0 ? wake : now;
}

bool BatchConfig::Done() const {
    return Finished() == static_cast<int>(m_jobs.size());
}

int BatchConfig::Finished() const {
    int n = 0;
    for (const BatchJob& job : m_jobs)
        n += job.Outcome != ConfigOutcome::Pending ? 1 : 0;
    return n;
}

const char* ConfigOutcomeText(ConfigOutcome outcome) {
    switch (outcome) {
        case ConfigOutcome::Pending:
            return "pending";
        case ConfigOutcome::Accepted:
            return "ok";
        case ConfigOutcome::Refused:
            return "refused";
        case ConfigOutcome::NoAnswer:
            return "no answer";
        case ConfigOutcome::Damaged:
            return "damaged acknowledgement";
    }
    return "?";
}

}  // namespace netvane
