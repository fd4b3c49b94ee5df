// "&Set IP": the checks of the panel in their order, each with its message, the questions about
// unusual settings, and what the request carries for each mode. Devices refuse, so every run
// ends after its first datagram.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <functional>

#include "protocol/SetIp.h"
#include "tests/support/WindowLan.h"
#include "tests/window/WindowInput.h"
#include "ui/IpAddressEdit.h"
#include "ui/MainDialog.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

// Device builds a device with MAC 00:1a:2b:00:00:last at 10.0.0.last. It refuses every request, so
// each run ends after its first datagram. With ipv6 set, it gets FLAG_IPV6 and an IPv6 address
// starting 20 01 and ending in last.
sim::DeviceConfig Device(std::uint8_t kind, int last, bool ipv6) {
    sim::DeviceConfig c;
    c.kind = kind;
    const std::uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0x00, 0x00, static_cast<std::uint8_t>(last)};
    std::copy(mac, mac + 6, c.mac);
    const std::uint8_t ip[4] = {10, 0, 0, static_cast<std::uint8_t>(last)};
    std::copy(ip, ip + 4, c.ip);
    c.model = "SETIP";
    c.ack = sim::AckBehaviour::Refuse;
    if (ipv6) {
        c.flags = FLAG_IPV6;
        // The comma operator puts three byte assignments in one statement. The other IPv6 bytes
        // keep the config's defaults.
        c.ipv6[0] = 0x20, c.ipv6[1] = 0x01, c.ipv6[15] = static_cast<std::uint8_t>(last);
    }
    return c;
}

// Each target names one device added in SetUp, by last octet: kB6v6 = 11, kB6 = 12, kB4 = 13, kA =
// 14. Press uses the enumerator as an index into its lasts array, so this order must match. kNone
// is handled separately and never indexed.
enum Target { kB6v6, kB6, kB4, kA, kNone };

// The panel's fields and buttons as the cases change them. Values are put into the fields as
// a paste would (typing is its own test below); radio buttons are clicked.
class Form {
public:
    // Form holds only a reference to the dialog and must not outlive it. Every call looks the
    // named child up afresh.
    explicit Form(ui::MainDialog& dlg) : m_dlg(dlg) {}
    void SetAddress(const char* name, std::uint32_t a) {
        child<ui::IpAddressEdit>(m_dlg, name)->setAddress(a);
    }
    void ClearAddress(const char* name) { child<ui::IpAddressEdit>(m_dlg, name)->clearAddress(); }
    std::uint32_t Address(const char* name) {
        return child<ui::IpAddressEdit>(m_dlg, name)->address();
    }
    void SetText(const char* name, const char* text) {
        child<QLineEdit>(m_dlg, name)->setText(QString::fromUtf8(text));
    }
    void Click(const char* radio) { EXPECT_TRUE(clickButton(m_dlg, radio)) << radio; }
    ui::MainDialog& dlg() { return m_dlg; }

private:
    ui::MainDialog& m_dlg;
};

using Edit = std::function<void(Form&)>;

class SetIp : public ::testing::Test {
protected:
    void SetUp() override {
        lan.devices.Add(Device(KIND_B6, 11, true));
        lan.devices.Add(Device(KIND_B6, 12, false));
        // Offers "Auto" (shown unchecked), so that the IPv4 mode can be none of DHCP and a fixed
        // address.
        auto b4 = Device(KIND_B4, 13, false);
        b4.autoMode = AUTO_OFFERED;
        lan.devices.Add(b4);
        lan.devices.Add(Device(KIND_A, 14, true));
        showWindow(dlg);
        dlg.start();
        RunToEnd();
        // A fatal failure in SetUp skips the test body, so every test starts with these four
        // records.
        ASSERT_EQ(4, dlg.table().m_nDeviceCount);
    }

    void RunToEnd() {
        ASSERT_TRUE(lan.time.runWhile([this] { return dlg.busy(); }));
    }

    // IndexOf searches the table for the record whose MAC ends in last and returns -1 when none
    // does.
    int IndexOf(int last) {
        for (int i = 0; i < dlg.table().m_nDeviceCount; ++i)
            if (dlg.table().m_Devices[i].Mac[5] == last)
                return i;
        return -1;
    }

    // No record selected while "&Set IP" is enabled: a configured device that is gone before
    // the rediscovery after it. The panel keeps the radio choices of that device.
    void ReachNothingSelected() {
        // The device set and the answer policy are saved and restored around the run. The run
        // needs a different LAN: only an accepting copy of device 11.
        const sim::DeviceSet devices = lan.devices;
        const bool answer = lan.answer;
        // Yes is given to any question the press raises, so the request goes out.
        lan.answer = true;
        auto accepting = Device(KIND_B6, 11, true);
        accepting.ack = sim::AckBehaviour::Accept;
        lan.devices = sim::DeviceSet();
        lan.devices.Add(accepting);
        // Device 11 is selected in the table that is still shown, from before the LAN was swapped.
        ASSERT_TRUE(clickRow(dlg, "deviceList", IndexOf(11)));
        // The LAN is emptied 6 s into the run. That is after the immediate acknowledgement and
        // before the rediscovery at 12 s, so the rediscovery finds nothing.
        lan.time.scheduleIn(6000, [this] { lan.devices = sim::DeviceSet(); });
        ASSERT_TRUE(clickButton(dlg, "setIpButton"));
        RunToEnd();
        lan.devices = devices;
        lan.answer = answer;
        ASSERT_EQ(0, dlg.table().m_nDeviceCount);
        ASSERT_EQ(-1, dlg.table().m_nSelected);
        ASSERT_TRUE(isEnabled(dlg, "setIpButton"));
    }

    // Shows the target record, puts the panel in a plain valid state (static IPv4 10.0.0.50/24,
    // manual DNS, static IPv6 2001:db8::50/64), lets the case change it, and presses Set IP.
    void Press(Target target, const Edit& edit) {
        const int lasts[] = {11, 12, 13, 14};
        if (target == kNone) {
            ReachNothingSelected();
        } else {
            // After ReachNothingSelected the table is empty. A fresh discovery on the restored LAN
            // is needed before a target row exists.
            if (dlg.table().m_nDeviceCount == 0) {
                ASSERT_TRUE(clickButton(dlg, "enumerateButton"));
                RunToEnd();
            }
            ASSERT_TRUE(clickRow(dlg, "deviceList", IndexOf(lasts[target])));
            for (const char* radio : {"ipv4StaticRadio", "ipv4DnsManualRadio", "ipv6StaticRadio",
                                      "ipv6DnsManualRadio"}) {
                // Radios that the selected device's kind leaves disabled are skipped, since
                // clicking them would fail the assertion.
                if (isEnabled(dlg, radio)) {
                    ASSERT_TRUE(clickButton(dlg, radio));
                }
            }
        }
        // Every press starts from the same field values, so a case sees only the effect of its own
        // edit.
        Form f(dlg);
        f.SetAddress("ipv4AddressEdit", Ip(10, 0, 0, 50));
        f.SetAddress("subnetMaskEdit", Ip(255, 255, 255, 0));
        f.SetAddress("ipv4GatewayEdit", Ip(10, 0, 0, 1));
        f.ClearAddress("ipv4Dns1Edit");
        f.ClearAddress("ipv4Dns2Edit");
        f.SetText("ipv6AddressEdit", "2001:db8::50");
        f.SetText("prefixLengthEdit", "64");
        for (const char* name : {"ipv6GatewayEdit", "ipv6Dns1Edit", "ipv6Dns2Edit"})
            f.SetText(name, "");
        edit(f);
        // Boxes and the sent log are cleared after the edit and just before the click. They then
        // hold only what this press produced.
        lan.boxes.clear();
        lan.link.clearSent();
        ASSERT_TRUE(clickButton(dlg, "setIpButton"));
        RunToEnd();
    }

    // Request returns the first datagram longer than 5 bytes. This skips the 5-byte discovery
    // requests of a rediscovery. It returns an empty vector when no request went out.
    std::vector<std::uint8_t> Request() {
        for (const auto& d : lan.link.sent())
            if (d.bytes.size() > 5)
                return d.bytes;
        return {};
    }

    WindowLan lan;
    ui::MainDialog dlg{lan.link, lan.time};
};

struct MessageCase {
    const char* name;
    Target target;
    Edit edit;
    // Every message case is expected to raise at most one box.
    const char* message;  // nullptr: accepted, a request goes out
};

TEST_F(SetIp, ChecksInTheirOrder) {
    // Cases run one after another in the same window. A case whose message is set expects exactly
    // that one box and no datagram. This shows that only the first failing check is reported.
    const MessageCase cases[] = {
        {"all accepted", kB6v6, [](Form&) {}, nullptr},
        {"address blank", kB6v6, [](Form& f) { f.ClearAddress("ipv4AddressEdit"); },
         "IPv4 address is required."},
        {"address 0.0.0.0", kB6v6, [](Form& f) { f.SetAddress("ipv4AddressEdit", 0); },
         "IPv4 address is invalid."},
        {"address broadcast", kB6v6, [](Form& f) { f.SetAddress("ipv4AddressEdit", 0xFFFFFFFF); },
         "IPv4 address is invalid."},
        {"gateway broadcast", kB6v6, [](Form& f) { f.SetAddress("ipv4GatewayEdit", 0xFFFFFFFF); },
         "IPv4 gateway address is invalid."},
        {"gateway blank is 0.0.0.0", kB6v6, [](Form& f) { f.ClearAddress("ipv4GatewayEdit"); },
         nullptr},
        {"mask blank", kB6v6, [](Form& f) { f.ClearAddress("subnetMaskEdit"); },
         "IPv4 subnet mask is required."},
        {"mask 0.0.0.0", kB6v6, [](Form& f) { f.SetAddress("subnetMaskEdit", 0); },
         "IPv4 subnet mask is required."},
        {"mask 255.255.255.255", kB6v6, [](Form& f) { f.SetAddress("subnetMaskEdit", 0xFFFFFFFF); },
         nullptr},
        {"DNS 1 broadcast", kB6v6, [](Form& f) { f.SetAddress("ipv4Dns1Edit", 0xFFFFFFFF); },
         "Preferred IPv4 DNS address is invalid."},
        {"DNS 2 broadcast", kB6v6, [](Form& f) { f.SetAddress("ipv4Dns2Edit", 0xFFFFFFFF); },
         "Alternate IPv4 DNS address is invalid."},
        {"IPv6 empty", kB6v6, [](Form& f) { f.SetText("ipv6AddressEdit", ""); },
         "IPv6 address is required."},
        {"IPv4 text in IPv6 field", kB6v6,
         [](Form& f) { f.SetText("ipv6AddressEdit", "10.0.0.1"); }, "IPv6 address is invalid."},
        {"a name never resolves", kB6v6, [](Form& f) { f.SetText("ipv6AddressEdit", "localhost"); },
         "IPv6 address is invalid."},
        {"IPv6 gateway", kB6v6, [](Form& f) { f.SetText("ipv6GatewayEdit", "fe80::zz"); },
         "IPv6 gateway address is invalid."},
        {"IPv6 DNS 1", kA, [](Form& f) { f.SetText("ipv6Dns1Edit", "dns.example"); },
         "Preferred IPv6 DNS address is invalid."},
        {"IPv6 DNS 2", kA, [](Form& f) { f.SetText("ipv6Dns2Edit", "1:2:3"); },
         "Alternate IPv6 DNS address is invalid."},
        {"first of several bad values", kB6v6,
         [](Form& f) {
             f.SetAddress("ipv4AddressEdit", 0);
             f.SetAddress("ipv4Dns1Edit", 0xFFFFFFFF);
             f.SetText("ipv6AddressEdit", "bad");
         },
         "IPv4 address is invalid."},
        {"nothing selected, address blank", kNone,
         [](Form& f) { f.ClearAddress("ipv4AddressEdit"); }, "IPv4 address is required."},
        {"nothing selected", kNone, [](Form&) {}, "Please select device first."},
        {"B4 reads no DNS", kB4, [](Form& f) { f.SetAddress("ipv4Dns1Edit", 0xFFFFFFFF); },
         nullptr},
        {"B4 reads no IPv6", kB4, [](Form& f) { f.SetText("ipv6AddressEdit", "bad"); }, nullptr},
        {"no IPv6 flag, no IPv6 read", kB6, [](Form& f) { f.SetText("ipv6AddressEdit", "bad"); },
         nullptr},
        {"IPv6 DHCP reads no address", kB6v6,
         [](Form& f) {
             f.Click("ipv6DhcpRadio");
             f.SetText("ipv6AddressEdit", "bad");
             f.SetText("ipv6GatewayEdit", "bad");
         },
         nullptr},
        {"IPv6 DHCP still reads its DNS", kB6v6,
         [](Form& f) {
             f.Click("ipv6DhcpRadio");
             f.SetText("ipv6Dns1Edit", "bad");
         },
         "Preferred IPv6 DNS address is invalid."},
        {"DHCP reads no address", kB6v6,
         [](Form& f) {
             f.Click("ipv4DhcpRadio");
             f.SetAddress("ipv4AddressEdit", 0xFFFFFFFF);
             f.ClearAddress("subnetMaskEdit");
         },
         nullptr},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Press(c.target, c.edit);
        if (c.message == nullptr) {
            // The streamed front() is evaluated only when the expectation fails, which is when
            // boxes is non-empty.
            EXPECT_TRUE(lan.boxes.empty()) << lan.boxes.front();
            EXPECT_FALSE(Request().empty());
        } else {
            EXPECT_EQ(std::vector<std::string>{c.message}, lan.boxes);
            EXPECT_TRUE(lan.link.sent().empty());
            // A rejected press starts no run.
            EXPECT_FALSE(dlg.busy());
        }
    }
    // After "Please select device first." the controls are given back.
    Press(kNone, [](Form&) {});
    // The selection message is raised once more, so the controls can be checked after it.
    ASSERT_EQ(std::vector<std::string>{"Please select device first."}, lan.boxes);
    for (const char* name : {"exitButton", "aboutButton", "enumerateButton", "setIpButton",
                             "deviceList", "adapterCombo", "protocolCombo"})
        EXPECT_TRUE(isEnabled(dlg, name)) << name;
}

TEST_F(SetIp, RequestCarriesWhatTheModesCallFor) {
    // B6 layout: address 10, mask 14, gateway 18, DNS 22/26, flags 30, IPv6 31, prefix 47,
    // IPv6 gateway 48, IPv6 DNS 64/80.
    Press(kB6v6, [](Form& f) {
        f.SetAddress("ipv4AddressEdit", Ip(10, 1, 1, 0));
        // The last octet field is emptied after setting 10.1.1.0. The expected bytes show an empty
        // field goes out as 0.
        child<ui::IpAddressEdit>(f.dlg(), "ipv4AddressEdit")->field(3)->clear();  // reads 0
        f.SetAddress("ipv4Dns1Edit", Ip(10, 0, 0, 53));
        f.SetText("ipv6AddressEdit", "fe80::1");
        f.SetText("prefixLengthEdit", "");
    });
    auto r = Request();
    ASSERT_EQ(97u, r.size());
    EXPECT_EQ((std::vector<std::uint8_t>{10, 1,  1, 0, 255, 255, 255, 0, 10, 0, 0,
                                         1,  10, 0, 0, 53,  0,   0,   0, 0,  0}),
              std::vector<std::uint8_t>(r.begin() + 10, r.begin() + 31));
    EXPECT_EQ(0xFE, r[31]);
    EXPECT_EQ(0x80, r[32]);
    // fe80::1 ends in 1 at offset 31 + 15 = 46.
    EXPECT_EQ(1, r[46]);
    EXPECT_EQ(0, r[47]);  // empty prefix field
    // The blank IPv6 gateway and both DNS fields (48-95) go out as zeros.
    for (int i = 48; i < 96; ++i)
        EXPECT_EQ(0, r[i]) << i;

    // DHCP with automatic DNS on both sides: no address goes out, only the flags.
    Press(kB6v6, [](Form& f) {
        for (const char* radio :
             {"ipv4DhcpRadio", "ipv4DnsAutoRadio", "ipv6DhcpRadio", "ipv6DnsAutoRadio"})
            f.Click(radio);
    });
    r = Request();
    ASSERT_EQ(97u, r.size());
    for (int i = 10; i < 30; ++i)
        EXPECT_EQ(0, r[i]) << i;
    EXPECT_EQ(CFG_DHCP | CFG_DNS_AUTO | CFG_IPV6_DHCP | CFG_IPV6_DNS_AUTO, r[30]);

    // Neither DHCP nor a fixed address: "Auto".
    Press(kB4, [](Form& f) { f.Click("ipv4AutoRadio"); });
    r = Request();
    ASSERT_EQ(24u, r.size());
    for (int i = 10; i < 22; ++i)
        EXPECT_EQ(0, r[i]) << i;
    // Auto sends no address bytes (10-21); the mode goes in byte 22.
    EXPECT_EQ(IPV4_AUTO, r[22]);

    // Manual DNS with both fields empty sends 0.0.0.0 twice (A layout: DNS at 23 and 27).
    Press(kA, [](Form&) {});
    r = Request();
    ASSERT_EQ(99u, r.size());
    for (int i = 23; i < 31; ++i)
        EXPECT_EQ(0, r[i]) << i;
    // Byte 48 holds 64, the panel's prefix length.
    EXPECT_EQ(64, r[48]);
}

TEST_F(SetIp, UnusualSettingsAreAskedAboutAfterEveryCheck) {
    const std::string anyway = " Send the settings anyway?";
    // lan.answer is the Yes/No given to every question of the press. lan.questions records the
    // questions in the order they were asked.
    struct Case {
        const char* name;
        Edit edit;
        bool answer;
        std::vector<std::string> questions;
        bool sent;
    };
    // The "all of them" case fixes the order of the questions: conflict, mask, gateway, prefix.
    // The gateway question names the typed address, here 10.0.0.12.
    const Case cases[] = {
        {"nothing unusual", [](Form&) {}, false, {}, true},
        {"address of another listed device",
         [](Form& f) { f.SetAddress("ipv4AddressEdit", Ip(10, 0, 0, 12)); },
         true,
         {"device (00-1a-2b-00-00-0c) already uses 10.0.0.12." + anyway},
         true},
        {"its own address",
         [](Form& f) { f.SetAddress("ipv4AddressEdit", Ip(10, 0, 0, 11)); },
         false,
         {},
         true},
        {"network address",
         [](Form& f) { f.SetAddress("ipv4AddressEdit", Ip(10, 0, 0, 0)); },
         true,
         {"10.0.0.0 is the network address of its subnet." + anyway},
         true},
        {"broadcast address",
         [](Form& f) { f.SetAddress("ipv4AddressEdit", Ip(10, 0, 0, 255)); },
         true,
         {"10.0.0.255 is the broadcast address of its subnet." + anyway},
         true},
        {"mask with a hole",
         [](Form& f) { f.SetAddress("subnetMaskEdit", Ip(255, 0, 255, 0)); },
         true,
         {"255.0.255.0 is not a valid subnet mask." + anyway},
         true},
        {"gateway in another subnet",
         [](Form& f) { f.SetAddress("ipv4GatewayEdit", Ip(10, 0, 1, 1)); },
         true,
         {"The gateway 10.0.1.1 is not in the subnet of 10.0.0.50." + anyway},
         true},
        {"empty IPv6 prefix",
         [](Form& f) { f.SetText("prefixLengthEdit", ""); },
         true,
         {"The IPv6 prefix length is empty; it would be sent as 0." + anyway},
         true},
        {"all of them, Yes to each",
         [](Form& f) {
             f.SetAddress("ipv4AddressEdit", Ip(10, 0, 0, 12));
             f.SetAddress("subnetMaskEdit", Ip(255, 255, 0, 255));
             f.SetAddress("ipv4GatewayEdit", Ip(10, 1, 0, 1));
             f.SetText("prefixLengthEdit", "");
         },
         true,
         {"device (00-1a-2b-00-00-0c) already uses 10.0.0.12." + anyway,
          "255.255.0.255 is not a valid subnet mask." + anyway,
          "The gateway 10.1.0.1 is not in the subnet of 10.0.0.12." + anyway,
          "The IPv6 prefix length is empty; it would be sent as 0." + anyway},
         true},
        {"No to the first sends nothing and asks no more",
         [](Form& f) {
             f.SetAddress("ipv4AddressEdit", Ip(10, 0, 0, 255));
             f.SetText("prefixLengthEdit", "");
         },
         false,
         {"10.0.0.255 is the broadcast address of its subnet." + anyway},
         false},
        {"No to a gateway",
         [](Form& f) { f.SetAddress("ipv4GatewayEdit", Ip(192, 168, 0, 1)); },
         false,
         {"The gateway 192.168.0.1 is not in the subnet of 10.0.0.50." + anyway},
         false},
        {"a failed check comes first and asks nothing",
         [](Form& f) {
             // The address would conflict with device 12, but the invalid IPv6 text fails a check
             // first, so no question is asked and nothing is sent.
             f.SetAddress("ipv4AddressEdit", Ip(10, 0, 0, 12));
             f.SetText("ipv6AddressEdit", "bad");
         },
         true,
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lan.answer = c.answer;
        lan.questions.clear();
        std::uint32_t typed = 0;
        std::uint8_t status = 0;
        Press(kB6v6, [&](Form& f) {
            c.edit(f);
            typed = f.Address("ipv4AddressEdit");
            // The address and the status are read inside the edit, before the press, so they can
            // be compared after a No.
            status = dlg.table().m_Devices[dlg.table().m_nSelected].Status;
        });
        EXPECT_EQ(lan.questions, c.questions);
        EXPECT_EQ(!lan.link.sent().empty(), c.sent);
        // Only the No cases that sent nothing are checked for an unchanged panel.
        if (!c.sent && !c.answer) {
            // "No" leaves the panel as it is: what the user typed, the device still selected.
            EXPECT_EQ(typed, Form(dlg).Address("ipv4AddressEdit"));
            EXPECT_EQ(IndexOf(11), dlg.table().m_nSelected);
            EXPECT_EQ(status, dlg.table().m_Devices[dlg.table().m_nSelected].Status);
            EXPECT_TRUE(isEnabled(dlg, "setIpButton"));
            EXPECT_FALSE(dlg.busy());
        }
    }
}

// Each key to whatever has the focus, as the keyboard sends it.
void TypeKeys(const char* text) {
    // Dots are sent as keys just like digits. Where they move the cursor is left to the focused
    // edit.
    for (const char* p = text; *p != 0; ++p)
        QTest::keyClick(QApplication::focusWidget(), *p);
}

TEST_F(SetIp, TypedAddressesGoOnTheWireAsTyped) {
    // Old values with fields that the typed ones must replace, not push along.
    Press(kB4, [](Form& f) {
        f.SetAddress("ipv4AddressEdit", Ip(10, 77, 0, 21));
        f.SetAddress("subnetMaskEdit", Ip(255, 0, 255, 0));
        f.SetAddress("ipv4GatewayEdit", Ip(10, 77, 0, 1));
        auto field = [&f](const char* name) {
            return child<ui::IpAddressEdit>(f.dlg(), name)->field(0);
        };
        // Only the address field's text is selected with Ctrl+A. The mask and gateway are typed
        // over their old values with no selection, yet must still read exactly as typed.
        clickThroughWindow(field("ipv4AddressEdit"), field("ipv4AddressEdit")->rect().center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        TypeKeys("192.168.100.200");
        clickThroughWindow(field("subnetMaskEdit"), field("subnetMaskEdit")->rect().center());
        TypeKeys("255.255.255.0");
        clickThroughWindow(field("ipv4GatewayEdit"), field("ipv4GatewayEdit")->rect().center());
        TypeKeys("192.168.100.1");
    });
    // B4 layout: address 10-13, gateway 14-17, mask 18-21.
    const auto r = Request();
    ASSERT_EQ(24u, r.size());
    EXPECT_EQ((std::vector<std::uint8_t>{192, 168, 100, 200, 192, 168, 100, 1, 255, 255, 255, 0}),
              std::vector<std::uint8_t>(r.begin() + 10, r.begin() + 22));
    // A /24 address with a gateway in its own subnet and no conflicting device raises no question.
    EXPECT_TRUE(lan.questions.empty());
}

}  // namespace
