// The verification after a configuration: has each device come back with its new settings?
//
// A device that accepted new settings is silent while it restarts, then answers discovery with
// them. So the verification rediscovers in short rounds, one request per family every 500 ms, and
// ends as soon as every device has answered with its new settings. A device that is not back by
// the restart deadline (12 s after the configuration by default) gets one full discovery run;
// one that has not shown its settings by its end is not confirmed.
//
// VerificationSchedule is the schedule as a state machine with no clock or socket of its own, as
// DiscoverySchedule is; RunVerification drives it.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/ConfigRun.h"
#include "engine/DiscoveryRun.h"
#include "engine/Run.h"
#include "protocol/DeviceInfo.h"
#include "protocol/SetIp.h"

namespace netvane {

// A round of rediscovery every VERIFY_ROUND_MS, each listened to for at least VERIFY_LISTEN_MS.
constexpr std::uint32_t VERIFY_ROUND_MS = 500;
constexpr std::uint32_t VERIFY_LISTEN_MS = 300;
// The restart deadline unless the caller gives another: the window's restart wait (12 s).
constexpr std::uint32_t DEFAULT_RESTART_WAIT_MS =
    RESTART_STEP_MS * static_cast<std::uint32_t>(RESTART_STEPS);

// True when a device may have taken its settings after this outcome of its configuration: it
// accepted them, or no acknowledgement arrived (it may have been lost on the way back).
bool MayHaveTakenSettings(ConfigOutcome outcome);

struct VerifiedDevice {
    DEVICE_INFO Device{};           // as discovery listed it before the configuration
    IP_SETTINGS Settings{};         // what it was asked to take
    bool Confirmed = false;         // it answered with them
    bool Answered = false;          // it answered at all during the verification
    DEVICE_INFO Shown{};            // its latest answer (the confirming one, once confirmed)
    std::uint32_t ConfirmedAt = 0;  // the tick of the datagram that confirmed it
};

class VerificationSchedule {
public:
    // `fullDiscovery`: the run for the devices that are not back by the deadline (the one that
    // found them). `restartWaitMs`: the restart deadline, after begin().
    VerificationSchedule(const DiscoveryPlan& fullDiscovery, std::uint32_t restartWaitMs);

    // A device to verify (before begin); each must have a MAC of its own.
    void add(const DEVICE_INFO& device, const IP_SETTINGS& settings);

    // Starts the rounds at `now` (32-bit ms ticks compared by unsigned differences): the first
    // round is due at once, the restart deadline is now + restartWaitMs.
    void begin(std::uint32_t now);
    // Does everything due at `now`: sends a round's requests (one per family that still has a
    // device to confirm, to 255.255.255.255), or starts and steps the full discovery.
    void advance(std::uint32_t now, ITransport& transport, IRunSink& sink);
    // A datagram received at `now`. A discovery reply of a device being verified is kept as what
    // it shows; when that is its new settings (DeviceShowsSettings) it is confirmed, and once every
    // device is, the schedule is finished. True when the datagram was a reply of such a device.
    bool onDatagram(const std::uint8_t* data, int length, bool fullFunction, std::uint32_t now);

    bool finished() const { return m_phase == Phase::Finished; }
    // The tick at which advance() must be called next (only meaningful while !finished()).
    std::uint32_t deadline() const;
    std::uint32_t restartDeadline() const { return m_start + m_restartWait; }
    bool inFullDiscovery() const { return m_phase == Phase::FullDiscovery; }
    int rounds() const { return m_rounds; }

    int confirmedCount() const { return m_confirmed; }
    const std::vector<VerifiedDevice>& devices() const { return m_devices; }
    // The device with this MAC, or nullptr when it is not being verified.
    const VerifiedDevice* find(const std::uint8_t mac[6]) const;

private:
    enum class Phase { NotStarted, Rounds, FullDiscoveryDue, FullDiscovery, Finished };

    void step(std::uint32_t now, ITransport& transport, IRunSink& sink);
    void sendRound(ITransport& transport);

    DiscoveryPlan m_plan;
    std::uint32_t m_restartWait;
    std::vector<VerifiedDevice> m_devices;
    std::unordered_map<std::uint64_t, std::size_t> m_byMac;
    Phase m_phase = Phase::NotStarted;
    std::uint32_t m_start = 0;
    std::uint32_t m_at = 0;  // the next step's time, in ms after m_start
    int m_rounds = 0;
    int m_confirmed = 0;
    std::optional<DiscoverySchedule> m_discovery;
    int m_repliesInDiscovery = 0;  // discovery replies of any device since the full run began
};

// While the verification waits, the front end takes in datagrams and hands each to
// schedule.onDatagram.
class IVerificationWait {
public:
    virtual ~IVerificationWait() = default;
    // Takes in datagrams until the tick `deadline` or until the schedule has finished.
    virtual void WaitForReplies(VerificationSchedule& schedule, std::uint32_t deadline) = 0;
};

// Drives the verification from `clock`'s present to its end; `progress(schedule)` after each step.
template <class Progress>
void RunVerification(VerificationSchedule& schedule, ITransport& transport, IClock& clock,
                     IVerificationWait& wait, IRunSink& sink, Progress&& progress) {
    schedule.begin(clock.TickMs());
    for (;;) {
        schedule.advance(clock.TickMs(), transport, sink);
        progress(static_cast<const VerificationSchedule&>(schedule));
        if (schedule.finished())
            return;
        wait.WaitForReplies(schedule, schedule.deadline());
    }
}

}  // namespace netvane
