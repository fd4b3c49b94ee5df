// Discovery and configuration runs against simulated devices on a virtual LAN, with a clock the
// test controls: exact datagrams, destinations and times.
#include <gtest/gtest.h>

#include "app/NetvaneDlg.h"
#include "platform/Pump.h"
#include "protocol/Framing.h"
#include "protocol/SetIp.h"
#include "tests/dialog/VirtualLan.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

sim::DeviceConfig Device(std::uint8_t kind, int lastOctet) {
    sim::DeviceConfig c;
    c.kind = kind;
    const std::uint8_t mac[6] = {0x00, 0x1a, 0x2b,
                                 0x3c, 0x4d, static_cast<std::uint8_t>(lastOctet)};
    std::copy(mac, mac + 6, c.mac);
    const std::uint8_t ip[4] = {10, 0, 0, static_cast<std::uint8_t>(lastOctet)};
    std::copy(ip, ip + 4, c.ip);
    const std::uint8_t gw[4] = {10, 0, 0, 254};
    std::copy(gw, gw + 4, c.gateway);
    c.model = kind == KIND_A ? "NV-A1" : "NV-B2";
    c.name = "dev" + std::to_string(lastOctet);
    return c;
}

std::vector<std::uint8_t> Ack(const std::uint8_t mac[6], std::uint8_t result) {
    std::vector<std::uint8_t> a = {0xFF,   0xFF,   0xC9,   0xD0,   mac[0], mac[1],
                                   mac[2], mac[3], mac[4], mac[5], result, 0};
    a[11] = PacketChecksum(a.data(), 11);
    return a;
}

class RunTiming : public ::testing::Test {
protected:
    // Starts the dialog: its initialisation runs the first discovery at once.
    void Start() {
        t0 = lan.clock.NowMs();
        ASSERT_TRUE(dlg.CreateModeless());
    }

    // Sets the IPv4 address field (1128) of the shown device and presses "&Set IP".
    void SetIpStatic(std::uint32_t address) {
        dlg.SetAddress(1128, address);
        lan.net.ClearSent();
        t0 = lan.clock.NowMs();
        dlg.OnBnClickedSetIp();
    }

    VirtualLan lan;
    CNetvaneDlg dlg;
    std::uint64_t t0 = 0;
};

TEST_F(RunTiming, BroadcastDiscoveryNobodyAnswers) {
    Start();
    const auto& sent = lan.net.Sent();
    ASSERT_EQ(6u, sent.size());
    const std::vector<std::uint8_t> reqA = {0xFF, 0xFF, 0x59, 0x40, 0x97};
    const std::vector<std::uint8_t> reqB = {0xFF, 0xFF, 0x45, 0x4E, 0x91};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t0 + 150u * i, sent[i].timeMs);
        EXPECT_EQ(kBroadcast, sent[i].to.address);
        EXPECT_EQ(i < 3 ? PORT_A : PORT_B, sent[i].to.port);
        EXPECT_EQ(i < 3 ? reqA : reqB, sent[i].bytes);
    }
    // Passes of 900 ms, then the whole closing wait of 20 x 200 ms.
    EXPECT_EQ(t0 + 900 + 4000, lan.clock.NowMs());
    EXPECT_EQ(0, dlg.m_nDeviceCount);
    EXPECT_EQ(-1, dlg.m_nSelected);
    EXPECT_EQ(0, dlg.m_bBusy);
    EXPECT_FALSE(dlg.GetDlgItem(1126)->IsWindowEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(1127)->IsWindowEnabled());
    for (int id : {1125, 1, 1124, 1015, 1031})
        EXPECT_TRUE(dlg.GetDlgItem(id)->IsWindowEnabled()) << id;
    EXPECT_TRUE(lan.boxes.empty());
}

TEST_F(RunTiming, AnswerDuringPassAEndsRunWithoutClosingWait) {
    lan.devices.Add(Device(KIND_A, 21));
    lan.devices.Add(Device(KIND_B4, 22));
    lan.devices.Add(Device(KIND_B6, 23));
    Start();
    EXPECT_EQ(t0 + 900, lan.clock.NowMs());
    ASSERT_EQ(3, dlg.m_nDeviceCount);  // each device once, though it answered three requests
    EXPECT_EQ(KIND_A, dlg.m_Devices[0].Kind);
    EXPECT_EQ(0, dlg.m_nSelected);
    EXPECT_TRUE(dlg.GetDlgItem(1126)->IsWindowEnabled());
    EXPECT_EQ(3, dlg.ListGetItemCount(1127));
}

TEST_F(RunTiming, ClosingWaitEndsAtFirstRecord) {
    auto late = Device(KIND_A, 30);
    late.replyDelayMs = 2000;
    lan.devices.Add(late);
    Start();
    // The first reply lands at 2000 ms, inside the period 1900-2100 of the closing wait.
    EXPECT_EQ(t0 + 2100, lan.clock.NowMs());
    EXPECT_EQ(1, dlg.m_nDeviceCount);
}

TEST_F(RunTiming, SweepSendsToEveryHostOfTheSubnet) {
    Start();
    lan.devices.Add(Device(KIND_B6, 77));
    dlg.SetAddress(1128, Ip(10, 0, 0, 0));
    dlg.SetAddress(1131, 0);
    lan.net.ClearSent();
    t0 = lan.clock.NowMs();
    dlg.OnBnClickedEnumerate();
    const auto& sent = lan.net.Sent();
    ASSERT_EQ(510u + 765u, sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const bool passA = i < 510;
        const int host = passA ? 1 + static_cast<int>(i / 2) : 1 + static_cast<int>((i - 510) / 3);
        ASSERT_EQ(Ip(10, 0, 0, host), sent[i].to.address) << i;
        ASSERT_EQ(passA ? PORT_A : PORT_B, sent[i].to.port) << i;
        ASSERT_EQ(t0 + 10 * i, sent[i].timeMs) << i;
    }
    // 12.75 s of pumping; the device answered, so there is no closing wait.
    EXPECT_EQ(t0 + 12750, lan.clock.NowMs());
    ASSERT_EQ(1, dlg.m_nDeviceCount);
    EXPECT_EQ(77, dlg.m_Devices[0].IpAddress[3]);
}

TEST_F(RunTiming, ModeDecision) {
    struct Case {
        const char* name;
        std::uint32_t address, mask;
        std::size_t datagrams;
    } cases[] = {
        {"x.y.z.0 with 0.0.0.0 sweeps", Ip(192, 168, 1, 0), 0, 1275},
        {"mask 255.255.255.0 broadcasts", Ip(192, 168, 1, 0), Ip(255, 255, 255, 0), 6},
        {"0.0.0.0 broadcasts", 0, 0, 6},
        {"last octet not 0 broadcasts", Ip(10, 0, 0, 5), 0, 6},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.SetAddress(1128, c.address);
        dlg.SetAddress(1131, c.mask);
        lan.net.ClearSent();
        dlg.OnBnClickedEnumerate();
        EXPECT_EQ(c.datagrams, lan.net.Sent().size());
    }
}

TEST_F(RunTiming, EachRunSendsFromANewPort) {
    Start();
    const auto firstPort = lan.net.Sent().front().from.port;
    lan.net.ClearSent();
    dlg.OnBnClickedEnumerate();
    EXPECT_NE(firstPort, lan.net.Sent().front().from.port);
    EXPECT_EQ(1, lan.net.OpenSocketCount());
}

TEST_F(RunTiming, SilentDeviceGetsThreeDatagramsThenFails) {
    auto d = Device(KIND_B6, 40);
    d.ack = sim::AckBehaviour::Silent;
    lan.devices.Add(d);
    Start();
    ASSERT_EQ(1, dlg.m_nDeviceCount);
    SetIpStatic(Ip(10, 0, 0, 41));
    const auto& sent = lan.net.Sent();
    ASSERT_EQ(3u, sent.size());
    const std::uint64_t times[] = {0, 500, 1500};
    const std::uint32_t to[] = {kBroadcast, kBroadcast, Ip(10, 0, 0, 40)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t0 + times[i], sent[i].timeMs);
        EXPECT_EQ(to[i], sent[i].to.address);
        EXPECT_EQ(PORT_B, sent[i].to.port);
        EXPECT_EQ(97u, sent[i].bytes.size());
    }
    EXPECT_EQ(t0 + 3000, lan.clock.NowMs());
    EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, dlg.m_Devices[0].Status);
    EXPECT_EQ(0, dlg.m_bBusy);
    EXPECT_TRUE(lan.boxes.empty());
}

TEST_F(RunTiming, AcceptedFirstDatagramWaitsTwelveSecondsAndRediscovers) {
    lan.devices.Add(Device(KIND_B4, 50));
    Start();
    SetIpStatic(Ip(10, 0, 0, 51));
    const auto& sent = lan.net.Sent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(24u, sent[0].bytes.size());
    // The next datagram is already the rediscovery, 300 x 40 ms after the acknowledgement.
    EXPECT_EQ(t0 + 12000, sent[1].timeMs);
    EXPECT_EQ(5u, sent[1].bytes.size());
    ASSERT_EQ(1, dlg.m_nDeviceCount);
    EXPECT_EQ(51, dlg.m_Devices[0].IpAddress[3]);
    EXPECT_EQ(0, dlg.ProgressGetPos(1129));
    EXPECT_TRUE(dlg.GetDlgItem(1126)->IsWindowEnabled());
    EXPECT_EQ(0, dlg.m_bBusy);
}

TEST_F(RunTiming, RefusalDuringSecondWaitStopsAtOnce) {
    auto d = Device(KIND_A, 60);
    d.ack = sim::AckBehaviour::Refuse;
    d.ackDelayMs = 700;  // the answer to the first datagram arrives while the second waits
    lan.devices.Add(d);
    Start();
    SetIpStatic(Ip(10, 0, 0, 61));
    EXPECT_EQ(2u, lan.net.Sent().size());
    EXPECT_EQ(99u, lan.net.Sent()[0].bytes.size());
    EXPECT_EQ(t0 + 700, lan.clock.NowMs());
    EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, dlg.m_Devices[0].Status);
}

TEST_F(RunTiming, DamagedAcknowledgementEndsRunAtOnce) {
    auto d = Device(KIND_B6, 70);
    d.ack = sim::AckBehaviour::Damaged;
    lan.devices.Add(d);
    Start();
    SetIpStatic(Ip(10, 0, 0, 71));
    EXPECT_EQ(1u, lan.net.Sent().size());
    EXPECT_EQ(t0, lan.clock.NowMs());
    EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, dlg.m_Devices[0].Status);
}

TEST_F(RunTiming, StrayDatagramsBeforeTheAcknowledgementDoNotDecideTheRun) {
    auto d = Device(KIND_B6, 72);
    d.ackDelayMs = 300;
    lan.devices.Add(d);
    Start();
    const std::uint8_t other[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x98};
    auto damaged = Ack(other, 0);
    ++damaged[11];
    const std::uint64_t now = lan.clock.NowMs();
    lan.InjectAt(now + 100, {0xFF, 0xFF, 0xC9, 0xD0});  // too short to name a device
    lan.InjectAt(now + 200, damaged);                   // damaged, and another device's
    SetIpStatic(Ip(10, 0, 0, 73));
    // The device's own acceptance at 300 ms decides: one request, then the rediscovery
    // 12 s later.
    const auto& sent = lan.net.Sent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(97u, sent[0].bytes.size());
    EXPECT_EQ(t0 + 300 + 12000, sent[1].timeMs);
    EXPECT_EQ(5u, sent[1].bytes.size());
    ASSERT_EQ(1, dlg.m_nDeviceCount);
    EXPECT_EQ(73, dlg.m_Devices[0].IpAddress[3]);
    EXPECT_TRUE(lan.boxes.empty());
}

TEST_F(RunTiming, AcknowledgementsOfOtherDevicesChangeNothing) {
    auto d = Device(KIND_B6, 80);
    d.ack = sim::AckBehaviour::Silent;
    lan.devices.Add(d);
    Start();
    const std::uint8_t other[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x99};
    const std::uint64_t now = lan.clock.NowMs();
    lan.InjectAt(now + 100, Ack(other, 0));
    lan.InjectAt(now + 600, Ack(other, 0));
    SetIpStatic(Ip(10, 0, 0, 81));
    EXPECT_EQ(3u, lan.net.Sent().size());
    EXPECT_EQ(t0 + 3000, lan.clock.NowMs());
    EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, dlg.m_Devices[0].Status);
}

TEST_F(RunTiming, StaleAcknowledgementBeforeTheRunHasNoEffect) {
    auto d = Device(KIND_B6, 90);
    d.ack = sim::AckBehaviour::Silent;
    lan.devices.Add(d);
    Start();
    // An acknowledgement of this very device arrives while nothing waits for it.
    lan.InjectAt(lan.clock.NowMs(), Ack(d.mac, 0));
    platform::DispatchPending();
    platform::WaitAndDispatch(10);
    SetIpStatic(Ip(10, 0, 0, 91));
    EXPECT_EQ(3u, lan.net.Sent().size());
    EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, dlg.m_Devices[0].Status);
}

TEST_F(RunTiming, LockedDeviceIsNeverConfigured) {
    auto d = Device(KIND_B6, 95);
    d.locked = true;
    lan.devices.Add(d);
    Start();
    ASSERT_EQ(1, dlg.m_nDeviceCount);
    EXPECT_FALSE(dlg.GetDlgItem(1126)->IsWindowEnabled());
    SetIpStatic(Ip(10, 0, 0, 96));
    EXPECT_TRUE(lan.net.Sent().empty());
    EXPECT_EQ(STATUS_FOUND | STATUS_SELECTED, dlg.m_Devices[0].Status);
}

TEST_F(RunTiming, LockedDeviceFirstAfterSuccessfulRunKeepsSetIpDisabled) {
    auto locked = Device(KIND_B6, 5);
    locked.locked = true;
    lan.devices.Add(locked);
    lan.devices.Add(Device(KIND_B6, 6));
    Start();
    ASSERT_EQ(2, dlg.m_nDeviceCount);
    // Configure the open device (second row); the rediscovery shows the locked one first.
    ASSERT_TRUE(dlg.m_Devices[0].Locked);
    dlg.ShowDevice(1);
    SetIpStatic(Ip(10, 0, 0, 7));
    ASSERT_EQ(2, dlg.m_nDeviceCount);
    ASSERT_TRUE(dlg.m_Devices[0].Locked);
    // The configured device stays shown; the locked one, selected next, cannot be configured.
    ASSERT_EQ(1, dlg.m_nSelected);
    EXPECT_TRUE(dlg.GetDlgItem(1126)->IsWindowEnabled());
    ASSERT_TRUE(platform::testing::ClickListRow(dlg, 1127, 0));
    ASSERT_EQ(0, dlg.m_nSelected);
    EXPECT_FALSE(dlg.GetDlgItem(1126)->IsWindowEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(1125)->IsWindowEnabled());
}

}  // namespace

namespace {

// A run pumps messages without the dialog's keyboard handling: Escape and Enter pressed while it
// waits cannot end the dialog in the middle of the run.
TEST_F(RunTiming, EscapeAndEnterDuringARunDoNothing) {
    Start();
    int result = 0;
    lan.clock.ScheduleIn(200, [this] { platform::testing::PressKey(dlg, "Escape"); });
    lan.clock.ScheduleIn(300, [this] { platform::testing::PressKey(dlg, "Return"); });
    dlg.OnBnClickedEnumerate();
    EXPECT_FALSE(platform::testing::DialogEnded(dlg, &result));
    platform::testing::PressKey(dlg, "Escape");
    EXPECT_TRUE(platform::testing::DialogEnded(dlg, &result));
    EXPECT_EQ(IDCANCEL, result);
}

}  // namespace
