// The main window's frame: its controls as the user first meets them, start-up without an
// adapter, the host checks, what a run gives back, closing, a socket that cannot open, the
// datagrams that arrive between and during runs, the About box and the token dump trigger.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <filesystem>
#include <string>
#include <vector>

#include "net/Host.h"
#include "protocol/Framing.h"
#include "res/VersionInfo.h"
#include "tests/support/WindowLan.h"
#include "tests/window/WindowInput.h"
#include "ui/AboutDialog.h"
#include "ui/DeviceListView.h"
#include "ui/IpAddressEdit.h"
#include "ui/MainDialog.h"
#include "ui/StatusLine.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

bool RunToEnd(WindowLan& lan, ui::MainDialog& dlg) {
    return lan.time.runWhile([&] { return dlg.busy(); });
}

// Shows the window and lets its start-up discovery run to its end.
void Start(WindowLan& lan, ui::MainDialog& dlg) {
    showWindow(dlg);
    dlg.start();
    ASSERT_TRUE(RunToEnd(lan, dlg));
}

std::string CellText(ui::MainDialog& dlg, int row, int column) {
    auto* view = child<QAbstractItemView>(dlg, "deviceList");
    return view->model()->index(row, column).data().toString().toStdString();
}

sim::DeviceConfig B6Device(int last) {
    sim::DeviceConfig c;
    c.kind = KIND_B6;
    const std::uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, static_cast<std::uint8_t>(last)};
    std::copy(mac, mac + 6, c.mac);
    const std::uint8_t ip[4] = {10, 0, 0, static_cast<std::uint8_t>(last)};
    std::copy(ip, ip + 4, c.ip);
    c.name = "dev" + std::to_string(last);
    return c;
}

struct ControlCase {
    const char* name;
    const char* kind;  // the widget class it is
    const char* text;
    bool enabled, visible;
};

// The window as the user first meets it: shown, before it lists the adapters.
const ControlCase kControls[] = {
    {"deviceListLabel", "QLabel", "Device list:", true, true},
    {"deviceList", "QTreeView", "", true, true},
    {"progressBar", "QProgressBar", "", true, true},
    {"protocolLabel", "QLabel", "Protocol: ", true, true},
    {"protocolCombo", "QComboBox", "", true, true},
    {"adapterLabel", "QLabel", "Network adapter: ", true, true},
    {"adapterCombo", "QComboBox", "", true, true},
    // Disabled from the start (the old window's template had it enabled until its set-up code
    // disabled it, before the window showed).
    {"ipv4Group", "QGroupBox", "IPv4 settings", false, true},
    {"ipv4DhcpRadio", "QRadioButton", "Obtain an IP address automatically", false, true},
    {"ipv4StaticRadio", "QRadioButton", "Use the following IP address:", false, true},
    {"ipv4AutoRadio", "QRadioButton", "Auto", false, false},
    {"ipv4AddressLabel", "QLabel", "IP address:", true, true},
    {"ipv4AddressEdit", "netvane::ui::IpAddressEdit", "", true, true},
    {"subnetMaskLabel", "QLabel", "Subnet mask:", true, true},
    {"subnetMaskEdit", "netvane::ui::IpAddressEdit", "", true, true},
    {"ipv4GatewayLabel", "QLabel", "Default gateway:", true, true},
    {"ipv4GatewayEdit", "netvane::ui::IpAddressEdit", "", true, true},
    {"ipv4DnsAutoRadio", "QRadioButton", "Obtain DNS server address automatically", false, true},
    {"ipv4DnsManualRadio", "QRadioButton", "Use the following DNS server addresses:", false, true},
    {"ipv4Dns1Label", "QLabel", "Preferred DNS server:", true, true},
    {"ipv4Dns1Edit", "netvane::ui::IpAddressEdit", "", true, true},
    {"ipv4Dns2Label", "QLabel", "Alternate DNS server:", true, true},
    {"ipv4Dns2Edit", "netvane::ui::IpAddressEdit", "", true, true},
    {"ipv6Group", "QGroupBox", "IPv6 settings", true, true},
    {"ipv6DhcpRadio", "QRadioButton", "Obtain an IPv6 address automatically (DHCP)", false, true},
    {"ipv6StaticRadio", "QRadioButton", "Use the following IPv6 address:", false, true},
    {"ipv6AddressLabel", "QLabel", "IPv6 address:", true, true},
    {"ipv6AddressEdit", "QLineEdit", "", true, true},
    {"prefixLengthLabel", "QLabel", "Subnet prefix length:", true, true},
    {"prefixLengthEdit", "QLineEdit", "", true, true},
    {"ipv6GatewayLabel", "QLabel", "Default gateway:", true, true},
    {"ipv6GatewayEdit", "QLineEdit", "", true, true},
    {"ipv6DnsAutoRadio", "QRadioButton", "Obtain DNS server address automatically", false, true},
    {"ipv6DnsManualRadio", "QRadioButton", "Use the following DNS server addresses:", false, true},
    {"ipv6Dns1Label", "QLabel", "Preferred DNS server:", true, true},
    {"ipv6Dns1Edit", "QLineEdit", "", true, true},
    {"ipv6Dns2Label", "QLabel", "Alternate DNS server:", true, true},
    {"ipv6Dns2Edit", "QLineEdit", "", true, true},
    {"enumerateButton", "QPushButton", "&Enumerate", true, true},
    {"sweepButton", "QPushButton", "S&weep...", true, true},
    {"setIpButton", "QPushButton", "&Set IP", false, true},
    {"assignButton", "QPushButton", "Assi&gn...", false, true},
    {"exitButton", "QPushButton", "E&xit", true, true},
    {"aboutButton", "QPushButton", "&About", true, true},
    // Above the list, so the chain from the list reaches it last.
    {"filterEdit", "QLineEdit", "", true, true},
    {"statusLine", "netvane::ui::StatusLine", "", true, true},
};

std::string TextOf(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text().toStdString();
    if (auto* group = qobject_cast<QGroupBox*>(w))
        return group->title().toStdString();
    return "";
}

bool IsChecked(QWidget* w) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    return button != nullptr && button->isChecked();
}

// The control a widget of the tab chain stands for: an address control for its first field.
QWidget* ControlOf(QWidget* w) {
    for (QWidget* p = w; p != nullptr; p = p->parentWidget()) {
        if (qobject_cast<ui::IpAddressEdit*>(p))
            return p;
    }
    return w;
}

bool IsTabStop(QWidget* w) {
    QWidget* stop = w->focusProxy() ? w->focusProxy() : w;
    return (stop->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

TEST(Window, EveryControlAsTheUserFirstMeetsIt) {
    WindowLan lan;
    ui::MainDialog dlg(lan.link, lan.time);
    showWindow(dlg);
    EXPECT_EQ("Network Device Netvane", dlg.windowTitle().toStdString());
    std::vector<std::string> expectedTabOrder;
    for (const ControlCase& c : kControls) {
        SCOPED_TRACE(c.name);
        QWidget* w = dlg.findChild<QWidget*>(QLatin1String(c.name));
        ASSERT_NE(nullptr, w) << "control " << c.name << " does not exist";
        EXPECT_TRUE(w->inherits(c.kind)) << w->metaObject()->className();
        if (*c.text) {
            EXPECT_EQ(c.text, TextOf(w));
        }
        // The control's own state; a disabled group box greys what it holds as well.
        EXPECT_EQ(c.enabled, !w->testAttribute(Qt::WA_ForceDisabled));
        EXPECT_EQ(c.visible, w->isVisible());
        EXPECT_FALSE(IsChecked(w));
        const std::string kind = c.kind;
        const bool tabStop = kind != "QLabel" && kind != "QGroupBox" && kind != "QProgressBar" &&
                             kind != "netvane::ui::StatusLine" &&
                             std::string(c.name) != "ipv4AutoRadio";
        EXPECT_EQ(tabStop, IsTabStop(w));
        if (tabStop)
            expectedTabOrder.push_back(c.name);
    }
    // The tab chain from the list round to it again.
    std::vector<std::string> tabOrder;
    QWidget* first = child<QWidget>(dlg, "deviceList");
    QWidget* w = first;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->window() == &dlg)
            tabOrder.push_back(ControlOf(w)->objectName().toStdString());
        w = w->nextInFocusChain();
    } while (w != first && tabOrder.size() < 200);
    EXPECT_EQ(expectedTabOrder, tabOrder);

    auto* protocol = child<QComboBox>(dlg, "protocolCombo");
    EXPECT_EQ(1, protocol->count());
    EXPECT_EQ("IPv4", protocol->itemText(0).toStdString());
    EXPECT_EQ(-1, protocol->currentIndex());
    // "E&xit" is no longer the default button: Return must not end the program.
    EXPECT_FALSE(child<QPushButton>(dlg, "exitButton")->isDefault());
}

// Return in the settings panel's fields presses "&Set IP"; elsewhere it activates only the
// focused button, and where no button has the focus it does nothing.
TEST(Window, ReturnActivatesOnlyTheFocusedButtonOrSetIp) {
    enum Effect { Nothing, About, Configure, Discover };
    struct Case {
        const char* focus;
        Effect effect;
    };
    const Case cases[] = {
        {"deviceList", Nothing},     {"adapterCombo", Nothing},      {"protocolCombo", Nothing},
        {"aboutButton", About},      {"enumerateButton", Discover},  {"ipv4AddressEdit", Configure},
        {"ipv6Dns2Edit", Configure}, {"ipv4StaticRadio", Configure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        WindowLan lan;
        auto device = B6Device(20);
        device.flags = FLAG_IPV6;
        device.ack = sim::AckBehaviour::Refuse;
        lan.devices.Add(device);
        ui::MainDialog dlg(lan.link, lan.time);
        Start(lan, dlg);
        child<QWidget>(dlg, c.focus)->setFocus(Qt::TabFocusReason);
        lan.link.clearSent();
        pressKey(dlg, Qt::Key_Return);
        const bool aboutOpen =
            dlg.findChild<ui::AboutDialog*>(QStringLiteral("aboutDialog")) != nullptr;
        EXPECT_EQ(c.effect == About, aboutOpen);
        EXPECT_EQ(c.effect == Configure || c.effect == Discover, dlg.busy());
        const auto& sent = lan.link.sent();
        EXPECT_EQ(c.effect == Configure, !sent.empty() && sent[0].bytes.size() == 97u);
        EXPECT_EQ(c.effect == Discover,
                  !sent.empty() && sent[0].bytes.size() == DISCOVERY_REQUEST_SIZE);
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_TRUE(RunToEnd(lan, dlg));
    }
}

TEST(Window, StartWithoutAdapter) {
    WindowLan lan(/*withAdapter=*/false);
    ui::MainDialog dlg(lan.link, lan.time);
    Start(lan, dlg);
    EXPECT_TRUE(lan.link.sent().empty());
    auto* adapters = child<QComboBox>(dlg, "adapterCombo");
    EXPECT_EQ(1, adapters->count());
    EXPECT_EQ("Network adapter not found.", adapters->itemText(0).toStdString());
    EXPECT_EQ(0, adapters->currentIndex());
    for (const char* name : {"exitButton", "aboutButton"})
        EXPECT_TRUE(isEnabled(dlg, name)) << name;
    for (const char* name : {"enumerateButton", "deviceList", "setIpButton", "adapterCombo",
                             "protocolCombo", "adapterLabel", "protocolLabel", "ipv4Group"})
        EXPECT_FALSE(isEnabled(dlg, name)) << name;
    // Enumerate does nothing at all, even when reached some other way than its button.
    EXPECT_FALSE(clickButton(dlg, "enumerateButton"));
    dlg.enumerate();
    EXPECT_FALSE(dlg.busy());
    EXPECT_TRUE(lan.link.sent().empty());
    EXPECT_EQ(0, lan.link.opens());
    EXPECT_TRUE(lan.boxes.empty());
}

// Older kernels are full systems: no warning, and a B6 device keeps its IPv6 settings. Only a
// kernel that cannot be asked at all gets the limited-function warning (and B6 replies read as
// B4 ones).
TEST(Window, KernelReleaseDecidesNothingButAFailedQueryWarns) {
    struct Case {
        const char* name;
        bool queryOk;
        const char* release;
        std::vector<std::string> boxes;
        std::uint8_t kind;
        const char* ipColumn;
    };
    const Case cases[] = {
        {"long-term enterprise 4.18",
         true,
         "4.18.0-553.el8_10.x86_64",
         {},
         KIND_B6,
         "10.0.0.9 (2001:db8::9)"},
        {"5.4", true, "5.4.0-182-generic", {}, KIND_B6, "10.0.0.9 (2001:db8::9)"},
        {"6.1", true, "6.1.0-13-amd64", {}, KIND_B6, "10.0.0.9 (2001:db8::9)"},
        // The message names the Linux condition now, no longer Windows versions.
        {"query failed",
         false,
         "",
         {"Limited function is supported: the kernel's release could not be read (uname "
          "failed)."},
         KIND_B4,
         "10.0.0.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetOsReleaseSource([&c](std::string& release) {
            release = c.release;
            return c.queryOk;
        });
        SetIpv6ProbeOverride(1);
        {
            WindowLan lan;
            sim::DeviceConfig device;
            device.kind = KIND_B6;
            device.mac[0] = 2, device.mac[5] = 9;
            device.ip[0] = 10, device.ip[3] = 9;
            device.flags = FLAG_IPV6;
            const std::uint8_t ipv6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0,
                                           0,    0,    0,    0,    0, 0, 0, 9};
            std::copy(ipv6, ipv6 + 16, device.ipv6);
            lan.devices.Add(device);
            ui::MainDialog dlg(lan.link, lan.time);
            dlg.checkHost();
            Start(lan, dlg);
            EXPECT_EQ(c.boxes, lan.boxes);
            ASSERT_EQ(1, dlg.table().m_nDeviceCount);
            EXPECT_EQ(c.kind, dlg.table().m_Devices[0].Kind);
            EXPECT_EQ(c.ipColumn, CellText(dlg, 0, 3));
        }
        SetIpv6ProbeOverride(-1);
        SetOsReleaseSource(nullptr);
    }
}

// The controls a run takes away come back with its end, but the radio buttons and the "IPv4
// settings" group only with a record shown: after a configuration whose device no longer answers
// the rediscovery, they stay disabled and "Auto" stays hidden.
TEST(Window, ARunNeverGivesBackRadiosOrIpv4Group) {
    WindowLan lan;
    lan.devices.Add(B6Device(20));
    ui::MainDialog dlg(lan.link, lan.time);
    Start(lan, dlg);
    ASSERT_EQ(1, dlg.table().m_nDeviceCount);
    for (const char* name : {"ipv4Group", "ipv4DhcpRadio", "ipv4StaticRadio", "ipv4DnsManualRadio"})
        ASSERT_TRUE(isEnabled(dlg, name)) << name;
    const char* const kRunDisables[] = {
        "exitButton",    "aboutButton",     "enumerateButton",  "ipv4Group",
        "ipv4DhcpRadio", "ipv4StaticRadio", "ipv4DnsAutoRadio", "ipv4DnsManualRadio",
        "ipv6DhcpRadio", "ipv6StaticRadio", "ipv6DnsAutoRadio", "ipv6DnsManualRadio",
        "ipv4AutoRadio", "adapterCombo",    "protocolCombo",    "deviceList",
        "setIpButton"};
    std::vector<std::string> enabledDuringRun;
    lan.time.scheduleIn(100, [&] {
        for (const char* name : kRunDisables) {
            if (isEnabled(dlg, name))
                enabledDuringRun.push_back(name);
        }
    });
    // The device accepts, then is gone before the rediscovery.
    lan.time.scheduleIn(6000, [&] { lan.devices = sim::DeviceSet(); });
    child<ui::IpAddressEdit>(dlg, "ipv4AddressEdit")->setAddress(Ip(10, 0, 0, 21));
    ASSERT_TRUE(clickButton(dlg, "setIpButton"));
    ASSERT_TRUE(RunToEnd(lan, dlg));
    EXPECT_TRUE(enabledDuringRun.empty()) << enabledDuringRun.front();
    ASSERT_EQ(0, dlg.table().m_nDeviceCount);
    for (const char* name : {"exitButton", "aboutButton", "enumerateButton", "adapterCombo",
                             "protocolCombo", "deviceList", "setIpButton"})
        EXPECT_TRUE(isEnabled(dlg, name)) << name;
    for (const char* name :
         {"ipv4Group", "ipv4DhcpRadio", "ipv4StaticRadio", "ipv4DnsAutoRadio", "ipv4DnsManualRadio",
          "ipv6DhcpRadio", "ipv6StaticRadio", "ipv6DnsAutoRadio", "ipv6DnsManualRadio"})
        EXPECT_FALSE(isEnabled(dlg, name)) << name;
    EXPECT_FALSE(child<QWidget>(dlg, "ipv4AutoRadio")->isVisible());
}

// The close box is refused while a run goes on, and ends the window after it.
TEST(Window, CloseIsRefusedWhileBusy) {
    WindowLan lan;
    ui::MainDialog dlg(lan.link, lan.time);
    showWindow(dlg);
    dlg.start();
    lan.time.scheduleIn(100, [&] { dlg.close(); });   // the passes
    lan.time.scheduleIn(2000, [&] { dlg.close(); });  // the closing wait
    ASSERT_TRUE(RunToEnd(lan, dlg));
    EXPECT_TRUE(dlg.isVisible());
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(QDialog::Rejected, dlg.result());
}

TEST(Window, SocketThatCannotOpenEndsTheWindow) {
    WindowLan lan;
    ui::MainDialog dlg(lan.link, lan.time);
    Start(lan, dlg);
    lan.link.failing = {"vnet0"};  // the adapter has gone away
    ASSERT_TRUE(clickButton(dlg, "enumerateButton"));
    ASSERT_TRUE(RunToEnd(lan, dlg));
    EXPECT_EQ(std::vector<std::string>{"Socket Initialization failure"}, lan.boxes);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(QDialog::Rejected, dlg.result());
    EXPECT_FALSE(lan.link.isOpen());
    EXPECT_FALSE(dlg.busy());
}

std::vector<std::uint8_t> AckFor(const std::uint8_t* mac, std::uint8_t result, bool damage) {
    std::vector<std::uint8_t> a = {0xFF,   0xFF,   0xC9,   0xD0,   mac[0], mac[1],
                                   mac[2], mac[3], mac[4], mac[5], result, 0};
    a[11] = static_cast<std::uint8_t>(PacketChecksum(a.data(), 11) + (damage ? 1 : 0));
    return a;
}

// What arrives on the socket: between runs only a new device's reply changes anything (it adds
// a row); during a configuration only the configured device's acknowledgement (or a damaged one
// that claims to be its) ends the run, with what it says.
TEST(Window, DatagramsBetweenRunsAndDuringAConfiguration) {
    WindowLan lan;
    sim::DeviceConfig c;
    c.kind = KIND_B6;
    const std::uint8_t mac[6] = {2, 4, 6, 8, 10, 12};
    std::copy(mac, mac + 6, c.mac);
    c.ip[0] = 10, c.ip[3] = 9;
    c.name = "dev9";
    c.ack = sim::AckBehaviour::Silent;
    lan.devices.Add(c);
    ui::MainDialog dlg(lan.link, lan.time);
    Start(lan, dlg);
    ASSERT_EQ(0, dlg.table().m_nSelected);
    const std::uint8_t other[6] = {1, 1, 1, 1, 1, 1};
    const auto reply = lan.devices.Devices()[0].DiscoveryReply();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool failedReceive;
        const char* outcome;  // the status line after a configuration; nullptr: not decided
    } cases[] = {
        {"failed receive", {0xFF, 0xFF, 0xC9, 0xD0}, true, nullptr},
        {"empty", {}, false, nullptr},
        {"three bytes", {0xFF, 0xFF, 0xC9}, false, nullptr},
        {"wrong marker", AckFor(mac, 0, false), false, nullptr},
        {"unknown code C9C1", {0xFF, 0xFF, 0xC9, 0xC1, 2, 4, 6, 8, 10, 12, 0, 0}, false, nullptr},
        {"ack result 0", AckFor(mac, 0, false), false, "dev9 accepted the settings."},
        {"ack result 255", AckFor(mac, 0xFF, false), false,
         "dev9 refused the settings (code 255)."},
        {"ack of another device", AckFor(other, 0, false), false, nullptr},
        {"damaged ack of another device", AckFor(other, 0, true), false, nullptr},
        {"damaged ack of the selected device", AckFor(mac, 0, true), false,
         "dev9 sent a damaged acknowledgement."},
        {"short ack", {0xFF, 0xFF, 0xC9, 0xD0}, false, nullptr},
        {"duplicate reply", reply, false, nullptr},
    };
    cases[3].bytes[1] = 0xFE;
    auto deliver = [&](const Case& k) {
        if (k.failedReceive)
            lan.link.onDatagram(k.bytes.data(), -1);
        else
            lan.link.deliver(k.bytes);
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Between runs.
        deliver(k);
        EXPECT_FALSE(dlg.busy());
        EXPECT_EQ(1, dlg.table().m_nDeviceCount);
        // While a configuration of the device waits for its answer.
        ASSERT_TRUE(clickRow(dlg, "deviceList", 0));
        lan.link.clearSent();
        lan.time.scheduleIn(100, [&] { deliver(k); });
        ASSERT_TRUE(clickButton(dlg, "setIpButton"));
        ASSERT_TRUE(RunToEnd(lan, dlg));
        int requests = 0;
        for (const SentDatagram& d : lan.link.sent())
            requests += d.bytes.size() > DISCOVERY_REQUEST_SIZE ? 1 : 0;
        EXPECT_EQ(k.outcome ? 1 : 3, requests);
        const std::string status = child<QLabel>(dlg, "statusLine")->text().toStdString();
        EXPECT_EQ(k.outcome ? k.outcome : "dev9 did not answer (3 requests sent).", status);
        EXPECT_EQ(1, dlg.table().m_nDeviceCount);
    }
    // A reply between runs adds a row to the list on screen.
    c.ip[3] = 10;
    const std::uint8_t mac2[6] = {2, 4, 6, 8, 10, 13};
    std::copy(mac2, mac2 + 6, c.mac);
    sim::Device moved(c);
    lan.link.deliver(moved.DiscoveryReply());
    EXPECT_EQ(2, dlg.table().m_nDeviceCount);
    EXPECT_EQ(2, child<QAbstractItemView>(dlg, "deviceList")->model()->rowCount());
    EXPECT_FALSE(dlg.busy());
}

// The About box shows the program's texts, the last in bold; opened again, the same.
TEST(Window, AboutBoxShowsTheProgramsTexts) {
    WindowLan lan;
    ui::MainDialog dlg(lan.link, lan.time);
    Start(lan, dlg);
    const char* const names[] = {"companyLabel", "descriptionLabel", "versionLabel",
                                 "copyrightLabel", "trademarksLabel"};
    const std::vector<std::string> expected = {
        NETVANE_COMPANY, "Netvane network device configuration tool", NETVANE_VERSION_TEXT,
        NETVANE_COPYRIGHT, NETVANE_TRADEMARKS};
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(clickButton(dlg, "aboutButton"));
        auto* box = dlg.findChild<ui::AboutDialog*>(QStringLiteral("aboutDialog"));
        ASSERT_NE(nullptr, box);
        ASSERT_TRUE(box->isVisible());
        std::vector<std::string> texts;
        for (const char* name : names)
            texts.push_back(child<QLabel>(*box, name)->text().toStdString());
        EXPECT_EQ(expected, texts);
        for (const std::string& t : texts)
            EXPECT_FALSE(t.empty());
        EXPECT_TRUE(child<QLabel>(*box, "trademarksLabel")->font().bold());
        EXPECT_FALSE(child<QLabel>(*box, "copyrightLabel")->font().bold());
        ASSERT_TRUE(clickButton(*box, "okButton"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(nullptr, dlg.findChild<ui::AboutDialog*>(QStringLiteral("aboutDialog")));
    }
}

class TokenDump : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("nvdump" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir, old;
};

TEST_F(TokenDump, TriggerWritesFileAndRunGoesOnAsBroadcast) {
    WindowLan lan;
    auto device = B6Device(20);
    device.flags = FLAG_IPV6;  // so that its IPv6 address field can be typed into
    lan.devices.Add(device);
    ui::MainDialog dlg(lan.link, lan.time);
    Start(lan, dlg);
    struct Case {
        const char* name;
        std::uint32_t address, mask;
        const char* text;
        const char* file;  // expected file, or nullptr for none
    } cases[] = {
        {"fifteen characters", Ip(172, 168, 135, 246), 0, "$0123456789abcde",
         "0123456789abcde.txt"},
        {"sixteen characters", Ip(172, 168, 135, 246), 0, "$0123456789abcdef", nullptr},
        {"no dollar", Ip(172, 168, 135, 246), 0, "0abc", nullptr},
        {"other mask", Ip(172, 168, 135, 246), Ip(255, 0, 0, 0), "$0abc", nullptr},
        {"other address", Ip(172, 168, 135, 245), 0, "$0abc", nullptr},
        {"a path is refused", Ip(172, 168, 135, 246), 0, "$../0x", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& e : std::filesystem::directory_iterator(dir))
            std::filesystem::remove_all(e.path());
        ASSERT_TRUE(clickRow(dlg, "deviceList", 0));
        child<ui::IpAddressEdit>(dlg, "ipv4AddressEdit")->setAddress(c.address);
        child<ui::IpAddressEdit>(dlg, "subnetMaskEdit")->setAddress(c.mask);
        typeText(dlg, "ipv6AddressEdit", QString::fromLatin1(c.text));
        lan.link.clearSent();
        ASSERT_TRUE(clickButton(dlg, "enumerateButton"));
        ASSERT_TRUE(RunToEnd(lan, dlg));
        EXPECT_EQ(6u, lan.link.sent().size());  // broadcast mode either way
        std::vector<std::string> files;
        for (auto& e : std::filesystem::directory_iterator(dir))
            files.push_back(e.path().filename().string());
        if (c.file == nullptr) {
            EXPECT_TRUE(files.empty());
        } else {
            ASSERT_EQ(std::vector<std::string>{c.file}, files);
            EXPECT_EQ(192u, std::filesystem::file_size(dir / c.file));
        }
        EXPECT_FALSE(std::filesystem::exists(dir.parent_path() / "0x.txt"));
    }
}

}  // namespace
