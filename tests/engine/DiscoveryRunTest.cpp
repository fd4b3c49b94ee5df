// The discovery schedule on a test clock: exact datagrams, destinations and times of both modes,
// and the closing wait that the first record ends.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/DiscoveryRun.h"
#include "protocol/Framing.h"
#include "tests/engine/FakeRunHost.h"

namespace netvane {
namespace {

using testing::FakeRunHost;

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

}  // namespace
}  // namespace netvane
