/*
 * Checks, as a state machine with no clock or socket of its own, whether configured devices came
 * back with their new settings. add() indexes each device by its MAC, begin() picks the first
 * phase, and advance() keeps calling step() while the current deadline has been reached. In the
 * Rounds phase each step broadcasts a discovery request per family that still has an unconfirmed
 * device; once the restart wait is reached the phase passes through FullDiscoveryDue to a single
 * DiscoverySchedule. onDatagram() records what each known device shows and can finish the schedule
 * from any started phase once all are confirmed.
 */
#include "engine/VerificationRun.h"

#include <algorithm>

#include "engine/SettingsCheck.h"
#include "protocol/DiscoveryReply.h"
#include "protocol/Framing.h"

namespace netvane {

namespace {

// True once `now` has reached `at`, across the tick's wrap-around.
bool reached(std::uint32_t now, std::uint32_t at) {
    // Unsigned subtraction wraps, so with now = 5 and at = 0xFFFFFFF0 the difference is 21 and the
    // deadline counts as reached; a deadline more than 2^31 ms ahead also reads as reached.
    return now - at < 0x80000000u;
}

// Packs the six bytes big-endian into the low 48 bits, so distinct MACs give distinct keys, e.g.
// 02:4E:56:00:00:01 becomes 0x024E56000001.
std::uint64_t macKey(const std::uint8_t mac[6]) {
    std::uint64_t key = 0;
    for (int i = 0; i < 6; ++i)
        key = key << 8 | mac[i];
    return key;
}

}  // namespace

bool MayHaveTakenSettings(ConfigOutcome outcome) {
    return outcome == ConfigOutcome::Accepted || outcome == ConfigOutcome::NoAnswer;
}

VerificationSchedule::VerificationSchedule(const DiscoveryPlan& fullDiscovery,
                                           std::uint32_t restartWaitMs)
    : m_plan(fullDiscovery), m_restartWait(restartWaitMs) {}

void VerificationSchedule::add(const DEVICE_INFO& device, const IP_SETTINGS& settings) {
    VerifiedDevice v;
    v.Device = device;
    v.Settings = settings;
    // The index stored is the position the device is about to take, so size() must be read before
    // the push_back below.
    m_byMac.emplace(macKey(device.Mac), m_devices.size());
    m_devices.push_back(v);
}

void VerificationSchedule::begin(std::uint32_t now) {
    m_start = now;
    m_at = 0;
    // With no devices there is nothing to confirm, so the schedule ends at once; a restart wait of
    // 0 skips the rounds, and the full discovery then starts at m_start since m_at is 0.
    if (m_devices.empty())
        m_phase = Phase::Finished;
    else
        m_phase = m_restartWait == 0 ? Phase::FullDiscoveryDue : Phase::Rounds;
}

std::uint32_t VerificationSchedule::deadline() const {
    // During the full discovery the inner schedule owns the timing; in every other phase the next
    // step is m_start + m_at, which wraps like the tick itself.
    if (m_phase == Phase::FullDiscovery)
        return m_discovery->deadline();
    return m_start + m_at;
}

void VerificationSchedule::advance(std::uint32_t now, ITransport& transport, IRunSink& sink) {
    // Loops so that several overdue steps run in one call, e.g. FullDiscoveryDue and then the
    // discovery's first step; the NotStarted test matters because step() does nothing in that
    // phase and the loop would otherwise never end.
    while (m_phase != Phase::NotStarted && !finished() && reached(now, deadline()))
        step(now, transport, sink);
}

void VerificationSchedule::step(std::uint32_t now, ITransport& transport, IRunSink& sink) {
    switch (m_phase) {
        case Phase::Rounds: {
            sendRound(transport);
            const std::uint32_t round = m_at;
            m_at += VERIFY_ROUND_MS;
            // With a restart wait of 12000, rounds go out at 0, 500, ..., 11500 and the discovery
            // starts at max(12000, 11800) = 12000; with 700, the round at 500 is the last and the
            // start is max(700, 800) = 800, giving it 300 ms to be heard.
            if (m_at >= m_restartWait) {
                // The last round is listened to before the full discovery begins.
                m_at = std::max(m_restartWait, round + VERIFY_LISTEN_MS);
                m_phase = Phase::FullDiscoveryDue;
            }
            break;
        }
        case Phase::FullDiscoveryDue:
            // The discovery is given the planned tick m_start + m_at rather than now, and the
            // counter reset makes only replies to this run end its closing wait.
            m_discovery.emplace(m_plan, m_start + m_at);
            m_repliesInDiscovery = 0;
            m_phase = Phase::FullDiscovery;
            break;
        case Phase::FullDiscovery:
            // Its closing wait ends, as a discovery's does, once any device has answered it.
            m_discovery->advance(now, transport, sink, [this] { return m_repliesInDiscovery > 0; });
            if (m_discovery->finished())
                m_phase = Phase::Finished;
            break;
        case Phase::NotStarted:
        case Phase::Finished:
            break;
    }
}

void VerificationSchedule::sendRound(ITransport& transport) {
    bool familyA = false;
    bool familyB = false;
    for (const VerifiedDevice& v : m_devices) {
        if (v.Confirmed)
            continue;
        (v.Device.Kind == KIND_A ? familyA : familyB) = true;
    }
    std::uint8_t request[DISCOVERY_REQUEST_SIZE];
    if (familyA) {
        BuildDiscoveryRequest(CMD_DISCOVER_A, request);
        transport.Send(request, DISCOVERY_REQUEST_SIZE, BROADCAST_ADDRESS, PORT_A);
    }
    if (familyB) {
        BuildDiscoveryRequest(CMD_DISCOVER_B, request);
        transport.Send(request, DISCOVERY_REQUEST_SIZE, BROADCAST_ADDRESS, PORT_B);
    }
    ++m_rounds;
}

bool VerificationSchedule::onDatagram(const std::uint8_t* data, int length, bool fullFunction,
                                      std::uint32_t now) {
    // Before begin() and after the end every datagram is refused, so a late reply cannot alter a
    // finished result.
    if (m_phase == Phase::NotStarted || finished())
        return false;
    std::uint16_t code = 0;
    if (!ReadHeader(data, length, &code))
        return false;
    DEVICE_INFO record{};
    bool decoded = false;
    // Only family-B replies depend on the host's full-function flag; any other code leaves decoded
    // false and the datagram is refused.
    if (code == RSP_DISCOVER_B)
        decoded = DecodeDiscoverReplyB(data, length, fullFunction, record);
    else if (code == RSP_DISCOVER_A)
        decoded = DecodeDiscoverReplyA(data, length, record);
    if (!decoded)
        return false;
    // Any decodable reply counts, even from a device not being verified, since that is what ends
    // the full discovery's closing wait.
    if (m_phase == Phase::FullDiscovery)
        ++m_repliesInDiscovery;
    const auto it = m_byMac.find(macKey(record.Mac));
    if (it == m_byMac.end())
        return false;
    VerifiedDevice& v = m_devices[it->second];
    // A confirmed device keeps its confirming answer and tick; later replies still count as its
    // own but change nothing.
    if (v.Confirmed)
        return true;
    v.Answered = true;
    v.Shown = record;
    if (DeviceShowsSettings(record, v.Settings)) {
        v.Confirmed = true;
        v.ConfirmedAt = now;
        // The last confirmation moves the phase to Finished from whichever phase is current, even
        // in the middle of the full discovery.
        if (++m_confirmed == static_cast<int>(m_devices.size()))
            m_phase = Phase::Finished;
    }
    return true;
}

const VerifiedDevice* VerificationSchedule::find(const std::uint8_t mac[6]) const {
    const auto it = m_byMac.find(macKey(mac));
    // The pointer refers into m_devices and stays valid only until an add() reallocates the
    // vector.
    return it == m_byMac.end() ? nullptr : &m_devices[it->second];
}

}  // namespace netvane
