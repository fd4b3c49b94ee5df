// The settings panel as data: what a record shows, what clicks change, what "Set IP" reads.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/SettingsPanelModel.h"

using namespace netvane;

namespace {

using Button = SettingsPanelModel::Button;
using Field = SettingsPanelModel::Field;

// Every field not written here is zeroed by d{}, so Locked, AutoMode and DhcpEnabled start at 0
// and the IPv4 record is a fixed address. The second IPv4 DNS, the IPv6 gateway and both IPv6 DNS
// servers stay zero. The IPv6 address is fe80::9 with prefix 64.
DEVICE_INFO device(std::uint8_t kind, std::uint8_t flags = 0) {
    DEVICE_INFO d{};
    d.Kind = kind;
    d.Flags = flags;
    UnpackIpv4(0x0A2A0009u, d.IpAddress);
    UnpackIpv4(0xFFFFFF00u, d.SubnetMask);
    UnpackIpv4(0x0A2A0001u, d.Gateway);
    UnpackIpv4(0x0A2A0002u, d.Dns1);
    d.Ipv6Address[0] = 0xfe;
    d.Ipv6Address[1] = 0x80;
    d.Ipv6Address[15] = 0x09;
    d.Ipv6PrefixLength = 64;
    return d;
}

// "cDE": checked, disabled, enabled...: one letter per button in Button order, upper case when
// enabled, '-' when hidden; c/C checked, u/U unchecked.
std::string buttons(const SettingsPanelModel& m) {
    std::string s;
    // Walks Button from 0 through Ipv6DnsManual, which takes the enumerators as numbered from 0
    // with Ipv6DnsManual last; each expected string has nine letters.
    for (int i = 0; i <= static_cast<int>(Button::Ipv6DnsManual); ++i) {
        const auto b = static_cast<Button>(i);
        if (!m.IsShown(b)) {
            s += '-';
            continue;
        }
        const char c = m.IsChecked(b) ? 'c' : 'u';
        // 'c' - 'a' + 'A' is 'C' and 'u' gives 'U', so the case of the letter alone carries
        // enabled.
        s += m.IsEnabled(b) ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return s;
}

// One letter per field in Field order: E enabled, d disabled.
std::string fields(const SettingsPanelModel& m) {
    std::string s;
    // Walks Field from 0 through Ipv6Dns2, giving ten letters in the order the test's field
    // comment lists.
    for (int i = 0; i <= static_cast<int>(Field::Ipv6Dns2); ++i)
        s += m.IsEnabled(static_cast<Field>(i)) ? 'E' : 'd';
    return s;
}

}  // namespace

TEST(SettingsPanelModel, WhatARecordShows) {
    struct Case {
        const char* name;
        DEVICE_INFO record;
        const char* buttons;  // IPv4 (DHCP, fixed, Auto), DNS (auto, manual), IPv6, IPv6 DNS
        const char* fields;   // address, mask, gateway, DNS 1-2, IPv6 address, prefix, gateway,
                              // IPv6 DNS 1-2
    };
    // Takes the record by value, applies the change to the copy and returns it, so a row can alter
    // a few fields of device()'s sample.
    auto with = [](DEVICE_INFO d, auto change) {
        change(d);
        return d;
    };
    // Reading one row: AutoMode 3 on B6 gives "UUCuCuuuu". DHCP and fixed are enabled and
    // unchecked, and Auto is enabled and checked. Automatic DNS is disabled, manual DNS is
    // checked, and the IPv6 buttons are disabled. Its "dddEEddddd" turns the address fields off
    // but keeps the two DNS fields on.
    const Case cases[] = {
        {"B4 with a fixed address", device(KIND_B4), "UC-uuuuuu", "EEEddddddd"},
        {"B6 by DHCP, DNS by DHCP",
         with(device(KIND_B6, FLAG_IPV4_DNS_AUTO), [](DEVICE_INFO& d) { d.DhcpEnabled = 1; }),
         "CU-CUuuuu", "dddddddddd"},
        {"automatic DNS flag without DHCP is ignored", device(KIND_B6, FLAG_IPV4_DNS_AUTO),
         "UC-uCuuuu", "EEEEEddddd"},
        {"Auto mode 3: Auto checked, the others not, fields off",
         with(device(KIND_B6), [](DEVICE_INFO& d) { d.AutoMode = 3; }), "UUCuCuuuu", "dddEEddddd"},
        {"Auto mode 2: Auto shown, the others follow DHCP",
         with(device(KIND_B4), [](DEVICE_INFO& d) { d.AutoMode = 2; }), "UCUuuuuuu", "EEEddddddd"},
        {"Auto mode 1: Auto hidden", with(device(KIND_B4), [](DEVICE_INFO& d) { d.AutoMode = 1; }),
         "UC-uuuuuu", "EEEddddddd"},
        {"IPv6 by DHCP with automatic DNS",
         device(KIND_A, FLAG_IPV6 | FLAG_IPV6_DHCP | FLAG_IPV6_DNS_AUTO), "UC-uCCUCU",
         "EEEEEddddd"},
        {"IPv6 automatic DNS flag without IPv6 DHCP is ignored",
         device(KIND_A, FLAG_IPV6 | FLAG_IPV6_DNS_AUTO), "UC-uCUCuC", "EEEEEEEEEE"},
        {"locked: everything off, Auto shown",
         with(device(KIND_B6, FLAG_IPV6),
              [](DEVICE_INFO& d) {
                  d.Locked = 1;
                  d.AutoMode = 2;
              }),
         "ucuucucuc", "dddddddddd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The model is built from the record alone, with nothing clicked.
        const SettingsPanelModel m(c.record);
        EXPECT_EQ(c.buttons, buttons(m));
        EXPECT_EQ(c.fields, fields(m));
    }
}

TEST(SettingsPanelModel, WhatSetIpReadsOfAShownRecord) {
    DEVICE_INFO b4 = device(KIND_B4);
    // FormForDevice reads the form a record gives with no clicks: DhcpEnabled 0 makes it a fixed
    // address, and the record's IPv4 values fill it.
    SettingsForm form = FormForDevice(b4);
    EXPECT_EQ(SettingsForm::Ipv4::Static, form.Ipv4Mode);
    EXPECT_EQ(0x0A2A0009u, form.Address);
    EXPECT_FALSE(form.Dns1.has_value());  // a B4 record's DNS fields are blank
    EXPECT_EQ("", form.Ipv6Address);

    // Auto mode 3 reads as Auto even with DHCP on; the automatic DNS button then shows its flag.
    DEVICE_INFO b6 = device(KIND_B6, FLAG_IPV4_DNS_AUTO | FLAG_IPV6);
    b6.AutoMode = 3;
    b6.DhcpEnabled = 1;
    b6.Ipv6PrefixLength = 200;
    form = FormForDevice(b6);
    EXPECT_EQ(SettingsForm::Ipv4::Auto, form.Ipv4Mode);
    EXPECT_TRUE(form.DnsAuto);
    EXPECT_EQ(0x0A2A0002u, form.Dns1);
    // Bytes fe 80, thirteen zeros, then 09 read as "fe80::9".
    EXPECT_EQ("fe80::9", form.Ipv6Address);
    EXPECT_EQ(128u, form.Ipv6Prefix);  // the prefix field keeps 0..128
    // The record's IPv6 gateway bytes are all zero, so they read "::".
    EXPECT_EQ("::", form.Ipv6Gateway);
}

TEST(SettingsPanelModel, ClicksChangeWhatTheHandlersChange) {
    struct Case {
        const char* name;
        DEVICE_INFO record;
        std::vector<Button> clicks;
        const char* buttons;
        const char* fields;
    };
    // AUTO_OFFERED makes the Auto button shown, so clicking it on this record is taken.
    DEVICE_INFO b4Auto = device(KIND_B4);
    b4Auto.AutoMode = AUTO_OFFERED;
    // Every flag is set and DHCP is on, so both IPv4 and IPv6 start by DHCP with automatic DNS;
    // each row shows what its clicks change from there.
    DEVICE_INFO b6Dhcp =
        device(KIND_B6, FLAG_IPV4_DNS_AUTO | FLAG_IPV6 | FLAG_IPV6_DHCP | FLAG_IPV6_DNS_AUTO);
    b6Dhcp.DhcpEnabled = 1;
    const Case cases[] = {
        {"fixed address on B4: its fields, nothing else",
         device(KIND_B4),
         {Button::Ipv4Static},
         "UC-uuuuuu",
         "EEEddddddd"},
        {"Auto on B4: manual DNS checked and enabled",
         b4Auto,
         {Button::Ipv4Auto},
         "UUCuCuuuu",
         "dddEEddddd"},
        {"DHCP with manual DNS keeps it and offers automatic DNS",
         device(KIND_B6),
         {Button::Ipv4Dhcp},
         "CU-UCuuuu",
         "dddEEddddd"},
        {"DHCP after a fixed address keeps the manual DNS that it brought",
         b6Dhcp,
         {Button::Ipv4Static, Button::Ipv4Dhcp},
         "CU-UCCUCU",
         "dddEEddddd"},
        {"fixed address drops automatic DNS",
         b6Dhcp,
         {Button::Ipv4Static},
         "UC-uCCUCU",
         "EEEEEddddd"},
        {"fixed IPv6 address drops automatic IPv6 DNS",
         b6Dhcp,
         {Button::Ipv6Static},
         "CU-CUUCuC",
         "dddddEEEEE"},
        {"IPv6 DHCP again offers automatic IPv6 DNS, unchecked",
         b6Dhcp,
         {Button::Ipv6Static, Button::Ipv6Dhcp},
         "CU-CUCUUC",
         "ddddddddEE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsPanelModel m(c.record);
        for (Button b : c.clicks)
            EXPECT_TRUE(m.Click(b));
        EXPECT_EQ(c.buttons, buttons(m));
        EXPECT_EQ(c.fields, fields(m));
    }
}

TEST(SettingsPanelModel, HiddenOrDisabledTakesNothing) {
    // B6 with FLAG_IPV6 and no DHCP: fixed IPv4 and fixed IPv6, both with manual DNS. AutoMode is
    // 0, so Auto is hidden.
    SettingsPanelModel m(device(KIND_B6, FLAG_IPV6));
    const std::string before = buttons(m) + fields(m);
    EXPECT_FALSE(m.Click(Button::Ipv4Auto));             // not offered: hidden
    EXPECT_FALSE(m.Click(Button::DnsAuto));              // not by DHCP
    EXPECT_FALSE(m.Click(Button::Ipv6DnsAuto));          // no IPv6 by DHCP
    EXPECT_FALSE(m.TypeAddress(Field::Ipv6Address, 1));  // not an IPv4 field
    // Refused clicks and refused typing leave every button and field as it was.
    EXPECT_EQ(before, buttons(m) + fields(m));

    ASSERT_TRUE(m.Click(Button::Ipv4Dhcp));
    // DHCP turned the address fields off, so typing an address is refused until fixed is clicked
    // again.
    EXPECT_FALSE(m.TypeAddress(Field::Address, 0x0A000001u));
    ASSERT_TRUE(m.Click(Button::Ipv4Static));
    EXPECT_TRUE(m.TypeAddress(Field::Address, 0x0A000001u));
    // std::nullopt blanks the gateway, and the edit is taken like any value.
    EXPECT_TRUE(m.TypeAddress(Field::Gateway, std::nullopt));
    // The prefix field is enabled because IPv6 is fixed here; 300 is taken, and the form holds it
    // at 128.
    EXPECT_TRUE(m.TypePrefix(300));
    const SettingsForm form = m.Form();
    EXPECT_EQ(SettingsForm::Ipv4::Static, form.Ipv4Mode);
    EXPECT_EQ(0x0A000001u, form.Address);
    EXPECT_EQ(0u, form.Gateway);  // "Set IP" reads a blank gateway as 0.0.0.0, as the window does
    EXPECT_EQ(128u, form.Ipv6Prefix);
}
