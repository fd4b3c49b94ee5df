// The whole tool over a real network: the dialog runs in-process (offscreen) in the test's own
// private namespace, netvane-sim plays the devices in a second namespace behind a veth pair.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/NetvaneDlg.h"
#include "net/Host.h"
#include "platform/MessageBox.h"
#include "protocol/DeviceInfo.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/support/DialogDriver.h"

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

struct Row {
    std::string name, model, mac, ip;
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetMessageBoxHandler([this](const platform::MessageBoxInfo& i) {
            boxes.push_back(i.text);
            return IDOK;
        });
        ASSERT_TRUE(net.Ok());
        for (const char* a : {"10.77.0.21/32", "10.77.0.22/32", "10.77.0.23/32"})
            net.AddPeerAddress(a);
    }
    void TearDown() override { platform::SetMessageBoxHandler(nullptr); }

    static std::vector<Row> Rows(CNetvaneDlg& dlg) {
        std::vector<Row> rows;
        for (int i = 0; i < dlg.ListGetItemCount(1127); ++i)
            rows.push_back({dlg.ListGetItemText(1127, i, 0), dlg.ListGetItemText(1127, i, 1),
                            dlg.ListGetItemText(1127, i, 2), dlg.ListGetItemText(1127, i, 3)});
        return rows;
    }
    static const Row* FindMac(const std::vector<Row>& rows, const std::string& mac) {
        for (const Row& r : rows)
            if (r.mac == mac)
                return &r;
        return nullptr;
    }
    int IndexOfMac(CNetvaneDlg& dlg, std::uint8_t last) {
        for (int i = 0; i < dlg.m_nDeviceCount; ++i)
            if (dlg.m_Devices[i].Mac[5] == last)
                return i;
        return -1;
    }

    PeerNetwork net{"10.77.0.1/24", "10.77.0.2/24"};
    std::vector<std::string> boxes;
};

TEST_F(EndToEnd, BroadcastDiscoveryListsEveryKind) {
    SimProcess sim(net, kDevices);
    ASSERT_TRUE(sim.Started());
    CNetvaneDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());  // start-up runs the first discovery
    ASSERT_EQ(1, g_nAdapterCount);
    EXPECT_EQ(std::string("10.77.0.1"), g_AdapterAddress[0]);
    const auto rows = Rows(dlg);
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
    EXPECT_TRUE(boxes.empty());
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
    CNetvaneDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_EQ(2, dlg.m_nDeviceCount);  // the broadcast run at start-up
    dlg.SetAddress(1128, 0x0A4E0000);  // 10.78.0.0
    dlg.SetAddress(1131, 0);
    Capture capture(net.LocalInterface());
    dlg.OnBnClickedEnumerate();
    EXPECT_EQ(2, dlg.m_nDeviceCount);
    EXPECT_EQ(510, capture.Count("udp dst port 22848 and dst net 10.78.0.0/24"));
    // (the second count re-reads the same capture file)
    EXPECT_EQ(765, capture.Count("udp dst port 18768 and dst net 10.78.0.0/24"));
}

struct ConfigCase {
    const char* name;
    const char* kind;
    const char* ack;
    bool success;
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
    CNetvaneDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    ASSERT_EQ(1, dlg.m_nDeviceCount);
    ASSERT_EQ(0, dlg.m_nSelected);
    ASSERT_TRUE(dlg.IsDlgButtonChecked(1133));
    dlg.SetAddress(1128, 0x0A4D001A);  // 10.77.0.26
    COLORREF during = 0;
    std::uint8_t statusDuring = 0;
    if (c.success)
        platform::testing::RunAfter(4000, [&] {
            statusDuring = dlg.m_Devices[0].Status;
            during = platform::testing::ListRowBackground(dlg, 1127, 0);
        });
    Capture capture(net.LocalInterface());
    dlg.OnBnClickedSetIp();
    const std::string port = std::string(c.kind) == "a" ? "22848" : "18768";
    const int requests = capture.Count("udp dst port " + port + " and udp[4:2] > 20");
    EXPECT_EQ(c.datagrams, requests);
    if (c.success) {
        EXPECT_EQ(STATUS_CONFIGURED, statusDuring);
        EXPECT_EQ(RGB(0, 255, 0), during);
        ASSERT_EQ(1, dlg.m_nDeviceCount);  // rediscovered at its new address
        EXPECT_EQ(26, dlg.m_Devices[0].IpAddress[3]);
        EXPECT_EQ("10.77.0.26", dlg.ListGetItemText(1127, 0, 3));
    } else {
        EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, dlg.m_Devices[0].Status);
        dlg.m_Devices[0].Status = STATUS_FAILED;  // as painted when not selected
        EXPECT_EQ(RGB(255, 0, 0), platform::testing::ListRowBackground(dlg, 1127, 0));
    }
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, Configure,
                         ::testing::Values(ConfigCase{"B4Success", "b4", "accept", true, 1},
                                           ConfigCase{"B6Success", "b6", "accept", true, 1},
                                           ConfigCase{"ASuccess", "a", "accept", true, 1},
                                           ConfigCase{"B6Refused", "b6", "refuse", false, 1},
                                           ConfigCase{"ASilent", "a", "silent", false, 3},
                                           ConfigCase{"B4Damaged", "b4", "damaged", false, 1}),
                         [](const ::testing::TestParamInfo<ConfigCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(EndToEnd, SilentDeviceGetsTwoBroadcastsThenOneUnicast) {
    SimProcess sim(
        net,
        "[device]\nkind = b6\nmac = 00:1a:2b:00:03:01\nip = 10.77.0.21\nmodel = S\nack = silent\n");
    ASSERT_TRUE(sim.Started());
    CNetvaneDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    ASSERT_EQ(1, dlg.m_nDeviceCount);
    Capture capture(net.LocalInterface());
    dlg.OnBnClickedSetIp();
    EXPECT_EQ(2,
              capture.Count("udp dst port 18768 and dst host 255.255.255.255 and udp[4:2] > 20"));
    EXPECT_EQ(1, capture.Count("udp dst port 18768 and dst host 10.77.0.21"));
}

TEST_F(EndToEnd, TwoHundredFiftySixDevicesAnswerAtOnce) {
    SimProcess sim(net, "", "--b6 257 --first-ip 10.77.1.1");
    ASSERT_TRUE(sim.Started());
    CNetvaneDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_EQ(256, dlg.m_nDeviceCount);
    EXPECT_EQ(256, dlg.ListGetItemCount(1127));
}

}  // namespace
