// What the window shows around its runs: a locked record's modes, runs that never nest, and the
// record shown after a configuration.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <cstring>

#include "protocol/Framing.h"
#include "tests/support/WindowLan.h"
#include "tests/window/WindowInput.h"
#include "ui/IpAddressEdit.h"
#include "ui/MainDialog.h"
#include "ui/SweepDialog.h"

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
    c.name = "dev" + std::to_string(lastOctet);
    return c;
}

class RunFaults : public ::testing::Test {
protected:
    // Shows the window; its start-up discovery runs to its end.
    void Start() {
        showWindow(dlg);
        dlg.start();
        RunToEnd();
    }

    void RunToEnd() {
        ASSERT_TRUE(lan.time.runWhile([this] { return dlg.busy(); }));
    }

    // Selects the row of record `index` and sends static `address` with Set IP, to the run's end.
    void Configure(int index, std::uint32_t address) {
        ASSERT_TRUE(clickRow(dlg, "deviceList", index));
        ASSERT_EQ(index, dlg.table().m_nSelected);
        AddressEdit()->setAddress(address);
        lan.link.clearSent();
        ASSERT_TRUE(clickButton(dlg, "setIpButton"));
        RunToEnd();
    }

    ui::IpAddressEdit* AddressEdit() { return child<ui::IpAddressEdit>(dlg, "ipv4AddressEdit"); }
    bool Enabled(const char* name) { return isEnabled(dlg, name); }
    const CDeviceTable& Table() const { return dlg.table(); }

    WindowLan lan;
    ui::MainDialog dlg{lan.link, lan.time};
};

TEST_F(RunFaults, LockedRecordKeepsAutoDisabledAfterDiscovery) {
    auto d = Device(KIND_B6, 31);
    d.locked = true;
    d.autoMode = AUTO_OFFERED;
    lan.devices.Add(d);
    Start();
    ASSERT_EQ(1, Table().m_nDeviceCount);
    EXPECT_TRUE(child<QWidget>(dlg, "ipv4AutoRadio")->isVisible());
    for (const char* name : {"ipv4DhcpRadio", "ipv4StaticRadio", "ipv4AutoRadio", "setIpButton"})
        EXPECT_FALSE(Enabled(name)) << name;
    EXPECT_FALSE(clickButton(dlg, "ipv4AutoRadio")) << "a disabled button takes no click";
    EXPECT_FALSE(Enabled("ipv4Dns1Edit"));
}

TEST_F(RunFaults, EnumerateDuringTheClosingWaitRunsAfterIt) {
    Start();  // nobody answers: the closing wait takes its whole 4 s
    lan.link.clearSent();
    const std::uint64_t t1 = lan.time.nowMs();
    // The click comes 300 ms into the closing wait; the period running then ends at 400 ms.
    bool clicked = false;
    lan.time.scheduleAt(t1 + 900 + 300, [&] { clicked = clickButton(dlg, "enumerateButton"); });
    const std::uint64_t t2 = t1 + 900 + 400;
    const std::uint64_t end = t2 + 900 + 4000;
    // Every moment either run waits, the window is busy (a close request is refused).
    std::vector<std::uint64_t> notBusy;
    for (std::uint64_t t = t1 + 50; t < end; t += 100)
        lan.time.scheduleAt(t, [&, t] {
            if (!dlg.busy())
                notBusy.push_back(t);
        });
    ASSERT_TRUE(clickButton(dlg, "enumerateButton"));
    RunToEnd();

    EXPECT_TRUE(clicked);
    const auto& sent = lan.link.sent();
    ASSERT_EQ(12u, sent.size());
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t1 + 150u * i, sent[i].timeMs);
        EXPECT_EQ(t2 + 150u * i, sent[6 + i].timeMs);  // after the first run, not inside it
    }
    EXPECT_EQ(end, lan.time.nowMs());
    EXPECT_TRUE(notBusy.empty()) << notBusy.size() << " moments, the first at +"
                                 << notBusy.front() - t1;
    EXPECT_FALSE(dlg.busy());
    EXPECT_TRUE(Enabled("enumerateButton"));
}

TEST_F(RunFaults, FailedConfigurationShowsTheRecordAgain) {
    for (int last : {41, 42}) {
        auto d = Device(KIND_B6, last);
        d.ack = sim::AckBehaviour::Refuse;
        lan.devices.Add(d);
    }
    Start();
    ASSERT_EQ(2, Table().m_nDeviceCount);
    const std::uint32_t shown = PackIpv4(Table().m_Devices[1].IpAddress);
    Configure(1, Ip(10, 0, 0, 99));
    ASSERT_EQ(1u, lan.link.sent().size());
    EXPECT_EQ(1, Table().m_nSelected);
    // The list's own selection is that row again.
    auto* list = child<QAbstractItemView>(dlg, "deviceList");
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    ASSERT_EQ(1, selected.size());
    EXPECT_EQ(1, selected[0].row());
    EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, Table().m_Devices[1].Status);
    // The panel's modes can be chosen again, and it keeps the address typed for a retry.
    for (const char* name :
         {"ipv4DhcpRadio", "ipv4StaticRadio", "setIpButton", "deviceList", "enumerateButton"})
        EXPECT_TRUE(Enabled(name)) << name;
    EXPECT_NE(shown, AddressEdit()->address());
    EXPECT_EQ(Ip(10, 0, 0, 99), AddressEdit()->address());
    EXPECT_FALSE(dlg.busy());
}

TEST_F(RunFaults, AcceptedConfigurationShowsTheConfiguredDevice) {
    for (int last : {51, 52, 53})
        lan.devices.Add(Device(KIND_B6, last));
    Start();
    ASSERT_EQ(3, Table().m_nDeviceCount);
    std::uint8_t mac[6];
    std::memcpy(mac, Table().m_Devices[2].Mac, 6);
    Configure(2, Ip(10, 0, 0, 93));
    ASSERT_EQ(3, Table().m_nDeviceCount);  // the rediscovery
    int configured = -1;
    for (int i = 0; i < Table().m_nDeviceCount; ++i)
        if (std::memcmp(Table().m_Devices[i].Mac, mac, 6) == 0)
            configured = i;
    ASSERT_GT(configured, 0) << "the configured device must not be record 0 for this test";
    EXPECT_EQ(configured, Table().m_nSelected);
    EXPECT_TRUE(Table().m_Devices[configured].Status & STATUS_SELECTED);  // its row highlighted
    EXPECT_EQ(93, Table().m_Devices[configured].IpAddress[3]);
    EXPECT_EQ(Ip(10, 0, 0, 93), AddressEdit()->address());
    EXPECT_TRUE(Enabled("setIpButton"));
    EXPECT_FALSE(dlg.busy());
}

// "S&weep..." is given back with "&Enumerate" for the closing wait: the sweep asked for there
// runs after the current run, over the subnet the user gave, never inside it.
TEST_F(RunFaults, SweepDuringTheClosingWaitRunsAfterIt) {
    Start();
    lan.link.clearSent();
    const std::uint64_t t1 = lan.time.nowMs();
    bool clicked = false;
    lan.time.scheduleAt(t1 + 900 + 300, [&] {
        clicked = clickButton(dlg, "sweepButton");
        auto* sweep = dlg.findChild<ui::SweepDialog*>(QStringLiteral("sweepDialog"));
        ASSERT_NE(nullptr, sweep);
        typeInto(child<QLineEdit>(*sweep, "subnetEdit"), QStringLiteral("10.9.8.0/24"));
        EXPECT_TRUE(clickButton(*sweep, "okButton"));
        EXPECT_FALSE(sweep->isVisible());
    });
    ASSERT_TRUE(clickButton(dlg, "enumerateButton"));
    RunToEnd();

    EXPECT_TRUE(clicked);
    const auto& sent = lan.link.sent();
    // The broadcast run's six requests, then the sweep: 255 hosts, 2 requests each for family
    // A and 3 for family B, starting once the broadcast run has ended.
    ASSERT_EQ(6u + 255u * 5u, sent.size());
    const std::uint64_t t2 = t1 + 900 + 400;
    EXPECT_EQ(0xFFFFFFFFu, sent[5].address);
    EXPECT_EQ(t2, sent[6].timeMs);
    EXPECT_EQ(0x0A090801u, sent[6].address);
    EXPECT_EQ(0x0A0908FFu, sent.back().address);
    EXPECT_FALSE(dlg.busy());
}

}  // namespace
