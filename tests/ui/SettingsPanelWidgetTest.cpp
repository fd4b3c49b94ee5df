// The settings panel widget: what showing a record puts into every control for each shape of
// record, what the radio buttons change, the prefix-length clamp, and the run phases.
#include <QSignalSpy>

#include "engine/PanelRules.h"
#include "tests/ui/PanelWidgetDriver.h"

namespace netvane::testing {
namespace {

// kSetIp is used as given. Joined with the field lists, these names form the enabled set of a
// fixed-address, manual-DNS record. They leave out ipv4AutoRadio and both automatic-DNS radios,
// which such a record does not enable.
const std::vector<std::string> kIpv4Part = {kSetIp, "ipv4Group", "ipv4DhcpRadio", "ipv4StaticRadio",
                                            "ipv4DnsManualRadio"};
const std::vector<std::string> kIpv6Part = {"ipv6Group", "ipv6DhcpRadio", "ipv6StaticRadio",
                                            "ipv6DnsManualRadio"};

// One record shape and its expected panel. edit turns a sample record into that shape. enabled and
// checked name the only controls expected enabled or checked; every other name from PanelNames()
// is expected off.
struct ShowCase {
    const char* name;
    void (*edit)(DEVICE_INFO&);
    std::set<std::string> enabled;
    std::set<std::string> checked;
    bool autoShown;
    bool dnsShown;   // the IPv4 DNS fields hold Dns1/Dns2, else blank
    bool ipv6Shown;  // the IPv6 edits hold the record's texts, else empty
    // The exact text the prefix edit must hold; "" means empty.
    const char* prefix;
};

// Builds the table case by case, each with the sets of names its record must leave enabled and
// checked.
std::vector<ShowCase> ShowCases() {
    const std::set<std::string> fixed4 = Names({kIpv4Part, kIpv4Fields, kDns4Fields});
    const std::set<std::string> fixed6 = Names({kIpv6Part, kIpv6Fields, kDns6Fields});
    const std::set<std::string> fixedAll =
        Names({kIpv4Part, kIpv4Fields, kDns4Fields, kIpv6Part, kIpv6Fields, kDns6Fields});
    const std::set<std::string> checkedFixed = {"ipv4StaticRadio", "ipv4DnsManualRadio",
                                                "ipv6StaticRadio", "ipv6DnsManualRadio"};
    // Takes the base set by value and merges each further set into that copy, so the shared sets
    // above stay unchanged for later cases.
    auto with = [](std::set<std::string> a, std::initializer_list<std::set<std::string>> more) {
        for (const auto& m : more)
            a.insert(m.begin(), m.end());
        return a;
    };
    return {
        {"fixed IPv4 and IPv6, manual DNS", [](DEVICE_INFO&) {}, fixedAll, checkedFixed, false,
         true, true, "64"},
        {"locked: values shown, nothing enabled, offered Auto shown but disabled",
         [](DEVICE_INFO& d) {
             // Locked with Auto offered: the enabled set is empty, but ipv4AutoRadio is visible
             // and the fixed-record radios stay checked.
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
             // All four flags together check ipv4DhcpRadio, ipv4DnsAutoRadio, ipv6DhcpRadio and
             // ipv6DnsAutoRadio, while the locked record still enables nothing.
             d.Flags = FLAG_IPV6 | FLAG_IPV6_DHCP | FLAG_IPV4_DNS_AUTO | FLAG_IPV6_DNS_AUTO;
         },
         {},
         {"ipv4DhcpRadio", "ipv4DnsAutoRadio", "ipv6DhcpRadio", "ipv6DnsAutoRadio"},
         false,
         true,
         true,
         "64"},
        {"B4 ignores Flags",
         [](DEVICE_INFO& d) {
             // B4 with Flags set to 0xFF expects only the IPv4 address part enabled and
             // ipv4StaticRadio checked. DNS is blank and the IPv6 texts and prefix are empty, so
             // Kind wins over Flags.
             d.Kind = KIND_B4;
             d.Flags = 0xFF;
         },
         Names({{kSetIp, "ipv4Group", "ipv4DhcpRadio", "ipv4StaticRadio"}, kIpv4Fields}),
         {"ipv4StaticRadio"},
         false,
         false,
         false,
         ""},
        {"AutoMode 3: Auto checked, address fields disabled although DHCP is off",
         [](DEVICE_INFO& d) { d.AutoMode = AUTO_OFFERED | AUTO_ON; },
         with({kSetIp, "ipv4Group", "ipv4AutoRadio", "ipv4DhcpRadio", "ipv4StaticRadio",
               "ipv4DnsManualRadio"},
              {Names({kDns4Fields}), fixed6}),
         {"ipv4AutoRadio", "ipv4DnsManualRadio", "ipv6StaticRadio", "ipv6DnsManualRadio"},
         true,
         true,
         true,
         "64"},
        {"AutoMode 2: Auto shown unchecked, DHCP button follows DhcpEnabled",
         [](DEVICE_INFO& d) {
             // Auto is offered but unchecked, so DhcpEnabled decides: ipv4DhcpRadio is checked and
             // ipv4DnsAutoRadio joins the enabled set, while kIpv4Fields stay out.
             d.AutoMode = AUTO_OFFERED;
             d.DhcpEnabled = 1;
         },
         with({kSetIp, "ipv4Group", "ipv4AutoRadio", "ipv4DhcpRadio", "ipv4StaticRadio",
               "ipv4DnsAutoRadio", "ipv4DnsManualRadio"},
              {Names({kDns4Fields}), fixed6}),
         {"ipv4DhcpRadio", "ipv4DnsManualRadio", "ipv6StaticRadio", "ipv6DnsManualRadio"},
         true,
         true,
         true,
         "64"},
        {"AutoMode 1: Auto hidden; DHCP with automatic DNS",
         [](DEVICE_INFO& d) {
             // AUTO_ON alone hides Auto. DHCP with FLAG_IPV4_DNS_AUTO checks the DHCP and
             // automatic-DNS radios, so neither the IPv4 address fields nor the IPv4 DNS fields
             // are enabled.
             d.AutoMode = AUTO_ON;
             d.DhcpEnabled = 2;  // any non-zero value is true
             d.Flags = FLAG_IPV6 | FLAG_IPV4_DNS_AUTO;
         },
         with({kSetIp, "ipv4Group", "ipv4DhcpRadio", "ipv4StaticRadio", "ipv4DnsAutoRadio",
               "ipv4DnsManualRadio"},
              {fixed6}),
         {"ipv4DhcpRadio", "ipv4DnsAutoRadio", "ipv6StaticRadio", "ipv6DnsManualRadio"},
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
         with(fixed4, {{"ipv6Group", "ipv6DhcpRadio", "ipv6StaticRadio", "ipv6DnsAutoRadio",
                        "ipv6DnsManualRadio"}}),
         {"ipv4StaticRadio", "ipv4DnsManualRadio", "ipv6DhcpRadio", "ipv6DnsAutoRadio"},
         false,
         true,
         true,
         "64"},
        {"IPv6 DHCP with manual DNS",
         [](DEVICE_INFO& d) { d.Flags = FLAG_IPV6 | FLAG_IPV6_DHCP; },
         with(fixed4, {{"ipv6Group", "ipv6DhcpRadio", "ipv6StaticRadio", "ipv6DnsAutoRadio",
                        "ipv6DnsManualRadio"},
                       Names({kDns6Fields})}),
         {"ipv4StaticRadio", "ipv4DnsManualRadio", "ipv6DhcpRadio", "ipv6DnsManualRadio"},
         false,
         true,
         true,
         "64"},
        {"extended kind without IPv6",
         [](DEVICE_INFO& d) {
             // KIND_A without FLAG_IPV6 ignores the IPv6 DHCP and DNS flags: every IPv6 control is
             // disabled, the IPv6 texts are empty and so is the prefix.
             d.Kind = KIND_A;
             d.Flags = FLAG_IPV6_DHCP | FLAG_IPV6_DNS_AUTO;
         },
         fixed4,
         {"ipv4StaticRadio", "ipv4DnsManualRadio"},
         false,
         true,
         false,
         ""},
        {"prefix length 200 from the device shows as 128",
         [](DEVICE_INFO& d) {
             d.Kind = KIND_A;
             // 200 is above the range a prefix can have and must be shown clamped to "128". The
             // next case keeps 0 as "0".
             d.Ipv6PrefixLength = 200;
         },
         fixedAll, checkedFixed, false, true, true, "128"},
        {"prefix length 0", [](DEVICE_INFO& d) { d.Ipv6PrefixLength = 0; }, fixedAll, checkedFixed,
         false, true, true, "0"},
    };
}

// Expected panel for one case: enabled and checked come from the case's sets for every name in
// PanelNames(), and texts come from the record that was shown.
std::map<std::string, ControlView> Expected(const ShowCase& c, const DEVICE_INFO& r,
                                            const std::map<std::string, ControlView>& actual) {
    std::map<std::string, ControlView> out;
    for (const std::string& name : PanelNames()) {
        ControlView s;
        s.enabled = c.enabled.count(name) != 0;
        s.checked = c.checked.count(name) != 0;
        // Only ipv4AutoRadio may be hidden, and only when the case does not show Auto.
        s.visible = name != "ipv4AutoRadio" || c.autoShown;
        out[name] = s;
    }
    // A hidden "Auto" keeps whatever check and enable state it had.
    if (!c.autoShown) {
        // Taking these from the actual view removes them from the comparison, because a hidden
        // Auto keeps the state an earlier record gave it.
        out["ipv4AutoRadio"].enabled = actual.at("ipv4AutoRadio").enabled;
        out["ipv4AutoRadio"].checked = actual.at("ipv4AutoRadio").checked;
    }
    // The IPv4 address, mask and gateway texts are expected for every case, locked and DHCP
    // records included.
    out["ipv4AddressEdit"].text = Dotted(r.IpAddress);
    out["subnetMaskEdit"].text = Dotted(r.SubnetMask);
    out["ipv4GatewayEdit"].text = Dotted(r.Gateway);
    out["ipv4Dns1Edit"].text = c.dnsShown ? Dotted(r.Dns1) : "";
    out["ipv4Dns2Edit"].text = c.dnsShown ? Dotted(r.Dns2) : "";
    char address[40];
    // The last address byte becomes lower-case hex without leading zeros, so 0x2a gives
    // "2001:db8::2a". The 40-byte buffer holds that text and its terminator.
    std::snprintf(address, sizeof address, "2001:db8::%x", r.Ipv6Address[15]);
    out["ipv6AddressEdit"].text = c.ipv6Shown ? address : "";
    // The prefix comes from the case, not from ipv6Shown, which is why the B4 and no-IPv6 cases
    // set "" themselves.
    out["prefixLengthEdit"].text = c.prefix;
    // Fixed texts, so every sample record is expected to carry these IPv6 gateway and DNS values.
    out["ipv6GatewayEdit"].text = c.ipv6Shown ? "fe80::1" : "";
    out["ipv6Dns1Edit"].text = c.ipv6Shown ? "2001:db8::53" : "";
    out["ipv6Dns2Edit"].text = c.ipv6Shown ? "2001:db8::54" : "";
    return out;
}

class SettingsPanel : public PanelWidgetFixture {};

// Before any showRecord, the nine named controls must be disabled, state() must report Set IP as
// unavailable, and ipv4AutoRadio must be hidden.
TEST_F(SettingsPanel, StartsWithNothingToChoose) {
    for (const char* name :
         {"ipv4Group", "ipv4DhcpRadio", "ipv4StaticRadio", "ipv4DnsAutoRadio", "ipv4DnsManualRadio",
          "ipv6DhcpRadio", "ipv6StaticRadio", "ipv6DnsAutoRadio", "ipv6DnsManualRadio"})
        EXPECT_FALSE(find(name)->isEnabled()) << name;
    EXPECT_FALSE(panel.state().setIpEnabled);
    EXPECT_TRUE(find("ipv4AutoRadio")->isHidden());
}

// Every record is shown after every other one, forwards and backwards, so nothing a record
// leaves in the panel may leak into the next.
TEST_F(SettingsPanel, ShowRecordFillsEveryControlForEachRecordShape) {
    const auto cases = ShowCases();
    // The widget takes a record directly, so the records are kept in this vector by case index,
    // each seeded 20 + i.
    std::vector<DEVICE_INFO> records;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        DEVICE_INFO r = SampleRecord(static_cast<int>(20 + i));
        cases[i].edit(r);
        records.push_back(r);
    }
    // Forwards and then backwards over 14 cases gives 28 shows. Each neighbouring pair is seen in
    // both directions, and the last case twice in a row.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < cases.size(); ++i)
        order.push_back(i);
    // Testing i before decrementing runs the body from size-1 down to 0 without letting the
    // unsigned index wrap around.
    for (std::size_t i = cases.size(); i-- > 0;)
        order.push_back(i);
    for (std::size_t i : order) {
        const ShowCase& c = cases[i];
        SCOPED_TRACE(c.name);
        panel.showRecord(records[i]);
        // One snapshot feeds both Expected and the comparison, so the copied Auto values match
        // what is compared.
        const auto actual = Snapshot(panel);
        EXPECT_EQ(Differences(Expected(c, records[i], actual), actual), "");
    }
}

// 39 is the length of the longest full IPv6 text (eight four-digit groups and seven colons). 3
// fits "128".
TEST_F(SettingsPanel, EditsAreLimited) {
    panel.showRecord(SampleRecord(1));
    for (const char* name : {"ipv6AddressEdit", "ipv6GatewayEdit", "ipv6Dns1Edit", "ipv6Dns2Edit"})
        EXPECT_EQ(find<QLineEdit>(name)->maxLength(), 39) << name;
    EXPECT_EQ(find<QLineEdit>("prefixLengthEdit")->maxLength(), 3);
}

TEST_F(SettingsPanel, LockedRecordKeepsSetIpDisabled) {
    DEVICE_INFO locked = SampleRecord(1);
    locked.Locked = 1;
    // The spy is attached before the first showRecord, so the counts below include every emission.
    QSignalSpy changed(&panel, &ui::SettingsPanelWidget::stateChanged);
    panel.showRecord(SampleRecord(2));
    EXPECT_TRUE(panel.state().setIpEnabled);
    // Each showRecord must emit stateChanged exactly once, whether or not setIpEnabled flips, and
    // setIpEnabled must follow the record's Locked flag.
    EXPECT_EQ(changed.count(), 1);
    panel.showRecord(locked);
    EXPECT_FALSE(panel.state().setIpEnabled);
    EXPECT_EQ(changed.count(), 2);
    panel.showRecord(SampleRecord(2));
    EXPECT_TRUE(panel.state().setIpEnabled);
    EXPECT_EQ(changed.count(), 3);
}

// ---- Radio buttons -------------------------------------------------------------------------

struct ClickCase {
    // Each field lists controls by object name, in the same order the clicks are made.
    const char* name;
    void (*edit)(DEVICE_INFO&);
    std::vector<std::string> clicks;
    // Expected change against the panel before the clicks: controls that become enabled,
    // disabled, checked, unchecked.
    std::vector<std::string> enabled, disabled, checked, unchecked;
};

// Concatenates in order and keeps duplicates. Each entry only sets a field in the expected view,
// so a repeat changes nothing.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(SettingsPanel, RadioButtonsChangeOnlyTheirDependentControls) {
    const std::vector<ClickCase> cases = {
        {"fixed address on B4 enables the address fields and labels only",
         [](DEVICE_INFO& d) {
             // B4 with DHCP: ipv4StaticRadio enables only kIpv4Fields and takes the check from
             // ipv4DhcpRadio.
             d.Kind = KIND_B4;
             d.DhcpEnabled = 1;
         },
         {"ipv4StaticRadio"},
         kIpv4Fields,
         {},
         {"ipv4StaticRadio"},
         {"ipv4DhcpRadio"}},
        {"DHCP on B4 leaves the DNS part alone",
         [](DEVICE_INFO& d) { d.Kind = KIND_B4; },
         {"ipv4DhcpRadio"},
         {},
         kIpv4Fields,
         {"ipv4DhcpRadio"},
         {"ipv4StaticRadio"}},
        {"Auto on B4 forces manual DNS with blank enabled fields",
         [](DEVICE_INFO& d) {
             // On B4, Auto enables manual DNS with its fields and disables the address fields,
             // checking ipv4AutoRadio and ipv4DnsManualRadio.
             d.Kind = KIND_B4;
             d.AutoMode = AUTO_OFFERED;
         },
         {"ipv4AutoRadio"},
         Join({{"ipv4DnsManualRadio"}, kDns4Fields}),
         kIpv4Fields,
         {"ipv4AutoRadio", "ipv4DnsManualRadio"},
         {"ipv4StaticRadio"}},
        {"DHCP with manual DNS checked keeps manual DNS and offers automatic DNS",
         [](DEVICE_INFO&) {},
         {"ipv4DhcpRadio"},
         {"ipv4DnsAutoRadio"},
         kIpv4Fields,
         {"ipv4DhcpRadio"},
         {"ipv4StaticRadio"}},
        {"DHCP clicked again with automatic DNS keeps automatic DNS",
         [](DEVICE_INFO& d) {
             // Both radios are already checked, so a second click on ipv4DhcpRadio must change
             // nothing.
             d.DhcpEnabled = 1;
             d.Flags = FLAG_IPV6 | FLAG_IPV4_DNS_AUTO;
         },
         {"ipv4DhcpRadio"},
         {},
         {},
         {},
         {}},
        {"fixed address forces manual DNS",
         [](DEVICE_INFO& d) {
             // Fixed address from DHCP with automatic DNS enables the address and DNS fields,
             // disables ipv4DnsAutoRadio and moves both checks.
             d.DhcpEnabled = 1;
             d.Flags = FLAG_IPV6 | FLAG_IPV4_DNS_AUTO;
         },
         {"ipv4StaticRadio"},
         Join({kIpv4Fields, kDns4Fields}),
         {"ipv4DnsAutoRadio"},
         {"ipv4StaticRadio", "ipv4DnsManualRadio"},
         {"ipv4DhcpRadio", "ipv4DnsAutoRadio"}},
        {"Auto forces manual DNS",
         [](DEVICE_INFO& d) {
             // With Auto offered, Auto enables only the DNS fields; the address fields stay
             // disabled.
             d.DhcpEnabled = 1;
             d.AutoMode = AUTO_OFFERED;
             d.Flags = FLAG_IPV6 | FLAG_IPV4_DNS_AUTO;
         },
         {"ipv4AutoRadio"},
         Join({kDns4Fields}),
         {"ipv4DnsAutoRadio"},
         {"ipv4AutoRadio", "ipv4DnsManualRadio"},
         {"ipv4DhcpRadio", "ipv4DnsAutoRadio"}},
        {"automatic then manual IPv4 DNS",
         [](DEVICE_INFO& d) { d.DhcpEnabled = 1; },
         {"ipv4DnsAutoRadio"},
         {},
         kDns4Fields,
         {"ipv4DnsAutoRadio"},
         {"ipv4DnsManualRadio"}},
        {"IPv4 DNS back to manual",
         [](DEVICE_INFO& d) { d.DhcpEnabled = 1; },
         {"ipv4DnsAutoRadio", "ipv4DnsManualRadio"},
         {},
         {},
         {},
         {}},
        {"IPv6 DHCP with manual DNS offers automatic DNS",
         [](DEVICE_INFO&) {},
         {"ipv6DhcpRadio"},
         {"ipv6DnsAutoRadio"},
         kIpv6Fields,
         {"ipv6DhcpRadio"},
         {"ipv6StaticRadio"}},
        {"IPv6 DHCP then automatic DNS",
         [](DEVICE_INFO&) {},
         {"ipv6DhcpRadio", "ipv6DnsAutoRadio"},
         {"ipv6DnsAutoRadio"},
         Join({kIpv6Fields, kDns6Fields}),
         {"ipv6DhcpRadio", "ipv6DnsAutoRadio"},
         {"ipv6StaticRadio", "ipv6DnsManualRadio"}},
        {"fixed IPv6 after automatic DNS forces manual DNS",
         [](DEVICE_INFO&) {},
         {"ipv6DhcpRadio", "ipv6DnsAutoRadio", "ipv6StaticRadio"},
         {},
         {},
         {},
         {}},
        {"fixed IPv6 on a DHCP record with automatic DNS",
         [](DEVICE_INFO& d) { d.Flags = FLAG_IPV6 | FLAG_IPV6_DHCP | FLAG_IPV6_DNS_AUTO; },
         {"ipv6StaticRadio"},
         Join({kIpv6Fields, kDns6Fields}),
         {"ipv6DnsAutoRadio"},
         {"ipv6StaticRadio", "ipv6DnsManualRadio"},
         {"ipv6DhcpRadio", "ipv6DnsAutoRadio"}},
        {"fixed IPv6 on a DHCP record with manual DNS",
         [](DEVICE_INFO& d) { d.Flags = FLAG_IPV6 | FLAG_IPV6_DHCP; },
         {"ipv6StaticRadio"},
         kIpv6Fields,
         {"ipv6DnsAutoRadio"},
         {"ipv6StaticRadio"},
         {"ipv6DhcpRadio"}},
        {"IPv6 DNS automatic then manual",
         [](DEVICE_INFO& d) { d.Flags = FLAG_IPV6 | FLAG_IPV6_DHCP; },
         {"ipv6DnsAutoRadio", "ipv6DnsManualRadio"},
         {},
         {},
         {},
         {}},
    };

    // Each case shows its own record inside the loop, but the panel fixture persists across
    // iterations. A checked hidden Auto can therefore carry over from one case to the next.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ClickCase& c = cases[i];
        SCOPED_TRACE(c.name);
        DEVICE_INFO r = SampleRecord(static_cast<int>(30 + i));
        c.edit(r);
        panel.showRecord(r);
        // The baseline is taken after showRecord and before any click, so the lists hold only what
        // the clicks change.
        auto expected = Snapshot(panel);
        for (const std::string& name : c.clicks)
            EXPECT_TRUE(Click(name)) << "click on " << name;
        for (const std::string& name : c.enabled)
            expected[name].enabled = true;
        for (const std::string& name : c.disabled)
            expected[name].enabled = false;
        for (const std::string& name : c.checked)
            expected[name].checked = true;
        for (const std::string& name : c.unchecked)
            expected[name].checked = false;
        // A click clears the rest of its group, also a hidden "Auto" that an earlier record
        // left checked.
        for (const std::string& name : c.clicks)
            if (name == "ipv4DhcpRadio" || name == "ipv4StaticRadio")
                expected["ipv4AutoRadio"].checked = false;
        // Cases whose clicks cancel out, such as automatic and then manual DNS, carry empty lists,
        // so the panel must end exactly as shown.
        EXPECT_EQ(Differences(expected, Snapshot(panel)), "");
    }
}

TEST_F(SettingsPanel, RadioButtonsKeepWhatTheUserTyped) {
    panel.showRecord(SampleRecord(1));
    ASSERT_TRUE(TypeText("ipv6AddressEdit", "2001:db8::99"));
    ASSERT_TRUE(TypeText("ipv6Dns1Edit", "2001:db8::98"));
    ASSERT_TRUE(TypeAddress("ipv4AddressEdit", "10", "1", "2", "3"));
    ASSERT_TRUE(TypeAddress("ipv4Dns1Edit", "10", "1", "2", "4"));
    // Goes through DHCP and automatic DNS on both sides and ends on fixed address. Clicks are made
    // only on visible controls, and their results are not asserted.
    for (const char* name :
         {"ipv6DhcpRadio", "ipv6DnsAutoRadio", "ipv6StaticRadio", "ipv4DhcpRadio",
          "ipv4DnsAutoRadio", "ipv4DnsManualRadio", "ipv4AutoRadio", "ipv4StaticRadio"}) {
        if (!find(name)->isHidden())
            Click(name);
    }
    // No radio button may refill the edits from the record, so the typed IPv6 and IPv4 texts must
    // survive every switch.
    EXPECT_EQ(find<QLineEdit>("ipv6AddressEdit")->text().toStdString(), "2001:db8::99");
    EXPECT_EQ(find<QLineEdit>("ipv6Dns1Edit")->text().toStdString(), "2001:db8::98");
    EXPECT_EQ(AddressText(find<ui::IpAddressEdit>("ipv4AddressEdit")), "10.1.2.3");
    EXPECT_EQ(AddressText(find<ui::IpAddressEdit>("ipv4Dns1Edit")), "10.1.2.4");
}

// ---- Prefix length ---------------------------------------------------------------------------

TEST_F(SettingsPanel, PrefixLengthIsClampedAsItIsTyped) {
    panel.showRecord(SampleRecord(1));
    struct Case {
        const char* typed;
        const char* shown;
    };
    // -5 becomes 0, and 999 or 129 become 128. In-range values, empty text, non-numbers and "-0"
    // are kept as typed.
    const Case cases[] = {
        {"-5", "0"},  {"999", "128"}, {"129", "128"}, {"128", "128"}, {"0", "0"},
        {"48", "48"}, {"", ""},       {"abc", "abc"}, {"-0", "-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(TypeText("prefixLengthEdit", c.typed));
        // Reads the panel's prefixLengthText() right after typing, so the clamped value must
        // already reach the panel while it is typed.
        EXPECT_EQ(panel.prefixLengthText().toStdString(), c.shown);
    }
}

}  // namespace
}  // namespace netvane::testing
