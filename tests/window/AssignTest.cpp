// "Assi&gn...": several selected devices get consecutive addresses from a pool in one step. The
// preview, the network's answers about the planned addresses, the batch of configuration
// requests (the bytes "Set IP" sends for the same choices), the row colours, one restart wait and
// one rediscovery, and Cancel.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTreeWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/AddressPool.h"
#include "engine/ConfigRun.h"
#include "protocol/Framing.h"
#include "protocol/SetIp.h"
#include "tests/support/FakeNeighbourProbe.h"
#include "tests/support/WindowDriver.h"
#include "tests/support/WindowLan.h"
#include "tests/window/WindowInput.h"
#include "ui/AssignDialog.h"
#include "ui/DeviceListView.h"
#include "ui/DeviceTableModel.h"
#include "ui/MainDialog.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

// The address is packed as one 32-bit value, and `Device` unpacks it into each simulated device's
// address bytes.
constexpr std::uint32_t kFactory = 0xC0A8000Au;  // 192.168.0.10, where every device ships
// The hardware address the fake probe reports for a taken address; the assign note prints it as
// 02-99-00-00-00-04.
const std::uint8_t kForeignMac[6] = {0x02, 0x99, 0x00, 0x00, 0x00, 0x04};

// Builds a simulated device at kFactory whose MAC ends in `macLast` and whose name is "cam" plus
// two digits. For example, `macLast` 7 gives MAC 00-1a-2b-3c-4d-07 and name "cam07". The kind
// defaults to KIND_B6.
sim::DeviceConfig Device(int macLast, std::uint8_t kind = KIND_B6) {
    sim::DeviceConfig c;
    c.kind = kind;
    const std::uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, static_cast<std::uint8_t>(macLast)};
    std::copy(mac, mac + 6, c.mac);
    UnpackIpv4(kFactory, c.ip);
    char name[16];
    // The 16-byte buffer holds "cam" plus any int and the terminator; values 1 to 10 give "cam01"
    // to "cam10".
    std::snprintf(name, sizeof name, "cam%02d", macLast);
    c.name = name;
    return c;
}

// Tells datagrams apart only by length: anything up to DISCOVERY_REQUEST_SIZE counts as discovery,
// anything longer as configuration.
bool IsConfigRequest(const SentDatagram& d) {
    return d.bytes.size() > DISCOVERY_REQUEST_SIZE;
}

// Keeps the order of `link.sent()`, so element i is the i-th configuration request sent. The batch
// test pairs it with plan[i] by that order.
std::vector<SentDatagram> ConfigRequests(const MemoryLink& link) {
    std::vector<SentDatagram> out;
    for (const SentDatagram& d : link.sent()) {
        if (IsConfigRequest(d))
            out.push_back(d);
    }
    return out;
}

// Members are built in declaration order: `lan` first, then the probe on its clock, then the
// window on its link and clock. Moving `lan` below them would hand them unbuilt objects.
class Assign : public ::testing::Test {
protected:
    // Attaches the fake before any test shows the window, so every question the window or the
    // assign dialog asks goes to `probe`.
    void SetUp() override { dlg.setNeighbourProbe(&probe); }

    void Start() {
        showWindow(dlg);
        dlg.start();
        RunToEnd();
    }
    void RunToEnd() {
        // An ASSERT inside a helper returns only from the helper, so a test that calls it keeps
        // running after a failure here.
        ASSERT_TRUE(lan.time.runWhile([this] { return dlg.busy(); }));
    }
    ui::DeviceListView* List() { return child<ui::DeviceListView>(dlg, "deviceList"); }
    std::string Status() { return child<QLabel>(dlg, "statusLine")->text().toStdString(); }

    // Selects every row with Ctrl+A in the list, as a user does.
    void SelectAll() {
        // Clicking row 0 first gives the list focus and a current row, so the Ctrl+A that follows
        // reaches it.
        ASSERT_TRUE(clickRow(dlg, "deviceList", 0));
        QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    }

    // Opens the dialog with "Assi&gn..." and waits for the network's answers about the plan.
    ui::AssignDialog* OpenAssign() {
        // Returns nullptr on failure so that each caller's ASSERT_NE stops the test before it
        // touches the dialog.
        if (!clickButton(dlg, "assignButton")) {
            ADD_FAILURE() << "Assign is not clickable";
            return nullptr;
        }
        // Found by object name among the window's children, so the assign dialog must be parented
        // to `dlg`.
        auto* box = dlg.findChild<ui::AssignDialog*>(QStringLiteral("assignDialog"));
        EXPECT_NE(nullptr, box);
        if (box != nullptr) {
            EXPECT_TRUE(box->isVisible());
            EXPECT_TRUE(box->isModal());
            Settle(box);
        }
        return box;
    }
    // Runs simulated time until the dialog has no question pending. This uses EXPECT, so a timeout
    // is reported but the test goes on.
    void Settle(ui::AssignDialog* box) {
        EXPECT_TRUE(lan.time.runWhile([box] { return box->asking(); }));
    }
    // The address edit is looked up through `dlg` because the dialog is its child. Each change of
    // the first address starts new questions, hence the Settle afterwards.
    void TypeFirst(ui::AssignDialog* box, const std::vector<QString>& octets) {
        typeAddress(dlg, "firstAddressEdit", octets);
        Settle(box);
    }

    // The preview's rows, each as its four cells.
    static std::vector<std::vector<std::string>> Preview(ui::AssignDialog* box) {
        // Gives an empty result if the tree is missing. The four columns are name, MAC, current
        // address, and planned address or reason.
        std::vector<std::vector<std::string>> rows;
        auto* tree = box->findChild<QTreeWidget*>(QStringLiteral("assignPreview"));
        for (int i = 0; tree != nullptr && i < tree->topLevelItemCount(); ++i) {
            std::vector<std::string> row;
            for (int c = 0; c < 4; ++c)
                row.push_back(tree->topLevelItem(i)->text(c).toStdString());
            rows.push_back(row);
        }
        return rows;
    }

    WindowLan lan;
    FakeNeighbourProbe probe{lan.time};
    ui::MainDialog dlg{lan.link, lan.time};
};

TEST_F(Assign, TenDevicesOnOneFactoryAddressGetTenConsecutiveFreeAddresses) {
    for (int i = 1; i <= 10; ++i)
        lan.devices.Add(Device(i));
    probe.replies[Ip(10, 0, 0, 104)] = FakeNeighbourProbe::InUse(kForeignMac);
    Start();
    ASSERT_EQ(10, dlg.table().m_nDeviceCount);
    // Discovery leaves one row selected, which is already enough to enable Assign.
    EXPECT_TRUE(isEnabled(dlg, "assignButton"));  // the first row is selected
    ASSERT_TRUE(clickRow(dlg, "deviceList", 0));
    QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(10, List()->selectedRecords().size());
    // Selecting several rows does not move the panel's record, which stays at index 0.
    EXPECT_EQ(0, dlg.table().m_nSelected);  // the panel still shows the first row

    ui::AssignDialog* box = OpenAssign();
    ASSERT_NE(nullptr, box);
    // Started from the adapter's subnet: the devices' factory address lies outside it.
    EXPECT_EQ(Ip(10, 0, 0, 2), box->pool().First);
    EXPECT_EQ(Ip(255, 255, 255, 0), box->pool().Mask);
    // The probe is asked as soon as the dialog opens, before any address is typed.
    ASSERT_FALSE(probe.asked.empty());
    EXPECT_EQ(Ip(10, 0, 0, 2), probe.asked.front().address);  // the plan is asked about at once
    TypeFirst(box, {"10", "0", "0", "100"});

    const std::vector<std::vector<std::string>> preview = Preview(box);
    ASSERT_EQ(10u, preview.size());
    const int expected[] = {100, 101, 102, 103, 105, 106, 107, 108, 109, 110};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        char name[16], mac[32];
        std::snprintf(name, sizeof name, "cam%02d", i + 1);
        std::snprintf(mac, sizeof mac, "00-1a-2b-3c-4d-%02x", i + 1);
        EXPECT_EQ((std::vector<std::string>{name, mac, "192.168.0.10",
                                            "10.0.0." + std::to_string(expected[i])}),
                  preview[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ("10.0.0.104 is in use by another host (02-99-00-00-00-04). It is skipped.",
              box->findChild<QLabel*>(QStringLiteral("assignNote"))->text().toStdString());
    // Every address of the plan, and the one found taken, was asked about on the adapter.
    for (int last = 100; last <= 110; ++last) {
        // Eleven addresses, the ten planned plus the taken .104, must each have been asked about
        // on vnet0.
        EXPECT_TRUE(std::any_of(probe.asked.begin(), probe.asked.end(), [&](const auto& a) {
            return a.address == Ip(10, 0, 0, last) && a.interfaceName == "vnet0";
        })) << last;
    }
    EXPECT_TRUE(lan.link.sent().empty() || ConfigRequests(lan.link).empty());

    // The spies count emissions from the moment OK is clicked, so the run may emit each signal
    // once at most.
    QSignalSpy restarts(&dlg.runs(), &ui::RunController::restartFinished);
    QSignalSpy discoveries(&dlg.runs(), &ui::RunController::discoveryStarted);
    lan.link.clearSent();
    const std::vector<PoolChoice> plan = box->plan();
    const PoolSettings pool = box->pool();
    // The records are copied before OK because rediscovery rewrites the table, while plan[i].Index
    // refers to the rows as planned.
    std::vector<DEVICE_INFO> before(dlg.table().m_Devices, dlg.table().m_Devices + 10);
    ASSERT_TRUE(clickButton(*box, "okButton"));

    // The batch: one request to each device, all before the restart wait.
    ASSERT_TRUE(lan.time.runWhile(
        [this] { return dlg.runs().phase() != ui::RunController::Phase::Restarting; }));
    const std::vector<SentDatagram> sent = ConfigRequests(lan.link);
    ASSERT_EQ(10u, sent.size());
    EXPECT_EQ(lan.link.sent().size(), sent.size());  // nothing else went out
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        const DEVICE_INFO& device = before[static_cast<std::size_t>(plan[i].Index)];
        // The expected bytes come from the protocol builders, using the same device record,
        // planned address and pool.
        const SetIpRequest request =
            BuildSetIpRequest(device, PoolDeviceSettings(device, plan[i].Address, pool));
        EXPECT_EQ(std::vector<std::uint8_t>(request.Bytes, request.Bytes + request.Length),
                  sent[i].bytes);
        EXPECT_EQ(kBroadcast, sent[i].address);
    }
    // Ten requests leave nine gaps between them, so at pace PACE_MS the batch spans at most nine
    // paces.
    EXPECT_LE(sent.back().timeMs - sent.front().timeMs, 9 * CBatchConfig::PACE_MS);
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(0, dlg.table().m_Devices[i].Status & STATUS_CONFIGURED) << i;
    EXPECT_EQ("10 devices accepted their new addresses; they restart (12 s)\u2026", Status());
    EXPECT_EQ(RESTART_STEPS, child<QProgressBar>(dlg, "progressBar")->maximum());
    EXPECT_FALSE(isEnabled(dlg, "assignButton"));

    // Covers the restart wait and the rediscovery that follows it.
    RunToEnd();
    EXPECT_EQ(1, restarts.count());
    EXPECT_EQ(1, discoveries.count());
    EXPECT_EQ(10u, ConfigRequests(lan.link).size());  // no second batch
    EXPECT_EQ("10 of 10 devices accepted their new addresses.", Status());
    // The rediscovery lists every device at its new address.
    ASSERT_EQ(10, dlg.table().m_nDeviceCount);
    for (int i = 0; i < 10; ++i) {
        const DEVICE_INFO& d = dlg.table().m_Devices[i];
        // Rediscovered rows may come in another order, so the expected address is chosen by MAC.
        // For example, MAC ending 0x05 picks expected[4], which is .105.
        EXPECT_EQ(Ip(10, 0, 0, expected[d.Mac[5] - 1]), PackIpv4(d.IpAddress)) << i;
    }
    // After rediscovery the panel is back on the device whose MAC ends in 01.
    EXPECT_EQ(0x01, dlg.table().m_Devices[dlg.table().m_nSelected].Mac[5]);
    EXPECT_TRUE(isEnabled(dlg, "assignButton"));
}

TEST_F(Assign, CancelSendsNothing) {
    for (int i = 1; i <= 3; ++i)
        lan.devices.Add(Device(i));
    Start();
    SelectAll();
    lan.link.clearSent();
    ui::AssignDialog* box = OpenAssign();
    ASSERT_NE(nullptr, box);
    TypeFirst(box, {"10", "0", "0", "50"});
    ASSERT_EQ(3u, Preview(box).size());
    QSignalSpy restarts(&dlg.runs(), &ui::RunController::restartFinished);
    ASSERT_TRUE(clickButton(*box, "cancelButton"));
    // The link was cleared before the dialog opened, so an empty link here means no datagram of
    // any kind left after Cancel.
    EXPECT_TRUE(lan.time.runUntilIdle());
    EXPECT_TRUE(lan.link.sent().empty());
    EXPECT_FALSE(dlg.busy());
    EXPECT_EQ(0, restarts.count());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, dlg.table().m_Devices[i].Status & (STATUS_CONFIGURED | STATUS_FAILED)) << i;
    EXPECT_TRUE(isEnabled(dlg, "assignButton"));
}

// A sort leaves the list without a selection of its own; the row it shows is the one Assign takes.
TEST_F(Assign, AfterASortTheShownRowIsTaken) {
    for (int i = 1; i <= 3; ++i)
        lan.devices.Add(Device(i));
    Start();
    SelectAll();
    // Sorting by the MAC column clears the list's own selection but keeps a panel row.
    ASSERT_TRUE(clickHeader(dlg, "deviceList", ui::DeviceTableModel::MacColumn));
    ASSERT_TRUE(List()->selectedRecords().isEmpty());
    ASSERT_GE(dlg.table().m_nSelected, 0);
    EXPECT_TRUE(isEnabled(dlg, "assignButton"));
    ui::AssignDialog* box = OpenAssign();
    ASSERT_NE(nullptr, box);
    const auto rows = Preview(box);
    ASSERT_EQ(1u, rows.size());
    const DEVICE_INFO& shown = dlg.table().m_Devices[dlg.table().m_nSelected];
    // The record's name is a byte array, read as a C string to compare with the preview's name
    // cell.
    EXPECT_EQ(reinterpret_cast<const char*>(shown.Name), rows[0][0]);
    ASSERT_TRUE(clickButton(*box, "cancelButton"));
}

// A locked device is listed as left out and not sent to; a device that refuses turns red, the
// others are rediscovered and counted.
TEST_F(Assign, LockedDevicesAreLeftOutAndEachRowShowsItsOutcome) {
    // Device 2 is locked and device 3, a KIND_B4, refuses acknowledgements. Device 4 is a KIND_A,
    // so the batch mixes kinds.
    auto locked = Device(2);
    locked.locked = true;
    auto refusing = Device(3, KIND_B4);
    refusing.ack = sim::AckBehaviour::Refuse;
    lan.devices.Add(Device(1));
    lan.devices.Add(locked);
    lan.devices.Add(refusing);
    lan.devices.Add(Device(4, KIND_A));
    Start();
    SelectAll();
    ui::AssignDialog* box = OpenAssign();
    ASSERT_NE(nullptr, box);
    TypeFirst(box, {"10", "0", "0", "20"});
    // In the list's order: the locked device left out, the others from .20 upwards.
    const auto preview = Preview(box);
    ASSERT_EQ(4u, preview.size());
    // The left-out row uses up no address: rows 1, 3 and 4 get .20, .21 and .22.
    int next = 20;
    for (const auto& row : preview) {
        SCOPED_TRACE(row[1]);
        if (row[1] == "00-1a-2b-3c-4d-02")
            EXPECT_EQ("left out: locked", row[3]);
        else
            EXPECT_EQ("10.0.0." + std::to_string(next++), row[3]);
    }

    lan.link.clearSent();
    ASSERT_TRUE(clickButton(*box, "okButton"));
    ASSERT_TRUE(lan.time.runWhile(
        [this] { return dlg.runs().phase() != ui::RunController::Phase::Restarting; }));
    // Nothing went to the locked device; the refusing one was asked three times.
    int toLocked = 0;
    for (const SentDatagram& d : ConfigRequests(lan.link)) {
        // Looks for the locked device's six MAC bytes anywhere in each configuration request.
        const auto at = std::search(d.bytes.begin(), d.bytes.end(), locked.mac, locked.mac + 6);
        toLocked += at != d.bytes.end() ? 1 : 0;
    }
    EXPECT_EQ(0, toLocked);
    const struct Outcome {
        int mac;
        int status;
    } outcomes[] = {{1, STATUS_CONFIGURED}, {2, 0}, {3, STATUS_FAILED}, {4, STATUS_CONFIGURED}};
    const auto& table = dlg.table();
    for (const Outcome& o : outcomes) {
        SCOPED_TRACE(o.mac);
        const auto* end = table.m_Devices + table.m_nDeviceCount;
        // Rows are found by MAC because their order in the table is not fixed.
        const auto* d = std::find_if(table.m_Devices, end,
                                     [&](const DEVICE_INFO& r) { return r.Mac[5] == o.mac; });
        ASSERT_NE(end, d);
        EXPECT_EQ(o.status, d->Status & (STATUS_CONFIGURED | STATUS_FAILED));
    }
    EXPECT_EQ("2 devices accepted their new addresses; they restart (12 s)\u2026", Status());
    RunToEnd();
    // The denominator is 3: the locked device, left out of the plan, is not counted.
    EXPECT_EQ("2 of 3 devices accepted their new addresses.", Status());
}

// OK while answers are still due: the dialog waits for them, with its fields and OK disabled,
// and sends the plan they leave.
TEST_F(Assign, OkWaitsForTheNetworksAnswers) {
    for (int i = 1; i <= 3; ++i)
        lan.devices.Add(Device(i));
    Start();
    SelectAll();
    ui::AssignDialog* box = OpenAssign();
    ASSERT_NE(nullptr, box);
    // The delay is set after the dialog has settled, so only the questions raised by typing .60
    // wait 800 ms. Of those, .61 is reported taken.
    probe.delayMs = 800;
    probe.replies[Ip(10, 0, 0, 61)] = FakeNeighbourProbe::InUse(kForeignMac);
    typeAddress(dlg, "firstAddressEdit", {"10", "0", "0", "60"});
    ASSERT_TRUE(box->asking());
    lan.link.clearSent();
    ASSERT_TRUE(clickButton(*box, "okButton"));
    // OK does not close the dialog while answers are due; the dialog waits in place.
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(isEnabled(*box, "okButton"));
    EXPECT_FALSE(isEnabled(*box, "firstAddressEdit"));
    EXPECT_EQ("Asking the network whether 3 addresses are free\u2026",
              box->findChild<QLabel*>(QStringLiteral("assignNote"))->text().toStdString());
    EXPECT_TRUE(ConfigRequests(lan.link).empty());
    RunToEnd();
    ASSERT_TRUE(
        lan.time.runWhile([this] { return dlg.busy() || ConfigRequests(lan.link).empty(); }));
    RunToEnd();
    EXPECT_EQ("3 of 3 devices accepted their new addresses.", Status());
    std::vector<std::uint32_t> now;
    for (int i = 0; i < dlg.table().m_nDeviceCount; ++i)
        now.push_back(PackIpv4(dlg.table().m_Devices[i].IpAddress));
    // Sorted because row order is not fixed. Skipping .61 leaves .60, .62 and .63.
    std::sort(now.begin(), now.end());
    EXPECT_EQ((std::vector<std::uint32_t>{Ip(10, 0, 0, 60), Ip(10, 0, 0, 62), Ip(10, 0, 0, 63)}),
              now);
}

// Where the network cannot be asked, the addresses count as free.
TEST_F(Assign, AddressesThatCannotBeAskedAboutCountAsFree) {
    for (int i = 1; i <= 2; ++i)
        lan.devices.Add(Device(i));
    // With `canAsk` false no question can start, so planning never waits.
    probe.canAsk = false;
    Start();
    SelectAll();
    ui::AssignDialog* box = OpenAssign();
    ASSERT_NE(nullptr, box);
    TypeFirst(box, {"10", "0", "0", "30"});
    EXPECT_FALSE(box->asking());
    const auto preview = Preview(box);
    ASSERT_EQ(2u, preview.size());
    EXPECT_EQ("10.0.0.30", preview[0][3]);
    EXPECT_EQ("10.0.0.31", preview[1][3]);
    // With nothing to wait for, OK is available at once.
    EXPECT_TRUE(isEnabled(*box, "okButton"));
}

// Nobody accepts: no restart wait, no rediscovery; the rows stay red.
TEST_F(Assign, WhenNoDeviceAcceptsNothingRestarts) {
    for (int i = 1; i <= 2; ++i) {
        auto d = Device(i);
        d.ack = sim::AckBehaviour::Refuse;
        lan.devices.Add(d);
    }
    Start();
    SelectAll();
    ui::AssignDialog* box = OpenAssign();
    ASSERT_NE(nullptr, box);
    QSignalSpy restarts(&dlg.runs(), &ui::RunController::restartFinished);
    QSignalSpy discoveries(&dlg.runs(), &ui::RunController::discoveryStarted);
    ASSERT_TRUE(clickButton(*box, "okButton"));
    RunToEnd();
    // With no device accepting, the run ends without the restart wait or a discovery.
    EXPECT_EQ(0, restarts.count());
    EXPECT_EQ(0, discoveries.count());
    EXPECT_EQ("0 of 2 devices accepted their new addresses.", Status());
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(0, dlg.table().m_Devices[i].Status & STATUS_FAILED) << i;
    // The window's controls come back once the failed batch ends.
    for (const char* name : {"assignButton", "deviceList", "enumerateButton", "setIpButton"})
        EXPECT_TRUE(isEnabled(dlg, name)) << name;
}

// The request a device gets from the batch is, byte for byte, the one "Set IP" sends when the
// same choices are made on the panel: a fixed address, mask, gateway and both DNS servers.
TEST_F(Assign, TheBatchSendsWhatSetIpSendsForTheSameChoices) {
    struct Case {
        const char* name;
        std::uint8_t kind;
    };
    const Case cases[] = {{"B4", KIND_B4}, {"B6", KIND_B6}, {"A", KIND_A}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = Device(7, c.kind);
        // B4 starts without flags; the other kinds start with automatic IPv4 DNS, which the Set IP
        // path must turn to manual.
        config.flags = c.kind == KIND_B4 ? 0 : FLAG_IPV4_DNS_AUTO;

        std::vector<std::uint8_t> byAssign, bySetIp;
        {
            WindowLan lan2;
            FakeNeighbourProbe probe2{lan2.time};
            ui::MainDialog dlg2{lan2.link, lan2.time};
            dlg2.setNeighbourProbe(&probe2);
            lan2.devices.Add(config);
            showWindow(dlg2);
            dlg2.start();
            ASSERT_TRUE(lan2.time.runWhile([&] { return dlg2.busy(); }));
            ASSERT_TRUE(clickRow(dlg2, "deviceList", 0));
            // With one row selected, the dialog plans for that one device only.
            ASSERT_TRUE(clickButton(dlg2, "assignButton"));
            auto* box = dlg2.findChild<ui::AssignDialog*>(QStringLiteral("assignDialog"));
            ASSERT_NE(nullptr, box);
            typeAddress(dlg2, "firstAddressEdit", {"10", "0", "0", "77"});
            typeAddress(dlg2, "maskEdit", {"255", "255", "255", "0"});
            typeAddress(dlg2, "gatewayEdit", {"10", "0", "0", "254"});
            typeAddress(dlg2, "dns1Edit", {"10", "0", "0", "53"});
            typeAddress(dlg2, "dns2Edit", {"10", "0", "0", "54"});
            ASSERT_TRUE(lan2.time.runWhile([&] { return box->asking(); }));
            lan2.link.clearSent();
            ASSERT_TRUE(clickButton(*box, "okButton"));
            ASSERT_TRUE(lan2.time.runWhile([&] { return dlg2.busy(); }));
            ASSERT_FALSE(ConfigRequests(lan2.link).empty());
            // Only one device is listed, so the first configuration request is the whole batch.
            byAssign = ConfigRequests(lan2.link).front().bytes;
        }
        {
            WindowLan lan2;
            FakeNeighbourProbe probe2{lan2.time};
            ui::MainDialog dlg2{lan2.link, lan2.time};
            dlg2.setNeighbourProbe(&probe2);
            lan2.devices.Add(config);
            showWindow(dlg2);
            dlg2.start();
            ASSERT_TRUE(lan2.time.runWhile([&] { return dlg2.busy(); }));
            ASSERT_TRUE(clickRow(dlg2, "deviceList", 0));
            ASSERT_TRUE(clickButton(dlg2, "ipv4StaticRadio"));
            typeAddress(dlg2, "ipv4AddressEdit", {"10", "0", "0", "77"});
            typeAddress(dlg2, "subnetMaskEdit", {"255", "255", "255", "0"});
            typeAddress(dlg2, "ipv4GatewayEdit", {"10", "0", "0", "254"});
            // The manual DNS radio and the DNS fields are used only when enabled, since this
            // depends on the device's kind and flags.
            if (isEnabled(dlg2, "ipv4DnsManualRadio"))
                clickButton(dlg2, "ipv4DnsManualRadio");
            if (isEnabled(dlg2, "ipv4Dns1Edit")) {
                typeAddress(dlg2, "ipv4Dns1Edit", {"10", "0", "0", "53"});
                typeAddress(dlg2, "ipv4Dns2Edit", {"10", "0", "0", "54"});
            }
            lan2.link.clearSent();
            ASSERT_TRUE(clickButton(dlg2, "setIpButton"));
            ASSERT_TRUE(lan2.time.runWhile([&] { return dlg2.busy(); }));
            ASSERT_FALSE(ConfigRequests(lan2.link).empty());
            bySetIp = ConfigRequests(lan2.link).front().bytes;
        }
        // Both paths must produce identical request bytes for each kind.
        EXPECT_EQ(bySetIp, byAssign);
    }
}

}  // namespace
