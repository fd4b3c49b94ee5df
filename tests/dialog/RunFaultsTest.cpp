// What the window shows around its runs: a locked record's modes, runs that never nest, and the
// record shown after a configuration.
#include <gtest/gtest.h>

#include <cstring>

#include "app/NetvaneDlg.h"
#include "protocol/Framing.h"
#include "res/ResourceIds.h"
#include "tests/dialog/VirtualLan.h"

using namespace netvane;
using namespace netvane::testing;
namespace pt = platform::testing;

namespace {

sim::DeviceConfig Device(std::uint8_t kind, int lastOctet) {
    sim::DeviceConfig c;
    c.kind = kind;
    const std::uint8_t mac[6] = {0x00, 0x1a, 0x2b,
                                 0x3c, 0x4d, static_cast<std::uint8_t>(lastOctet)};
    std::copy(mac, mac + 6, c.mac);
    const std::uint8_t ip[4] = {10, 0, 0, static_cast<std::uint8_t>(lastOctet)};
    std::copy(ip, ip + 4, c.ip);
    c.name = "dev" + std::to_string(lastOctet);
    return c;
}

class RunFaults : public ::testing::Test {
protected:
    void Start() { ASSERT_TRUE(dlg.CreateModeless()); }

    // Selects the row of record `index` and sends static `address` with Set IP.
    void Configure(int index, std::uint32_t address) {
        ASSERT_TRUE(pt::ClickListRow(dlg, IDC_DEVICE_LIST, index));
        ASSERT_EQ(index, dlg.m_nSelected);
        dlg.SetAddress(IDC_IPV4_ADDRESS, address);
        lan.net.ClearSent();
        ASSERT_TRUE(pt::Click(dlg, IDC_SET_IP));
    }

    bool Enabled(int id) { return dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

    VirtualLan lan;
    CNetvaneDlg dlg;
};

TEST_F(RunFaults, LockedRecordKeepsAutoDisabledAfterDiscovery) {
    auto d = Device(KIND_B6, 31);
    d.locked = true;
    d.autoMode = AUTO_OFFERED;
    lan.devices.Add(d);
    Start();
    ASSERT_EQ(1, dlg.m_nDeviceCount);
    EXPECT_TRUE(pt::Inspect(dlg, IDC_IPV4_AUTO).visible);
    for (int id : {IDC_IPV4_DHCP, IDC_IPV4_STATIC, IDC_IPV4_AUTO, IDC_SET_IP})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(pt::Click(dlg, IDC_IPV4_AUTO)) << "a disabled button takes no click";
    EXPECT_FALSE(Enabled(IDC_IPV4_DNS1));
}

TEST_F(RunFaults, EnumerateDuringTheClosingWaitRunsAfterIt) {
    Start();  // nobody answers: the closing wait takes its whole 4 s
    lan.net.ClearSent();
    const std::uint64_t t1 = lan.clock.NowMs();
    // The click comes 300 ms into the closing wait; the period running then ends at 400 ms.
    bool clicked = false;
    lan.clock.ScheduleAt(t1 + 900 + 300, [&] { clicked = pt::Click(dlg, IDC_ENUMERATE); });
    const std::uint64_t t2 = t1 + 900 + 400;
    const std::uint64_t end = t2 + 900 + 4000;
    // Every moment either run waits, the dialog is busy (a close request is refused).
    std::vector<std::uint64_t> notBusy;
    for (std::uint64_t t = t1 + 50; t < end; t += 100)
        lan.clock.ScheduleAt(t, [&, t] {
            if (dlg.m_bBusy == 0)
                notBusy.push_back(t);
        });
    ASSERT_TRUE(pt::Click(dlg, IDC_ENUMERATE));

    EXPECT_TRUE(clicked);
    const auto& sent = lan.net.Sent();
    ASSERT_EQ(12u, sent.size());
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t1 + 150u * i, sent[i].timeMs);
        EXPECT_EQ(t2 + 150u * i, sent[6 + i].timeMs);  // after the first run, not inside it
    }
    EXPECT_EQ(end, lan.clock.NowMs());
    EXPECT_TRUE(notBusy.empty()) << notBusy.size() << " moments, the first at +"
                                 << notBusy.front() - t1;
    EXPECT_EQ(0, dlg.m_bBusy);
    EXPECT_TRUE(Enabled(IDC_ENUMERATE));
}

TEST_F(RunFaults, FailedConfigurationShowsTheRecordAgain) {
    for (int last : {41, 42}) {
        auto d = Device(KIND_B6, last);
        d.ack = sim::AckBehaviour::Refuse;
        lan.devices.Add(d);
    }
    Start();
    ASSERT_EQ(2, dlg.m_nDeviceCount);
    const std::uint32_t shown = [&] {
        const std::uint8_t* ip = dlg.m_Devices[1].IpAddress;
        return Ip(ip[0], ip[1], ip[2], ip[3]);
    }();
    Configure(1, Ip(10, 0, 0, 99));
    ASSERT_EQ(1u, lan.net.Sent().size());
    EXPECT_EQ(1, dlg.m_nSelected);
    EXPECT_EQ(1, dlg.ListGetSelectedItem(IDC_DEVICE_LIST));
    EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, dlg.m_Devices[1].Status);
    // The panel is the record's again: its modes can be chosen, its address is shown.
    for (int id : {IDC_IPV4_DHCP, IDC_IPV4_STATIC, IDC_SET_IP, IDC_DEVICE_LIST, IDC_ENUMERATE})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_EQ(shown, dlg.GetAddress(IDC_IPV4_ADDRESS));
    EXPECT_EQ(0, dlg.m_bBusy);
}

TEST_F(RunFaults, AcceptedConfigurationShowsTheConfiguredDevice) {
    for (int last : {51, 52, 53})
        lan.devices.Add(Device(KIND_B6, last));
    Start();
    ASSERT_EQ(3, dlg.m_nDeviceCount);
    std::uint8_t mac[6];
    std::memcpy(mac, dlg.m_Devices[2].Mac, 6);
    Configure(2, Ip(10, 0, 0, 93));
    ASSERT_EQ(3, dlg.m_nDeviceCount);  // the rediscovery
    int configured = -1;
    for (int i = 0; i < dlg.m_nDeviceCount; ++i)
        if (std::memcmp(dlg.m_Devices[i].Mac, mac, 6) == 0)
            configured = i;
    ASSERT_GT(configured, 0) << "the configured device must not be record 0 for this test";
    EXPECT_EQ(configured, dlg.m_nSelected);
    EXPECT_TRUE(dlg.m_Devices[configured].Status & STATUS_SELECTED);  // its row is highlighted
    EXPECT_EQ(93, dlg.m_Devices[configured].IpAddress[3]);
    EXPECT_EQ(Ip(10, 0, 0, 93), dlg.GetAddress(IDC_IPV4_ADDRESS));
    EXPECT_TRUE(Enabled(IDC_SET_IP));
    EXPECT_EQ(0, dlg.m_bBusy);
}

}  // namespace

// "S&weep..." is given back with "&Enumerate" for the closing wait: the sweep asked for there
// runs after the current run, over the subnet the user gave, never inside it.
TEST_F(RunFaults, SweepDuringTheClosingWaitRunsAfterIt) {
    Start();
    lan.net.ClearSent();
    const std::uint64_t t1 = lan.clock.NowMs();
    bool clicked = false;
    lan.clock.ScheduleAt(t1 + 900 + 300, [&] {
        pt::SetModalHandler([](CDialog& sweep) {
            EXPECT_TRUE(pt::TypeText(sweep, IDC_SWEEP_SUBNET, "10.9.8.0/24"));
            EXPECT_TRUE(pt::Click(sweep, IDOK));
            int result = IDCANCEL;
            return pt::DialogEnded(sweep, &result) ? result : IDCANCEL;
        });
        clicked = pt::Click(dlg, IDC_SWEEP);
        pt::SetModalHandler(nullptr);
    });
    ASSERT_TRUE(pt::Click(dlg, IDC_ENUMERATE));

    EXPECT_TRUE(clicked);
    const auto& sent = lan.net.Sent();
    // The broadcast run's six requests, then the sweep: 255 hosts, 2 requests each for family
    // A and 3 for family B, starting once the broadcast run has ended.
    ASSERT_EQ(6u + 255u * 5u, sent.size());
    const std::uint64_t t2 = t1 + 900 + 400;
    EXPECT_EQ(0xFFFFFFFFu, sent[5].to.address);
    EXPECT_EQ(t2, sent[6].timeMs);
    EXPECT_EQ(0x0A090801u, sent[6].to.address);
    EXPECT_EQ(0x0A0908FFu, sent.back().to.address);
    EXPECT_EQ(0, dlg.m_bBusy);
}
