// The batch schedule on a test clock: what goes out when, and how acknowledgements end jobs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "engine/BatchConfig.h"
#include "protocol/Framing.h"

using namespace netvane;

namespace {

// One datagram the batch sent: when, counted from the start of the test clock, to which IPv4
// address, and the last MAC byte of the device it was for.
struct Sent {
    std::uint32_t At;
    std::uint32_t To;
    std::uint8_t MacLast;
};

// A clock the test owns and a network of scripted devices: device `last` acknowledges its n-th
// request (1-based) with `result` after `delay` ms, or never.
class TestLink : public ITransport, public IClock, public IBatchWait {
public:
    // OnAttempt is matched against the device's 1-based count of requests, so only that one
    // request is answered; Delay is counted from its send.
    struct Answer {
        int OnAttempt = 0;  // 0: never
        int Result = 0;     // -1: a damaged acknowledgement
        std::uint32_t Delay = 0;
    };
    // 4096 ms below the wrap-around of the 32-bit millisecond clock, so every schedule crosses it;
    // all times the test records are differences from start, which unsigned arithmetic keeps right
    // across the wrap.
    std::uint32_t now = 0xFFFFF000u;  // close to the wrap-around on purpose
    std::uint32_t start = now;
    std::vector<Sent> sent;
    std::map<std::uint8_t, Answer> answers;
    std::map<std::uint8_t, int> attempts;
    // Keyed by arrival time relative to start rather than by absolute ticks, so the earliest
    // acknowledgement stays first even after the clock has wrapped.
    std::multimap<std::uint32_t, std::vector<std::uint8_t>> inFlight;  // by arrival time

    std::uint32_t TickMs() override { return now; }
    void Send(const std::uint8_t* bytes, int length, std::uint32_t to, std::uint16_t) override {
        // The test takes bytes 4 to 9 of a request as the device's MAC, so byte 9 is its last
        // byte, the key of answers and attempts.
        const std::uint8_t last = bytes[9];
        EXPECT_GE(length, 24);
        sent.push_back({now - start, to, last});
        // The count goes up on every send, answered or not, so a device scripted for its third
        // attempt is silent on the first two.
        const int n = ++attempts[last];
        const auto a = answers.find(last);
        if (a == answers.end() || a->second.OnAttempt != n)
            return;
        // The acknowledgement is four fixed bytes, the six MAC bytes copied from the request, one
        // result byte and a checksum over those eleven: twelve bytes in all.
        std::vector<std::uint8_t> ack = {0xFF, 0xFF, 0xC9, 0xD0};
        ack.insert(ack.end(), bytes + 4, bytes + 10);
        // A negative result goes out as 0 in the result byte; the damage is only in the checksum.
        ack.push_back(static_cast<std::uint8_t>(a->second.Result < 0 ? 0 : a->second.Result));
        ack.push_back(PacketChecksum(ack.data(), 11));
        // Flipping the lowest checksum bit gives an acknowledgement that fails its check, which
        // the batch reports as Damaged.
        if (a->second.Result < 0)
            ack.back() ^= 0x01;
        inFlight.emplace(now - start + a->second.Delay, ack);
    }
    // Plays out the time the batch waits: acknowledgements due before the deadline are delivered
    // in arrival order with the clock moved to each arrival; when OnDatagram returns true the wait
    // ends at that arrival, otherwise the clock ends at the deadline.
    void WaitForBatch(CBatchConfig& batch, std::uint32_t ms) override {
        const std::uint32_t deadline = now + ms;
        // Relative to start, like the keys of inFlight, so the comparison holds across the wrap.
        const std::uint32_t until = deadline - start;
        while (!inFlight.empty() && inFlight.begin()->first <= until) {
            auto it = inFlight.begin();
            now = start + it->first;
            // Copied before the erase, which would otherwise free the bytes OnDatagram reads.
            const auto ack = it->second;
            inFlight.erase(it);
            if (batch.OnDatagram(ack.data(), static_cast<int>(ack.size())))
                return;
        }
        now = deadline;
    }
};

// A record with MAC 02:00:00:00:00:last at 10.42.0.last, so the unicast target of device 7 is
// 0x0A2A0007.
DEVICE_INFO device(std::uint8_t last, std::uint8_t kind = KIND_B6) {
    DEVICE_INFO d{};
    const std::uint8_t mac[6] = {0x02, 0, 0, 0, 0, last};
    std::memcpy(d.Mac, mac, 6);
    const std::uint8_t ip[4] = {10, 42, 0, last};
    std::memcpy(d.IpAddress, ip, 4);
    d.Kind = kind;
    return d;
}

constexpr std::uint32_t kBroadcast = 0xFFFFFFFFu;

}  // namespace

// With no answer the schedule is three sends: broadcasts at 0 and 500 ms, then one to the address
// the device reported at 1500 ms, and the job gives up at 3000 ms, after waits of 500, 1000 and
// 1500 ms.
TEST(BatchConfig, OneSilentDeviceGetsTheSingleRunSchedule) {
    TestLink link;
    CBatchConfig batch;
    batch.Add(device(7), IP_SETTINGS{});
    // The link serves as transport, clock and waiter at once; the progress callback is not looked
    // at here.
    RunBatchConfig(batch, link, link, link, [](int, int) {});
    ASSERT_EQ(3u, link.sent.size());
    EXPECT_EQ(0u, link.sent[0].At);
    EXPECT_EQ(kBroadcast, link.sent[0].To);
    EXPECT_EQ(500u, link.sent[1].At);
    EXPECT_EQ(kBroadcast, link.sent[1].To);
    EXPECT_EQ(1500u, link.sent[2].At);
    EXPECT_EQ(0x0A2A0007u, link.sent[2].To);  // the address the device reported
    EXPECT_EQ(3000u, link.now - link.start);
    EXPECT_EQ(ConfigOutcome::NoAnswer, batch.Jobs()[0].Schedule.Result().Outcome);
}

// Device 1 is answered as each case says and device 2 never is; whatever ends device 1's job,
// device 2 still gets all three sends and ends with no answer. Sends to device 1 stop at the
// answered attempt, and a damaged acknowledgement ends the job too, with code -1.
TEST(BatchConfig, AcknowledgementsEndTheirOwnJobOnly) {
    struct Case {
        const char* name;
        TestLink::Answer answer;
        ConfigOutcome outcome;
        int result;
        std::size_t sends;
    } cases[] = {
        {"accepted at once", {1, 0, 20}, ConfigOutcome::Accepted, 0, 1},
        {"refused on the second", {2, 5, 20}, ConfigOutcome::Refused, 5, 2},
        {"damaged on the first", {1, -1, 20}, ConfigOutcome::Damaged, -1, 1},
        {"accepted on the third", {3, 0, 100}, ConfigOutcome::Accepted, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestLink link;
        link.answers[1] = c.answer;  // device 2 stays silent throughout
        CBatchConfig batch;
        batch.Add(device(1), IP_SETTINGS{});
        batch.Add(device(2), IP_SETTINGS{});
        RunBatchConfig(batch, link, link, link, [](int, int) {});
        EXPECT_EQ(c.outcome, batch.Jobs()[0].Schedule.Result().Outcome);
        EXPECT_EQ(c.result, batch.Jobs()[0].Schedule.Result().Code);
        EXPECT_EQ(ConfigOutcome::NoAnswer, batch.Jobs()[1].Schedule.Result().Outcome);
        EXPECT_EQ(static_cast<int>(c.sends), link.attempts[1]);
        EXPECT_EQ(3, link.attempts[2]);
    }
}

// Every fifth device is silent; the others answer on attempt 1 + i % 3, 30 ms after it, so device
// 4 is answered on its second request and device 3 on its first. All fifty run at once on one pace
// of at least 10 ms between any two datagrams, while each keeps its own schedule of waits.
TEST(BatchConfig, FiftyDevicesShareOnePaceAndKeepTheirOwnWaits) {
    TestLink link;
    CBatchConfig batch;
    for (int i = 1; i <= 50; ++i) {
        batch.Add(device(static_cast<std::uint8_t>(i)), IP_SETTINGS{});
        if (i % 5 != 0)
            link.answers[static_cast<std::uint8_t>(i)] = {1 + i % 3, 0, 30};
    }
    std::vector<int> progress;
    // Progress gets the count of finished jobs and the total; the last call must report all fifty.
    RunBatchConfig(batch, link, link, link, [&](int done, int total) {
        EXPECT_EQ(50, total);
        progress.push_back(done);
    });
    ASSERT_FALSE(link.sent.empty());
    std::map<std::uint8_t, std::vector<Sent>> byDevice;
    // link.sent is in send order, so the pace is checked between neighbours whatever device each
    // was for.
    for (std::size_t i = 0; i < link.sent.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(link.sent[i].At - link.sent[i - 1].At, 10u) << "datagram " << i;
        }
        byDevice[link.sent[i].MacLast].push_back(link.sent[i]);
    }
    // Each device's own sends are then checked: their gaps, their count and the outcome of its
    // job.
    for (const auto& [last, sends] : byDevice) {
        SCOPED_TRACE(static_cast<int>(last));
        // Each retry waits at least its own time-out after the previous send of that device.
        for (std::size_t n = 1; n < sends.size(); ++n)
            EXPECT_GE(sends[n].At - sends[n - 1].At, 500u * n);
        const bool silent = last % 5 == 0;
        // A silent device gets the three sends of the single-run schedule, an answered one exactly
        // as many as the attempt it was answered on.
        EXPECT_EQ(silent ? 3u : static_cast<std::size_t>(1 + last % 3), sends.size());
        // Jobs are in the order they were added, so device last is Jobs()[last - 1].
        EXPECT_EQ(silent ? ConfigOutcome::NoAnswer : ConfigOutcome::Accepted,
                  batch.Jobs()[last - 1u].Schedule.Result().Outcome);
    }
    EXPECT_EQ(50, progress.back());
    // The whole batch takes little more than one device's longest schedule.
    EXPECT_LT(link.now - link.start, 4500u);
}

// The acknowledgement is handed to the batch before RunBatchConfig has sent anything; OnDatagram
// returns false and the job stays pending.
TEST(BatchConfig, AnAcknowledgementOfADeviceNotYetSentToIsIgnored) {
    CBatchConfig batch;
    batch.Add(device(1), IP_SETTINGS{});
    // Eleven bytes with the device's MAC at bytes 4 to 9, followed by their checksum.
    std::vector<std::uint8_t> ack = {0xFF, 0xFF, 0xD9, 0xC7, 0x02, 0, 0, 0, 0, 1, 0};
    ack.push_back(PacketChecksum(ack.data(), 11));
    EXPECT_FALSE(batch.OnDatagram(ack.data(), static_cast<int>(ack.size())));
    EXPECT_EQ(ConfigOutcome::Pending, batch.Jobs()[0].Schedule.Result().Outcome);
}
