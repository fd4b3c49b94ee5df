// The configuration run's schedule: one request sent up to three times with growing waits for
// the device's acknowledgement, and the restart wait after an accepted one.
//
// CConfigSchedule is the schedule as a state machine with no clock or socket of its own: it says
// what to send next and how long the current attempt still waits, and takes the times and
// acknowledgements its driver feeds it. RunConfiguration drives one schedule to its end (the
// window's way); a front end that configures several devices at once keeps one schedule per
// device and sends their datagrams at its own pace.
#pragma once

#include <cstdint>

#include "engine/Run.h"
#include "protocol/SetIp.h"

namespace netvane {

// Attempt n waits 500 + 500 n ms; no attempt waits 2000 ms or more, so there are three.
constexpr std::uint32_t FIRST_TIMEOUT_MS = 500;
constexpr std::uint32_t TIMEOUT_STEP_MS = 500;
constexpr std::uint32_t TIMEOUT_LIMIT_MS = 2000;
constexpr int BROADCAST_ATTEMPTS = 2;  // then the address the device reported in discovery
// After an accepted configuration the device restarts its network settings: 300 x 40 ms.
constexpr int RESTART_STEPS = 300;
constexpr std::uint32_t RESTART_STEP_MS = 40;

enum class ConfigOutcome {
    Pending,   // still sending or waiting
    Accepted,  // acknowledgement with result 0
    Refused,   // acknowledgement with another result (ConfigResult::Code)
    NoAnswer,  // every attempt's wait ran out
    Damaged,   // acknowledgement with a wrong checksum
};

struct ConfigResult {
    ConfigOutcome Outcome = ConfigOutcome::Pending;
    int Code = -1;  // the acknowledgement's result byte (Accepted 0, Refused 1..255); else -1
};

struct OutgoingDatagram {
    const std::uint8_t* Bytes = nullptr;  // owned by the schedule
    int Length = 0;
    std::uint32_t Address = 0;  // host order
    std::uint16_t Port = 0;
};

class CConfigSchedule {
public:
    // `deviceAddress` (host order) receives the third attempt.
    CConfigSchedule(const SetIpRequest& request, std::uint32_t deviceAddress);

    // True when the next attempt's datagram should go out (at the start, and once the previous
    // attempt's wait has run out with attempts left).
    bool SendDue() const { return m_state == State::SendDue; }
    // The datagram of the next attempt; its wait starts at `now`. Only when SendDue().
    OutgoingDatagram TakeSend(std::uint32_t now);
    // Milliseconds the current attempt still waits at `now` (0 when none waits or it ran out).
    std::uint32_t WaitRemaining(std::uint32_t now) const;
    // Time has passed: an attempt whose wait has run out ends; after the last, NoAnswer.
    void OnTime(std::uint32_t now);
    // An acknowledgement of this device was read (result byte, or -1 when damaged). Counts only
    // while an attempt waits; it ends the schedule whatever the result.
    void OnAcknowledgement(int result);

    bool Finished() const { return m_state == State::Finished; }
    ConfigResult Result() const { return m_result; }
    int AttemptsSent() const { return m_attempt + (m_state == State::Waiting ? 1 : 0); }

    // Wait of attempt `n` (0-based): 500, 1000, 1500 ms.
    static std::uint32_t TimeoutOf(int n) {
        return FIRST_TIMEOUT_MS + TIMEOUT_STEP_MS * static_cast<std::uint32_t>(n);
    }

private:
    enum class State { SendDue, Waiting, Finished };

    SetIpRequest m_request;
    std::uint32_t m_deviceAddress;
    State m_state = State::SendDue;
    int m_attempt = 0;  // the attempt waiting, or the next to send
    std::uint32_t m_sentAt = 0;
    ConfigResult m_result;
};

// Drives `schedule` to its end: before each send the previous acknowledgement is forgotten,
// then the run waits for one until the attempt's time runs out.
ConfigResult RunConfiguration(CConfigSchedule& schedule, ITransport& transport, IRunWait& wait,
                              IClock& clock);

// The restart wait after an accepted configuration: RESTART_STEPS steps of RESTART_STEP_MS.
class RestartSchedule {
public:
    // Calls nothing; call begin(sink) to report. The first step ends at start + 40 ms.
    explicit RestartSchedule(std::uint32_t start) : m_start(start) {}
    // sink.OnRestartBegin(RESTART_STEPS)
    void begin(IRunSink& sink);
    // Reports sink.OnRestartStep(i, RESTART_STEPS) for every step whose 40 ms have passed by `now`.
    void advance(std::uint32_t now, IRunSink& sink);
    bool finished() const { return m_step == RESTART_STEPS; }
    std::uint32_t deadline() const {
        return m_start + RESTART_STEP_MS * static_cast<std::uint32_t>(m_step + 1);
    }

private:
    std::uint32_t m_start;
    int m_step = 0;  // the next step to report
};

// 300 steps: pump 40 ms, then report the step. Walks a RestartSchedule, taking each pump to last
// exactly its length.
void RunRestartWait(IRunWait& wait, IRunSink& sink);

}  // namespace netvane
