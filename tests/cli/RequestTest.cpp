// A request made of command-line values, laid over what the device shows, and its checks.
#include <gtest/gtest.h>

#include <cstring>

#include "cli/Diagnose.h"
#include "cli/Request.h"

using namespace netvane;
using namespace netvane::cli;

namespace {

DEVICE_INFO b6WithIpv6() {
    DEVICE_INFO d{};
    d.Kind = KIND_B6;
    d.Flags = FLAG_IPV6 | FLAG_IPV4_DNS_AUTO | FLAG_IPV6_DHCP;
    const std::uint8_t ip[4] = {10, 42, 0, 9};
    std::memcpy(d.IpAddress, ip, 4);
    d.SubnetMask[0] = 255;
    return d;
}

}  // namespace

// What is not asked stays as the panel shows it: the device's automatic DNS flag without DHCP is
// not shown, so the request carries the DNS servers as fixed ones; IPv6 stays by DHCP.
TEST(Request, WhatIsNotAskedStaysAsThePanelShowsIt) {
    const DEVICE_INFO device = b6WithIpv6();
    SettingsRequest r;
    r.Ipv4Mode = SettingsForm::Ipv4::Static;
    r.Address = 0x0A2A0032u;
    r.Mask = 0xFFFFFF00u;
    IP_SETTINGS settings;
    ASSERT_EQ("", SettingsFor(device, r, settings));
    EXPECT_EQ(IPV4_STATIC, settings.Ipv4Mode);
    // Of the three flags on the record, only IPv6 DHCP turns into a config flag.
    EXPECT_EQ(CFG_IPV6_DHCP, settings.ConfigFlags);
    const std::uint8_t expected[4] = {10, 42, 0, 50};
    EXPECT_EQ(0, std::memcmp(expected, settings.IpAddress, 4));
    EXPECT_EQ(0, settings.Gateway[0]);  // no --gateway: none
    EXPECT_TRUE(DeviceShowsSettings(
        [&] {
            DEVICE_INFO after = device;
            std::memcpy(after.IpAddress, expected, 4);
            const std::uint8_t mask[4] = {255, 255, 255, 0};
            std::memcpy(after.SubnetMask, mask, 4);
            return after;
        }(),
        settings));
    EXPECT_FALSE(DeviceShowsSettings(device, settings));
}

// CheckRequest looks only at the request, before any device record is known. An empty string means
// the request passes.
TEST(Request, ChecksBeforeAnyDeviceIsKnown) {
    struct Case {
        const char* name;
        SettingsRequest request;
        const char* message;
    };
    SettingsRequest noAddress;
    noAddress.Ipv4Mode = SettingsForm::Ipv4::Static;
    SettingsRequest v6Dns;
    v6Dns.Ipv4Mode = SettingsForm::Ipv4::Dhcp;
    v6Dns.Ipv6Dns = SettingsRequest::Choice::Manual;
    v6Dns.Ipv6Dns2 = "fe80::zz";
    // DHCP with nothing else given passes, because every other setting is then kept from the
    // device.
    SettingsRequest keepAll;
    keepAll.Ipv4Mode = SettingsForm::Ipv4::Dhcp;
    SettingsRequest autoWithAutoDns;
    autoWithAutoDns.Ipv4Mode = SettingsForm::Ipv4::Auto;
    autoWithAutoDns.Dns = SettingsRequest::Choice::Auto;
    SettingsRequest fixedV6WithAutoDns;
    fixedV6WithAutoDns.Ipv4Mode = SettingsForm::Ipv4::Dhcp;
    fixedV6WithAutoDns.Ipv6 = SettingsRequest::Choice::Manual;
    fixedV6WithAutoDns.Ipv6Address = "2001:db8::5";
    fixedV6WithAutoDns.Ipv6Dns = SettingsRequest::Choice::Auto;
    // Automatic IPv6 DNS is accepted without any IPv6 choice, since whether the device is on IPv6
    // DHCP can only be told from its record.
    SettingsRequest autoV6Dns;
    autoV6Dns.Ipv4Mode = SettingsForm::Ipv4::Dhcp;
    autoV6Dns.Ipv6Dns = SettingsRequest::Choice::Auto;
    const Case cases[] = {
        {"static without address", noAddress, "IPv4 address is required."},
        {"bad alternate IPv6 DNS", v6Dns, "Alternate IPv6 DNS address is invalid."},
        {"only DHCP", keepAll, ""},
        {"Auto with automatic DNS", autoWithAutoDns,
         "DNS servers are obtained automatically only with an IPv4 address by DHCP"},
        {"fixed IPv6 address with automatic DNS", fixedV6WithAutoDns,
         "IPv6 DNS servers are obtained automatically only with an IPv6 address by DHCP"},
        {"automatic IPv6 DNS for a device that may have IPv6 by DHCP", autoV6Dns, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.message, CheckRequest(c.request));
    }
}

// KindMismatch returns a message when the record's kind or flags have no place for what the
// request asks, and an empty string otherwise. A zeroed record refuses a DNS choice. A B6 record
// without the IPv6 flag takes DNS but refuses IPv6, which the flagged record takes.
TEST(Request, KindsThatCannotTakeTheRequest) {
    SettingsRequest dns;
    dns.Dns = SettingsRequest::Choice::Auto;
    SettingsRequest v6;
    v6.Ipv6 = SettingsRequest::Choice::Auto;
    DEVICE_INFO b4{};
    DEVICE_INFO noV6 = b6WithIpv6();
    noV6.Flags = 0;
    EXPECT_NE("", KindMismatch(b4, dns));
    EXPECT_EQ("", KindMismatch(noV6, dns));
    EXPECT_NE("", KindMismatch(noV6, v6));
    EXPECT_EQ("", KindMismatch(b6WithIpv6(), v6));
}

TEST(Request, TextsOfAddresses) {
    std::uint32_t a = 0;
    EXPECT_TRUE(ParseIpv4("10.42.0.255", a));
    EXPECT_EQ(0x0A2A00FFu, a);
    for (const char* bad : {"10.42.0", "10.42.0.256", "10.42.0.1.", "a.b.c.d", "10..0.1", ""})
        EXPECT_FALSE(ParseIpv4(bad, a)) << bad;
    std::uint8_t mac[6];
    // A MAC must use one separator throughout. MacText writes it back in lowercase with colons.
    EXPECT_TRUE(ParseMac("02:AB:00:00:00:0f", mac));
    EXPECT_EQ("02:ab:00:00:00:0f", MacText(mac));
    EXPECT_FALSE(ParseMac("02:ab-00:00:00:0f", mac));
    std::string address;
    unsigned prefix = 0;
    // An IPv6 address needs its prefix: /128 is accepted, while /129 and a bare address are
    // rejected.
    EXPECT_TRUE(ParseIpv6WithPrefix("2001:db8::5/128", address, prefix));
    EXPECT_EQ(128u, prefix);
    EXPECT_FALSE(ParseIpv6WithPrefix("2001:db8::5/129", address, prefix));
    EXPECT_FALSE(ParseIpv6WithPrefix("2001:db8::5", address, prefix));
}

TEST(Firewall, DropRulesOnIncomingHooksAreListed) {
    // An nftables JSON ruleset with an input chain and an output chain, each holding a drop rule.
    // Only the rule on the input hook is listed.
    const char* ruleset = R"({"nftables": [
      {"metainfo": {"version": "1.0.6"}},
      {"table": {"family": "inet", "name": "f", "handle": 1}},
      {"chain": {"family": "inet", "table": "f", "name": "in", "handle": 1, "type": "filter",
                 "hook": "input", "prio": 0, "policy": "accept"}},
      {"chain": {"family": "inet", "table": "f", "name": "out", "handle": 2, "type": "filter",
                 "hook": "output", "prio": 0, "policy": "drop"}},
      {"rule": {"family": "inet", "table": "f", "chain": "in", "handle": 3, "expr": [
        {"match": {"op": "==", "left": {"payload": {"protocol": "udp", "field": "sport"}},
                   "right": 18768}},
        {"drop": null}]}},
      {"rule": {"family": "inet", "table": "f", "chain": "out", "handle": 4, "expr": [
        {"drop": null}]}}
    ]})";
    const FirewallReport r = ReadFirewallJson(ruleset);
    ASSERT_TRUE(r.Readable);
    ASSERT_EQ(1u, r.Drops.size());
    // Each listed drop is written as chain family, table and name, its hook, then its match and
    // verdict.
    EXPECT_EQ("chain inet f in (hook input): udp sport 18768 drop", r.Drops[0]);
    // Text that is not JSON gives a report marked unreadable rather than an empty list of drops.
    EXPECT_FALSE(ReadFirewallJson("not json").Readable);
}

// A device shows the settings it was sent when the window, showing the rediscovered record,
// would send the same request: Auto only with both Auto bits, every setting of the kind compared.
TEST(Verification, TheDeviceShowsWhatTheWindowWouldShow) {
    auto sent = [](const DEVICE_INFO& device, SettingsForm::Ipv4 mode) {
        SettingsRequest r;
        r.Ipv4Mode = mode;
        if (mode == SettingsForm::Ipv4::Static) {
            r.Address = 0x0A2A0032u;
            r.Mask = 0xFFFFFF00u;
        }
        IP_SETTINGS settings;
        EXPECT_EQ("", SettingsFor(device, r, settings));
        return settings;
    };
    // b6 offers Auto, b4 is a zeroed record that offers Auto, and a is the B6 record relabelled as
    // family A with no Auto bits.
    DEVICE_INFO b6 = b6WithIpv6();
    b6.AutoMode = AUTO_OFFERED;
    DEVICE_INFO b4{};
    b4.AutoMode = AUTO_OFFERED;
    DEVICE_INFO a = b6WithIpv6();
    a.Kind = KIND_A;
    a.AutoMode = 0;
    struct Case {
        const char* name;
        DEVICE_INFO before;
        SettingsForm::Ipv4 mode;
        // after turns a copy of before into the rediscovered record, and shows tells whether that
        // record counts as showing the sent settings.
        void (*after)(DEVICE_INFO&);
        bool shows;
    } cases[] = {
        {"B6 in Auto: both bits", b6, SettingsForm::Ipv4::Auto,
         [](DEVICE_INFO& d) { d.AutoMode = AUTO_OFFERED | AUTO_ON; }, true},
        {"B6 with AUTO_ON alone is not in Auto", b6, SettingsForm::Ipv4::Auto,
         [](DEVICE_INFO& d) { d.AutoMode = AUTO_ON; }, false},
        {"B4 in Auto", b4, SettingsForm::Ipv4::Auto,
         [](DEVICE_INFO& d) { d.AutoMode = AUTO_OFFERED | AUTO_ON; }, true},
        {"B4 still fixed", b4, SettingsForm::Ipv4::Auto, [](DEVICE_INFO&) {}, false},
        {"A with its new address", a, SettingsForm::Ipv4::Static,
         [](DEVICE_INFO& d) {
             UnpackIpv4(0x0A2A0032u, d.IpAddress);
             UnpackIpv4(0xFFFFFF00u, d.SubnetMask);
         },
         true},
        {"A with its old address", a, SettingsForm::Ipv4::Static,
         [](DEVICE_INFO& d) { UnpackIpv4(0xFFFFFF00u, d.SubnetMask); }, false},
        {"A by DHCP with the DNS servers it was sent", a, SettingsForm::Ipv4::Dhcp,
         [](DEVICE_INFO& d) {
             d.DhcpEnabled = 1;
             // Clearing the flag matches what was sent: the device was not on DHCP, so its
             // automatic DNS flag was not carried and the DNS servers went out as fixed ones.
             d.Flags &= ~FLAG_IPV4_DNS_AUTO;
         },
         true},
        {"A not by DHCP", a, SettingsForm::Ipv4::Dhcp, [](DEVICE_INFO&) {}, false},
        {"A by DHCP that shows automatic DNS it was not sent", a, SettingsForm::Ipv4::Dhcp,
         [](DEVICE_INFO& d) { d.DhcpEnabled = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its settings from before and compares them against the changed copy, so
        // before itself is never altered.
        const IP_SETTINGS settings = sent(c.before, c.mode);
        DEVICE_INFO after = c.before;
        c.after(after);
        EXPECT_EQ(c.shows, DeviceShowsSettings(after, settings));
    }
}
