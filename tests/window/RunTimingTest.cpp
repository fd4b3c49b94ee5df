// Discovery and configuration runs of the window against simulated devices on a virtual LAN,
// with a clock the test controls: exact datagrams, destinations and times.
#include <gtest/gtest.h>

#include <QProgressBar>

#include "protocol/Framing.h"
#include "protocol/SetIp.h"
#include "tests/support/WindowDriver.h"
#include "tests/support/WindowLan.h"
#include "ui/IpAddressEdit.h"
#include "ui/MainDialog.h"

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

// Ack builds a 12-byte acknowledgement: a fixed 4-byte head, the device's MAC at 4-9, the result
// byte at 10, and a checksum at 11. Tests that need a damaged one change a byte afterwards.
std::vector<std::uint8_t> Ack(const std::uint8_t mac[6], std::uint8_t result) {
    std::vector<std::uint8_t> a = {0xFF,   0xFF,   0xC9,   0xD0,   mac[0], mac[1],
                                   mac[2], mac[3], mac[4], mac[5], result, 0};
    // The checksum covers bytes 0-10, so it is computed only after the MAC and result are in
    // place. The 0 in the initializer only reserves index 11.
    a[11] = PacketChecksum(a.data(), 11);
    return a;
}

// Each test gets one virtual LAN and a MainDialog built on that LAN's link and clock. The LAN
// holds the link, clock, simulated devices, message boxes and questions. lan is declared before
// dlg, so it is constructed first and dlg's initializer can take lan.link and lan.time. t0 marks
// the clock at the start of the step under test, and datagram times are checked relative to it.
class RunTiming : public ::testing::Test {
protected:
    // Shows the window; its start-up discovery runs at once.
    void Start() {
        // t0 is taken before the window starts, so the first discovery datagram is expected at
        // exactly t0 + 0.
        t0 = lan.time.nowMs();
        showWindow(dlg);
        dlg.start();
        RunToEnd();
    }

    // Until the window's run has ended (answers that come later wait for the next step).
    void RunToEnd() {
        // The virtual clock advances only while the dialog reports busy. A failed ASSERT here
        // returns from this helper alone, not from the calling test.
        ASSERT_TRUE(lan.time.runWhile([this] { return dlg.busy(); }));
    }

    void SetAddress(const char* field, std::uint32_t address) {
        child<ui::IpAddressEdit>(dlg, field)->setAddress(address);
    }

    void Enumerate() {
        ASSERT_TRUE(clickButton(dlg, "enumerateButton"));
        RunToEnd();
    }

    // Sets the IPv4 address field of the shown device and presses "&Set IP".
    void SetIpStatic(std::uint32_t address) {
        // The field is set before the sent log is cleared and t0 is taken. This way sent() holds
        // only this press's datagrams, timed from the press. The click's result is not asserted,
        // so a disabled "&Set IP" (locked device) simply sends nothing.
        SetAddress("ipv4AddressEdit", address);
        lan.link.clearSent();
        t0 = lan.time.nowMs();
        clickButton(dlg, "setIpButton");
        RunToEnd();
    }

    // Record and Count read the dialog's device table directly, in table order, not in the order
    // the list view shows.
    const DEVICE_INFO& Record(int i) const { return dlg.table().m_Devices[i]; }
    int Count() const { return dlg.table().m_nDeviceCount; }

    WindowLan lan;
    ui::MainDialog dlg{lan.link, lan.time};
    std::uint64_t t0 = 0;
};

TEST_F(RunTiming, BroadcastDiscoveryNobodyAnswers) {
    Start();
    const auto& sent = lan.link.sent();
    ASSERT_EQ(6u, sent.size());
    const std::vector<std::uint8_t> reqA = {0xFF, 0xFF, 0x59, 0x40, 0x97};
    const std::vector<std::uint8_t> reqB = {0xFF, 0xFF, 0x45, 0x4E, 0x91};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Requests go out 150 ms apart across both passes. For example, i = 4 (the second pass-B
        // request) is expected at t0 + 600.
        EXPECT_EQ(t0 + 150u * i, sent[i].timeMs);
        EXPECT_EQ(kBroadcast, sent[i].address);
        // The first three datagrams carry reqA to PORT_A; the last three carry reqB to PORT_B.
        EXPECT_EQ(i < 3 ? PORT_A : PORT_B, sent[i].port);
        EXPECT_EQ(i < 3 ? reqA : reqB, sent[i].bytes);
    }
    // Passes of 900 ms, then the whole closing wait of 20 x 200 ms.
    EXPECT_EQ(t0 + 900 + 4000, lan.time.nowMs());
    // An empty result leaves no selection (-1). Set IP and the list stay disabled while every
    // other control is given back, and no message box appears.
    EXPECT_EQ(0, Count());
    EXPECT_EQ(-1, dlg.table().m_nSelected);
    EXPECT_FALSE(dlg.busy());
    EXPECT_FALSE(isEnabled(dlg, "setIpButton"));
    EXPECT_FALSE(isEnabled(dlg, "deviceList"));
    for (const char* name :
         {"enumerateButton", "exitButton", "aboutButton", "adapterCombo", "protocolCombo"})
        EXPECT_TRUE(isEnabled(dlg, name)) << name;
    EXPECT_TRUE(lan.boxes.empty());
}

TEST_F(RunTiming, AnswerDuringPassAEndsRunWithoutClosingWait) {
    // One device of each kind answers every request of the passes that reach it.
    lan.devices.Add(Device(KIND_A, 21));
    lan.devices.Add(Device(KIND_B4, 22));
    lan.devices.Add(Device(KIND_B6, 23));
    Start();
    // The run ends where the passes end, at 900 ms, instead of adding the 4000 ms closing wait.
    EXPECT_EQ(t0 + 900, lan.time.nowMs());
    ASSERT_EQ(3, Count());  // each device once, though it answered three requests
    EXPECT_EQ(KIND_A, Record(0).Kind);
    // The first record is selected automatically, which enables Set IP.
    EXPECT_EQ(0, dlg.table().m_nSelected);
    EXPECT_TRUE(isEnabled(dlg, "setIpButton"));
    EXPECT_EQ(3, child<QAbstractItemView>(dlg, "deviceList")->model()->rowCount());
}

TEST_F(RunTiming, ClosingWaitEndsAtFirstRecord) {
    auto late = Device(KIND_A, 30);
    late.replyDelayMs = 2000;
    lan.devices.Add(late);
    Start();
    // The first reply lands at 2000 ms, inside the period 1900-2100 of the closing wait.
    EXPECT_EQ(t0 + 2100, lan.time.nowMs());
    EXPECT_EQ(1, Count());
}

TEST_F(RunTiming, SweepSendsToEveryHostOfTheSubnet) {
    Start();
    // The device is added after the start-up discovery, so only the sweep below can find it.
    lan.devices.Add(Device(KIND_B6, 77));
    SetAddress("ipv4AddressEdit", Ip(10, 0, 0, 0));
    SetAddress("subnetMaskEdit", 0);
    lan.link.clearSent();
    t0 = lan.time.nowMs();
    Enumerate();
    const auto& sent = lan.link.sent();
    // There are 255 hosts (.1 to .255). Pass A sends 2 datagrams per host (510) and pass B sends 3
    // per host (765).
    ASSERT_EQ(510u + 765u, sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const bool passA = i < 510;
        // Worked example: i = 0 and 1 go to host 1, and i = 509 goes to host 255. i = 510, 511 and
        // 512 go to host 1 of pass B, and i = 1274 goes to host 255.
        const int host = passA ? 1 + static_cast<int>(i / 2) : 1 + static_cast<int>((i - 510) / 3);
        ASSERT_EQ(Ip(10, 0, 0, host), sent[i].address) << i;
        ASSERT_EQ(passA ? PORT_A : PORT_B, sent[i].port) << i;
        // Every datagram of both passes is 10 ms after the previous one, so the last (i = 1274)
        // leaves at t0 + 12740.
        ASSERT_EQ(t0 + 10 * i, sent[i].timeMs) << i;
    }
    // 12.75 s of waiting; the device answered, so there is no closing wait.
    EXPECT_EQ(t0 + 12750, lan.time.nowMs());
    ASSERT_EQ(1, Count());
    EXPECT_EQ(77, Record(0).IpAddress[3]);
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
    // All cases run one after another in the same window with no devices on the LAN. The sent log
    // is cleared before each run.
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAddress("ipv4AddressEdit", c.address);
        SetAddress("subnetMaskEdit", c.mask);
        lan.link.clearSent();
        Enumerate();
        EXPECT_EQ(c.datagrams, lan.link.sent().size());
    }
}

TEST_F(RunTiming, EachRunOpensTheSocketAnew) {
    Start();
    // Each Enumerate opens the link once more, on the LAN's only interface "vnet0".
    const int opens = lan.link.opens();
    Enumerate();
    EXPECT_EQ(opens + 1, lan.link.opens());
    EXPECT_EQ("vnet0", lan.link.openInterface());
}

TEST_F(RunTiming, SilentDeviceGetsThreeDatagramsThenFails) {
    auto d = Device(KIND_B6, 40);
    // A silent device never acknowledges, so the run goes through its whole retry schedule.
    d.ack = sim::AckBehaviour::Silent;
    lan.devices.Add(d);
    Start();
    ASSERT_EQ(1, Count());
    SetIpStatic(Ip(10, 0, 0, 41));
    const auto& sent = lan.link.sent();
    ASSERT_EQ(3u, sent.size());
    const std::uint64_t times[] = {0, 500, 1500};
    const std::uint32_t to[] = {kBroadcast, kBroadcast, Ip(10, 0, 0, 40)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t0 + times[i], sent[i].timeMs);
        EXPECT_EQ(to[i], sent[i].address);
        EXPECT_EQ(PORT_B, sent[i].port);
        EXPECT_EQ(97u, sent[i].bytes.size());
    }
    // After the last datagram at 1500 ms the run waits until 3000 ms. It then marks the record
    // failed while keeping it selected, with no message box.
    EXPECT_EQ(t0 + 3000, lan.time.nowMs());
    EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, Record(0).Status);
    EXPECT_FALSE(dlg.busy());
    EXPECT_TRUE(lan.boxes.empty());
}

TEST_F(RunTiming, AcceptedFirstDatagramWaitsTwelveSecondsAndRediscovers) {
    // This device accepts at once, so the acknowledgement arrives at t0.
    lan.devices.Add(Device(KIND_B4, 50));
    Start();
    SetIpStatic(Ip(10, 0, 0, 51));
    const auto& sent = lan.link.sent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(24u, sent[0].bytes.size());
    // The next datagram is already the rediscovery, 300 x 40 ms after the acknowledgement.
    EXPECT_EQ(t0 + 12000, sent[1].timeMs);
    EXPECT_EQ(5u, sent[1].bytes.size());
    ASSERT_EQ(1, Count());
    EXPECT_EQ(51, Record(0).IpAddress[3]);
    // After the rediscovery the progress bar is back at 0, and the record shows the new address
    // .51.
    EXPECT_EQ(0, child<QProgressBar>(dlg, "progressBar")->value());
    EXPECT_TRUE(isEnabled(dlg, "setIpButton"));
    EXPECT_FALSE(dlg.busy());
}

TEST_F(RunTiming, RefusalDuringSecondWaitStopsAtOnce) {
    auto d = Device(KIND_A, 60);
    d.ack = sim::AckBehaviour::Refuse;
    // The second datagram leaves at 500 ms, before the refusal at 700 ms, so exactly two are sent.
    d.ackDelayMs = 700;  // the answer to the first datagram arrives while the second waits
    lan.devices.Add(d);
    Start();
    SetIpStatic(Ip(10, 0, 0, 61));
    EXPECT_EQ(2u, lan.link.sent().size());
    EXPECT_EQ(99u, lan.link.sent()[0].bytes.size());
    // The refusal ends the run at 700 ms, without waiting for the third attempt at 1500 ms.
    EXPECT_EQ(t0 + 700, lan.time.nowMs());
    EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, Record(0).Status);
}

TEST_F(RunTiming, DamagedAcknowledgementEndsRunAtOnce) {
    auto d = Device(KIND_B6, 70);
    d.ack = sim::AckBehaviour::Damaged;
    lan.devices.Add(d);
    Start();
    SetIpStatic(Ip(10, 0, 0, 71));
    EXPECT_EQ(1u, lan.link.sent().size());
    // The clock has not moved: the damaged acknowledgement arrives at t0 and ends the run before
    // any retry.
    EXPECT_EQ(t0, lan.time.nowMs());
    EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, Record(0).Status);
}

TEST_F(RunTiming, StrayDatagramsBeforeTheAcknowledgementDoNotDecideTheRun) {
    auto d = Device(KIND_B6, 72);
    d.ackDelayMs = 300;
    lan.devices.Add(d);
    Start();
    const std::uint8_t other[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x98};
    auto damaged = Ack(other, 0);
    // Adding one to the checksum byte damages the packet.
    ++damaged[11];
    const std::uint64_t now = lan.time.nowMs();
    // Injected datagrams are scheduled from the current clock, which SetIpStatic also takes as t0
    // just below.
    lan.injectAt(now + 100, {0xFF, 0xFF, 0xC9, 0xD0});  // too short to name a device
    lan.injectAt(now + 200, damaged);                   // damaged, and another device's
    SetIpStatic(Ip(10, 0, 0, 73));
    // The device's own acceptance at 300 ms decides: one request, then the rediscovery
    // 12 s later.
    const auto& sent = lan.link.sent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(97u, sent[0].bytes.size());
    EXPECT_EQ(t0 + 300 + 12000, sent[1].timeMs);
    EXPECT_EQ(5u, sent[1].bytes.size());
    ASSERT_EQ(1, Count());
    EXPECT_EQ(73, Record(0).IpAddress[3]);
    EXPECT_TRUE(lan.boxes.empty());
}

TEST_F(RunTiming, AcknowledgementsOfOtherDevicesChangeNothing) {
    auto d = Device(KIND_B6, 80);
    d.ack = sim::AckBehaviour::Silent;
    lan.devices.Add(d);
    Start();
    const std::uint8_t other[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x99};
    const std::uint64_t now = lan.time.nowMs();
    // Both acknowledgements are well formed but carry another MAC. They arrive before the first
    // and second retries, and the run still ends as the silent case does.
    lan.injectAt(now + 100, Ack(other, 0));
    lan.injectAt(now + 600, Ack(other, 0));
    SetIpStatic(Ip(10, 0, 0, 81));
    EXPECT_EQ(3u, lan.link.sent().size());
    EXPECT_EQ(t0 + 3000, lan.time.nowMs());
    EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, Record(0).Status);
}

TEST_F(RunTiming, StaleAcknowledgementBeforeTheRunHasNoEffect) {
    auto d = Device(KIND_B6, 90);
    d.ack = sim::AckBehaviour::Silent;
    lan.devices.Add(d);
    Start();
    // An acknowledgement of this very device arrives while nothing waits for it.
    lan.injectAt(lan.time.nowMs(), Ack(d.mac, 0));
    lan.time.advanceBy(10);
    SetIpStatic(Ip(10, 0, 0, 91));
    EXPECT_EQ(3u, lan.link.sent().size());
    EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, Record(0).Status);
}

TEST_F(RunTiming, LockedDeviceIsNeverConfigured) {
    auto d = Device(KIND_B6, 95);
    // A locked device is listed but cannot be configured.
    d.locked = true;
    lan.devices.Add(d);
    Start();
    ASSERT_EQ(1, Count());
    EXPECT_FALSE(isEnabled(dlg, "setIpButton"));
    SetIpStatic(Ip(10, 0, 0, 96));
    // Pressing the disabled button sends nothing and starts no run, so RunToEnd returns at once.
    EXPECT_TRUE(lan.link.sent().empty());
    EXPECT_EQ(STATUS_FOUND | STATUS_SELECTED, Record(0).Status);
}

TEST_F(RunTiming, LockedDeviceFirstAfterSuccessfulRunKeepsSetIpDisabled) {
    auto locked = Device(KIND_B6, 5);
    locked.locked = true;
    lan.devices.Add(locked);
    lan.devices.Add(Device(KIND_B6, 6));
    Start();
    ASSERT_EQ(2, Count());
    // Configure the open device (second row); the rediscovery shows the locked one first.
    ASSERT_TRUE(Record(0).Locked);
    // Row 1 of the list is the open device at .6.
    ASSERT_TRUE(clickRow(dlg, "deviceList", 1));
    SetIpStatic(Ip(10, 0, 0, 7));
    ASSERT_EQ(2, Count());
    ASSERT_TRUE(Record(0).Locked);
    // The configured device stays shown; the locked one, selected next, cannot be configured.
    ASSERT_EQ(1, dlg.table().m_nSelected);
    EXPECT_TRUE(isEnabled(dlg, "setIpButton"));
    ASSERT_TRUE(clickRow(dlg, "deviceList", 0));
    ASSERT_EQ(0, dlg.table().m_nSelected);
    EXPECT_FALSE(isEnabled(dlg, "setIpButton"));
    EXPECT_TRUE(isEnabled(dlg, "enumerateButton"));
}

// Escape and Enter pressed while a run waits cannot end the window in the middle of the run.
TEST_F(RunTiming, EscapeAndEnterDuringARunDoNothing) {
    Start();
    // Both keys are queued on the virtual clock, 200 and 300 ms ahead, so they fire while
    // Enumerate's run is busy.
    lan.time.scheduleIn(200, [this] { pressKey(dlg, Qt::Key_Escape); });
    lan.time.scheduleIn(300, [this] { pressKey(dlg, Qt::Key_Return); });
    Enumerate();
    EXPECT_TRUE(dlg.isVisible());
    // Once the run is over, Escape closes the window with the Rejected result.
    pressKey(dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(QDialog::Rejected, dlg.result());
}

}  // namespace
