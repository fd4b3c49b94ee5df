/*
 * Implements the single-device schedule as three states. TakeSend moves SendDue to Waiting. OnTime
 * either moves a timed-out attempt back to SendDue or finishes with NoAnswer, and
 * OnAcknowledgement finishes with an outcome chosen by the result. RunConfiguration drives a
 * schedule with a clock and a wait object, while RestartSchedule and RunRestartWait count out the
 * 40 ms restart steps.
 */
#include "engine/ConfigRun.h"

namespace netvane {

CConfigSchedule::CConfigSchedule(const SetIpRequest& request, std::uint32_t deviceAddress)
    : m_request(request), m_deviceAddress(deviceAddress) {}

OutgoingDatagram CConfigSchedule::TakeSend(std::uint32_t now) {
    OutgoingDatagram d;
    // Outside SendDue it returns an empty datagram (null bytes, length 0) and leaves the state
    // alone.
    if (m_state != State::SendDue)
        return d;
    d.Bytes = m_request.Bytes;
    d.Length = m_request.Length;
    // Attempts 0 and 1 are broadcast, and attempt 2 goes to the device's reported address.
    d.Address = m_attempt >= BROADCAST_ATTEMPTS ? m_deviceAddress : BROADCAST_ADDRESS;
    d.Port = m_request.Port;
    m_state = State::Waiting;
    m_sentAt = now;
    return d;
}

std::uint32_t CConfigSchedule::WaitRemaining(std::uint32_t now) const {
    if (m_state != State::Waiting)
        return 0;
    const std::uint32_t elapsed = now - m_sentAt;  // unsigned: survives the wrap-around
    const std::uint32_t timeout = TimeoutOf(m_attempt);
    return elapsed >= timeout ? 0 : timeout - elapsed;
}

void CConfigSchedule::OnTime(std::uint32_t now) {
    // Unsigned subtraction keeps the elapsed time right across the tick's wrap-around.
    if (m_state != State::Waiting || now - m_sentAt < TimeoutOf(m_attempt))
        return;
    ++m_attempt;
    // After attempt 0 times out, m_attempt becomes 1 and waits 1000 ms, then 2 waits 1500 ms;
    // after that m_attempt is 3, whose 2000 ms reaches the limit, so the schedule ends with
    // NoAnswer after three sends.
    if (TimeoutOf(m_attempt) >= TIMEOUT_LIMIT_MS) {
        m_state = State::Finished;
        m_result.Outcome = ConfigOutcome::NoAnswer;
    } else {
        m_state = State::SendDue;
    }
}

void CConfigSchedule::OnAcknowledgement(int result) {
    // An acknowledgement that arrives while a send is due, or after the end, changes nothing.
    if (m_state != State::Waiting)
        return;
    m_state = State::Finished;
    m_result.Code = result;
    if (result == 0)
        m_result.Outcome = ConfigOutcome::Accepted;
    else if (result < 0)
        m_result.Outcome = ConfigOutcome::Damaged;
    else
        m_result.Outcome = ConfigOutcome::Refused;
}

ConfigResult RunConfiguration(CConfigSchedule& schedule, ITransport& transport, IRunWait& wait,
                              IClock& clock) {
    while (!schedule.Finished()) {
        if (schedule.SendDue()) {
            const OutgoingDatagram d = schedule.TakeSend(clock.TickMs());
            // Clearing this before each send keeps an acknowledgement left from an earlier attempt
            // from being taken for this one.
            wait.ResetAcknowledgement();
            transport.Send(d.Bytes, d.Length, d.Address, d.Port);
        }
        int result = -1;
        // If the wait returns early without an acknowledgement, OnTime finds the time not yet run
        // out and the loop waits again.
        if (wait.WaitForAcknowledgement(schedule.WaitRemaining(clock.TickMs()), result))
            schedule.OnAcknowledgement(result);
        else
            schedule.OnTime(clock.TickMs());
    }
    return schedule.Result();
}

void RestartSchedule::begin(IRunSink& sink) {
    sink.OnRestartBegin(RESTART_STEPS);
}

void RestartSchedule::advance(std::uint32_t now, IRunSink& sink) {
    // now - deadline below 2^31: `now` has reached the deadline, across the tick's wrap-around.
    while (!finished() && now - deadline() < 0x80000000u) {
        sink.OnRestartStep(m_step, RESTART_STEPS);
        ++m_step;
    }
}

void RunRestartWait(IRunWait& wait, IRunSink& sink) {
    // The schedule runs on a counted clock from 0, so each pump asks for exactly deadline - now =
    // 40 ms.
    RestartSchedule schedule(0);
    schedule.begin(sink);
    std::uint32_t now = 0;
    while (!schedule.finished()) {
        wait.Pump(schedule.deadline() - now);
        now = schedule.deadline();
        schedule.advance(now, sink);
    }
}

}  // namespace netvane
