// A poor network: lost, duplicated and reordered datagrams. Discovery runs over a real veth
// pair against netvane-sim, which loses, duplicates and delays datagrams with a fixed seed
// (this kernel has no netem queueing discipline, so the devices' side plays the poor network).
// Configuration success rates are measured on the virtual LAN with a seeded loss, where the
// twelve seconds of a successful run cost nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>

#include <QTimer>

#include "protocol/Framing.h"
#include "protocol/SetIp.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/NetworkWindow.h"
#include "tests/robust/RobustSupport.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowDriver.h"
#include "tests/support/WindowLan.h"
#include "ui/MainDialog.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

constexpr int kDevices = 20;
const char* kTwenty = "--b4 7 --b6 7 --a 6 --first-ip 10.77.0.101";

// Rows of the table that repeat a MAC address (there must be none).
int RepeatedMacs(const CDeviceTable& table) {
    std::set<std::string> seen;
    int repeated = 0;
    for (int i = 0; i < table.m_nDeviceCount; ++i) {
        const auto* mac = reinterpret_cast<const char*>(table.m_Devices[i].Mac);
        if (!seen.insert(std::string(mac, 6)).second)
            ++repeated;
    }
    return repeated;
}

struct Tally {
    int runs = 0;
    int runsMissingNone = 0;
    int missed = 0;
};

// `runs` discovery runs of the twenty devices with the simulator's poor-network options.
Tally DiscoverRepeatedly(const std::string& impairment, int runs) {
    PeerNetwork net("10.77.0.1/24", "10.77.0.2/24");
    EXPECT_TRUE(net.Ok());
    SimProcess sim(net, "", std::string(kTwenty) + " " + impairment);
    EXPECT_TRUE(sim.Started());
    Tally tally;
    NetworkWindow w;
    w.open();
    if (!w.waitIdle())
        return tally;
    for (int run = 0; run < runs; ++run) {
        if (run > 0) {
            EXPECT_TRUE(w.clickAndWait("enumerateButton"));
        }
        EXPECT_EQ(0, RepeatedMacs(w.table()));
        EXPECT_LE(w.count(), kDevices);
        EXPECT_EQ(w.count(), w.rowCount());
        ++tally.runs;
        tally.missed += kDevices - w.count();
        if (w.count() == kDevices)
            ++tally.runsMissingNone;
    }
    std::printf("[ figures  ] %s: %d runs, %d missing none, %d of %d devices missed\n",
                impairment.c_str(), tally.runs, tally.runsMissingNone, tally.missed,
                tally.runs * kDevices);
    return tally;
}

TEST(PoorNetwork, LossBothWaysMissesFewDevices) {
    const struct Case {
        const char* name;
        const char* impairment;
        int minRunsMissingNone;  // of 20 runs
        int maxMissedPercent;    // of all devices of all runs
    } cases[] = {
        {"5 % loss: no device missed in 19 of 20 runs", "--loss 5 --seed 5", 19, 100},
        {"20 % loss: at most 6 % of the devices missed", "--loss 20 --seed 20", 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Tally t = DiscoverRepeatedly(c.impairment, 20);
        EXPECT_EQ(20, t.runs);
        EXPECT_GE(t.runsMissingNone, c.minRunsMissingNone);
        EXPECT_LE(t.missed * 100, c.maxMissedPercent * 20 * kDevices);
    }
}

TEST(PoorNetwork, DuplicationAndReorderingGiveNoDuplicateRows) {
    PeerNetwork net("10.77.0.1/24", "10.77.0.2/24");
    ASSERT_TRUE(net.Ok());
    SimProcess sim(net, "", std::string(kTwenty) + " --duplicate 50 --jitter 50 --seed 3");
    ASSERT_TRUE(sim.Started());
    NetworkWindow w;
    w.open();
    ASSERT_TRUE(w.waitIdle());
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        if (run > 0) {
            ASSERT_TRUE(w.clickAndWait("enumerateButton"));
        }
        processEventsFor(200);  // late copies land between runs
        EXPECT_EQ(kDevices, w.count());
        EXPECT_EQ(0, RepeatedMacs(w.table()));
        EXPECT_EQ(kDevices, w.rowCount());
    }
}

// ---- Configuration over the real network: every acknowledgement comes several times ------

const char* kOneDevice = R"(
[device]
kind = b6
mac = 00:1a:2b:00:09:01
ip = 10.77.0.31
model = NV-CAM6
name = twice
ack = %s
restart_delay_ms = 500
)";

std::string OneDevice(const char* ack) {
    char text[512];
    std::snprintf(text, sizeof text, kOneDevice, ack);
    return text;
}

Bytes AckFrom(const std::uint8_t mac[6], std::uint8_t result) {
    Bytes a = {0xFF, 0xFF, 0xC9, 0xD0, mac[0], mac[1], mac[2], mac[3], mac[4], mac[5], result, 0};
    a[11] = PacketChecksum(a.data(), 11);
    return a;
}

class DuplicatedAcks : public ::testing::Test {
protected:
    void Start(const char* ack) {
        ASSERT_TRUE(net.Ok());
        sim = std::make_unique<SimProcess>(net, OneDevice(ack),
                                           "--duplicate 100 --jitter 50 --seed 9");
        ASSERT_TRUE(sim->Started());
        ASSERT_TRUE(peer.Ok());
        w.open();
        ASSERT_TRUE(w.waitIdle());
        ASSERT_EQ(1, w.count());
        ASSERT_EQ(0, w.table().m_nSelected);
        ASSERT_TRUE(clickButton(w.dlg, "ipv4DhcpRadio"));  // obtain an address automatically
    }
    // Sends from the devices' side to the tool's port.
    void Send(const Bytes& datagram) {
        const long taken = w.taken();
        ASSERT_TRUE(peer.SendTo(datagram, "10.77.0.1", w.port()));
        ASSERT_TRUE(w.waitUntilTaken(taken + 1));
    }

    PeerNetwork net{"10.77.0.1/24", "10.77.0.2/24"};
    std::unique_ptr<SimProcess> sim;
    PeerSocket peer{net};
    NetworkWindow w;
};

TEST_F(DuplicatedAcks, RefusalDecidesOnceAndLateCopiesChangeNothing) {
    Start("refuse");
    const std::uint8_t* mac = w.table().m_Devices[0].Mac;
    ASSERT_TRUE(w.clickAndWait("setIpButton"));
    EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, w.table().m_Devices[0].Status);
    EXPECT_FALSE(w.dlg.busy());
    // The other copies of the refusal arrive after the run; then acknowledgements that accept,
    // from the device and from another MAC address.
    const Bytes after = TableBytes(w.table());
    processEventsFor(300);
    Send(AckFrom(mac, 0));
    const std::uint8_t other[6] = {0x02, 0xBB, 0, 0, 0, 2};
    Send(AckFrom(other, 0));
    EXPECT_TRUE(after == TableBytes(w.table()));
    EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, w.table().m_Devices[0].Status);
}

TEST_F(DuplicatedAcks, SuccessDecidesOnceAndTheDeviceIsListedOnce) {
    Start("accept");
    // Succeeds, waits twelve seconds, discovers again.
    ASSERT_TRUE(w.clickAndWait("setIpButton"));
    EXPECT_FALSE(w.dlg.busy());
    processEventsFor(200);
    ASSERT_EQ(1, w.count());
    EXPECT_EQ(1, w.table().m_Devices[0].DhcpEnabled);  // the device took the new settings
    EXPECT_EQ(1, w.rowCount());
}

TEST_F(DuplicatedAcks, StaleAndForeignAcknowledgementsDoNotDecideARun) {
    Start("silent");
    const std::uint8_t* mac = w.table().m_Devices[0].Mac;
    // An acceptance from the device before the run, and one from another MAC during it.
    Send(AckFrom(mac, 0));
    const std::uint8_t other[6] = {0x02, 0xBB, 0, 0, 0, 3};
    const Bytes foreign = AckFrom(other, 0);
    const unsigned port = w.port();
    QTimer early, late;
    for (QTimer* t : {&early, &late}) {
        t->setSingleShot(true);
        QObject::connect(t, &QTimer::timeout, [&] { peer.SendTo(foreign, "10.77.0.1", port); });
    }
    early.start(100);
    late.start(1200);
    const long taken = w.taken();
    ASSERT_TRUE(w.clickAndWait("setIpButton"));
    EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, w.table().m_Devices[0].Status);
    EXPECT_GE(w.taken(), taken + 2);  // the foreign ones did arrive
}

// ---- Configuration on the virtual LAN with a seeded loss --------------------------------

sim::DeviceConfig VirtualDevice() {
    sim::DeviceConfig c;
    c.kind = KIND_B6;
    const std::uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x21};
    std::memcpy(c.mac, mac, 6);
    const std::uint8_t ip[4] = {10, 0, 0, 21};
    std::memcpy(c.ip, ip, 4);
    c.model = "NV-B2";
    return c;
}

// Hands the tool's datagrams to the devices and their answers back, losing each one with
// `lossPercent` percent probability while `lossy` is set.
void LoseOnTheWay(WindowLan& lan, std::mt19937& random, const bool& lossy, int lossPercent) {
    auto lost = [&random, &lossy, lossPercent] {
        return lossy && static_cast<int>(random() % 100) < lossPercent;
    };
    lan.link.peer = [&lan, lost](const SentDatagram& d) {
        if (lost())
            return;
        auto answers =
            lan.devices.Handle(lan.time.nowMs(), d.bytes.data(), static_cast<int>(d.bytes.size()),
                               kToolAddress, 50000, d.address, d.port);
        for (auto& a : answers) {
            if (lost())
                continue;
            auto bytes = a.bytes;
            lan.time.scheduleIn(a.delayMs, [&lan, bytes] { lan.link.deliver(bytes); });
        }
    };
}

// A configuration run succeeded when discovery followed it.
bool RediscoveryFollowed(const WindowLan& lan) {
    bool configuring = false;
    for (const auto& d : lan.link.sent()) {
        std::uint16_t code = 0;
        ReadHeader(d.bytes.data(), static_cast<int>(d.bytes.size()), &code);
        if (code == CMD_SETIP_B6)
            configuring = true;
        else if (configuring && (code == CMD_DISCOVER_A || code == CMD_DISCOVER_B))
            return true;
    }
    return false;
}

// The window on the virtual LAN, its start-up discovery run to its end.
void StartOn(WindowLan& lan, ui::MainDialog& dlg) {
    showWindow(dlg);
    dlg.start();
    ASSERT_TRUE(lan.time.runWhile([&] { return dlg.busy(); }));
}

TEST(LossyVirtualLan, ConfigurationWithTenPercentLossSucceedsInNineteenOfTwenty) {
    std::mt19937 random(10);
    int successes = 0;
    for (int run = 0; run < 20; ++run) {
        WindowLan lan;
        lan.devices.Add(VirtualDevice());
        bool lossy = false;  // the discovery before the run is not what is measured
        LoseOnTheWay(lan, random, lossy, 10);
        ui::MainDialog dlg(lan.link, lan.time);
        ASSERT_NO_FATAL_FAILURE(StartOn(lan, dlg));
        ASSERT_EQ(1, dlg.table().m_nDeviceCount);
        ASSERT_TRUE(clickButton(dlg, "ipv4DhcpRadio"));
        lan.link.clearSent();
        lossy = true;
        ASSERT_TRUE(clickButton(dlg, "setIpButton"));
        ASSERT_TRUE(lan.time.runWhile([&] { return dlg.busy(); }));
        lossy = false;
        if (RediscoveryFollowed(lan))
            ++successes;
    }
    std::printf("[ figures  ] configuration with 10%% loss: %d of 20 succeeded\n", successes);
    EXPECT_GE(successes, 19);
}

TEST(LossyVirtualLan, FirstAcknowledgementOfTheRightDeviceDecides) {
    const std::uint8_t other[6] = {0x02, 0xBB, 0, 0, 0, 4};
    const struct Case {
        const char* name;
        std::uint8_t first, second;  // result bytes of the device's two acknowledgements
        bool success;
    } cases[] = {{"acceptance, then refusal", 0, 5, true},
                 {"refusal, then acceptance", 5, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowLan lan;
        sim::DeviceConfig d = VirtualDevice();
        d.ack = sim::AckBehaviour::Silent;  // only the acknowledgements below arrive
        lan.devices.Add(d);
        ui::MainDialog dlg(lan.link, lan.time);
        ASSERT_NO_FATAL_FAILURE(StartOn(lan, dlg));
        ASSERT_TRUE(clickButton(dlg, "ipv4DhcpRadio"));
        lan.link.clearSent();
        const std::uint64_t t0 = lan.time.nowMs();
        lan.injectAt(t0 + 100, AckFrom(other, 0));
        lan.injectAt(t0 + 100, AckFrom(other, 7));
        lan.injectAt(t0 + 200, AckFrom(d.mac, c.first));
        lan.injectAt(t0 + 200, AckFrom(d.mac, c.second));
        lan.injectAt(t0 + 210, AckFrom(d.mac, c.second));
        ASSERT_TRUE(clickButton(dlg, "setIpButton"));
        ASSERT_TRUE(lan.time.runWhile([&] { return dlg.busy(); }));
        int requests = 0;
        for (const auto& s : lan.link.sent()) {
            std::uint16_t code = 0;
            if (ReadHeader(s.bytes.data(), static_cast<int>(s.bytes.size()), &code) &&
                code == CMD_SETIP_B6)
                ++requests;
        }
        EXPECT_EQ(1, requests);
        EXPECT_EQ(c.success, RediscoveryFollowed(lan));
        if (!c.success) {
            EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, dlg.table().m_Devices[0].Status);
        }
    }
}

}  // namespace

// ---- Measurements by hand (not part of the suite) ------------------------------------------

// Configuration over the real network with 10 % loss both ways: twenty runs of about fifteen
// seconds each (a success waits twelve seconds and discovers again). Run with
// --gtest_also_run_disabled_tests --gtest_filter='*ByHand*'.
TEST(PoorNetworkByHand, DISABLED_ConfigurationWithTenPercentLoss) {
    PeerNetwork net("10.77.0.1/24", "10.77.0.2/24");
    ASSERT_TRUE(net.Ok());
    SimProcess sim(net, OneDevice("accept"), "--loss 10 --seed 11");
    ASSERT_TRUE(sim.Started());
    NetworkWindow w;
    w.open();
    ASSERT_TRUE(w.waitIdle());
    int runs = 0, successes = 0;
    while (runs < 20) {
        if (w.count() != 1) {  // discovery lost the device: not what is measured
            ASSERT_TRUE(w.clickAndWait("enumerateButton"));
            continue;
        }
        ASSERT_TRUE(clickButton(w.dlg, runs % 2 == 0 ? "ipv4StaticRadio" : "ipv4DhcpRadio"));
        if (runs % 2 == 0) {
            w.setAddress("ipv4AddressEdit", 0x0A4D001F);  // 10.77.0.31
            w.setAddress("subnetMaskEdit", 0xFFFFFF00);
        }
        ASSERT_TRUE(w.clickAndWait("setIpButton"));
        ++runs;
        // A success is followed by discovery, which leaves nothing marked as failed.
        const bool success = w.count() == 0 || (w.table().m_Devices[0].Status & STATUS_FAILED) == 0;
        if (success)
            ++successes;
        std::printf("[ figures  ] run %d: %s\n", runs, success ? "success" : "failure");
    }
    std::printf("[ figures  ] real network, 10%% loss: %d of %d configurations succeeded\n",
                successes, runs);
    EXPECT_GE(successes, 19);
}
