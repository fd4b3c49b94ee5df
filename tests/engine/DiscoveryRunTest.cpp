// The discovery schedule on a test clock: exact datagrams, destinations and times of both modes,
// and the closing wait that the first record or a request for a new run ends; the schedule walked
// by hand on a plain integer clock, as a timer walks it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/DiscoveryRun.h"
#include "protocol/Framing.h"
#include "tests/engine/FakeRunHost.h"
#include "tests/engine/ScheduleRecorder.h"

namespace netvane {
namespace {

using testing::FakeRunHost;
using testing::ScheduleRecorder;

constexpr std::uint32_t Ip(int a, int b, int c, int d) {
    return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) |
           std::uint32_t(d);
}

const std::vector<std::uint8_t> kRequestA = {0xFF, 0xFF, 0x59, 0x40, 0x97};
const std::vector<std::uint8_t> kRequestB = {0xFF, 0xFF, 0x45, 0x4E, 0x91};

// A reply that the intake took in: one more record in the table.
void AddRecord(CDeviceTable& table, std::uint8_t last) {
    DEVICE_INFO d;
    std::memset(&d, 0, sizeof d);
    d.Mac[5] = last;
    d.IpAddress[3] = last;
    table.Append(d, [](int, const DEVICE_INFO&) {});
}

class DiscoveryRun : public ::testing::Test {
protected:
    std::unique_ptr<CDeviceTable> table = std::make_unique<CDeviceTable>();
    FakeRunHost host;
};

TEST(DiscoveryPlan, SweepOnlyForAnAddressEndingInZeroWithMaskZero) {
    struct Case {
        const char* name;
        std::uint32_t address, mask;
        bool sweep;
        std::uint32_t subnet;
    } cases[] = {
        {"192.168.1.0 with 0.0.0.0 sweeps", Ip(192, 168, 1, 0), 0, true, Ip(192, 168, 1, 0)},
        {"mask 255.255.255.0 broadcasts", Ip(192, 168, 1, 0), Ip(255, 255, 255, 0), false, 0},
        {"0.0.0.0 broadcasts", 0, 0, false, 0},
        {"last octet not 0 broadcasts", Ip(10, 0, 0, 5), 0, false, 0},
        {"10.0.0.0 with 0.0.0.0 sweeps", Ip(10, 0, 0, 0), 0, true, Ip(10, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DiscoveryPlan plan = PlanDiscovery(c.address, c.mask);
        EXPECT_EQ(c.sweep, plan.Sweep);
        EXPECT_EQ(c.subnet, plan.Subnet);
    }
}

TEST_F(DiscoveryRun, BroadcastsThreeTimesPerFamilyThenWaitsFourSecondsForNobody) {
    RunDiscovery(PlanDiscovery(0, 0), host, host, *table, host);
    const auto& sent = host.Sent();
    ASSERT_EQ(6u, sent.size());
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(150u * i, sent[i].timeMs);
        EXPECT_EQ(BROADCAST_ADDRESS, sent[i].address);
        EXPECT_EQ(i < 3 ? PORT_A : PORT_B, sent[i].port);
        EXPECT_EQ(i < 3 ? kRequestA : kRequestB, sent[i].bytes);
    }
    // Passes of 900 ms, then all 20 periods of 200 ms.
    EXPECT_EQ(std::vector<std::string>{"900 passes done"}, host.Log());
    EXPECT_EQ(900u + 4000u, host.Now());
}

TEST_F(DiscoveryRun, ARecordFromThePassesMeansNoClosingWait) {
    host.At(40, [this] { AddRecord(*table, 1); });
    RunDiscovery(PlanDiscovery(0, 0), host, host, *table, host);
    EXPECT_EQ(6u, host.Sent().size());  // the passes run to the end all the same
    EXPECT_EQ(900u, host.Now());
}

TEST_F(DiscoveryRun, ClosingWaitEndsAtTheEndOfThePeriodOfTheFirstRecord) {
    struct Case {
        const char* name;
        std::uint64_t recordAt;
        std::uint64_t endsAt;
    } cases[] = {
        {"first period", 950, 1100},
        {"middle period", 2000, 2100},
        {"last period", 4850, 4900},
        {"after the wait", 5000, 4900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table = std::make_unique<CDeviceTable>();
        FakeRunHost h;
        h.At(c.recordAt, [this] { AddRecord(*table, 1); });
        RunDiscovery(PlanDiscovery(0, 0), h, h, *table, h);
        EXPECT_EQ(c.endsAt, h.Now());
    }
}

TEST_F(DiscoveryRun, SweepAsksEveryHostOfTheSubnetTenMillisecondsApart) {
    host.At(30, [this] { AddRecord(*table, 77); });
    RunDiscovery(PlanDiscovery(Ip(192, 168, 1, 0), 0), host, host, *table, host);
    const auto& sent = host.Sent();
    ASSERT_EQ(510u + 765u, sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const bool passA = i < 510;
        const int h = passA ? 1 + static_cast<int>(i / 2) : 1 + static_cast<int>((i - 510) / 3);
        ASSERT_EQ(Ip(192, 168, 1, h), sent[i].address) << i;
        ASSERT_EQ(passA ? PORT_A : PORT_B, sent[i].port) << i;
        ASSERT_EQ(passA ? kRequestA : kRequestB, sent[i].bytes) << i;
        ASSERT_EQ(10u * i, sent[i].timeMs) << i;
    }
    // 12.75 s of pumping; a record came in, so there is no closing wait.
    EXPECT_EQ(12750u, host.Now());

    // Progress names each host as its first request goes out, then the end of the passes.
    const auto& log = host.Log();
    ASSERT_EQ(2u * 255u + 1u, log.size());
    EXPECT_EQ("0 sweep A 1/255", log[0]);
    EXPECT_EQ("20 sweep A 2/255", log[1]);
    EXPECT_EQ("5080 sweep A 255/255", log[254]);
    EXPECT_EQ("5100 sweep B 1/255", log[255]);
    EXPECT_EQ("12720 sweep B 255/255", log[509]);
    EXPECT_EQ("12750 passes done", log[510]);
}

TEST_F(DiscoveryRun, SweepWithNobodyAnsweringEndsWithTheClosingWait) {
    RunDiscovery(PlanDiscovery(Ip(10, 0, 0, 0), 0), host, host, *table, host);
    EXPECT_EQ(1275u, host.Sent().size());
    EXPECT_EQ(12750u + 4000u, host.Now());
}

// A host that counts how often the run asks whether a new discovery was requested.
class AskingHost : public FakeRunHost {
public:
    bool requested = false;
    int asks = 0;
    bool NewDiscoveryRequested() override {
        ++asks;
        return requested;
    }
};

constexpr std::uint64_t kNoTime = ~std::uint64_t{0};

// The question is asked before each period, only while the table is empty, never after the last.
TEST(DiscoveryRunClosingWait, AsksForANewRunBeforeEachPeriodOfAnEmptyTable) {
    struct Case {
        const char* name;
        std::uint64_t recordAt, requestAt;
        std::uint64_t endsAt;
        int asks;
    } cases[] = {
        {"nobody answers", kNoTime, kNoTime, 4900, 20},
        {"new run asked for during the fourth period", kNoTime, 1450, 1500, 4},
        {"record from the passes", 40, kNoTime, 900, 0},
        {"record at 2000 ms", 2000, kNoTime, 2100, 6},
        {"new run asked for after the wait", kNoTime, 5000, 4900, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDeviceTable table;
        AskingHost h;
        if (c.recordAt != kNoTime)
            h.At(c.recordAt, [&table] { AddRecord(table, 1); });
        if (c.requestAt != kNoTime)
            h.At(c.requestAt, [&h] { h.requested = true; });
        RunDiscovery(PlanDiscovery(0, 0), h, h, table, h);
        EXPECT_EQ(c.endsAt, h.Now());
        EXPECT_EQ(c.asks, h.asks);
        EXPECT_EQ(6u, h.Sent().size());
    }
}

TEST(DiscoveryRunClosingWait, PassesAndClosingWaitRunAlone) {
    CDeviceTable table;
    AskingHost h;
    RunDiscoveryPasses(PlanDiscovery(0, 0), h, h, h);
    EXPECT_EQ(900u, h.Now());
    EXPECT_EQ(6u, h.Sent().size());
    EXPECT_TRUE(h.Log().empty());  // the end of the passes is the caller's to report
    EXPECT_EQ(0, h.asks);

    RunClosingWait(table, h);
    EXPECT_EQ(900u + 4000u, h.Now());
    EXPECT_EQ(6u, h.Sent().size());
    EXPECT_EQ(20, h.asks);

    AddRecord(table, 1);
    RunClosingWait(table, h);
    EXPECT_EQ(900u + 4000u, h.Now());  // a table with records ends it at once
    EXPECT_EQ(20, h.asks);
}

// --- The schedule walked by hand -----------------------------------------------------------

constexpr std::uint32_t kNever = ~std::uint32_t{0};

// Calls advance() at each deadline, as a timer does, until the run ends. The table holds records
// from `recordsAt` ms after `t0` on; a new run is asked for from `newRunAt` on.
void Walk(DiscoverySchedule& schedule, ScheduleRecorder& rec, std::uint32_t t0,
          std::uint32_t recordsAt = kNever, std::uint32_t newRunAt = kNever) {
    rec.SetOrigin(t0);
    rec.now = t0;
    for (int calls = 0; !schedule.finished(); ++calls) {
        ASSERT_LT(calls, 5000) << "the schedule does not end";
        const std::uint32_t ms = rec.now - t0;
        schedule.advance(rec.now, rec, rec, ms >= recordsAt, ms >= newRunAt);
        if (!schedule.finished()) {
            ASSERT_NE(rec.now, schedule.deadline()) << "a deadline that is already due";
            rec.now = schedule.deadline();
        }
    }
}

// Starts at 0, just below the wrap-around (it comes during the passes), and later below it (it
// comes during the closing wait).
const std::uint32_t kStarts[] = {0, 0xFFFFFF00u, 0xFFFFFFFFu - 2000u};

TEST(DiscoverySchedule, BroadcastSendsAtFixedTimesAndEndsTheClosingWaitAtAPeriodBoundary) {
    struct Case {
        const char* name;
        std::uint32_t recordsAt, newRunAt;
        std::uint32_t endsAt;
    } cases[] = {
        {"nobody answers: all 20 periods", kNever, kNever, 4900},
        {"records from the passes: no closing wait", 40, kNever, 900},
        {"reply at 2000 ms ends at 2100", 2000, kNever, 2100},
        {"reply right at a period's start", 1100, kNever, 1100},
        {"reply in the last period", 4850, kNever, 4900},
        {"new run asked for at 1450 ms", kNever, 1450, 1500},
        {"new run asked for during the passes", kNever, 100, 900},
    };
    for (std::uint32_t t0 : kStarts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", start " + std::to_string(t0));
            DiscoverySchedule schedule(PlanDiscovery(0, 0), t0);
            EXPECT_EQ(t0, schedule.deadline());
            ScheduleRecorder rec;
            Walk(schedule, rec, t0, c.recordsAt, c.newRunAt);
            EXPECT_EQ(c.endsAt, rec.now - t0);

            const auto& sent = rec.Sent();
            ASSERT_EQ(6u, sent.size());
            for (std::uint32_t i = 0; i < 6; ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(t0 + 150 * i, sent[i].tick);
                EXPECT_EQ(BROADCAST_ADDRESS, sent[i].address);
                EXPECT_EQ(i < 3 ? PORT_A : PORT_B, sent[i].port);
                EXPECT_EQ(i < 3 ? kRequestA : kRequestB, sent[i].bytes);
            }
            ASSERT_EQ(7u, rec.Log().size());
            EXPECT_EQ("900 passes done", rec.Log().back());
        }
    }
}

TEST(DiscoverySchedule, SweepSendsEveryRequestTenMillisecondsApartEachHostAnnouncedFirst) {
    const std::uint32_t t0 = 0xFFFFF000u;  // wraps 4096 ms into pass A
    const std::uint32_t subnet = Ip(192, 168, 1, 0);
    DiscoverySchedule schedule(PlanDiscovery(subnet, 0), t0);
    ScheduleRecorder rec;
    Walk(schedule, rec, t0, 30);
    EXPECT_EQ(12750u, rec.now - t0);  // a record came in: no closing wait

    std::vector<std::string> expected;
    std::uint32_t ms = 0;
    struct Pass {
        const char* name;
        int perHost;
        std::uint16_t port;
    };
    for (const Pass& pass : {Pass{"A", 2, PORT_A}, Pass{"B", 3, PORT_B}}) {
        for (int h = 1; h <= 255; ++h) {
            expected.push_back(std::to_string(ms) + " sweep " + pass.name + " " +
                               std::to_string(h) + "/255");
            for (int n = 0; n < pass.perHost; ++n, ms += 10)
                expected.push_back(std::to_string(ms) + " send " +
                                   std::to_string(subnet | std::uint32_t(h)) + ":" +
                                   std::to_string(pass.port));
        }
    }
    expected.push_back("12750 passes done");
    EXPECT_EQ(expected, rec.Log());

    const auto& sent = rec.Sent();
    ASSERT_EQ(1275u, sent.size());
    for (std::uint32_t i = 0; i < sent.size(); ++i) {
        ASSERT_EQ(t0 + 10 * i, sent[i].tick) << i;
        ASSERT_EQ(i < 510 ? kRequestA : kRequestB, sent[i].bytes) << i;
    }
}

TEST(DiscoverySchedule, SweepWithNobodyAnsweringEndsAfterTheClosingWait) {
    DiscoverySchedule schedule(PlanDiscovery(Ip(10, 0, 0, 0), 0), 5);
    ScheduleRecorder rec;
    Walk(schedule, rec, 5);
    EXPECT_EQ(1275u, rec.Sent().size());
    EXPECT_EQ(12750u + 4000u, rec.now - 5);
}

// A timer that fires late: the calls catch up in order, and what follows keeps the times it was
// due at, not the late ones.
TEST(DiscoverySchedule, LateAdvanceCatchesUpInOrderFromTheScheduledTimes) {
    const std::uint32_t t0 = 0xFFFFFF80u;
    DiscoverySchedule schedule(PlanDiscovery(0, 0), t0);
    ScheduleRecorder rec;
    rec.SetOrigin(t0);

    rec.now = t0 + 500;
    schedule.advance(rec.now, rec, rec, false, false);
    const std::string a = std::to_string(BROADCAST_ADDRESS) + ":" + std::to_string(PORT_A);
    const std::string b = std::to_string(BROADCAST_ADDRESS) + ":" + std::to_string(PORT_B);
    EXPECT_EQ((std::vector<std::string>{"500 send " + a, "500 send " + a, "500 send " + a,
                                        "500 send " + b}),
              rec.Log());
    EXPECT_EQ(t0 + 600, schedule.deadline());

    rec.now = t0 + 599;  // early: nothing happens
    schedule.advance(rec.now, rec, rec, true, true);
    EXPECT_EQ(4u, rec.Log().size());
    EXPECT_EQ(t0 + 600, schedule.deadline());

    rec.now = t0 + 1000;  // the sends of 600 and 750, the passes' end at 900, its check
    schedule.advance(rec.now, rec, rec, false, false);
    ASSERT_EQ(7u, rec.Log().size());
    EXPECT_EQ("1000 send " + b, rec.Log()[4]);
    EXPECT_EQ("1000 send " + b, rec.Log()[5]);
    EXPECT_EQ("1000 passes done", rec.Log()[6]);
    EXPECT_FALSE(schedule.finished());
    EXPECT_EQ(t0 + 1100, schedule.deadline());

    rec.now = t0 + 60000;  // every period at once
    schedule.advance(rec.now, rec, rec, false, false);
    EXPECT_TRUE(schedule.finished());
    EXPECT_EQ(7u, rec.Log().size());

    // Late with records: the passes all the same, then the end at the first check.
    DiscoverySchedule found(PlanDiscovery(0, 0), t0);
    ScheduleRecorder rec2;
    rec2.now = t0 + 3000;
    found.advance(rec2.now, rec2, rec2, true, false);
    EXPECT_TRUE(found.finished());
    ASSERT_EQ(6u, rec2.Sent().size());
    EXPECT_EQ(PORT_A, rec2.Sent()[2].port);
    EXPECT_EQ(PORT_B, rec2.Sent()[3].port);

    // A late sweep still announces each host before its requests.
    DiscoverySchedule sweep(PlanDiscovery(Ip(10, 1, 2, 0), 0), t0);
    ScheduleRecorder rec3;
    rec3.SetOrigin(t0);
    rec3.now = t0 + 35;
    sweep.advance(rec3.now, rec3, rec3, false, false);
    const std::string host1 = std::to_string(Ip(10, 1, 2, 1)) + ":" + std::to_string(PORT_A);
    const std::string host2 = std::to_string(Ip(10, 1, 2, 2)) + ":" + std::to_string(PORT_A);
    EXPECT_EQ(
        (std::vector<std::string>{"35 sweep A 1/255", "35 send " + host1, "35 send " + host1,
                                  "35 sweep A 2/255", "35 send " + host2, "35 send " + host2}),
        rec3.Log());
    EXPECT_EQ(t0 + 40, sweep.deadline());
}

TEST(DiscoverySchedule, AdvanceBeforeTheDeadlineOrAfterTheEndDoesNothing) {
    const std::uint32_t t0 = 3;  // a tick before the start lies across the wrap-around
    DiscoverySchedule schedule(PlanDiscovery(0, 0), t0);
    ScheduleRecorder rec;
    for (std::uint32_t early : {t0 - 10, t0 - 1}) {
        rec.now = early;
        schedule.advance(rec.now, rec, rec, true, true);
    }
    EXPECT_TRUE(rec.Log().empty());
    EXPECT_EQ(t0, schedule.deadline());

    rec.now = t0;
    schedule.advance(rec.now, rec, rec, false, false);
    rec.now = t0 + 149;
    schedule.advance(rec.now, rec, rec, false, false);
    EXPECT_EQ(1u, rec.Sent().size());
    EXPECT_EQ(t0 + 150, schedule.deadline());

    rec.now = t0 + 900;
    schedule.advance(rec.now, rec, rec, true, false);
    ASSERT_TRUE(schedule.finished());
    const std::size_t entries = rec.Log().size();
    rec.now = t0 + 90000;
    schedule.advance(rec.now, rec, rec, false, false);
    EXPECT_EQ(entries, rec.Log().size());
}

TEST(DiscoverySchedule, ClosingWaitAloneSendsAndReportsNothing) {
    struct Case {
        const char* name;
        std::uint32_t recordsAt;
        std::uint32_t endsAt;
    } cases[] = {
        {"nobody answers", kNever, 4000},
        {"records already", 0, 0},
        {"record at 450 ms", 450, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t t0 = 0xFFFFFFF0u;
        DiscoverySchedule schedule = DiscoverySchedule::closingWait(t0);
        ScheduleRecorder rec;
        Walk(schedule, rec, t0, c.recordsAt);
        EXPECT_EQ(c.endsAt, rec.now - t0);
        EXPECT_TRUE(rec.Log().empty());
    }
}

}  // namespace
}  // namespace netvane
