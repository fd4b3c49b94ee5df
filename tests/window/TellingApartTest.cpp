// Telling devices apart: more columns in the list, chosen from the header's menu and kept for the
// next window; a status text that adds the MAC where listed devices share a name.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <algorithm>

#include "tests/support/WindowLan.h"
#include "tests/window/WindowInput.h"
#include "ui/DeviceTableModel.h"
#include "ui/MainDialog.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

using Texts = std::vector<std::string>;

const QString kColumnsKey = QStringLiteral("list/columns");

QSettings Settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("netvane"),
                     QStringLiteral("netvane"));
}

sim::DeviceConfig Device(int last, const std::string& name, int gatewayLast, bool dhcp = false) {
    sim::DeviceConfig c;
    c.kind = KIND_B6;
    const std::uint8_t mac[6] = {0x00, 0x40, 0x8c, 0x00, 0x00, static_cast<std::uint8_t>(last)};
    std::copy(mac, mac + 6, c.mac);
    const std::uint8_t ip[4] = {10, 0, 0, static_cast<std::uint8_t>(last)};
    std::copy(ip, ip + 4, c.ip);
    const std::uint8_t gateway[4] = {10, 0, 0, static_cast<std::uint8_t>(gatewayLast)};
    std::copy(gateway, gateway + 4, c.gateway);
    c.dhcp = dhcp;
    c.name = name;
    return c;
}

class TellingApart : public ::testing::Test {
protected:
    // Every window of this test binary starts from the default columns.
    void SetUp() override { Settings().remove(kColumnsKey); }
    void TearDown() override { Settings().remove(kColumnsKey); }

    void Start(ui::MainDialog& dlg) {
        showWindow(dlg);
        dlg.start();
        RunToEnd(dlg);
    }
    void RunToEnd(ui::MainDialog& dlg) {
        ASSERT_TRUE(lan.time.runWhile([&] { return dlg.busy(); }));
    }
    static QTreeView* List(ui::MainDialog& dlg) { return child<QTreeView>(dlg, "deviceList"); }
    static Texts Headers(ui::MainDialog& dlg) {
        Texts titles;
        QAbstractItemModel* model = List(dlg)->model();
        for (int c = 0; c < model->columnCount(); ++c)
            titles.push_back(model->headerData(c, Qt::Horizontal).toString().toStdString());
        return titles;
    }
    // The cells of view column `column`, top to bottom.
    static Texts Column(ui::MainDialog& dlg, int column) {
        Texts cells;
        QAbstractItemModel* model = List(dlg)->model();
        for (int r = 0; r < model->rowCount(); ++r)
            cells.push_back(model->index(r, column).data().toString().toStdString());
        return cells;
    }
    // A right click on the header, over its first column, through the window.
    static void RightClickHeader(ui::MainDialog& dlg) {
        QHeaderView* header = List(dlg)->header();
        clickThroughWindow(header->viewport(), QPoint(10, header->height() / 2), Qt::RightButton);
    }
    // The column headers and the count of cells that assistive tools read in the list.
    static std::pair<Texts, int> AccessibleColumns(ui::MainDialog& dlg) {
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(List(dlg));
        Texts headers;
        int cells = 0;
        for (int i = 0; tree != nullptr && i < tree->childCount(); ++i) {
            QAccessibleInterface* node = tree->child(i);
            if (node == nullptr)
                continue;
            if (node->role() == QAccessible::ColumnHeader)
                headers.push_back(node->text(QAccessible::Name).toStdString());
            else if (node->role() == QAccessible::TreeItem)
                ++cells;
        }
        return {headers, cells};
    }

    WindowLan lan;
};

const Texts kDefaultHeaders = {"Device Name", "Model Name", "MAC Address", "IP Address"};

// The header's menu adds "Gateway" to the list: its cells, its sort, what assistive tools read,
// and the next window shows it again.
TEST_F(TellingApart, GatewayColumnChosenSortedAndKept) {
    // Gateways whose texts sort otherwise than their addresses (.10 before .9).
    lan.devices.Add(Device(3, "camera", 254));
    lan.devices.Add(Device(4, "door", 9, true));
    lan.devices.Add(Device(5, "gate", 10));
    int defaultWidth = 0, gatewayWidth = 0;
    {
        ui::MainDialog dlg(lan.link, lan.time);
        Start(dlg);
        ASSERT_EQ(3, dlg.table().m_nDeviceCount);
        EXPECT_EQ(kDefaultHeaders, Headers(dlg));
        EXPECT_EQ(std::make_pair(kDefaultHeaders, 3 * 4), AccessibleColumns(dlg));

        RightClickHeader(dlg);
        ASSERT_NE(nullptr, openMenu());
        EXPECT_EQ("headerMenu", openMenu()->objectName().toStdString());
        EXPECT_EQ((Texts{"Device Name", "Model Name", "MAC Address", "IP Address", "", "Kind",
                         "Subnet mask", "Gateway", "DHCP", "Locked", "Conflicts"}),
                  openMenuItems());
        for (QAction* item : openMenu()->actions()) {
            SCOPED_TRACE(item->text().toStdString());
            EXPECT_EQ(!item->isSeparator(), item->isCheckable());
            EXPECT_EQ(
                kDefaultHeaders.end() != std::find(kDefaultHeaders.begin(), kDefaultHeaders.end(),
                                                   item->text().toStdString()),
                item->isChecked());
        }
        const int room = dlg.screen()->availableGeometry().width() - dlg.frameGeometry().width();
        const int width = dlg.width();
        defaultWidth = width;
        ASSERT_TRUE(chooseMenuItem("Gateway"));
        EXPECT_EQ(nullptr, openMenu());

        const Texts headers = {"Device Name", "Model Name", "MAC Address", "IP Address", "Gateway"};
        ASSERT_EQ(headers, Headers(dlg));
        EXPECT_EQ((Texts{"camera", "door", "gate"}), Column(dlg, 0));
        EXPECT_EQ((Texts{"10.0.0.254", "10.0.0.9", "10.0.0.10"}), Column(dlg, 4));
        EXPECT_EQ(std::make_pair(headers, 3 * 5), AccessibleColumns(dlg));
        // The window grew for the new column as far as the screen has room, and the list
        // scrolled to show it whole.
        QHeaderView* header = List(dlg)->header();
        EXPECT_GT(header->sectionSize(4), 0);
        gatewayWidth = header->sectionSize(4);
        EXPECT_EQ(width + std::clamp(room, 0, gatewayWidth), dlg.width());
        EXPECT_GE(header->sectionViewportPosition(4), 0);
        EXPECT_LE(header->sectionViewportPosition(4) + header->sectionSize(4),
                  header->viewport()->width());

        // Two clicks on its header: by address, up and then down; the arrow shows on it.
        ASSERT_TRUE(clickHeader(dlg, "deviceList", 4));
        EXPECT_EQ((Texts{"10.0.0.9", "10.0.0.10", "10.0.0.254"}), Column(dlg, 4));
        EXPECT_EQ((Texts{"door", "gate", "camera"}), Column(dlg, 0));
        EXPECT_TRUE(List(dlg)->header()->isSortIndicatorShown());
        EXPECT_EQ(4, List(dlg)->header()->sortIndicatorSection());
        ASSERT_TRUE(clickHeader(dlg, "deviceList", 4));
        EXPECT_EQ((Texts{"10.0.0.254", "10.0.0.10", "10.0.0.9"}), Column(dlg, 4));
        // The record in the first row is shown, as after any sort.
        EXPECT_EQ("camera", Column(dlg, 0).front());
        EXPECT_EQ(0, dlg.table().m_nSelected);
    }

    // The next window, on the same settings, shows the column again, and opens as much wider.
    ui::MainDialog again(lan.link, lan.time);
    Start(again);
    const int room = again.screen()->availableGeometry().width() - defaultWidth;
    EXPECT_EQ(defaultWidth + std::clamp(room, 0, gatewayWidth), again.width());
    EXPECT_EQ((Texts{"Device Name", "Model Name", "MAC Address", "IP Address", "Gateway"}),
              Headers(again));
    EXPECT_EQ((Texts{"10.0.0.254", "10.0.0.9", "10.0.0.10"}), Column(again, 4));

    // Hidden again from the menu, it is gone from the list and from the settings.
    RightClickHeader(again);
    ASSERT_TRUE(chooseMenuItem("Gateway"));
    EXPECT_EQ(kDefaultHeaders, Headers(again));
    EXPECT_EQ(std::make_pair(kDefaultHeaders, 3 * 4), AccessibleColumns(again));
    EXPECT_EQ((QStringList{"name", "model", "mac", "ip"}),
              Settings().value(kColumnsKey).toStringList());
}

// Every new column's cells, and the default columns of which the last one stays.
TEST_F(TellingApart, EveryColumnAndTheLastDefaultOneStays) {
    sim::DeviceConfig locked = Device(3, "camera", 254);
    locked.locked = true;
    locked.kind = KIND_B4;
    lan.devices.Add(locked);
    lan.devices.Add(Device(4, "door", 1, true));
    lan.devices.Add(Device(1, "intruder", 254));  // this computer's own address
    ui::MainDialog dlg(lan.link, lan.time);
    Start(dlg);
    ASSERT_EQ(3, dlg.table().m_nDeviceCount);
    for (const char* item : {"Kind", "Subnet mask", "DHCP", "Locked", "Conflicts", "Model Name",
                             "MAC Address", "IP Address"}) {
        SCOPED_TRACE(item);
        RightClickHeader(dlg);
        ASSERT_TRUE(chooseMenuItem(item));
    }
    ASSERT_EQ((Texts{"Device Name", "Kind", "Subnet mask", "DHCP", "Locked", "Conflicts"}),
              Headers(dlg));
    EXPECT_EQ((Texts{"B4", "B6", "B6"}), Column(dlg, 1));
    EXPECT_EQ((Texts{"255.255.255.0", "255.255.255.0", "255.255.255.0"}), Column(dlg, 2));
    EXPECT_EQ((Texts{"no", "yes", "no"}), Column(dlg, 3));
    EXPECT_EQ((Texts{"yes", "no", "no"}), Column(dlg, 4));
    EXPECT_EQ((Texts{"", "", "host-address"}), Column(dlg, 5));

    // The name is the last default column: it cannot be hidden.
    RightClickHeader(dlg);
    ASSERT_NE(nullptr, openMenu());
    for (QAction* item : openMenu()->actions()) {
        SCOPED_TRACE(item->text().toStdString());
        EXPECT_EQ(item->text() != QStringLiteral("Device Name"), item->isEnabled());
    }
    closeMenus();
    EXPECT_EQ((QStringList{"name", "kind", "mask", "dhcp", "locked", "conflicts"}),
              Settings().value(kColumnsKey).toStringList());
}

// What the settings hold is checked: unknown names are left out, a choice without any of the
// default columns gains the name, and one that names no column shows the default four.
TEST_F(TellingApart, KeptChoiceIsChecked) {
    lan.devices.Add(Device(3, "camera", 254));
    struct Case {
        const char* name;
        QStringList kept;
        Texts headers;
    };
    const Case cases[] = {
        {"unknown names and repeats",
         {"gateway", "Gateway", "width", "ip", "gateway"},
         {"IP Address", "Gateway"}},
        {"no default column", {"locked"}, {"Device Name", "Locked"}},
        {"nothing known", {"x", ""}, kDefaultHeaders},
        {"empty", {}, kDefaultHeaders},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().setValue(kColumnsKey, c.kept);
        ui::MainDialog dlg(lan.link, lan.time);
        Start(dlg);
        EXPECT_EQ(c.headers, Headers(dlg));
    }
}

// Two listed devices named alike: the status line after a real Set IP adds the MAC.
TEST_F(TellingApart, StatusAddsTheMacWhereNamesRepeat) {
    lan.devices.Add(Device(3, "camera", 254));
    lan.devices.Add(Device(4, "camera", 254));
    lan.devices.Add(Device(5, "door", 254));
    ui::MainDialog dlg(lan.link, lan.time);
    Start(dlg);
    ASSERT_EQ(3, dlg.table().m_nDeviceCount);
    struct Case {
        int mac;
        const char* status;
    };
    const Case cases[] = {
        {3, "camera (00-40-8c-00-00-03) accepted the settings."},
        {5, "door accepted the settings."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        int row = -1;
        for (int r = 0; r < dlg.table().m_nDeviceCount; ++r)
            row = dlg.table().m_Devices[r].Mac[5] == c.mac ? r : row;
        ASSERT_TRUE(clickListRow(dlg, "deviceList", row));
        ASSERT_TRUE(clickButton(dlg, "setIpButton"));
        RunToEnd(dlg);
        EXPECT_TRUE(lan.questions.empty());
        EXPECT_EQ(c.status, child<QLabel>(dlg, "statusLine")->text().toStdString());
    }
}

}  // namespace
