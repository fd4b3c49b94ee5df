/*
 * Runs one configuration schedule per device side by side, under one shared sending pace. Add
 * wraps each device's set-IP request in its own CConfigSchedule. On each call, OnTime expires the
 * waits that have run out, then sends at most one due datagram, and only once PACE_MS has passed
 * since the previous send. OnDatagram routes an acknowledgement to the waiting job whose MAC
 * matches it. WaitRemaining tells the driver how long it may sleep, and m_sentAny and m_lastSend
 * are the pace state that both read.
 */
#include "engine/BatchConfig.h"

#include <cstring>

#include "protocol/Framing.h"

namespace netvane {

namespace {

// The length check below needs kAckMac + 6 = 10 bytes, so that all six MAC bytes can be read.
constexpr int kAckMac = 4;  // bytes 4-9 of an acknowledgement

// Signed difference of two ticks, correct across the wrap-around.
std::int32_t since(std::uint32_t now, std::uint32_t then) {
    // For example, now = 5 and then = 0xFFFFFFFB give 10, where a plain unsigned comparison would
    // put `then` far in the future; the result holds while the two ticks lie less than 2^31 ms
    // apart.
    return static_cast<std::int32_t>(now - then);
}

}  // namespace

void CBatchConfig::Add(const DEVICE_INFO& device, const IP_SETTINGS& settings) {
    m_jobs.push_back(BatchJob{
        device, settings,
        CConfigSchedule(BuildSetIpRequest(device, settings), PackIpv4(device.IpAddress)), 0});
}

void CBatchConfig::OnTime(ITransport& transport, std::uint32_t now) {
    // The first call stamps every job with the same time, so among the jobs due from the start the
    // earliest added goes first.
    if (!m_started) {
        m_started = true;
        for (BatchJob& job : m_jobs)
            job.DueSince = now;
    }
    for (BatchJob& job : m_jobs) {
        if (job.Schedule.Finished() || job.Schedule.SendDue())
            continue;
        // A job whose wait has just run out is stamped now, which queues it behind jobs that
        // became due earlier.
        job.Schedule.OnTime(now);
        if (job.Schedule.SendDue())
            job.DueSince = now;
    }
    // With PACE_MS 10 and a send at tick 1000, nothing more goes out before tick 1010, even if
    // several jobs are due.
    if (m_sentAny && since(now, m_lastSend) < static_cast<std::int32_t>(PACE_MS))
        return;
    BatchJob* next = nullptr;
    for (BatchJob& job : m_jobs) {
        // The comparison is strict, so a job replaces `next` only when it became due earlier;
        // among equals the first in m_jobs stays.
        if (job.Schedule.SendDue() && (next == nullptr || since(next->DueSince, job.DueSince) > 0))
            next = &job;
    }
    if (next == nullptr)
        return;
    m_sentAny = true;
    m_lastSend = now;
    const OutgoingDatagram d = next->Schedule.TakeSend(now);
    transport.Send(d.Bytes, d.Length, d.Address, d.Port);
}

bool CBatchConfig::OnDatagram(const std::uint8_t* data, int length) {
    std::uint16_t code = 0;
    if (!ReadHeader(data, length, &code) || (code != RSP_SETIP_A && code != RSP_SETIP_B))
        return false;
    // Shorter datagrams carry no MAC to compare, so they end no job.
    if (length < kAckMac + 6)
        return false;  // no MAC to tell whose it is
    for (BatchJob& job : m_jobs) {
        // Only a job whose attempt waits takes an acknowledgement (as the schedule itself says).
        if (job.Schedule.Finished() || job.Schedule.SendDue() ||
            std::memcmp(data + kAckMac, job.Device.Mac, 6) != 0)
            continue;
        const AckReading reading = ReadSetIpAck(data, length, &job.Device);
        // An Ignored reading leaves the matching job waiting and reports that no job ended.
        if (reading.Outcome == AckOutcome::Ignored)
            return false;
        // A damaged acknowledgement becomes result -1, which the schedule records as Damaged.
        job.Schedule.OnAcknowledgement(reading.Outcome == AckOutcome::Corrupt ? -1
                                                                              : reading.Result);
        return true;
    }
    return false;
}

std::uint32_t CBatchConfig::WaitRemaining(std::uint32_t now) const {
    bool any = false;
    std::uint32_t wait = 0;
    auto consider = [&](std::uint32_t ms) {
        if (!any || ms < wait)
            wait = ms;
        any = true;
    };
    for (const BatchJob& job : m_jobs) {
        if (job.Schedule.Finished())
            continue;
        if (job.Schedule.SendDue()) {
            // A due job waits only for the pace; for example, a last send at 1000 and now = 1004
            // give 6 ms, and before any send it gives 0.
            const std::int32_t pace =
                m_sentAny ? static_cast<std::int32_t>(PACE_MS) - since(now, m_lastSend) : 0;
            consider(pace > 0 ? static_cast<std::uint32_t>(pace) : 0);
        } else {
            consider(job.Schedule.WaitRemaining(now));
        }
    }
    // With every job finished, `any` stays false and 0 is returned.
    return wait;
}

// RunBatchConfig reports progress whenever this count changes, and Done compares it with the
// number of jobs.
int CBatchConfig::Finished() const {
    int n = 0;
    for (const BatchJob& job : m_jobs)
        n += job.Schedule.Finished() ? 1 : 0;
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
