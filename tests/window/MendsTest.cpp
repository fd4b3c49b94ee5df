// After a failed configuration the panel keeps what the user set and the row stays red; devices
// without a name or with a shared name are told apart in status texts and questions; the status
// line after a sweep's last host; a web page that no browser can open.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QProgressBar>

#include "tests/support/WindowLan.h"
#include "tests/window/WindowInput.h"
#include "ui/DeviceTableModel.h"
#include "ui/IpAddressEdit.h"
#include "ui/MainDialog.h"
#include "ui/RadioButton.h"
#include "ui/RowColours.h"
#include "ui/SweepDialog.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

sim::DeviceConfig Device(int last, const std::string& name,
                         sim::AckBehaviour ack = sim::AckBehaviour::Refuse) {
    sim::DeviceConfig c;
    c.kind = KIND_B6;
    const std::uint8_t mac[6] = {0x00, 0x40, 0x8c, 0x00, 0x00, static_cast<std::uint8_t>(last)};
    std::copy(mac, mac + 6, c.mac);
    const std::uint8_t ip[4] = {10, 0, 0, static_cast<std::uint8_t>(last)};
    std::copy(ip, ip + 4, c.ip);
    c.name = name;
    c.ack = ack;
    return c;
}

class Mends : public ::testing::Test {
protected:
    void Start() {
        showWindow(dlg);
        dlg.start();
        RunToEnd();
    }
    void RunToEnd() {
        ASSERT_TRUE(lan.time.runWhile([this] { return dlg.busy(); }));
    }
    std::string Status() { return child<QLabel>(dlg, "statusLine")->text().toStdString(); }
    QTreeView* List() { return child<QTreeView>(dlg, "deviceList"); }
    int RowOfMac(int last) {
        for (int r = 0; r < dlg.table().m_nDeviceCount; ++r)
            if (dlg.table().m_Devices[r].Mac[5] == last)
                return r;
        return -1;
    }
    ui::IpAddressEdit* Address(const char* name) { return child<ui::IpAddressEdit>(dlg, name); }
    bool Checked(const char* radio) { return child<ui::RadioButton>(dlg, radio)->isChecked(); }

    WindowLan lan;
    ui::MainDialog dlg{lan.link, lan.time};
};

// A refused configuration leaves the panel as the user set it, with states that follow those
// choices, and a second click on "&Set IP" sends the same request again.
TEST_F(Mends, FailedConfigurationKeepsThePanel) {
    lan.devices.Add(Device(3, "camera"));
    Start();
    ASSERT_TRUE(clickListRow(dlg, "deviceList", 0));
    struct Case {
        const char* name;
        bool dhcp;
    };
    for (const Case c : {Case{"a typed static address", false}, Case{"DHCP chosen", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clickButton(dlg, "ipv4StaticRadio"));
        typeAddress(dlg, "ipv4AddressEdit", {"10", "0", "0", "77"});
        typeAddress(dlg, "ipv4GatewayEdit", {"10", "0", "0", "254"});
        if (c.dhcp) {
            ASSERT_TRUE(clickButton(dlg, "ipv4DhcpRadio"));
        }
        lan.link.clearSent();
        ASSERT_TRUE(clickButton(dlg, "setIpButton"));
        RunToEnd();
        EXPECT_EQ("camera refused the settings (code 5).", Status());
        const std::size_t firstRun = lan.link.sent().size();
        ASSERT_GT(firstRun, 0u);

        EXPECT_EQ(Ip(10, 0, 0, 77), Address("ipv4AddressEdit")->address());
        EXPECT_EQ(Ip(10, 0, 0, 254), Address("ipv4GatewayEdit")->address());
        EXPECT_EQ(c.dhcp, Checked("ipv4DhcpRadio"));
        EXPECT_EQ(!c.dhcp, Checked("ipv4StaticRadio"));
        // Static fields are open exactly when the static mode is chosen.
        EXPECT_EQ(!c.dhcp, isEnabled(dlg, "ipv4AddressEdit"));
        EXPECT_TRUE(isEnabled(dlg, "ipv4DhcpRadio"));
        EXPECT_EQ(0, dlg.table().m_nSelected);

        // The retry is one click and sends what the first one sent.
        const std::vector<std::uint8_t> request = lan.link.sent().front().bytes;
        lan.link.clearSent();
        ASSERT_TRUE(clickButton(dlg, "setIpButton"));
        RunToEnd();
        ASSERT_EQ(firstRun, lan.link.sent().size());
        EXPECT_EQ(request, lan.link.sent().front().bytes);
        EXPECT_EQ(Ip(10, 0, 0, 77), Address("ipv4AddressEdit")->address());
    }
}

// The failed row stays red while it is the shown one, framed in its readable text colour.
TEST_F(Mends, FailedRowStaysRedWithAFrame) {
    lan.devices.Add(Device(3, "camera"));
    lan.devices.Add(Device(4, "door", sim::AckBehaviour::Accept));
    Start();
    const int row = RowOfMac(3);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(clickListRow(dlg, "deviceList", row));
    ASSERT_TRUE(clickButton(dlg, "setIpButton"));
    RunToEnd();
    ASSERT_EQ(row, dlg.table().m_nSelected);

    const QModelIndex cell = List()->model()->index(row, 0);
    EXPECT_EQ(static_cast<int>(RowPaint::Red), cell.data(ui::DeviceTableModel::RowPaintRole));
    EXPECT_TRUE(cell.data(ui::DeviceTableModel::ShownRole).toBool());
    const ui::RowColours colours =
        ui::rowColours(RowPaint::Red, List()->palette(), QPalette::Active);
    EXPECT_GE(ui::contrastRatio(colours.text, colours.background), ui::kMinimumContrast);

    List()->repaint();
    const QImage image = List()->viewport()->grab().toImage();
    const QRect r = List()->visualRect(cell);
    // Right of the short IP text, inside the frame.
    const QRect ip = List()->visualRect(cell.siblingAtColumn(ui::DeviceTableModel::IpColumn));
    EXPECT_EQ(QColor(255, 0, 0), image.pixelColor(ip.right() - 8, ip.center().y()).toRgb())
        << "inside";
    EXPECT_EQ(colours.text, image.pixelColor(ip.right(), ip.center().y()).toRgb()) << "right edge";
    EXPECT_EQ(colours.text, image.pixelColor(r.center().x(), r.top()).toRgb()) << "top edge";
    EXPECT_EQ(colours.text, image.pixelColor(r.left(), r.center().y()).toRgb()) << "left edge";

    // Another row shown: the failed one is plain red, the frame moves with the highlight.
    const int other = RowOfMac(4);
    ASSERT_TRUE(clickListRow(dlg, "deviceList", other));
    EXPECT_FALSE(cell.data(ui::DeviceTableModel::ShownRole).toBool());
    EXPECT_EQ(static_cast<int>(RowPaint::Red), cell.data(ui::DeviceTableModel::RowPaintRole));
    EXPECT_EQ(static_cast<int>(RowPaint::Highlight),
              List()->model()->index(other, 0).data(ui::DeviceTableModel::RowPaintRole));
}

// Status texts and questions name a device by its MAC when it has no name, and add the MAC
// when another listed device has the same name.
TEST_F(Mends, DevicesAreToldApartInStatusTextsAndQuestions) {
    lan.devices.Add(Device(3, "camera"));
    lan.devices.Add(Device(4, "camera"));
    lan.devices.Add(Device(5, ""));
    lan.devices.Add(Device(6, "door"));
    Start();
    ASSERT_EQ(4, dlg.table().m_nDeviceCount);
    struct Case {
        int mac;
        const char* status;
    };
    const Case cases[] = {
        {3, "camera (00-40-8c-00-00-03) refused the settings (code 5)."},
        {4, "camera (00-40-8c-00-00-04) refused the settings (code 5)."},
        {5, "00-40-8c-00-00-05 refused the settings (code 5)."},
        {6, "door refused the settings (code 5)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mac);
        ASSERT_TRUE(clickListRow(dlg, "deviceList", RowOfMac(c.mac)));
        ASSERT_TRUE(clickButton(dlg, "setIpButton"));
        RunToEnd();
        EXPECT_EQ(c.status, Status());
    }

    // The question about an address in use names the device that uses it.
    const Case questions[] = {
        {3, "camera (00-40-8c-00-00-03) already uses 10.0.0.3. Send the settings anyway?"},
        {5, "00-40-8c-00-00-05 already uses 10.0.0.5. Send the settings anyway?"},
    };
    for (const Case& c : questions) {
        SCOPED_TRACE(c.status);
        ASSERT_TRUE(clickListRow(dlg, "deviceList", RowOfMac(6)));
        typeAddress(dlg, "ipv4AddressEdit", {"10", "0", "0", QString::number(c.mac)});
        lan.questions.clear();
        lan.answer = false;
        ASSERT_TRUE(clickButton(dlg, "setIpButton"));
        RunToEnd();
        ASSERT_FALSE(lan.questions.empty());
        EXPECT_EQ(c.status, lan.questions.front());
    }
}

// Once the last host is swept, the closing wait says it is still discovering. (No device
// answers: an answer during the passes ends the sweep without a closing wait.)
TEST_F(Mends, SweepLeavesTheLastHostForTheClosingWait) {
    Start();
    ASSERT_TRUE(clickButton(dlg, "sweepButton"));
    auto* prompt = dlg.findChild<ui::SweepDialog*>(QStringLiteral("sweepDialog"));
    ASSERT_NE(nullptr, prompt);
    ASSERT_TRUE(clickButton(*prompt, "okButton"));
    // Until the passes are done "&Enumerate" stays off; then the closing wait begins.
    std::vector<std::string> seen;
    ASSERT_TRUE(lan.time.runWhile([&] {
        seen.push_back(Status());
        return dlg.busy() && !isEnabled(dlg, "enumerateButton");
    }));
    ASSERT_TRUE(dlg.busy());
    ASSERT_GE(seen.size(), 2u);
    // The step before the passes ended showed the last host.
    EXPECT_NE(std::string::npos, seen[seen.size() - 2].find("(255 of 255)"))
        << seen[seen.size() - 2];
    EXPECT_EQ("Discovering\u2026", Status());
    EXPECT_EQ(0, child<QProgressBar>(dlg, "progressBar")->value());
    RunToEnd();
    EXPECT_EQ(
        "No device answered on vnet0. Check the adapter and the firewall, or sweep the "
        "subnet.",
        Status());
}

class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { urls.push_back(url.toString().toStdString()); }

public:
    std::vector<std::string> urls;
};

// "Open web page" with no browser to start says so in a message; with one, says nothing.
TEST_F(Mends, WebPageWithoutABrowserSaysSo) {
    lan.devices.Add(Device(3, "camera"));
    Start();
    struct Case {
        const char* name;
        bool browser;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"a browser", true, {}},
        {"no browser", false, {"No web browser could be started to open http://10.0.0.3/."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UrlCatcher catcher;
        if (c.browser)
            QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        lan.boxes.clear();
        ASSERT_TRUE(clickListRow(dlg, "deviceList", 0, Qt::RightButton));
        ASSERT_TRUE(chooseMenuItem("Open web page"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        EXPECT_EQ(c.boxes, lan.boxes);
        EXPECT_EQ(c.browser ? 1u : 0u, catcher.urls.size());
    }
}

}  // namespace

#include "MendsTest.moc"
