// What the window shows of clashing addresses, and what it asks before it sends a fixed address:
// the marks of the listed devices (icon, tooltip, accessible description, status line), the
// questions about this computer's own and other unusable addresses, and the network's answer
// whether a host holds the new address, awaited without blocking the window.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>

#include "protocol/Framing.h"
#include "tests/support/FakeNeighbourProbe.h"
#include "tests/support/NetNs.h"
#include "tests/support/WindowDriver.h"
#include "tests/support/WindowLan.h"
#include "ui/DeviceTableModel.h"
#include "ui/IpAddressEdit.h"
#include "ui/MainDialog.h"
#include "ui/NeighbourProbe.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

sim::DeviceConfig Device(int macLast, std::uint32_t ip) {
    sim::DeviceConfig c;
    c.kind = KIND_B4;
    const std::uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, static_cast<std::uint8_t>(macLast)};
    std::copy(mac, mac + 6, c.mac);
    UnpackIpv4(ip, c.ip);
    return c;
}

// The configuration requests sent so far (discovery requests are shorter).
int ConfigRequests(const MemoryLink& link) {
    int n = 0;
    for (const SentDatagram& d : link.sent())
        n += d.bytes.size() > DISCOVERY_REQUEST_SIZE ? 1 : 0;
    return n;
}

std::string StatusText(ui::MainDialog& dlg) {
    return child<QLabel>(dlg, "statusLine")->text().toStdString();
}

class AddressCheck : public ::testing::Test {
protected:
    void Start() {
        dlg.setNeighbourProbe(&probe);
        showWindow(dlg);
        dlg.start();
        RunToEnd();
    }
    void RunToEnd() {
        ASSERT_TRUE(lan.time.runWhile([this] { return dlg.busy(); }));
    }
    QAbstractItemModel* Model() { return child<QAbstractItemView>(dlg, "deviceList")->model(); }
    int RowOf(int macLast) const {
        for (int i = 0; i < dlg.table().m_nDeviceCount; ++i) {
            if (dlg.table().m_Devices[i].Mac[5] == macLast)
                return i;
        }
        return -1;
    }
    // Shows the device, types `address` as its fixed IPv4 address and clicks "&Set IP".
    void SetIp(int macLast, std::uint32_t address) {
        ASSERT_TRUE(clickRow(dlg, "deviceList", RowOf(macLast)));
        child<ui::IpAddressEdit>(dlg, "ipv4AddressEdit")->setAddress(address);
        lan.link.clearSent();
        ASSERT_TRUE(clickButton(dlg, "setIpButton"));
    }

    WindowLan lan;
    FakeNeighbourProbe probe{lan.time};
    ui::MainDialog dlg{lan.link, lan.time};
};

// Ten devices on one factory address, one on this computer's address, one outside the subnet,
// and one in order: the marks, their texts and the status line.
TEST_F(AddressCheck, ConflictsAreShownOnTheirRows) {
    for (int i = 1; i <= 10; ++i)
        lan.devices.Add(Device(i, Ip(10, 0, 0, 100)));
    lan.devices.Add(Device(0x11, Ip(10, 0, 0, 1)));
    lan.devices.Add(Device(0x12, Ip(192, 168, 1, 20)));
    lan.devices.Add(Device(0x13, Ip(10, 0, 0, 13)));
    QAbstractItemModelTester tester(Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    Start();
    ASSERT_EQ(13, dlg.table().m_nDeviceCount);
    EXPECT_EQ("13 devices found on vnet0 (10.0.0.1). 10 devices share an address.",
              StatusText(dlg));

    const struct Case {
        const char* name;
        int mac;
        std::string description;  // tooltip and accessible description
    } cases[] = {
        {"one of ten", 1, "10.0.0.100 is also used by 9 other devices in this list."},
        {"the tenth", 10, "10.0.0.100 is also used by 9 other devices in this list."},
        {"this computer's address", 0x11, "10.0.0.1 is this computer's own address on vnet0."},
        {"outside", 0x12,
         "192.168.1.20 is outside this adapter's subnet (10.0.0.0/24); its web page cannot be "
         "opened from here."},
        {"in order", 0x13, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = RowOf(c.mac);
        ASSERT_GE(row, 0);
        const bool marked = !c.description.empty();
        // The list's default columns; the conflicts column is shown on request.
        for (int column = 0; column < Model()->columnCount(); ++column) {
            const QModelIndex cell = Model()->index(row, column);
            const QVariant icon = cell.data(Qt::DecorationRole);
            EXPECT_EQ(marked && column == ui::DeviceTableModel::IpColumn,
                      icon.canConvert<QIcon>() && !icon.value<QIcon>().isNull())
                << "column " << column;
            EXPECT_EQ(c.description, cell.data(Qt::ToolTipRole).toString().toStdString());
            EXPECT_EQ(c.description,
                      cell.data(Qt::AccessibleDescriptionRole).toString().toStdString());
        }
    }
}

// Two devices that share an address are marked from the moment the second is listed; a row's
// state comes first in its tooltip, its conflicts after it.
TEST_F(AddressCheck, TheFirstOfTwoIsMarkedWhenTheSecondArrives) {
    lan.devices.Add(Device(1, Ip(10, 0, 0, 100)));
    sim::DeviceConfig late = Device(2, Ip(10, 0, 0, 100));
    late.replyDelayMs = 300;
    late.locked = true;
    lan.devices.Add(late);
    dlg.setNeighbourProbe(&probe);
    showWindow(dlg);
    dlg.start();
    // The view learns that the first row's icon changed as soon as the second row is listed.
    bool firstRowAnnounced = false;
    QObject::connect(Model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to, const QVector<int>& r) {
                         firstRowAnnounced =
                             firstRowAnnounced ||
                             (from.row() <= RowOf(1) && to.row() >= RowOf(1) &&
                              dlg.table().m_nDeviceCount == 2 && r.contains(Qt::DecorationRole));
                     });
    RunToEnd();
    ASSERT_EQ(2, dlg.table().m_nDeviceCount);
    EXPECT_TRUE(firstRowAnnounced);
    EXPECT_EQ("10.0.0.100 is also used by 1 other device in this list.",
              Model()->index(RowOf(1), 0).data(Qt::ToolTipRole).toString().toStdString());
    EXPECT_EQ(
        "locked \u2014 settings cannot be changed from Netvane\n10.0.0.100 is also used by 1 "
        "other device in this list.",
        Model()->index(RowOf(2), 0).data(Qt::ToolTipRole).toString().toStdString());
    EXPECT_EQ("2 devices found on vnet0 (10.0.0.1). 2 devices share an address.", StatusText(dlg));
}

TEST_F(AddressCheck, SetIpAsksTheNetworkLast) {
    const std::uint8_t foreign[6] = {0x02, 0x42, 0x00, 0x00, 0x00, 0x02};
    const std::uint8_t itself[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x05};
    const std::string inUse =
        "is in use by another host (02-42-00-00-00-02). Send the settings "
        "anyway?";
    const struct Case {
        const char* name;
        std::uint32_t address;
        std::optional<NeighbourEntry> reply;
        bool canAsk;
        bool yes;
        std::vector<std::string> questions;
        bool asked;  // the network was asked
        bool sent;
    } cases[] = {
        {"a foreign host holds it, No",
         Ip(10, 0, 0, 60),
         FakeNeighbourProbe::InUse(foreign),
         true,
         false,
         {"10.0.0.60 " + inUse},
         true,
         false},
        {"a foreign host holds it, Yes",
         Ip(10, 0, 0, 60),
         FakeNeighbourProbe::InUse(foreign),
         true,
         true,
         {"10.0.0.60 " + inUse},
         true,
         true},
        {"nobody answers",
         Ip(10, 0, 0, 61),
         FakeNeighbourProbe::Free(),
         true,
         false,
         {},
         true,
         true},
        {"the device itself answers for its new address",
         Ip(10, 0, 0, 63),
         FakeNeighbourProbe::InUse(itself),
         true,
         false,
         {},
         true,
         true},
        {"the device keeps its address",
         Ip(10, 0, 0, 5),
         FakeNeighbourProbe::InUse(foreign),
         true,
         false,
         {},
         false,
         true},
        {"it cannot be asked", Ip(10, 0, 0, 62), std::nullopt, false, false, {}, true, true},
        {"outside the subnet",
         Ip(10, 0, 1, 60),
         FakeNeighbourProbe::InUse(foreign),
         true,
         false,
         {},
         false,
         true},
        {"another device's, then a foreign host's",
         Ip(10, 0, 0, 6),
         FakeNeighbourProbe::InUse(foreign),
         true,
         true,
         {"00-1a-2b-3c-4d-06 already uses 10.0.0.6. Send the settings anyway?",
          "10.0.0.6 " + inUse},
         true,
         true},
        {"this computer's own, No",
         Ip(10, 0, 0, 1),
         FakeNeighbourProbe::Free(),
         true,
         false,
         {"10.0.0.1 is this computer's own address on vnet0. Send the settings anyway?"},
         false,
         false},
        {"this computer's own, Yes",
         Ip(10, 0, 0, 1),
         FakeNeighbourProbe::Free(),
         true,
         true,
         {"10.0.0.1 is this computer's own address on vnet0. Send the settings anyway?"},
         false,
         true},
        {"loopback",
         Ip(127, 0, 0, 9),
         FakeNeighbourProbe::Free(),
         true,
         false,
         {"127.0.0.9 is a loopback address: it never leaves the device. Send the settings "
          "anyway?"},
         false,
         false},
        {"multicast",
         Ip(239, 1, 2, 3),
         FakeNeighbourProbe::Free(),
         true,
         false,
         {"239.1.2.3 is a multicast address: it names a group, not a device. Send the settings "
          "anyway?"},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowLan lan;
        lan.devices.Add(Device(5, Ip(10, 0, 0, 5)));
        lan.devices.Add(Device(6, Ip(10, 0, 0, 6)));
        FakeNeighbourProbe probe{lan.time};
        probe.reply = c.reply;
        probe.canAsk = c.canAsk;
        lan.answer = c.yes;
        ui::MainDialog dlg{lan.link, lan.time};
        dlg.setNeighbourProbe(&probe);
        showWindow(dlg);
        dlg.start();
        ASSERT_TRUE(lan.time.runWhile([&] { return dlg.busy(); }));
        int row = -1;
        for (int i = 0; i < dlg.table().m_nDeviceCount; ++i)
            row = dlg.table().m_Devices[i].Mac[5] == 5 ? i : row;
        ASSERT_TRUE(clickRow(dlg, "deviceList", row));
        child<ui::IpAddressEdit>(dlg, "ipv4AddressEdit")->setAddress(c.address);
        lan.link.clearSent();
        ASSERT_TRUE(clickButton(dlg, "setIpButton"));
        ASSERT_TRUE(lan.time.runWhile([&] { return dlg.busy(); }));

        EXPECT_EQ(c.questions, lan.questions);
        EXPECT_EQ(c.asked ? 1u : 0u, probe.asked.size());
        if (!probe.asked.empty()) {
            EXPECT_EQ("vnet0", probe.asked[0].interfaceName);
            EXPECT_EQ(c.address, probe.asked[0].address);
        }
        EXPECT_EQ(c.sent, ConfigRequests(lan.link) > 0);
        if (!c.sent) {
            // As before the click: the typed address stays, "&Set IP" can be pressed again.
            EXPECT_EQ(c.address, child<ui::IpAddressEdit>(dlg, "ipv4AddressEdit")->address());
            EXPECT_TRUE(isEnabled(dlg, "setIpButton"));
            EXPECT_TRUE(isEnabled(dlg, "deviceList"));
            EXPECT_TRUE(isEnabled(dlg, "enumerateButton"));
        }
    }
}

// While the network is asked the window stays responsive but busy: nothing is sent, its buttons
// rest, the close box and Escape do nothing; the answer, 40 ms later, starts the configuration.
TEST_F(AddressCheck, TheWindowWaitsForTheAnswerWithoutBlocking) {
    lan.devices.Add(Device(5, Ip(10, 0, 0, 5)));
    probe.reply = std::nullopt;  // answered by hand below
    Start();
    SetIp(5, Ip(10, 0, 0, 61));
    ASSERT_TRUE(probe.pending());
    EXPECT_TRUE(dlg.busy());
    EXPECT_EQ(0, ConfigRequests(lan.link));
    for (const char* name : {"setIpButton", "enumerateButton", "sweepButton", "deviceList"})
        EXPECT_FALSE(isEnabled(dlg, name)) << name;
    pressKey(dlg, Qt::Key_Escape);
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());

    const std::uint64_t answeredAt = lan.time.nowMs() + 40;
    lan.time.scheduleAt(answeredAt, [this] { probe.answer(FakeNeighbourProbe::Free()); });
    RunToEnd();
    ASSERT_LT(0, ConfigRequests(lan.link));
    for (const SentDatagram& d : lan.link.sent()) {
        if (d.bytes.size() > DISCOVERY_REQUEST_SIZE) {
            EXPECT_EQ(answeredAt, d.timeMs);  // the first request goes out with the answer
            break;
        }
    }
    EXPECT_TRUE(lan.questions.empty());
    EXPECT_FALSE(dlg.busy());
}

// A window that goes away while the network is asked stops asking.
TEST_F(AddressCheck, ClosingWhileAskingCancelsTheQuestion) {
    lan.devices.Add(Device(5, Ip(10, 0, 0, 5)));
    probe.reply = std::nullopt;
    auto window = std::make_unique<ui::MainDialog>(lan.link, lan.time);
    window->setNeighbourProbe(&probe);
    showWindow(*window);
    window->start();
    ASSERT_TRUE(lan.time.runWhile([&] { return window->busy(); }));
    ASSERT_TRUE(clickRow(*window, "deviceList", 0));
    child<ui::IpAddressEdit>(*window, "ipv4AddressEdit")->setAddress(Ip(10, 0, 0, 61));
    ASSERT_TRUE(clickButton(*window, "setIpButton"));
    ASSERT_TRUE(probe.pending());
    window.reset();
    EXPECT_FALSE(probe.pending());
}

}  // namespace

namespace {

// The window's real question, on a veth pair whose far side owns 10.79.0.9: the answer comes
// through the event loop, which keeps turning meanwhile (a timer of the test fires while the
// question of a free address waits its second out).
TEST(SystemNeighbourProbe, AnswersThroughTheEventLoop) {
    PeerNetwork net("10.79.0.1/24", "10.79.0.2/24");
    ASSERT_TRUE(net.Ok());
    net.PeerCommand("link set dev " + net.PeerInterface() + " address 02:00:5e:79:00:02");
    net.AddPeerAddress("10.79.0.9/24");
    const struct Case {
        const char* name;
        std::uint32_t address;
        NeighbourState state;
    } cases[] = {
        {"owned", Ip(10, 79, 0, 9), NeighbourState::InUse},
        {"free", Ip(10, 79, 0, 50), NeighbourState::Free},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::SystemNeighbourProbe probe;
        std::optional<NeighbourEntry> answer;
        probe.onAnswer = [&answer](const NeighbourEntry& e) { answer = e; };
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(10);
        QElapsedTimer elapsed;
        elapsed.start();
        ASSERT_TRUE(probe.start(net.LocalInterface(), c.address));
        EXPECT_FALSE(answer.has_value());  // never from within start()
        while (!answer && elapsed.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(c.address, answer->Address);
        EXPECT_EQ(c.state, answer->State);
        if (c.state == NeighbourState::InUse) {
            const std::uint8_t mac[6] = {0x02, 0x00, 0x5e, 0x79, 0x00, 0x02};
            EXPECT_TRUE(std::equal(mac, mac + 6, answer->Mac));
        } else {
            // A second's wait, in which the loop went on turning.
            EXPECT_GE(elapsed.elapsed(), NeighbourCheck::kWaitMs);
            EXPECT_GT(ticks, 10);
        }
    }
    ui::SystemNeighbourProbe probe;
    EXPECT_FALSE(probe.start("nothere0", Ip(10, 79, 0, 9)));
}

}  // namespace
