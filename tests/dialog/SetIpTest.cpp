// "&Set IP": the checks of the panel in their order, each with its message, and what the request
// carries for each mode. Devices refuse, so every run ends after its first datagram.
#include <gtest/gtest.h>

#include <functional>

#include "app/NetvaneDlg.h"
#include "protocol/SetIp.h"
#include "tests/dialog/VirtualLan.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

// Every device's last MAC byte and last IPv4 byte are both `last`, so IndexOf can find it by MAC
// and its address is 10.0.0.`last`. The ack is set to Refuse. With `ipv6`, only bytes 0, 1 and 15
// of the IPv6 address are set, for example 2001::b for `last` 11.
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
        c.ipv6[0] = 0x20, c.ipv6[1] = 0x01, c.ipv6[15] = static_cast<std::uint8_t>(last);
    }
    return c;
}

// The first four enumerators index the `lasts` array in Press, so their order must match 11, 12,
// 13, 14. kNone is past that array's end and Press never uses it as an index.
enum Target { kB6v6, kB6, kB4, kA, kNone };

class SetIp : public ::testing::Test {
protected:
    // The four devices are B6 with IPv6, B6 without, B4, and A with IPv6. Creating the dialog runs
    // a discovery, and the count assertion checks that all four answered before any case runs.
    void SetUp() override {
        lan.devices.Add(Device(KIND_B6, 11, true));
        lan.devices.Add(Device(KIND_B6, 12, false));
        lan.devices.Add(Device(KIND_B4, 13, false));
        lan.devices.Add(Device(KIND_A, 14, true));
        ASSERT_TRUE(dlg.CreateModeless());
        ASSERT_EQ(4, dlg.m_nDeviceCount);
    }

    // Finds a device by MAC byte, because the dialog's list order need not follow the order of
    // Add. Returns -1 when no device matches.
    int IndexOf(int last) {
        for (int i = 0; i < dlg.m_nDeviceCount; ++i)
            if (dlg.m_Devices[i].Mac[5] == last)
                return i;
        return -1;
    }

    // Shows the target record, puts the panel in a plain valid state (static IPv4 10.0.0.50/24,
    // manual DNS, static IPv6 2001:db8::50/64), lets the case change it, and presses Set IP.
    void Press(Target target, const std::function<void(CNetvaneDlg&)>& edit) {
        const int lasts[] = {11, 12, 13, 14};
        if (target != kNone) {
            dlg.ShowDevice(IndexOf(lasts[target]));
        } else {
            dlg.ShowDevice(0);
            dlg.m_nSelected = -1;
        }
        // Press runs many times on the same dialog, so every button in each group is cleared
        // before one is checked. Otherwise a choice made by an earlier case would carry over.
        for (int id : {1132, 1133, 1134, 1135, 1136, 1139, 1140, 1144, 1145})
            dlg.CheckDlgButton(id, BST_UNCHECKED);
        dlg.CheckDlgButton(1133, BST_CHECKED);
        dlg.CheckDlgButton(1136, BST_CHECKED);
        dlg.CheckDlgButton(1140, BST_CHECKED);
        dlg.CheckDlgButton(1145, BST_CHECKED);
        dlg.SetAddress(1128, Ip(10, 0, 0, 50));
        dlg.SetAddress(1131, Ip(255, 255, 255, 0));
        dlg.SetAddress(1130, Ip(10, 0, 0, 1));
        // Manual DNS (1136) with both DNS fields blank is part of the valid default state.
        dlg.ClearAddress(1137);
        dlg.ClearAddress(1138);
        dlg.SetDlgItemText(1016, "2001:db8::50");
        dlg.SetDlgItemText(1017, "64");
        for (int id : {1020, 1018, 1019})
            dlg.SetDlgItemText(id, "");
        // The case's edit runs after the defaults so it can override any of them.
        edit(dlg);
        // Boxes and datagrams are cleared after the edit, so only what this press produces is
        // checked.
        lan.boxes.clear();
        lan.net.ClearSent();
        dlg.OnBnClickedSetIp();
    }

    // Returns the first sent datagram longer than 5 bytes, skipping shorter ones, or an empty
    // vector when none was sent.
    std::vector<std::uint8_t> Request() {
        for (const auto& d : lan.net.Sent())
            if (d.bytes.size() > 5)
                return d.bytes;
        return {};
    }

    VirtualLan lan;
    CNetvaneDlg dlg;
};

struct MessageCase {
    const char* name;
    Target target;
    std::function<void(CNetvaneDlg&)> edit;
    const char* message;  // nullptr: accepted, a request goes out
};

// Each case starts from Press's valid state and changes a little. A null message expects no box
// and a request on the wire. Any other message expects exactly that one box, nothing sent, and the
// busy flag cleared.
TEST_F(SetIp, ChecksInTheirOrder) {
    const MessageCase cases[] = {
        {"all accepted", kB6v6, [](CNetvaneDlg&) {}, nullptr},
        {"address blank", kB6v6, [](CNetvaneDlg& d) { d.ClearAddress(1128); },
         "IPv4 address is required."},
        {"address 0.0.0.0", kB6v6, [](CNetvaneDlg& d) { d.SetAddress(1128, 0); },
         "IPv4 address is invalid."},
        {"address broadcast", kB6v6, [](CNetvaneDlg& d) { d.SetAddress(1128, 0xFFFFFFFF); },
         "IPv4 address is invalid."},
        {"gateway broadcast", kB6v6, [](CNetvaneDlg& d) { d.SetAddress(1130, 0xFFFFFFFF); },
         "IPv4 gateway address is invalid."},
        {"gateway blank is 0.0.0.0", kB6v6, [](CNetvaneDlg& d) { d.ClearAddress(1130); }, nullptr},
        {"mask blank", kB6v6, [](CNetvaneDlg& d) { d.ClearAddress(1131); },
         "IPv4 subnet mask is required."},
        {"mask 0.0.0.0", kB6v6, [](CNetvaneDlg& d) { d.SetAddress(1131, 0); },
         "IPv4 subnet mask is required."},
        {"mask 255.255.255.255", kB6v6, [](CNetvaneDlg& d) { d.SetAddress(1131, 0xFFFFFFFF); },
         nullptr},
        {"DNS 1 broadcast", kB6v6, [](CNetvaneDlg& d) { d.SetAddress(1137, 0xFFFFFFFF); },
         "Preferred IPv4 DNS address is invalid."},
        {"DNS 2 broadcast", kB6v6, [](CNetvaneDlg& d) { d.SetAddress(1138, 0xFFFFFFFF); },
         "Alternate IPv4 DNS address is invalid."},
        {"IPv6 empty", kB6v6, [](CNetvaneDlg& d) { d.SetDlgItemText(1016, ""); },
         "IPv6 address is required."},
        {"IPv4 text in IPv6 field", kB6v6,
         [](CNetvaneDlg& d) { d.SetDlgItemText(1016, "10.0.0.1"); }, "IPv6 address is invalid."},
        {"a name never resolves", kB6v6,
         [](CNetvaneDlg& d) { d.SetDlgItemText(1016, "localhost"); }, "IPv6 address is invalid."},
        {"IPv6 gateway", kB6v6, [](CNetvaneDlg& d) { d.SetDlgItemText(1020, "fe80::zz"); },
         "IPv6 gateway address is invalid."},
        {"IPv6 DNS 1", kA, [](CNetvaneDlg& d) { d.SetDlgItemText(1018, "dns.example"); },
         "Preferred IPv6 DNS address is invalid."},
        {"IPv6 DNS 2", kA, [](CNetvaneDlg& d) { d.SetDlgItemText(1019, "1:2:3"); },
         "Alternate IPv6 DNS address is invalid."},
        {"first of several bad values", kB6v6,
         [](CNetvaneDlg& d) {
             // Three bad values at once, yet only the address message appears: the checks stop at
             // the first failure, and the IPv4 address is checked before the DNS and IPv6 fields.
             d.SetAddress(1128, 0);
             d.SetAddress(1137, 0xFFFFFFFF);
             d.SetDlgItemText(1016, "bad");
         },
         "IPv4 address is invalid."},
        {"nothing selected, address blank", kNone, [](CNetvaneDlg& d) { d.ClearAddress(1128); },
         "IPv4 address is required."},
        {"nothing selected", kNone, [](CNetvaneDlg&) {}, "Please select device first."},
        {"B4 reads no DNS", kB4, [](CNetvaneDlg& d) { d.SetAddress(1137, 0xFFFFFFFF); }, nullptr},
        {"B4 reads no IPv6", kB4, [](CNetvaneDlg& d) { d.SetDlgItemText(1016, "bad"); }, nullptr},
        {"no IPv6 flag, no IPv6 read", kB6, [](CNetvaneDlg& d) { d.SetDlgItemText(1016, "bad"); },
         nullptr},
        {"IPv6 DHCP reads no address", kB6v6,
         [](CNetvaneDlg& d) {
             // Switching IPv6 to DHCP makes the bad address and gateway text irrelevant, so the
             // case is accepted.
             d.CheckDlgButton(1140, BST_UNCHECKED);
             d.CheckDlgButton(1139, BST_CHECKED);
             d.SetDlgItemText(1016, "bad");
             d.SetDlgItemText(1020, "bad");
         },
         nullptr},
        {"IPv6 DHCP still reads its DNS", kB6v6,
         [](CNetvaneDlg& d) {
             // Under IPv6 DHCP with manual DNS still checked (1145), the IPv6 DNS fields are still
             // validated.
             d.CheckDlgButton(1140, BST_UNCHECKED);
             d.CheckDlgButton(1139, BST_CHECKED);
             d.SetDlgItemText(1018, "bad");
         },
         "Preferred IPv6 DNS address is invalid."},
        {"DHCP reads no address", kB6v6,
         [](CNetvaneDlg& d) {
             // IPv4 DHCP skips the address and mask, so a broadcast address and a blank mask pass.
             d.CheckDlgButton(1133, BST_UNCHECKED);
             d.CheckDlgButton(1132, BST_CHECKED);
             d.SetAddress(1128, 0xFFFFFFFF);
             d.ClearAddress(1131);
         },
         nullptr},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Press(c.target, c.edit);
        if (c.message == nullptr) {
            // gtest evaluates the streamed message only on failure, so front() is reached only
            // when `boxes` is non-empty.
            EXPECT_TRUE(lan.boxes.empty()) << lan.boxes.front();
            EXPECT_FALSE(Request().empty());
        } else {
            EXPECT_EQ(std::vector<std::string>{c.message}, lan.boxes);
            EXPECT_TRUE(lan.net.Sent().empty());
            // A refused press must not leave the dialog marked busy.
            EXPECT_EQ(0, dlg.m_bBusy);
        }
    }
    // After "Please select device first." the controls are given back.
    Press(kNone, [](CNetvaneDlg&) {});
    for (int id : {1, 1124, 1125, 1126, 1127, 1015, 1031})
        EXPECT_TRUE(dlg.GetDlgItem(id)->IsWindowEnabled()) << id;
}

TEST_F(SetIp, RequestCarriesWhatTheModesCallFor) {
    // B6 layout: address 10, mask 14, gateway 18, DNS 22/26, flags 30, IPv6 31, prefix 47,
    // IPv6 gateway 48, IPv6 DNS 64/80.
    Press(kB6v6, [](CNetvaneDlg& d) {
        // Two of the three DNS fields are left as Press set them, so the request also shows manual
        // DNS with one blank field.
        d.SetAddress(1128, Ip(10, 1, 1, 0) & 0xFFFFFF00);  // last field empty reads 0
        d.SetAddress(1137, Ip(10, 0, 0, 53));
        d.SetDlgItemText(1016, "fe80::1");
        d.SetDlgItemText(1017, "");
    });
    auto r = Request();
    ASSERT_EQ(97u, r.size());
    EXPECT_EQ((std::vector<std::uint8_t>{10, 1,  1, 0, 255, 255, 255, 0, 10, 0, 0,
                                         1,  10, 0, 0, 53,  0,   0,   0, 0,  0}),
              std::vector<std::uint8_t>(r.begin() + 10, r.begin() + 31));
    // fe80::1 puts 0xFE and 0x80 at bytes 31 and 32, and its final 1 at 31 + 15 = 46.
    EXPECT_EQ(0xFE, r[31]);
    EXPECT_EQ(0x80, r[32]);
    EXPECT_EQ(1, r[46]);
    EXPECT_EQ(0, r[47]);  // empty prefix field
    // The IPv6 gateway and both IPv6 DNS fields are blank, so bytes 48 to 95 are all zero.
    for (int i = 48; i < 96; ++i)
        EXPECT_EQ(0, r[i]) << i;

    // DHCP with automatic DNS on both sides: no address goes out, only the flags.
    Press(kB6v6, [](CNetvaneDlg& d) {
        // Each group is flipped to its other choice: DHCP, auto DNS, IPv6 DHCP, auto IPv6 DNS.
        for (int id : {1133, 1136, 1140, 1145})
            d.CheckDlgButton(id, BST_UNCHECKED);
        for (int id : {1132, 1135, 1139, 1144})
            d.CheckDlgButton(id, BST_CHECKED);
    });
    r = Request();
    ASSERT_EQ(97u, r.size());
    // With DHCP and auto DNS, the address, mask, gateway and both DNS slots (bytes 10 to 29) go
    // out as zeros despite the text still in the fields.
    for (int i = 10; i < 30; ++i)
        EXPECT_EQ(0, r[i]) << i;
    EXPECT_EQ(CFG_DHCP | CFG_DNS_AUTO | CFG_IPV6_DHCP | CFG_IPV6_DNS_AUTO, r[30]);

    // Neither DHCP nor static checked: Auto, whether or not the "Auto" button is shown.
    Press(kB4, [](CNetvaneDlg& d) { d.CheckDlgButton(1133, BST_UNCHECKED); });
    r = Request();
    // The B4 request is 24 bytes. Its address block at 10 to 21 is zero and byte 22 carries the
    // mode.
    ASSERT_EQ(24u, r.size());
    for (int i = 10; i < 22; ++i)
        EXPECT_EQ(0, r[i]) << i;
    EXPECT_EQ(IPV4_AUTO, r[22]);

    // Manual DNS with both fields empty sends 0.0.0.0 twice (A layout: DNS at 23 and 27).
    Press(kA, [](CNetvaneDlg&) {});
    r = Request();
    ASSERT_EQ(99u, r.size());
    for (int i = 23; i < 31; ++i)
        EXPECT_EQ(0, r[i]) << i;
    EXPECT_EQ(64, r[48]);
}

}  // namespace

TEST_F(SetIp, UnusualSettingsAreAskedAboutAfterEveryCheck) {
    // Every question ends with this same text.
    const std::string anyway = " Send the settings anyway?";
    struct Case {
        const char* name;
        std::function<void(CNetvaneDlg&)> edit;
        int answer;
        std::vector<std::string> questions;
        bool sent;
    };
    const Case cases[] = {
        {"nothing unusual", [](CNetvaneDlg&) {}, IDNO, {}, true},
        {"address of another listed device",
         [](CNetvaneDlg& d) { d.SetAddress(1128, Ip(10, 0, 0, 12)); },
         IDYES,
         {"device already uses 10.0.0.12." + anyway},
         true},
        {"its own address",
         [](CNetvaneDlg& d) { d.SetAddress(1128, Ip(10, 0, 0, 11)); },
         IDNO,
         {},
         true},
        {"network address",
         [](CNetvaneDlg& d) { d.SetAddress(1128, Ip(10, 0, 0, 0)); },
         IDYES,
         {"10.0.0.0 is the network address of its subnet." + anyway},
         true},
        {"broadcast address",
         [](CNetvaneDlg& d) { d.SetAddress(1128, Ip(10, 0, 0, 255)); },
         IDYES,
         {"10.0.0.255 is the broadcast address of its subnet." + anyway},
         true},
        {"mask with a hole",
         [](CNetvaneDlg& d) { d.SetAddress(1131, Ip(255, 0, 255, 0)); },
         IDYES,
         {"255.0.255.0 is not a valid subnet mask." + anyway},
         true},
        {"gateway in another subnet",
         [](CNetvaneDlg& d) { d.SetAddress(1130, Ip(10, 0, 1, 1)); },
         IDYES,
         {"The gateway 10.0.1.1 is not in the subnet of 10.0.0.50." + anyway},
         true},
        {"empty IPv6 prefix",
         [](CNetvaneDlg& d) { d.SetDlgItemText(1017, ""); },
         IDYES,
         {"The IPv6 prefix length is empty; it would be sent as 0." + anyway},
         true},
        {"all of them, Yes to each",
         [](CNetvaneDlg& d) {
             d.SetAddress(1128, Ip(10, 0, 0, 12));
             d.SetAddress(1131, Ip(255, 255, 0, 255));
             d.SetAddress(1130, Ip(10, 1, 0, 1));
             d.SetDlgItemText(1017, "");
         },
         IDYES,
         {"device already uses 10.0.0.12." + anyway,
          "255.255.0.255 is not a valid subnet mask." + anyway,
          "The gateway 10.1.0.1 is not in the subnet of 10.0.0.12." + anyway,
          "The IPv6 prefix length is empty; it would be sent as 0." + anyway},
         true},
        {"No to the first sends nothing and asks no more",
         [](CNetvaneDlg& d) {
             // Answering No to the broadcast question stops there, so the empty prefix is never
             // asked about and nothing is sent.
             d.SetAddress(1128, Ip(10, 0, 0, 255));
             d.SetDlgItemText(1017, "");
         },
         IDNO,
         {"10.0.0.255 is the broadcast address of its subnet." + anyway},
         false},
        {"No to a gateway",
         [](CNetvaneDlg& d) { d.SetAddress(1130, Ip(192, 168, 0, 1)); },
         IDNO,
         {"The gateway 192.168.0.1 is not in the subnet of 10.0.0.50." + anyway},
         false},
        {"a failed check comes first and asks nothing",
         [](CNetvaneDlg& d) {
             // A hard failure on the IPv6 text comes before any question, so no question is asked
             // even though the address duplicates another device's.
             d.SetAddress(1128, Ip(10, 0, 0, 12));
             d.SetDlgItemText(1016, "bad");
         },
         IDYES,
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer must be set before Press, because the questions are asked inside
        // OnBnClickedSetIp.
        lan.answer = c.answer;
        lan.questions.clear();
        DWORD typed = 0;
        std::uint8_t status = 0;
        // `typed` and `status` are captured after the edit and before the click, so a No can be
        // compared with the state just before pressing.
        Press(kB6v6, [&](CNetvaneDlg& d) {
            c.edit(d);
            typed = d.GetAddress(1128);
            status = d.m_Devices[d.m_nSelected].Status;
        });
        EXPECT_EQ(lan.questions, c.questions);
        EXPECT_EQ(!lan.net.Sent().empty(), c.sent);
        // Only the cases answered No that sent nothing check the panel is untouched. The IDYES
        // failure case is left out.
        if (!c.sent && c.answer == IDNO) {
            // "No" leaves the panel as it is: what the user typed, the device still selected.
            EXPECT_EQ(typed, dlg.GetAddress(1128));
            EXPECT_EQ(IndexOf(11), dlg.m_nSelected);
            EXPECT_EQ(status, dlg.m_Devices[dlg.m_nSelected].Status);
            EXPECT_TRUE(dlg.GetDlgItem(1126)->IsWindowEnabled());
            EXPECT_EQ(0, dlg.m_bBusy);
        }
    }
}

// The addresses are typed as keystrokes into the address controls rather than set directly, so the
// values read back are the ones the control kept.
TEST_F(SetIp, TypedAddressesGoOnTheWireAsTyped) {
    namespace pt = platform::testing;
    // Old values with fields that the typed ones must replace, not push along.
    Press(kB4, [](CNetvaneDlg& d) {
        d.SetAddress(1128, Ip(10, 77, 0, 21));
        d.SetAddress(1131, Ip(255, 0, 255, 0));
        d.SetAddress(1130, Ip(10, 77, 0, 1));
        ASSERT_TRUE(pt::ClickAddressField(d, 1128, 0));
        pt::PressKey(d, "Ctrl+A");
        pt::TypeKeys(d, "192.168.100.200");
        // The mask is typed from field 0 without Ctrl+A, so typing must overwrite the old octets
        // field by field.
        ASSERT_TRUE(pt::ClickAddressField(d, 1131, 0));
        pt::TypeKeys(d, "255.255.255.0");
        d.SetAddress(1130, Ip(192, 168, 100, 1));
    });
    // B4 layout: address 10-13, gateway 14-17, mask 18-21.
    const auto r = Request();
    ASSERT_EQ(24u, r.size());
    EXPECT_EQ((std::vector<std::uint8_t>{192, 168, 100, 200, 192, 168, 100, 1, 255, 255, 255, 0}),
              std::vector<std::uint8_t>(r.begin() + 10, r.begin() + 22));
    EXPECT_TRUE(lan.questions.empty());
}
