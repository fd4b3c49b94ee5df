// The settings panel of the real dialog: what ShowDevice puts into every control for each shape
// of record, what the radio buttons change, and the prefix-length clamp.
#include "tests/ui/PanelFixture.h"

namespace netvane::testing {
namespace {

using platform::testing::Click;
using platform::testing::TypeAddress;
using platform::testing::TypeText;

// The IDs in these lists, joined with the matching field and DNS lists, make up the enabled set of
// a record with fixed addresses and manual DNS. Neither list holds 1134, because a fixed record
// hides Auto.
const std::vector<int> kIpv4Part = {1126, 1033, 1132, 1133, 1136};  // fixed IPv4, manual DNS
const std::vector<int> kIpv6Part = {1032, 1139, 1140, 1145};        // fixed IPv6, manual DNS

// One record shape and its expected panel. edit turns a sample record into that shape. enabled and
// checked name the only controls that must be enabled or checked; every other panel control is
// expected off.
struct ShowCase {
    const char* name;
    void (*edit)(DEVICE_INFO&);
    std::set<int> enabled;
    std::set<int> checked;
    bool autoShown;
    bool dnsShown;   // 1137/1138 hold Dns1/Dns2, else blank
    bool ipv6Shown;  // the IPv6 edits hold the record's texts, else empty
    // The exact text expected in the prefix edit, compared as it stands, so "" means the edit must
    // be empty.
    const char* prefix;
};

// The position of each case is also the index Add gives its record, so cases must keep the same
// order as their records.
std::vector<ShowCase> ShowCases() {
    const std::set<int> fixed4 = Ids({kIpv4Part, kIpv4Fields, kDns4Fields});
    const std::set<int> fixed6 = Ids({kIpv6Part, kIpv6Fields, kDns6Fields});
    const std::set<int> fixedAll =
        Ids({kIpv4Part, kIpv4Fields, kDns4Fields, kIpv6Part, kIpv6Fields, kDns6Fields});
    const std::set<int> checkedFixed = {1133, 1136, 1140, 1145};
    // Takes the base set by value and merges each further set into that copy, so fixed4, fixed6
    // and the other named sets stay unchanged for later cases.
    auto with = [](std::set<int> a, std::initializer_list<std::set<int>> more) {
        for (const auto& m : more)
            a.insert(m.begin(), m.end());
        return a;
    };
    return {
        {"fixed IPv4 and IPv6, manual DNS", [](DEVICE_INFO&) {}, fixedAll, checkedFixed, false,
         true, true, "64"},
        {"locked: values shown, nothing enabled, offered Auto shown but disabled",
         [](DEVICE_INFO& d) {
             // Locked with Auto offered: nothing is enabled, yet Auto is visible, the fixed-record
             // radios stay checked and every text is filled. The record is shown but cannot be
             // changed.
             d.Locked = 1;
             d.AutoMode = AUTO_OFFERED;
         },
         {},
         checkedFixed,
         true,
         true,
         true,
         "64"},
        {"locked with DHCP",
         [](DEVICE_INFO& d) {
             d.Locked = 1;
             d.DhcpEnabled = 1;
             // Both DHCP flags and both automatic-DNS flags give the checked IDs 1132, 1135, 1139
             // and 1144, with the enabled set still empty.
             d.Flags = FLAG_IPV6 | FLAG_IPV6_DHCP | FLAG_IPV4_DNS_AUTO | FLAG_IPV6_DNS_AUTO;
         },
         {},
         {1132, 1135, 1139, 1144},
         false,
         true,
         true,
         "64"},
        {"B4 ignores Flags",
         [](DEVICE_INFO& d) {
             // B4 with Flags set to 0xFF still expects only the IPv4 address part enabled and 1133
             // checked. DNS is blank, the IPv6 texts and prefix are empty, so Kind wins over
             // Flags.
             d.Kind = KIND_B4;
             d.Flags = 0xFF;
         },
         Ids({{1126, 1033, 1132, 1133}, kIpv4Fields}),
         {1133},
         false,
         false,
         false,
         ""},
        {"AutoMode 3: Auto checked, address fields disabled although DHCP is off",
         [](DEVICE_INFO& d) { d.AutoMode = AUTO_OFFERED | AUTO_ON; },
         with({1126, 1033, 1134, 1132, 1133, 1136}, {Ids({kDns4Fields}), fixed6}),
         {1134, 1136, 1140, 1145},
         true,
         true,
         true,
         "64"},
        {"AutoMode 2: Auto shown unchecked, DHCP button follows DhcpEnabled",
         [](DEVICE_INFO& d) {
             // AUTO_OFFERED alone shows Auto unchecked. DhcpEnabled moves the check to 1132 and
             // adds 1135 to the enabled set, and kIpv4Fields stay out of that set.
             d.AutoMode = AUTO_OFFERED;
             d.DhcpEnabled = 1;
         },
         with({1126, 1033, 1134, 1132, 1133, 1135, 1136}, {Ids({kDns4Fields}), fixed6}),
         {1132, 1136, 1140, 1145},
         true,
         true,
         true,
         "64"},
        {"AutoMode 1: Auto hidden; DHCP with automatic DNS",
         [](DEVICE_INFO& d) {
             // AUTO_ON without AUTO_OFFERED hides Auto. FLAG_IPV4_DNS_AUTO with DHCP checks 1132
             // and 1135, so both kIpv4Fields and kDns4Fields drop out of the enabled set.
             d.AutoMode = AUTO_ON;
             d.DhcpEnabled = 2;  // any non-zero value is true
             d.Flags = FLAG_IPV6 | FLAG_IPV4_DNS_AUTO;
         },
         with({1126, 1033, 1132, 1133, 1135, 1136}, {fixed6}),
         {1132, 1135, 1140, 1145},
         false,
         true,
         true,
         "64"},
        {"automatic IPv4 DNS without DHCP is ignored",
         [](DEVICE_INFO& d) { d.Flags = FLAG_IPV6 | FLAG_IPV4_DNS_AUTO; }, fixedAll, checkedFixed,
         false, true, true, "64"},
        {"automatic IPv6 DNS without IPv6 DHCP is ignored",
         [](DEVICE_INFO& d) { d.Flags = FLAG_IPV6 | FLAG_IPV6_DNS_AUTO; }, fixedAll, checkedFixed,
         false, true, true, "64"},
        {"IPv6 DHCP with automatic DNS",
         [](DEVICE_INFO& d) { d.Flags = FLAG_IPV6 | FLAG_IPV6_DHCP | FLAG_IPV6_DNS_AUTO; },
         with(fixed4, {{1032, 1139, 1140, 1144, 1145}}),
         {1133, 1136, 1139, 1144},
         false,
         true,
         true,
         "64"},
        {"IPv6 DHCP with manual DNS",
         [](DEVICE_INFO& d) { d.Flags = FLAG_IPV6 | FLAG_IPV6_DHCP; },
         with(fixed4, {{1032, 1139, 1140, 1144, 1145}, Ids({kDns6Fields})}),
         {1133, 1136, 1139, 1145},
         false,
         true,
         true,
         "64"},
        {"extended kind without IPv6",
         [](DEVICE_INFO& d) {
             // KIND_A without FLAG_IPV6 leaves every IPv6 control disabled and its texts empty,
             // even though the IPv6 DHCP and DNS flags are set.
             d.Kind = KIND_A;
             d.Flags = FLAG_IPV6_DHCP | FLAG_IPV6_DNS_AUTO;
         },
         fixed4,
         {1133, 1136},
         false,
         true,
         false,
         ""},
        {"prefix length 200 from the device shows as 128",
         [](DEVICE_INFO& d) {
             // A device prefix above the range is clamped for display: 200 is shown as "128". The
             // last case checks that the lower end, 0, is kept as "0".
             d.Kind = KIND_A;
             d.Ipv6PrefixLength = 200;
         },
         fixedAll, checkedFixed, false, true, true, "128"},
        {"prefix length 0", [](DEVICE_INFO& d) { d.Ipv6PrefixLength = 0; }, fixedAll, checkedFixed,
         false, true, true, "0"},
    };
}

// Builds the whole expected panel for one case. Each ID from PanelIds() takes enabled and checked
// from the case's sets, and texts are derived from the shown record r.
std::map<int, ControlState> Expected(const ShowCase& c, const DEVICE_INFO& r,
                                     const std::map<int, ControlState>& actual) {
    std::map<int, ControlState> out;
    for (int id : PanelIds()) {
        ControlState s;
        s.enabled = c.enabled.count(id) != 0;
        s.checked = c.checked.count(id) != 0;
        // Every control but 1134 must be visible; 1134 only when the case shows Auto.
        s.visible = id != 1134 || c.autoShown;
        out[id] = s;
    }
    // A hidden "Auto" keeps whatever check and enable state it had.
    if (!c.autoShown) {
        // Copying these two values from the actual snapshot takes them out of the comparison,
        // since they depend on which record was shown before.
        out[1134].enabled = actual.at(1134).enabled;
        out[1134].checked = actual.at(1134).checked;
    }
    // The three IPv4 address texts are expected whatever the case flags, so locked and DHCP
    // records still show their addresses.
    out[1128].text = Dotted(r.IpAddress);
    out[1131].text = Dotted(r.SubnetMask);
    out[1130].text = Dotted(r.Gateway);
    out[1137].text = c.dnsShown ? Dotted(r.Dns1) : "";
    out[1138].text = c.dnsShown ? Dotted(r.Dns2) : "";
    char address[40];
    // The address is built from the record's last byte in lower-case hex without leading zeros; a
    // byte of 0x0a gives "2001:db8::a". The 40-byte buffer holds that text and its terminator.
    std::snprintf(address, sizeof address, "2001:db8::%x", r.Ipv6Address[15]);
    out[1016].text = c.ipv6Shown ? address : "";
    // The prefix text comes straight from the case, not from ipv6Shown, which is why the B4 and
    // no-IPv6 cases carry "".
    out[1017].text = c.prefix;
    // These texts are the same for every record, so the comparison holds only when each sample
    // record carries these IPv6 gateway and DNS values.
    out[1020].text = c.ipv6Shown ? "fe80::1" : "";
    out[1018].text = c.ipv6Shown ? "2001:db8::53" : "";
    out[1019].text = c.ipv6Shown ? "2001:db8::54" : "";
    return out;
}

class SettingsPanel : public DialogFixture {};

// With no record added, combo 1015 must show its not-found text and nothing may be selected (-1).
// The ten listed controls must be disabled and 1134 hidden.
TEST_F(SettingsPanel, StartsClearWithNoAdapter) {
    EXPECT_EQ(dlg.ComboGetText(1015, dlg.ComboGetCurSel(1015)), "Network adapter not found.");
    EXPECT_EQ(dlg.m_nSelected, -1);
    for (int id : {1126, 1033, 1132, 1133, 1135, 1136, 1139, 1140, 1144, 1145})
        EXPECT_FALSE(Inspect(dlg, id).enabled) << id;
    EXPECT_FALSE(Inspect(dlg, 1134).visible);
}

// Every record is shown after every other one, forwards and backwards, so nothing a record
// leaves in the panel may leak into the next.
TEST_F(SettingsPanel, ShowDeviceFillsEveryControlForEachRecordShape) {
    const auto cases = ShowCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each case gets its own seed, 20 + i. The assert ties the index Add returns to the case
        // index, so ShowDevice(i) later shows case i's record.
        DEVICE_INFO r = SampleRecord(static_cast<int>(20 + i));
        cases[i].edit(r);
        ASSERT_EQ(Add(r), static_cast<int>(i));
    }
    AsAfterDiscovery();

    // Indexes forwards and then backwards. With the 14 cases that makes 28 shows: each
    // neighbouring pair is shown in both directions, and the last case twice in a row.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < cases.size(); ++i)
        order.push_back(i);
    // The test-then-decrement form runs the body for size-1 down to 0 and stops before the
    // unsigned index wraps around.
    for (std::size_t i = cases.size(); i-- > 0;)
        order.push_back(i);
    for (std::size_t i : order) {
        const ShowCase& c = cases[i];
        SCOPED_TRACE(c.name);
        dlg.ShowDevice(static_cast<int>(i));
        EXPECT_EQ(dlg.m_nSelected, static_cast<int>(i));
        // One snapshot serves both Expected and the comparison, so the copied Auto values match
        // the state they are compared with.
        const auto actual = Snapshot(dlg);
        EXPECT_EQ(Differences(Expected(c, dlg.m_Devices[i], actual), actual), "");
    }
}

// 39 characters is the longest full IPv6 text (eight groups of four hex digits plus seven colons).
// 3 fits "128", the largest prefix.
TEST_F(SettingsPanel, EditsAreLimited) {
    Add(SampleRecord(1));
    AsAfterDiscovery();
    for (int id : {1016, 1020, 1018, 1019})
        EXPECT_EQ(Inspect(dlg, id).maxLength, 39) << id;
    EXPECT_EQ(Inspect(dlg, 1017).maxLength, 3);
}

// Records seeded 1 to 3 sit at indexes 0 to 2. Showing index 2 must set STATUS_SELECTED on that
// record alone.
TEST_F(SettingsPanel, ShowDeviceMovesTheSelectionAndIgnoresIndexesOutsideTheTable) {
    for (int n = 1; n <= 3; ++n)
        Add(SampleRecord(n));
    AsAfterDiscovery();
    dlg.ShowDevice(2);
    EXPECT_EQ(dlg.m_nSelected, 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((dlg.m_Devices[i].Status & STATUS_SELECTED) != 0, i == 2) << i;

    // Calls with -1, with 3 (one past the end) and with 255 must change nothing. The selection,
    // record 2's status and every control must stay as in this snapshot.
    const auto before = Snapshot(dlg);
    for (int index : {-1, 3, 255}) {
        SCOPED_TRACE(index);
        dlg.ShowDevice(index);
        EXPECT_EQ(dlg.m_nSelected, 2);
        // Status must equal exactly these two bits, so an ignored call may neither clear the
        // selection nor add another bit.
        EXPECT_EQ(dlg.m_Devices[2].Status, STATUS_FOUND | STATUS_SELECTED);
        EXPECT_EQ(Differences(before, Snapshot(dlg)), "");
    }
}

TEST_F(SettingsPanel, LockedRecordKeepsSetIpDisabled) {
    // The unlocked record goes to index 0 and the locked one to index 1. 1126 must follow the
    // Locked flag of the record shown, in both directions.
    DEVICE_INFO locked = SampleRecord(1);
    locked.Locked = 1;
    Add(SampleRecord(2));
    Add(locked);
    AsAfterDiscovery();
    EXPECT_TRUE(Inspect(dlg, 1126).enabled);
    dlg.ShowDevice(1);
    EXPECT_FALSE(Inspect(dlg, 1126).enabled);
    dlg.ShowDevice(0);
    EXPECT_TRUE(Inspect(dlg, 1126).enabled);
}

// ---- Radio buttons -------------------------------------------------------------------------

struct ClickCase {
    const char* name;
    // Applied to the sample record before it is added; clicks are then made in list order.
    void (*edit)(DEVICE_INFO&);
    std::vector<int> clicks;
    // Expected change against the panel before the clicks: controls that become enabled,
    // disabled, checked, unchecked.
    std::vector<int> enabled, disabled, checked, unchecked;
};

// Concatenates in order and keeps duplicates. This is harmless, because each entry only sets a
// field in the expected snapshot.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(SettingsPanel, RadioButtonsChangeOnlyTheirDependentControls) {
    const std::vector<ClickCase> cases = {
        {"fixed address on B4 enables the address fields and labels only",
         [](DEVICE_INFO& d) {
             // B4 with DHCP: clicking 1133 enables only kIpv4Fields and moves the check from 1132
             // to 1133, with no DNS control involved.
             d.Kind = KIND_B4;
             d.DhcpEnabled = 1;
         },
         {1133},
         kIpv4Fields,
         {},
         {1133},
         {1132}},
        {"DHCP on B4 leaves the DNS part alone",
         [](DEVICE_INFO& d) { d.Kind = KIND_B4; },
         {1132},
         {},
         kIpv4Fields,
         {1132},
         {1133}},
        {"Auto on B4 forces manual DNS with blank enabled fields",
         [](DEVICE_INFO& d) {
             // Auto on B4 enables 1136 and the IPv4 DNS fields, disables the address fields, and
             // checks 1134 together with 1136.
             d.Kind = KIND_B4;
             d.AutoMode = AUTO_OFFERED;
         },
         {1134},
         Join({{1136}, kDns4Fields}),
         kIpv4Fields,
         {1134, 1136},
         {1133}},
        {"DHCP with manual DNS checked keeps manual DNS and offers automatic DNS",
         [](DEVICE_INFO&) {},
         {1132},
         {1135},
         kIpv4Fields,
         {1132},
         {1133}},
        {"DHCP clicked again with automatic DNS keeps automatic DNS",
         [](DEVICE_INFO& d) {
             // DHCP and automatic DNS are already checked, so clicking 1132 again must change
             // nothing; all four lists are empty.
             d.DhcpEnabled = 1;
             d.Flags = FLAG_IPV6 | FLAG_IPV4_DNS_AUTO;
         },
         {1132},
         {},
         {},
         {},
         {}},
        {"fixed address forces manual DNS",
         [](DEVICE_INFO& d) {
             // Starting from DHCP with automatic DNS, fixed address enables the address and DNS
             // fields, disables 1135, and moves both checks: 1132 to 1133 and 1135 to 1136.
             d.DhcpEnabled = 1;
             d.Flags = FLAG_IPV6 | FLAG_IPV4_DNS_AUTO;
         },
         {1133},
         Join({kIpv4Fields, kDns4Fields}),
         {1135},
         {1133, 1136},
         {1132, 1135}},
        {"Auto forces manual DNS",
         [](DEVICE_INFO& d) {
             // Same start with Auto offered. Auto enables only the DNS fields, while the address
             // fields stay disabled.
             d.DhcpEnabled = 1;
             d.AutoMode = AUTO_OFFERED;
             d.Flags = FLAG_IPV6 | FLAG_IPV4_DNS_AUTO;
         },
         {1134},
         Join({kDns4Fields}),
         {1135},
         {1134, 1136},
         {1132, 1135}},
        {"automatic then manual IPv4 DNS",
         [](DEVICE_INFO& d) { d.DhcpEnabled = 1; },
         {1135},
         {},
         kDns4Fields,
         {1135},
         {1136}},
        {"IPv4 DNS back to manual",
         [](DEVICE_INFO& d) { d.DhcpEnabled = 1; },
         {1135, 1136},
         {},
         {},
         {},
         {}},
        {"IPv6 DHCP with manual DNS offers automatic DNS",
         [](DEVICE_INFO&) {},
         {1139},
         {1144},
         kIpv6Fields,
         {1139},
         {1140}},
        {"IPv6 DHCP then automatic DNS",
         [](DEVICE_INFO&) {},
         {1139, 1144},
         {1144},
         Join({kIpv6Fields, kDns6Fields}),
         {1139, 1144},
         {1140, 1145}},
        {"fixed IPv6 after automatic DNS forces manual DNS",
         [](DEVICE_INFO&) {},
         {1139, 1144, 1140},
         {},
         {},
         {},
         {}},
        {"fixed IPv6 on a DHCP record with automatic DNS",
         [](DEVICE_INFO& d) { d.Flags = FLAG_IPV6 | FLAG_IPV6_DHCP | FLAG_IPV6_DNS_AUTO; },
         {1140},
         Join({kIpv6Fields, kDns6Fields}),
         {1144},
         {1140, 1145},
         {1139, 1144}},
        {"fixed IPv6 on a DHCP record with manual DNS",
         [](DEVICE_INFO& d) { d.Flags = FLAG_IPV6 | FLAG_IPV6_DHCP; },
         {1140},
         kIpv6Fields,
         {1144},
         {1140},
         {1139}},
        {"IPv6 DNS automatic then manual",
         [](DEVICE_INFO& d) { d.Flags = FLAG_IPV6 | FLAG_IPV6_DHCP; },
         {1144, 1145},
         {},
         {},
         {},
         {}},
    };

    // Every record is added before the loop and then shown in turn. Each case therefore starts
    // from whatever the previous case left, including a hidden Auto.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        DEVICE_INFO r = SampleRecord(static_cast<int>(30 + i));
        cases[i].edit(r);
        Add(r);
    }
    AsAfterDiscovery();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ClickCase& c = cases[i];
        SCOPED_TRACE(c.name);
        dlg.ShowDevice(static_cast<int>(i));
        // The baseline is taken after ShowDevice and before any click, so the lists describe only
        // what the clicks change.
        auto expected = Snapshot(dlg);
        for (int id : c.clicks)
            EXPECT_TRUE(Click(dlg, id)) << "click on " << id;
        for (int id : c.enabled)
            expected[id].enabled = true;
        for (int id : c.disabled)
            expected[id].enabled = false;
        for (int id : c.checked)
            expected[id].checked = true;
        for (int id : c.unchecked)
            expected[id].checked = false;
        // A click clears the rest of its group, also a hidden "Auto" that an earlier record
        // left checked.
        for (int id : c.clicks)
            if (id == 1132 || id == 1133)
                expected[1134].checked = false;
        // Cases whose clicks cancel out, such as 1135 then 1136 or 1144 then 1145, carry empty
        // lists, so the panel must end as it was shown.
        EXPECT_EQ(Differences(expected, Snapshot(dlg)), "");
    }
}

TEST_F(SettingsPanel, RadioButtonsKeepWhatTheUserTyped) {
    Add(SampleRecord(1));
    AsAfterDiscovery();
    ASSERT_TRUE(TypeText(dlg, 1016, "2001:db8::99"));
    ASSERT_TRUE(TypeText(dlg, 1018, "2001:db8::98"));
    ASSERT_TRUE(TypeAddress(dlg, 1128, "10", "1", "2", "3"));
    ASSERT_TRUE(TypeAddress(dlg, 1137, "10", "1", "2", "4"));
    // Walks through both DHCP and automatic-DNS modes and ends on fixed address, skipping controls
    // that are not visible such as Auto when it is not offered. Click results are not asserted
    // here.
    for (int id : {1139, 1144, 1140, 1132, 1135, 1136, 1134, 1133}) {
        if (Inspect(dlg, id).visible)
            Click(dlg, id);
    }
    // No radio button may refill the IPv6 edits or the IPv4 address controls from the record, so
    // typed text must survive every switch.
    EXPECT_EQ(dlg.GetDlgItemText(1016), "2001:db8::99");
    EXPECT_EQ(dlg.GetDlgItemText(1018), "2001:db8::98");
    EXPECT_EQ(AddressText(dlg, 1128), "10.1.2.3");
    EXPECT_EQ(AddressText(dlg, 1137), "10.1.2.4");
}

// ---- Prefix length ---------------------------------------------------------------------------

TEST_F(SettingsPanel, PrefixLengthIsClampedAsItIsTyped) {
    Add(SampleRecord(1));
    AsAfterDiscovery();
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Out-of-range numbers are clamped at once: -5 becomes 0, and 999 or 129 become 128. In-range
    // values, empty text, non-numbers and "-0" stay as typed.
    const Case cases[] = {
        {"-5", "0"},  {"999", "128"}, {"129", "128"}, {"128", "128"}, {"0", "0"},
        {"48", "48"}, {"", ""},       {"abc", "abc"}, {"-0", "-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(TypeText(dlg, 1017, c.typed));
        // The text is read right after typing, so the clamp must act while typing.
        EXPECT_EQ(dlg.GetDlgItemText(1017), c.shown);
    }
}

}  // namespace
}  // namespace netvane::testing
