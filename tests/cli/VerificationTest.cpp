// The verification after a configuration, on a clock the test owns, against simulated devices
// that are silent while they restart: rounds of rediscovery that end as soon as every device is
// back with its new settings, and the full discovery for those not back by the restart deadline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/BatchConfig.h"
#include "engine/SettingsCheck.h"
#include "engine/SettingsPanelModel.h"
#include "engine/VerificationRun.h"
#include "protocol/DiscoveryReply.h"
#include "protocol/Framing.h"
#include "sim/DeviceModel.h"

using namespace netvane;

namespace {

constexpr std::uint32_t kTool = 0x0A2A0001u;  // 10.42.0.1
constexpr std::uint16_t kToolPort = 50000;

struct Sent {
    std::uint32_t At;  // ms after the start
    std::uint32_t To;
    std::uint16_t Port;
    std::uint16_t Code;
};

// A clock the test owns and a network of simulated devices: what is sent reaches every device at
// once, and what a device answers arrives after its own delay.
class TestNet : public ITransport, public IClock, public IBatchWait, public IVerificationWait {
public:
    std::uint32_t now = 0xFFFFF000u;  // close to the wrap-around on purpose
    const std::uint32_t start = now;
    std::vector<sim::Device> devices;
    std::vector<Sent> sent;
    std::multimap<std::uint32_t, std::vector<std::uint8_t>> inFlight;  // by arrival, after start

    std::uint32_t at() const { return now - start; }
    std::uint32_t TickMs() override { return now; }
    void Send(const std::uint8_t* bytes, int length, std::uint32_t to,
              std::uint16_t port) override {
        std::uint16_t code = 0;
        ReadHeader(bytes, length, &code);
        sent.push_back({at(), to, port, code});
        for (sim::Device& d : devices) {
            for (const sim::Outgoing& o :
                 d.Handle(1000 + at(), bytes, length, kTool, kToolPort, to, port))
                inFlight.emplace(at() + o.delayMs, o.bytes);
        }
    }
    // Delivers what arrives until `deadline` (after the start) to `take`; stops when it says so.
    template <class Take>
    void deliverUntil(std::uint32_t deadline, Take&& take) {
        while (!inFlight.empty() && inFlight.begin()->first <= deadline) {
            const auto it = inFlight.begin();
            now = start + it->first;
            const std::vector<std::uint8_t> bytes = it->second;
            inFlight.erase(it);
            if (take(bytes))
                return;
        }
        now = start + deadline;
    }
    void WaitForBatch(CBatchConfig& batch, std::uint32_t ms) override {
        deliverUntil(at() + ms, [&](const std::vector<std::uint8_t>& b) {
            return batch.OnDatagram(b.data(), static_cast<int>(b.size()));
        });
    }
    void WaitForReplies(VerificationSchedule& schedule, std::uint32_t deadline) override {
        deliverUntil(deadline - start, [&](const std::vector<std::uint8_t>& b) {
            schedule.onDatagram(b.data(), static_cast<int>(b.size()), true, now);
            return schedule.finished();
        });
    }
    // Sends of discovery requests from `from` on (ms after the start).
    std::vector<Sent> discoveryRequests(std::uint32_t from = 0) const {
        std::vector<Sent> out;
        for (const Sent& s : sent) {
            if (s.At >= from && (s.Code == CMD_DISCOVER_A || s.Code == CMD_DISCOVER_B))
                out.push_back(s);
        }
        return out;
    }
};

struct DeviceSetup {
    std::uint8_t kind = KIND_B4;
    std::uint32_t restartMs = 3000;
    sim::AckBehaviour ack = sim::AckBehaviour::Accept;
};

// Devices 10.42.0.11, .12, ... asked to move to 10.42.0.111, .112, ...: discovered, configured
// through the batch on the test's network, then verified.
struct Configured {
    TestNet net;
    CBatchConfig batch;
    std::uint32_t configured = 0;  // when the configuration ended, ms after the start
    std::vector<DEVICE_INFO> records;

    explicit Configured(const std::vector<DeviceSetup>& setups) {
        for (std::size_t i = 0; i < setups.size(); ++i) {
            sim::DeviceConfig c;
            c.kind = setups[i].kind;
            const std::uint8_t mac[6] = {2, 0, 0, 0, 0, static_cast<std::uint8_t>(0x11 + i)};
            std::memcpy(c.mac, mac, 6);
            UnpackIpv4(0x0A2A000Bu + static_cast<std::uint32_t>(i), c.ip);
            c.replyDelayMs = 4;
            c.ackDelayMs = 2;
            c.restartDelayMs = setups[i].restartMs;
            c.ack = setups[i].ack;
            net.devices.emplace_back(c);
        }
        for (const sim::Device& d : net.devices) {
            const std::vector<std::uint8_t> reply = d.DiscoveryReply();
            DEVICE_INFO record{};
            const int length = static_cast<int>(reply.size());
            const bool ok = d.Config().kind == KIND_A
                                ? DecodeDiscoverReplyA(reply.data(), length, record)
                                : DecodeDiscoverReplyB(reply.data(), length, true, record);
            EXPECT_TRUE(ok);
            SettingsForm form = FormForDevice(record);
            form.Ipv4Mode = SettingsForm::Ipv4::Static;
            form.Address = PackIpv4(record.IpAddress) + 100;
            IP_SETTINGS settings;
            EXPECT_EQ("", CheckSettings(record, form, settings));
            batch.Add(record, settings);
            records.push_back(record);
        }
        RunBatchConfig(batch, net, net, net, [](int, int) {});
        configured = net.at();
    }

    // Verifies every job that may have taken its settings; ms after the start when it ended.
    std::uint32_t verify(VerificationSchedule& v) {
        for (const BatchJob& job : batch.Jobs()) {
            if (MayHaveTakenSettings(job.Schedule.Result().Outcome))
                v.add(job.Device, job.Settings);
        }
        IRunSink sink;
        RunVerification(v, net, net, net, sink, [](const VerificationSchedule&) {});
        return net.at();
    }
};

constexpr std::uint32_t kReply = 4;  // the simulated devices' reply delay

}  // namespace

// Every device is confirmed by the first round after its restart, and the run ends with the last
// of them: no fixed wait, no full discovery.
TEST(VerificationRun, EndsAsSoonAsEveryDeviceIsBack) {
    struct Case {
        const char* name;
        std::vector<DeviceSetup> devices;
        std::uint32_t restartWait;
        // When each device is confirmed and the run ends, ms after the configuration.
        std::vector<std::uint32_t> confirmedAfter;
        int rounds;
    } cases[] = {
        {"one device restarting 3 s",
         {{KIND_B4, 3000}},
         DEFAULT_RESTART_WAIT_MS,
         {3000 + kReply},
         7},
        {"back between two rounds", {{KIND_B6, 2100}}, DEFAULT_RESTART_WAIT_MS, {2500 + kReply}, 6},
        {"three kinds, the last back after 4.2 s",
         {{KIND_B4, 1000}, {KIND_A, 4200}, {KIND_B6, 2600}},
         DEFAULT_RESTART_WAIT_MS,
         {1000 + kReply, 4500 + kReply, 3000 + kReply},
         10},
        {"back only for the full discovery after a short restart wait",
         {{KIND_A, 1900}},
         2000,
         {2000 + kReply},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configured run(c.devices);
        VerificationSchedule v(DiscoveryPlan{}, c.restartWait);
        const std::uint32_t end = run.verify(v);
        ASSERT_TRUE(v.finished());
        EXPECT_EQ(static_cast<int>(c.devices.size()), v.confirmedCount());
        std::uint32_t last = 0;
        for (std::size_t i = 0; i < c.devices.size(); ++i) {
            SCOPED_TRACE(i);
            const VerifiedDevice& d = v.devices()[i];
            EXPECT_TRUE(d.Confirmed);
            EXPECT_EQ(PackIpv4(run.records[i].IpAddress) + 100, PackIpv4(d.Shown.IpAddress));
            // The acknowledgements came within a few ms: the restarts began about when the
            // configuration ended.
            EXPECT_EQ(c.confirmedAfter[i], d.ConfirmedAt - run.net.start - run.configured);
            last = std::max(last, d.ConfirmedAt - run.net.start);
        }
        EXPECT_EQ(last, end);
        EXPECT_EQ(c.rounds, v.rounds());
        // Each round asks each family that still has a device to confirm once, by broadcast.
        for (const Sent& s : run.net.discoveryRequests(run.configured)) {
            EXPECT_EQ(BROADCAST_ADDRESS, s.To);
            EXPECT_EQ(0u, (s.At - run.configured) % VERIFY_ROUND_MS) << s.At;
        }
    }
}

// Rounds go out every 500 ms and only for the families still waited for.
TEST(VerificationRun, EachRoundAsksOncePerFamilyStillWaitedFor) {
    Configured run({{KIND_A, 1200}, {KIND_B4, 2200}});
    VerificationSchedule v(DiscoveryPlan{}, DEFAULT_RESTART_WAIT_MS);
    run.verify(v);
    std::vector<std::string> rounds;
    for (const Sent& s : run.net.discoveryRequests(run.configured))
        rounds.push_back(std::to_string(s.At - run.configured) +
                         (s.Code == CMD_DISCOVER_A ? " A" : " B"));
    const std::vector<std::string> expected = {
        "0 A",    "0 B",    "500 A",  "500 B",
        "1000 A", "1000 B", "1500 A", "1500 B",  // the A device answered the round at 1500
        "2000 B", "2500 B"};
    EXPECT_EQ(expected, rounds);
}

// A device that is not back by the restart deadline gets one full discovery (both passes and the
// closing wait, as a discovery run has them) before it counts as not confirmed; the others are
// confirmed meanwhile as usual.
TEST(VerificationRun, ADeviceNotBackByTheDeadlineGetsOneFullDiscovery) {
    struct Case {
        const char* name;
        std::uint32_t restartWait;
        std::uint32_t discoveryAt;  // ms after the configuration
        int rounds;
        bool firstConfirmed;  // the device back after 1 s
        std::uint32_t end;    // ms after the configuration
    } cases[] = {
        // The closing wait ends at its first check: the first device has answered the run.
        {"the default 12 s", DEFAULT_RESTART_WAIT_MS, 12000, 24, true, 12000 + 900},
        {"--restart-wait 1.25: the last round is listened to first", 1250, 1300, 3, true,
         1300 + 900},
        // Nothing answers the passes (both devices restart): the closing wait takes its 4 s.
        {"--restart-wait 0: no rounds", 0, 0, 0, false, 900 + 20 * CLOSING_PERIOD_MS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second device stays silent for an hour; the first is back after 1 s.
        Configured run({{KIND_B6, 1000}, {KIND_B4, 3600000}});
        VerificationSchedule v(DiscoveryPlan{}, c.restartWait);
        EXPECT_EQ(c.end, run.verify(v) - run.configured);
        ASSERT_TRUE(v.finished());
        EXPECT_EQ(c.rounds, v.rounds());
        EXPECT_EQ(c.firstConfirmed, v.devices()[0].Confirmed);
        EXPECT_FALSE(v.devices()[1].Confirmed);
        EXPECT_FALSE(v.devices()[1].Answered);
        std::vector<std::uint32_t> passTimes;
        for (const Sent& s : run.net.discoveryRequests(run.configured + c.discoveryAt)) {
            passTimes.push_back(s.At - run.configured - c.discoveryAt);
            EXPECT_EQ(passTimes.size() <= 3 ? CMD_DISCOVER_A : CMD_DISCOVER_B, s.Code);
        }
        // Pass A then pass B, three requests each, 150 ms apart.
        EXPECT_EQ((std::vector<std::uint32_t>{0, 150, 300, 450, 600, 750}), passTimes);
    }
}

// The full discovery's closing wait waits its 4 s when no device at all answers, as a discovery
// run does; and a device that answers with other settings than it was asked is not confirmed.
TEST(VerificationRun, ADeviceShowingOtherSettingsIsNotConfirmed) {
    // A silent acknowledgement (the device never takes the request): no answer, then verified.
    Configured run({{KIND_B4, 500, sim::AckBehaviour::Silent}});
    EXPECT_EQ(ConfigOutcome::NoAnswer, run.batch.Jobs()[0].Schedule.Result().Outcome);
    VerificationSchedule v(DiscoveryPlan{}, 2000);
    const std::uint32_t end = run.verify(v) - run.configured;
    EXPECT_FALSE(v.devices()[0].Confirmed);
    EXPECT_TRUE(v.devices()[0].Answered);
    EXPECT_EQ(PackIpv4(run.records[0].IpAddress), PackIpv4(v.devices()[0].Shown.IpAddress));
    EXPECT_EQ(2000u + 900u, end);  // it answered the full discovery: no closing wait

    Configured gone({{KIND_B4, 3600000}});
    VerificationSchedule w(DiscoveryPlan{}, 1000);
    EXPECT_EQ(1000u + 900u + 20u * CLOSING_PERIOD_MS, gone.verify(w) - gone.configured);
    EXPECT_FALSE(w.devices()[0].Answered);
}

// Nothing to verify: finished at once, nothing sent.
TEST(VerificationRun, NothingToVerifySendsNothing) {
    Configured run({{KIND_B4, 1000, sim::AckBehaviour::Refuse}});
    VerificationSchedule v(DiscoveryPlan{}, DEFAULT_RESTART_WAIT_MS);
    EXPECT_EQ(run.configured, run.verify(v));
    EXPECT_TRUE(v.finished());
    EXPECT_TRUE(run.net.discoveryRequests(run.configured).empty());
}
