// The filter field above the device list: which rows it leaves, the status line's count, and
// clicks, the row menu, copying, sorting and configuring on the rows it leaves.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "tests/support/WindowLan.h"
#include "tests/window/WindowInput.h"
#include "ui/DeviceFilterModel.h"
#include "ui/DeviceTableModel.h"
#include "ui/IpAddressEdit.h"
#include "ui/MainDialog.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

sim::DeviceConfig Device(int last, const std::string& name, const std::string& model) {
    sim::DeviceConfig c;
    c.kind = KIND_B6;
    const std::uint8_t mac[6] = {0x02, 0x00, 0x5e, 0x00, 0x00, static_cast<std::uint8_t>(last)};
    std::copy(mac, mac + 6, c.mac);
    const std::uint8_t ip[4] = {10, 0, 0, static_cast<std::uint8_t>(last)};
    std::copy(ip, ip + 4, c.ip);
    c.name = name;
    c.model = model;
    c.ack = sim::AckBehaviour::Refuse;
    return c;
}

class Filter : public ::testing::Test {
protected:
    void SetUp() override {
        lan.devices.Add(Device(0x13, "camera hall", "NV-100"));
        lan.devices.Add(Device(0x24, "door", "NV-200"));
        lan.devices.Add(Device(0x35, "camera yard", "NV-100"));
        lan.devices.Add(Device(0x46, "printer", "PX-9"));
        showWindow(dlg);
        dlg.start();
        RunToEnd();
        ASSERT_EQ(4, dlg.table().m_nDeviceCount);
    }
    void RunToEnd() {
        ASSERT_TRUE(lan.time.runWhile([this] { return dlg.busy(); }));
    }
    std::string Status() { return child<QLabel>(dlg, "statusLine")->text().toStdString(); }
    QTreeView* List() { return child<QTreeView>(dlg, "deviceList"); }
    QLineEdit* Field() { return child<QLineEdit>(dlg, "filterEdit"); }
    // The names of the rows the list shows, top to bottom.
    std::vector<std::string> Rows() {
        std::vector<std::string> names;
        for (int r = 0; r < List()->model()->rowCount(); ++r)
            names.push_back(List()->model()->index(r, 0).data().toString().toStdString());
        return names;
    }
    std::string ShownName() {
        const int i = dlg.table().m_nSelected;
        return i < 0 ? std::string() : reinterpret_cast<const char*>(dlg.table().m_Devices[i].Name);
    }
    // Ctrl+F, then the text typed over what the field held.
    void TypeFilter(const QString& text) {
        pressKey(dlg, Qt::Key_F, Qt::ControlModifier);
        ASSERT_EQ(Field(), QApplication::focusWidget());
        QTest::keyClick(Field(), Qt::Key_Backspace);  // Ctrl+F selected the old text
        ASSERT_TRUE(Field()->text().isEmpty());
        QTest::keyClicks(Field(), text);
    }

    WindowLan lan;
    ui::MainDialog dlg{lan.link, lan.time};
};

TEST_F(Filter, NarrowsByNameModelMacOrAddress) {
    struct Case {
        const char* filter;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"camera", {"camera hall", "camera yard"}},
        {"CAMERA Y", {"camera yard"}},
        {"nv-2", {"door"}},
        {"px", {"printer"}},
        {"02:00:5e:00:00:24", {"door"}},
        {"02-00-5E-00-00-35", {"camera yard"}},
        {"02005E000046", {"printer"}},
        {"5e:00:00:1", {"camera hall"}},
        {"10.0.0.36", {"door"}},
        {"10.0.0.53", {"camera yard"}},
        {"10.0.0.35", {}},
        {"nothing like it", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        TypeFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(c.rows, Rows());
        EXPECT_EQ("Showing " + std::to_string(c.rows.size()) + " of 4 devices.", Status());
        if (!c.rows.empty()) {
            EXPECT_EQ(c.rows.front(), ShownName()) << "the first row left is the shown one";
        }
    }
    // An empty field shows every row and the discovery's own status again.
    TypeFilter(QString());
    EXPECT_EQ(4u, Rows().size());
    EXPECT_EQ("4 devices found on vnet0 (10.0.0.1).", Status());
}

// The shown record stays shown while the filter leaves its row.
TEST_F(Filter, ShownRecordStaysWhileItsRowIsLeft) {
    ASSERT_TRUE(clickListRow(dlg, "deviceList", 2));
    ASSERT_EQ("camera yard", ShownName());
    TypeFilter(QStringLiteral("camera"));
    EXPECT_EQ("camera yard", ShownName());
    EXPECT_EQ(1, List()->currentIndex().row());
}

// Clicks, the row menu and Ctrl+C act on the record of the row clicked, not on the record at
// that position of the whole list.
TEST_F(Filter, ClicksMenuAndCopyActOnTheFilteredRows) {
    TypeFilter(QStringLiteral("printer"));
    ASSERT_EQ(std::vector<std::string>{"printer"}, Rows());
    ASSERT_TRUE(clickListRow(dlg, "deviceList", 0));
    EXPECT_EQ("printer", ShownName());
    EXPECT_EQ(Ip(10, 0, 0, 0x46), child<ui::IpAddressEdit>(dlg, "ipv4AddressEdit")->address());

    setClipboardText("untouched");
    QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ("printer\tPX-9\t02-00-5e-00-00-46\t10.0.0.70", clipboardText());

    ASSERT_TRUE(clickListRow(dlg, "deviceList", 0, Qt::RightButton));
    setClipboardText("untouched");
    ASSERT_TRUE(chooseMenuItem("Copy MAC address"));
    EXPECT_EQ("02-00-5e-00-00-46", clipboardText());
    // The Menu key opens the menu of the shown row.
    QTest::keyClick(List(), Qt::Key_Menu);
    setClipboardText("untouched");
    ASSERT_TRUE(chooseMenuItem("Copy IP address"));
    EXPECT_EQ("10.0.0.70", clipboardText());
}

// A sort orders the rows the filter leaves, and its first row becomes the shown one.
TEST_F(Filter, SortingOrdersTheFilteredRows) {
    TypeFilter(QStringLiteral("nv-"));
    ASSERT_EQ((std::vector<std::string>{"camera hall", "door", "camera yard"}), Rows());
    ASSERT_TRUE(clickHeader(dlg, "deviceList", ui::DeviceTableModel::NameColumn));
    EXPECT_EQ((std::vector<std::string>{"camera hall", "camera yard", "door"}), Rows());
    ASSERT_TRUE(clickHeader(dlg, "deviceList", ui::DeviceTableModel::NameColumn));
    EXPECT_EQ((std::vector<std::string>{"door", "camera yard", "camera hall"}), Rows());
    EXPECT_EQ("door", ShownName());
}

// "&Set IP" configures the record of the row chosen among the filtered ones, and its row shows
// the outcome's colour.
TEST_F(Filter, ConfiguresTheChosenFilteredRow) {
    TypeFilter(QStringLiteral("yard"));
    ASSERT_TRUE(clickListRow(dlg, "deviceList", 0));
    lan.link.clearSent();
    ASSERT_TRUE(clickButton(dlg, "setIpButton"));
    RunToEnd();
    EXPECT_EQ("camera yard refused the settings (code 5).", Status());
    ASSERT_FALSE(lan.link.sent().empty());
    EXPECT_EQ(static_cast<int>(RowPaint::Red),
              List()->model()->index(0, 0).data(ui::DeviceTableModel::RowPaintRole));
    EXPECT_EQ("camera yard", ShownName());
}

// A discovery while a filter is set lists every device and shows the rows the filter leaves.
TEST_F(Filter, RediscoveryKeepsTheFilter) {
    TypeFilter(QStringLiteral("door"));
    ASSERT_TRUE(clickButton(dlg, "enumerateButton"));
    RunToEnd();
    EXPECT_EQ(std::vector<std::string>{"door"}, Rows());
    EXPECT_EQ("door", ShownName());
    EXPECT_EQ("Showing 1 of 4 devices.", Status());
}

TEST(FilterModel, Matches) {
    struct Case {
        const char* filter;
        bool match;
    };
    const Case cases[] = {
        {"", true},          {"02:00:5e", true},    {"02-00-5E", true},     {"02005e", true},
        {"0200:5e", true},   {"5e-00-00-46", true}, {"5e:00:00:47", false}, {"ptr", false},
        {"10.0.0.70", true}, {"0.0.7", true},       {"PRINT", true},        {"x-9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(c.match, ui::DeviceFilterModel::matches(
                               QString::fromUtf8(c.filter), QStringLiteral("printer"),
                               QStringLiteral("PX-9"), QStringLiteral("02-00-5e-00-00-46"),
                               QStringLiteral("10.0.0.70")));
    }
}

}  // namespace
