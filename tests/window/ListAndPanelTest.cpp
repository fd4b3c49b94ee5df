// The device list and the settings panel together in the window, as the user drives them: the
// record a click or a sort shows, what a click leaves alone, the row menu, Ctrl+C.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QRadioButton>
#include <QUrl>
#include <algorithm>
#include <map>

#include "engine/DeviceText.h"
#include "tests/support/WindowLan.h"
#include "tests/window/WindowInput.h"
#include "ui/DeviceTableModel.h"
#include "ui/IpAddressEdit.h"
#include "ui/MainDialog.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

// Records the web pages the window asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Each URL the window hands to the desktop, in the order they arrive. A test clears it before
    // each action it checks.
    std::vector<std::string> urls;
public slots:
    // QDesktopServices::setUrlHandler calls this by its name "open", so it has to stay a slot with
    // exactly this signature.
    void open(const QUrl& url) { urls.push_back(url.toString().toStdString()); }
};

// A complete B6 device with IPv6 settings: "devN", 192.168.1.N (2001:db8::N), fixed addresses
// and manual DNS on both sides.
sim::DeviceConfig Sample(int n) {
    sim::DeviceConfig c;
    c.kind = KIND_B6;
    c.flags = FLAG_IPV6;
    const std::uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, std::uint8_t(n)};
    std::copy(mac, mac + 6, c.mac);
    const std::uint8_t ip[4] = {192, 168, 1, std::uint8_t(n)};
    std::copy(ip, ip + 4, c.ip);
    const std::uint8_t gw[4] = {192, 168, 1, 254};
    std::copy(gw, gw + 4, c.gateway);
    const std::uint8_t dns1[4] = {9, 9, 9, 9};
    std::copy(dns1, dns1 + 4, c.dns1);
    const std::uint8_t a6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0,
                                 0,    0,    0,    0,    0, 0, 0, std::uint8_t(n)};
    std::copy(a6, a6 + 16, c.ipv6);
    const std::uint8_t g6[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    std::copy(g6, g6 + 16, c.ipv6Gateway);
    c.model = "NV-B2";
    c.name = "dev" + std::to_string(n);
    return c;
}

// One control of the panel as the user sees it; address controls read as dotted text, "" when
// blank.
struct ControlState {
    bool enabled = false, checked = false, visible = false;
    std::string text;
    bool operator==(const ControlState& o) const {
        return enabled == o.enabled && checked == o.checked && visible == o.visible &&
               text == o.text;
    }
};

// The panel controls compared as a whole, keyed by object name. The order here does not matter,
// because Snapshot keys its map by name.
const char* const kPanelControls[] = {
    "setIpButton",        "ipv4Group",        "ipv4AutoRadio",     "ipv4DhcpRadio",
    "ipv4StaticRadio",    "ipv4AddressLabel", "ipv4AddressEdit",   "subnetMaskLabel",
    "subnetMaskEdit",     "ipv4GatewayLabel", "ipv4GatewayEdit",   "ipv4DnsAutoRadio",
    "ipv4DnsManualRadio", "ipv4Dns1Label",    "ipv4Dns1Edit",      "ipv4Dns2Label",
    "ipv4Dns2Edit",       "ipv6Group",        "ipv6DhcpRadio",     "ipv6StaticRadio",
    "ipv6AddressLabel",   "ipv6AddressEdit",  "prefixLengthLabel", "prefixLengthEdit",
    "ipv6GatewayLabel",   "ipv6GatewayEdit",  "ipv6DnsAutoRadio",  "ipv6DnsManualRadio",
    "ipv6Dns1Label",      "ipv6Dns1Edit",     "ipv6Dns2Label",     "ipv6Dns2Edit"};

std::map<std::string, ControlState> Snapshot(QWidget& dlg) {
    std::map<std::string, ControlState> out;
    for (const char* name : kPanelControls) {
        QWidget* w = child<QWidget>(dlg, name);
        ControlState s;
        s.enabled = w->isEnabled();
        s.visible = w->isVisible();
        // The three casts are independent. A widget that is neither a button nor an edit (every
        // label and group) is compared only on enabled and visible, with checked false and text
        // "".
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            s.checked = b->isChecked();
        // A blank address reads as "", the same rule AddressText uses, so the two agree.
        if (auto* a = qobject_cast<ui::IpAddressEdit*>(w))
            s.text = a->isBlank() ? "" : a->text().toStdString();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            s.text = e->text().toStdString();
        out[name] = s;
    }
    return out;
}

// Every control whose state differs, so that a failure names the controls.
std::string Differences(const std::map<std::string, ControlState>& expected,
                        const std::map<std::string, ControlState>& actual) {
    // Only states that differ from the default appear. For example, an enabled, unchecked, visible
    // button with no text reads as enabled, "".
    auto describe = [](const ControlState& s) {
        return std::string(s.enabled ? "enabled" : "disabled") + (s.checked ? ", checked" : "") +
               (s.visible ? "" : ", hidden") + ", \"" + s.text + "\"";
    };
    std::string out;
    // The loop walks only the expected map. A control present only in actual is never reported,
    // and a missing one is reported as "nothing".
    for (const auto& [name, want] : expected) {
        const auto it = actual.find(name);
        if (it == actual.end() || !(it->second == want))
            out += name + ": expected " + describe(want) + ", got " +
                   (it == actual.end() ? std::string("nothing") : describe(it->second)) + "\n";
    }
    // The result is empty when everything matches, so EXPECT_EQ("", ...) prints one line per
    // changed control when it fails.
    return out;
}

class ListAndPanel : public ::testing::Test {
protected:
    // The window is shown before start, because Snapshot and the isVisible checks read false for
    // every child of a hidden window.
    void Start() {
        showWindow(dlg);
        dlg.start();
        RunToEnd();
    }
    void RunToEnd() {
        // runWhile advances the simulated clock while the window reports busy. It fails when it
        // returns false, so a run that never ends stops the test instead of hanging it.
        ASSERT_TRUE(lan.time.runWhile([this] { return dlg.busy(); }));
    }

    QAbstractItemView* List() { return child<QAbstractItemView>(dlg, "deviceList"); }
    std::string Cell(int row, int column) {
        return List()->model()->index(row, column).data().toString().toStdString();
    }
    // Joins columns 0 to 3 with tabs, giving three tabs per row. This is the format the Ctrl+C
    // test expects from the clipboard.
    std::string RowText(int row) {
        std::string t;
        for (int column = 0; column < 4; ++column)
            t += (column ? "\t" : "") + Cell(row, column);
        return t;
    }
    // The paint is read from column 0 only, through the model's custom role rather than from
    // pixels.
    RowPaint PaintOf(int row) {
        return static_cast<RowPaint>(
            List()->model()->index(row, 0).data(ui::DeviceTableModel::RowPaintRole).toInt());
    }
    std::string AddressText(const char* name) {
        auto* a = child<ui::IpAddressEdit>(dlg, name);
        return a->isBlank() ? "" : a->text().toStdString();
    }
    const CDeviceTable& Table() { return dlg.table(); }

    // lan is declared before dlg so it is built first. dlg's constructor takes its link and clock.
    WindowLan lan;
    ui::MainDialog dlg{lan.link, lan.time};
};

// IP last octets and MAC last bytes in different orders, so each sort is visible.
class Sorting : public ListAndPanel {
protected:
    void SetUp() override {
        // Added in this order, the IP octets and MAC bytes sort differently. By IP ascending the
        // order is .2, .9, .10, .100, where a text sort would give .10, .100, .2, .9. By MAC
        // ascending it is 0x05 (.100), 0x11 (.10), 0x30 (.9), 0xFF (.2).
        const int octets[] = {9, 100, 2, 10};
        const std::uint8_t macs[] = {0x30, 0x05, 0xFF, 0x11};
        for (int i = 0; i < 4; ++i) {
            auto d = Sample(octets[i]);
            d.mac[5] = macs[i];
            // Only .100 refuses its settings. This gives the sort test one failed record to
            // follow.
            if (octets[i] == 100)
                d.ack = sim::AckBehaviour::Refuse;
            lan.devices.Add(d);
        }
        Start();
        // The rest of the fixture relies on records staying in the order they were added. For
        // example, record 1 is .100.
        ASSERT_EQ(4, Table().m_nDeviceCount);
    }
};

TEST_F(Sorting, FirstRowIsShownAndHighlightedAfterASort) {
    // The record with .100 fails its configuration.
    ASSERT_EQ(100, Table().m_Devices[1].IpAddress[3]);
    ASSERT_TRUE(clickListRow(dlg, "deviceList", 1));
    ASSERT_TRUE(clickButton(dlg, "setIpButton"));
    RunToEnd();
    ASSERT_EQ(STATUS_FAILED | STATUS_SELECTED, Table().m_Devices[1].Status);
    // Row 2 is shown before the sort, so the test proves the sort replaces the shown record with
    // the first row.
    ASSERT_TRUE(clickListRow(dlg, "deviceList", 2));
    ASSERT_TRUE(clickHeader(dlg, "deviceList", 3));  // ascending
    // A second click on the same header flips that column's direction. Descending by IP gives
    // .100, .10, .9, .2.
    ASSERT_TRUE(clickHeader(dlg, "deviceList", 3));  // descending: .100 first

    // After the sort the shown record is record 0. Its failed and selected bits travel with it,
    // and no other record keeps the selected bit.
    EXPECT_EQ(0, Table().m_nSelected);
    EXPECT_EQ(100, Table().m_Devices[0].IpAddress[3]);
    EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, Table().m_Devices[0].Status);  // moved with it
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(0, Table().m_Devices[i].Status & STATUS_SELECTED) << i;
    EXPECT_EQ("192.168.1.100", AddressText("ipv4AddressEdit"));
    // Shown and failed: the row stays red (with a frame), not in the highlight.
    EXPECT_EQ(RowPaint::Red, PaintOf(0));
    EXPECT_TRUE(List()->selectionModel()->selectedRows().isEmpty());  // no selection of its own

    // Showing another record leaves the failed one red.
    ASSERT_TRUE(clickListRow(dlg, "deviceList", 3));
    EXPECT_EQ(RowPaint::Red, PaintOf(0));
    EXPECT_EQ(RowPaint::Highlight, PaintOf(3));
}

// An empty list that takes clicks: the configured device is gone before the rediscovery.
TEST_F(ListAndPanel, HeaderClickOnAnEmptyTableOnlyTurnsTheDirection) {
    lan.devices.Add(Sample(1));
    Start();
    // The device set is emptied 6000 ms after scheduling, while the Set IP run is still going. The
    // rediscovery that follows therefore finds nothing.
    lan.time.scheduleIn(6000, [this] { lan.devices = sim::DeviceSet(); });
    ASSERT_TRUE(clickButton(dlg, "setIpButton"));
    RunToEnd();
    ASSERT_EQ(0, Table().m_nDeviceCount);
    ASSERT_TRUE(isEnabled(dlg, "deviceList"));
    const auto panel = Snapshot(dlg);
    ASSERT_TRUE(clickHeader(dlg, "deviceList", 1));
    // Each column has its own direction flag. Clicking column 1 turns only that flag, leaving
    // column 0 ascending.
    EXPECT_EQ(0, Table().m_bSortAscending[1]);
    EXPECT_EQ(1, Table().m_bSortAscending[0]);
    EXPECT_EQ(0, List()->model()->rowCount());
    EXPECT_EQ(-1, Table().m_nSelected);
    EXPECT_EQ("", Differences(panel, Snapshot(dlg)));
}

TEST_F(ListAndPanel, ClickingARowShowsItsRecord) {
    for (int n = 1; n <= 3; ++n)
        lan.devices.Add(Sample(n));
    Start();
    ASSERT_TRUE(clickListRow(dlg, "deviceList", 2));
    EXPECT_EQ(2, Table().m_nSelected);
    // Before any sort, row 2 is record 2, which is Sample(3).
    EXPECT_EQ("192.168.1.3", AddressText("ipv4AddressEdit"));
    EXPECT_EQ(RowPaint::Highlight, PaintOf(2));
    EXPECT_NE(RowPaint::Highlight, PaintOf(0));
}

TEST_F(ListAndPanel, ClickingTheShownRowAgainDiscardsUnsavedEdits) {
    for (int n = 1; n <= 2; ++n)
        lan.devices.Add(Sample(n));
    Start();
    ASSERT_TRUE(clickListRow(dlg, "deviceList", 1));
    // Both the text edit and the address edit are changed, so the reload is checked on each kind
    // of control.
    typeText(dlg, "ipv6AddressEdit", QStringLiteral("2001:db8::77"));
    typeAddress(dlg, "ipv4AddressEdit", {"10", "1", "2", "3"});
    // A click on the row already shown reloads its record and drops the typed values.
    ASSERT_TRUE(clickListRow(dlg, "deviceList", 1));
    EXPECT_EQ("2001:db8::2", child<QLineEdit>(dlg, "ipv6AddressEdit")->text().toStdString());
    EXPECT_EQ("192.168.1.2", AddressText("ipv4AddressEdit"));
}

TEST_F(ListAndPanel, ClickingBelowTheLastRowChangesNothing) {
    for (int n = 1; n <= 3; ++n)
        lan.devices.Add(Sample(n));
    Start();
    ASSERT_TRUE(clickListRow(dlg, "deviceList", 1));
    typeText(dlg, "ipv6AddressEdit", QStringLiteral("2001:db8::77"));
    const auto panel = Snapshot(dlg);
    // Row -1 stands for the empty area below the last row. The shown record, the typed IPv6 text
    // and the highlight all stay as they were.
    ASSERT_TRUE(clickListRow(dlg, "deviceList", -1));
    EXPECT_EQ(1, Table().m_nSelected);
    EXPECT_EQ("", Differences(panel, Snapshot(dlg)));
    EXPECT_EQ("2001:db8::77", child<QLineEdit>(dlg, "ipv6AddressEdit")->text().toStdString());
    EXPECT_EQ(RowPaint::Highlight, PaintOf(1));
}

TEST_F(ListAndPanel, StartsClearWithNoAdapter) {
    lan.adapters.clear();
    Start();
    auto* adapters = child<QComboBox>(dlg, "adapterCombo");
    // With no adapter the combo shows this text, nothing is shown, and the mode radios and Set IP
    // button are disabled.
    EXPECT_EQ("Network adapter not found.", adapters->currentText().toStdString());
    EXPECT_EQ(-1, Table().m_nSelected);
    for (const char* name : {"setIpButton", "ipv4Group", "ipv4DhcpRadio", "ipv4StaticRadio",
                             "ipv4DnsAutoRadio", "ipv4DnsManualRadio", "ipv6DhcpRadio",
                             "ipv6StaticRadio", "ipv6DnsAutoRadio", "ipv6DnsManualRadio"})
        EXPECT_FALSE(isEnabled(dlg, name)) << name;
    EXPECT_FALSE(child<QWidget>(dlg, "ipv4AutoRadio")->isVisible());
}

TEST_F(ListAndPanel, LockedRecordKeepsSetIpDisabled) {
    auto locked = Sample(1);
    locked.locked = true;
    lan.devices.Add(Sample(2));
    // The locked device is added second, and record 0 is asserted unlocked, so row 1 is the locked
    // one.
    lan.devices.Add(locked);
    Start();
    ASSERT_EQ(2, Table().m_nDeviceCount);
    ASSERT_EQ(0, Table().m_Devices[0].Locked);
    EXPECT_TRUE(isEnabled(dlg, "setIpButton"));
    ASSERT_TRUE(clickListRow(dlg, "deviceList", 1));
    EXPECT_FALSE(isEnabled(dlg, "setIpButton"));
    ASSERT_TRUE(clickListRow(dlg, "deviceList", 0));
    EXPECT_TRUE(isEnabled(dlg, "setIpButton"));
}

TEST_F(ListAndPanel, RowMenuCopiesAndOpensTheWebPage) {
    lan.devices.Add(Sample(1));
    auto dock = Sample(14);
    dock.name = "Loading dock";
    const std::uint8_t ip[4] = {10, 42, 0, 14};
    std::copy(ip, ip + 4, dock.ip);
    const std::uint8_t a6[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x14};
    std::copy(a6, a6 + 16, dock.ipv6);
    lan.devices.Add(dock);
    lan.devices.Add(Sample(3));
    Start();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    // The row is found by name because its position in the list is not fixed. The loop keeps the
    // last match.
    int row = -1;
    for (int r = 0; r < Table().m_nDeviceCount; ++r)
        row = Cell(r, 0) == "Loading dock" ? r : row;
    ASSERT_GE(row, 0);
    const std::string mac = Cell(row, 2);
    const std::string rowText =
        "Loading dock\t" + Cell(row, 1) + "\t" + mac + "\t10.42.0.14 (fe80::14)";
    struct Case {
        const char* item;
        std::string clipboard;
        std::vector<std::string> urls;
    };
    // Each case lists the clipboard and URLs expected afterwards. "untouched" means the action
    // must leave the clipboard alone, and an empty list means no page was opened.
    const Case cases[] = {
        {"Copy IP address", "10.42.0.14", {}},
        {"Copy MAC address", mac, {}},
        {"Copy row", rowText, {}},
        {"Open web page", "untouched", {"http://10.42.0.14/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        catcher.urls.clear();
        setClipboardText("untouched");
        ASSERT_TRUE(clickListRow(dlg, "deviceList", row, Qt::RightButton));
        // Empty entries are menu separators.
        EXPECT_EQ((std::vector<std::string>{"Copy IP address", "Copy MAC address", "Copy row", "",
                                            "Open web page", "", "Save list..."}),
                  openMenuItems());
        // The right click selected the row, as a left click does.
        EXPECT_EQ(row, Table().m_nSelected);
        ASSERT_TRUE(chooseMenuItem(c.item));
        // Choosing an item closes the menu.
        EXPECT_EQ(nullptr, openMenu());
        EXPECT_EQ(c.clipboard, clipboardText());
        EXPECT_EQ(c.urls, catcher.urls);
    }

    // Below the last row there is no device, so no menu.
    ASSERT_TRUE(clickListRow(dlg, "deviceList", -1, Qt::RightButton));
    EXPECT_EQ(nullptr, openMenu());
    // The Menu key and Shift+F10 open it for the row the panel shows.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        SCOPED_TRACE(key);
        // Row 2 is clicked first, so the key-opened menu belongs to a known row. Cell(2, 2) is
        // that row's MAC.
        ASSERT_TRUE(clickListRow(dlg, "deviceList", 2));
        QTest::keyClick(List(), key, modifiers);
        ASSERT_NE(nullptr, openMenu());
        setClipboardText("untouched");
        ASSERT_TRUE(chooseMenuItem("Copy MAC address"));
        EXPECT_EQ(Cell(2, 2), clipboardText());
    }
    // During a run the list is disabled: no menu.
    bool clicked = true;
    // Scheduled 100 ms ahead. Enumerate is clicked immediately after, so the right click and Menu
    // key arrive during the run, and the check at 150 ms comes after both.
    lan.time.scheduleIn(100, [&] {
        clicked = clickListRow(dlg, "deviceList", row, Qt::RightButton);
        QTest::keyClick(List(), Qt::Key_Menu);
    });
    ASSERT_TRUE(clickButton(dlg, "enumerateButton"));
    bool menuDuringRun = false;
    lan.time.scheduleIn(150, [&] { menuDuringRun = openMenu() != nullptr; });
    RunToEnd();
    EXPECT_FALSE(clicked);
    EXPECT_FALSE(menuDuringRun);
    closeMenus();
    // The catcher is local to this test, so the handler is removed before it is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

TEST_F(ListAndPanel, CtrlCCopiesTheHighlightedRowTabSeparated) {
    for (int n : {7, 3, 5})
        lan.devices.Add(Sample(n));
    Start();
    // Row 2 holds dev5, because records follow the add order 7, 3, 5.
    ASSERT_TRUE(clickListRow(dlg, "deviceList", 2));
    setClipboardText("untouched");
    QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier);
    const std::string copied = clipboardText();
    EXPECT_EQ(RowText(2), copied);
    EXPECT_EQ(3, std::count(copied.begin(), copied.end(), '\t'));
    // After a sort the list has no selection of its own; the highlighted first row is copied.
    ASSERT_TRUE(clickHeader(dlg, "deviceList", 2));
    ASSERT_TRUE(List()->selectionModel()->selectedRows().isEmpty());
    QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(RowText(0), clipboardText());
    EXPECT_EQ("dev3", Cell(0, 0));
}

}  // namespace

#include "ListAndPanelTest.moc"
