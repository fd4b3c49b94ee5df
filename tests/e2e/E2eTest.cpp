// The whole tool over a real network: the window runs in-process (offscreen) in the test's own
// private namespace on the kernel's socket and the real clock, netvane-sim plays the devices in
// a second namespace behind a veth pair.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBrush>
#include <QComboBox>
#include <QGuiApplication>
#include <QTimer>
#include <ostream>
#include <string>

#include "engine/DeviceText.h"
#include "net/Host.h"
#include "protocol/DeviceInfo.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/NetworkWindow.h"
#include "tests/support/WindowDriver.h"
#include "ui/RowColours.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

const char* kDevices = R"(
[device]
kind = b4
mac = 00:1a:2b:00:00:01
ip = 10.77.0.21
gateway = 10.77.0.254
mask = 255.255.255.0
model = NV-B4
name = ignored

[device]
kind = b6
mac = 00:1a:2b:00:00:02
ip = 10.77.0.22
mask = 255.255.255.0
model = NV-CAM6
name = 東京カメラ
name_form = utf16
has_ipv6 = yes
ipv6 = fe80::22
prefix = 64

[device]
kind = a
mac = 00:1a:2b:00:00:03
ip = 10.77.0.23
mask = 255.255.255.0
model = NV-A1
name = Pförtner
has_ipv6 = yes
ipv6 = 2001:db8::23
reply = broadcast

[device]
kind = b6
mac = 00:1a:2b:00:00:04
ip = 10.99.0.5
mask = 255.255.0.0
model = NV-FAR
name = other subnet
)";

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // The first three device addresses are added on the peer side so that unicast to them goes
        // through the veth and is taken there.
        ASSERT_TRUE(net.Ok());
        for (const char* a : {"10.77.0.21/32", "10.77.0.22/32", "10.77.0.23/32"})
            net.AddPeerAddress(a);
    }

    // As the program starts; true once the start-up discovery has ended.
    static bool Open(NetworkWindow& w) {
        w.open();
        return w.waitIdle();
    }
    static const Row* FindMac(const std::vector<Row>& rows, const std::string& mac) {
        for (const Row& r : rows)
            if (r.mac == mac)
                return &r;
        return nullptr;
    }

    PeerNetwork net{"10.77.0.1/24", "10.77.0.2/24"};
};

TEST_F(EndToEnd, BroadcastDiscoveryListsEveryKind) {
    SimProcess sim(net, kDevices);
    ASSERT_TRUE(sim.Started());
    NetworkWindow w;
    ASSERT_TRUE(Open(w));  // the start-up discovery, in the shown window
    auto* adapters = child<QComboBox>(w.dlg, "adapterCombo");
    // The test's namespace holds only the veth as an adapter, so exactly one entry is expected.
    ASSERT_EQ(1, adapters->count());
    EXPECT_TRUE(adapters->itemText(0).endsWith(QStringLiteral("IP: 10.77.0.1")))
        << adapters->itemText(0).toStdString();
    const auto rows = w.rows();
    ASSERT_EQ(4u, rows.size());
    const struct {
        const char* mac;
        Row expected;
    } cases[] = {
        {"00-1a-2b-00-00-01", {"N/A", "NV-B4", "00-1a-2b-00-00-01", "10.77.0.21"}},
        {"00-1a-2b-00-00-02",
         {"東京カメラ", "NV-CAM6", "00-1a-2b-00-00-02", "10.77.0.22 (fe80::22)"}},
        {"00-1a-2b-00-00-03",
         {"Pförtner", "NV-A1", "00-1a-2b-00-00-03", "10.77.0.23 (2001:db8::23)"}},
        {"00-1a-2b-00-00-04", {"other subnet", "NV-FAR", "00-1a-2b-00-00-04", "10.99.0.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mac);
        const Row* r = FindMac(rows, c.mac);
        ASSERT_NE(nullptr, r);
        EXPECT_EQ(c.expected.name, r->name);
        EXPECT_EQ(c.expected.model, r->model);
        EXPECT_EQ(c.expected.ip, r->ip);
    }
    EXPECT_TRUE(w.boxes.empty());
}

TEST_F(EndToEnd, SweepFindsTheDevicesOfItsSubnetWithExactCounts) {
    // The swept subnet sits behind the veth: the devices' side answers ARP for all of it.
    ASSERT_EQ(0, netvane::testing::Run("ip route add 10.78.0.0/24 dev " + net.LocalInterface()));
    net.PeerCommand("route add local 10.78.0.0/24 dev lo");
    SimProcess sim(net, R"(
[device]
kind = b6
mac = 00:1a:2b:00:01:01
ip = 10.78.0.10
model = SWEEP-B6
[device]
kind = a
mac = 00:1a:2b:00:01:02
ip = 10.78.0.200
model = SWEEP-A
)");
    ASSERT_TRUE(sim.Started());
    NetworkWindow w;
    ASSERT_TRUE(Open(w));
    EXPECT_EQ(2, w.count());                      // the broadcast run at start-up
    w.setAddress("ipv4AddressEdit", 0x0A4E0000);  // 10.78.0.0
    w.setAddress("subnetMaskEdit", 0);
    // Started after the start-up discovery, so only the sweep's datagrams are counted.
    Capture capture(net.LocalInterface());
    ASSERT_TRUE(w.clickAndWait("enumerateButton"));
    EXPECT_EQ(2, w.count());
    // Count stops the capture first; the later call reads the same stopped file.
    EXPECT_EQ(510, capture.Count("udp dst port 22848 and dst net 10.78.0.0/24"));
    // (the second count re-reads the same capture file)
    EXPECT_EQ(765, capture.Count("udp dst port 18768 and dst net 10.78.0.0/24"));
}

struct ConfigCase {
    const char* name;
    const char* kind;
    const char* ack;
    bool success;
    // Compared with the count of datagrams whose UDP length exceeds 20 on the kind's port.
    int datagrams;  // configuration requests on the wire
};

// Named in test output by its name (the struct's padding bytes are no value to print).
void PrintTo(const ConfigCase& c, std::ostream* os) {
    *os << c.name;
}

class Configure : public EndToEnd, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(Configure, OutcomeColourAndWire) {
    const ConfigCase& c = GetParam();
    SimProcess sim(net, std::string("[device]\nkind = ") + c.kind +
                            "\nmac = 00:1a:2b:00:02:05\nip = 10.77.0.25\nmask = 255.255.255.0\n"
                            "model = CFG\nrestart_delay_ms = 1000\nack = " +
                            c.ack + "\n");
    ASSERT_TRUE(sim.Started());
    net.AddPeerAddress("10.77.0.25/32");
    NetworkWindow w;
    ASSERT_TRUE(Open(w));
    ASSERT_EQ(1, w.count());
    ASSERT_EQ(0, w.table().m_nSelected);
    ASSERT_TRUE(child<QAbstractButton>(w.dlg, "ipv4StaticRadio")->isChecked());
    w.setAddress("ipv4AddressEdit", 0x0A4D001A);  // 10.77.0.26
    // Four seconds into the run the device restarts with its new settings: its row is green.
    QColor during;
    std::uint8_t statusDuring = 0;
    QTimer probe;
    probe.setSingleShot(true);
    // Runs in the event loop that clickAndWait drives, 4000 ms after it is started just before the
    // click; on failing cases it is never started and nothing is sampled.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        statusDuring = w.table().m_Devices[0].Status;
        during = w.model().data(w.model().index(0, 0), Qt::BackgroundRole).value<QBrush>().color();
    });
    Capture capture(net.LocalInterface());
    if (c.success)
        probe.start(4000);
    ASSERT_TRUE(w.clickAndWait("setIpButton"));
    // Kind a is asked on 22848, b4 and b6 on 18768.
    const std::string port = std::string(c.kind) == "a" ? "22848" : "18768";
    // udp[4:2] is the UDP length field with its 8-byte header, so only datagrams with more than 12
    // payload bytes count.
    const int requests = capture.Count("udp dst port " + port + " and udp[4:2] > 20");
    EXPECT_EQ(c.datagrams, requests);
    if (c.success) {
        EXPECT_EQ(STATUS_CONFIGURED, statusDuring);
        EXPECT_EQ(QColor(0, 255, 0), during);
        ASSERT_EQ(1, w.count());  // rediscovered at its new address
        // The last octet of the stored address must be 26, matching the address set above.
        EXPECT_EQ(26, w.table().m_Devices[0].IpAddress[3]);
        EXPECT_EQ("10.77.0.26", w.cell(0, 3));
    } else {
        // A failed device stays selected, so both status bits are set.
        EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, w.table().m_Devices[0].Status);
        DEVICE_INFO unselected = w.table().m_Devices[0];
        unselected.Status = STATUS_FAILED;  // as painted when not selected
        // The colour is taken from rowColours for an unselected copy rather than from the model,
        // since the row itself is selected.
        EXPECT_EQ(QColor(255, 0, 0), ui::rowColours(RowPaintFor(unselected),
                                                    QGuiApplication::palette(), QPalette::Active)
                                         .background);
    }
    EXPECT_TRUE(w.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, Configure,
                         ::testing::Values(ConfigCase{"B4Success", "b4", "accept", true, 1},
                                           ConfigCase{"B6Success", "b6", "accept", true, 1},
                                           ConfigCase{"ASuccess", "a", "accept", true, 1},
                                           ConfigCase{"B6Refused", "b6", "refuse", false, 1},
                                           ConfigCase{"ASilent", "a", "silent", false, 3},
                                           ConfigCase{"B4Damaged", "b4", "damaged", false, 1}),
                         [](const ::testing::TestParamInfo<ConfigCase>& i) {
                             // Each case is named by its name field, e.g.
                             // Kinds/Configure.OutcomeColourAndWire/B6Refused.
                             return std::string(i.param.name);
                         });

TEST_F(EndToEnd, SilentDeviceGetsTwoBroadcastsThenOneUnicast) {
    SimProcess sim(
        net,
        "[device]\nkind = b6\nmac = 00:1a:2b:00:03:01\nip = 10.77.0.21\nmodel = S\nack = silent\n");
    ASSERT_TRUE(sim.Started());
    NetworkWindow w;
    ASSERT_TRUE(Open(w));
    ASSERT_EQ(1, w.count());
    Capture capture(net.LocalInterface());
    ASSERT_TRUE(w.clickAndWait("setIpButton"));
    // The broadcast count keeps the length filter; the unicast count to the device's address has
    // none and still expects exactly one.
    EXPECT_EQ(2,
              capture.Count("udp dst port 18768 and dst host 255.255.255.255 and udp[4:2] > 20"));
    EXPECT_EQ(1, capture.Count("udp dst port 18768 and dst host 10.77.0.21"));
}

TEST_F(EndToEnd, TwoHundredFiftySixDevicesAnswerAtOnce) {
    SimProcess sim(net, "", "--b6 257 --first-ip 10.77.1.1");
    ASSERT_TRUE(sim.Started());
    NetworkWindow w;
    ASSERT_TRUE(Open(w));
    EXPECT_EQ(256, w.count());
    EXPECT_EQ(256, w.rowCount());
}

}  // namespace
