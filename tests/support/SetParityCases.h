// The table of `set` options that the request parity checks walk, each with the same choices
// made on the window's settings panel, and the records they are made on: every kind, Auto mode
// 0-3 and combination of DHCP and automatic-DNS flags. The command line's parity test compares
// `set` with the panel model over it; the panel widget's compares the model with the widget.
#pragma once

#include <QStringList>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/SettingsPanelModel.h"
#include "protocol/DeviceInfo.h"

namespace netvane::testing {

using Button = SettingsPanelModel::Button;
using Field = SettingsPanelModel::Field;

// One thing a user does on the panel.
struct Step {
    // Which fields a step uses: B for Click, F with A for Address, F with T for Text, P for
    // Prefix.
    enum { Click, Address, Text, Prefix } What;
    Button B = Button::Ipv4Dhcp;
    Field F = Field::Address;
    std::optional<std::uint32_t> A;
    std::string T;
    unsigned P = 0;
};
// Positional order is What, B, F, A, T, P; a click fills only the button.
inline Step click(Button b) {
    return {Step::Click, b, {}, {}, {}, 0};
}
// nullopt is used for fields the options leave unset, such as the mask in the "--ip without
// --mask" case.
inline Step address(Field f, std::optional<std::uint32_t> a) {
    return {Step::Address, {}, f, a, {}, 0};
}
inline Step text(Field f, const std::string& t) {
    return {Step::Text, {}, f, {}, t, 0};
}
// The field is always Ipv6Prefix.
inline Step prefix(unsigned p) {
    return {Step::Prefix, {}, Field::Ipv6Prefix, {}, {}, p};
}

// name labels the case, and options holds the command-line arguments it stands for.
struct OptionCase {
    const char* name;
    QStringList options;
    std::vector<Step> panel;  // the same choices in the window
};

// Addresses of the options, in host order.
constexpr std::uint32_t kIp = 0x0A2A0032u;       // 10.42.0.50
constexpr std::uint32_t kMask = 0xFFFFFF00u;     // 255.255.255.0
constexpr std::uint32_t kGateway = 0x0A2A00FEu;  // 10.42.0.254
constexpr std::uint32_t kDns1 = 0x0A2A0035u;     // 10.42.0.53
constexpr std::uint32_t kDns2 = 0x0A2A0036u;     // 10.42.0.54

// Builds a new table on each call.
inline std::vector<OptionCase> optionCases() {
    // fixed and fixedSteps are the shared static IPv4 part: address and mask, with the gateway
    // field set to nullopt because no --gateway is given.
    const QStringList fixed = {"--ip", "10.42.0.50", "--mask", "255.255.255.0"};
    const std::vector<Step> fixedSteps = {click(Button::Ipv4Static), address(Field::Address, kIp),
                                          address(Field::Mask, kMask),
                                          address(Field::Gateway, std::nullopt)};
    // Takes its first list by value and appends the second, so the shared lists stay unchanged;
    // nested calls append from left to right.
    auto with = [](std::vector<Step> a, const std::vector<Step>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Step> dhcp = {click(Button::Ipv4Dhcp)};
    // --ipv6 2001:db8::50/64 is entered as address text and prefix 64; with no --ipv6-gateway the
    // gateway text is empty.
    const std::vector<Step> fixedV6 = {click(Button::Ipv6Static),
                                       text(Field::Ipv6Address, "2001:db8::50"), prefix(64),
                                       text(Field::Ipv6Gateway, "")};
    // --ipv6-dns with one address: manual IPv6 DNS, first server set, second empty.
    const std::vector<Step> manualV6Dns = {click(Button::Ipv6DnsManual),
                                           text(Field::Ipv6Dns1, "2001:db8::53"),
                                           text(Field::Ipv6Dns2, "")};
    return {
        {"--dhcp", {"--dhcp"}, dhcp},
        {"--dhcp --dns-auto", {"--dhcp", "--dns-auto"}, with(dhcp, {click(Button::DnsAuto)})},
        {"--dhcp --dns A --dns B",
         {"--dhcp", "--dns", "10.42.0.53", "--dns", "10.42.0.54"},
         with(dhcp, {click(Button::DnsManual), address(Field::Dns1, kDns1),
                     address(Field::Dns2, kDns2)})},
        {"--dhcp --dns A",
         {"--dhcp", "--dns", "10.42.0.53"},
         with(dhcp, {click(Button::DnsManual), address(Field::Dns1, kDns1),
                     address(Field::Dns2, std::nullopt)})},
        {"--dhcp --dns 255.255.255.255",
         {"--dhcp", "--dns", "255.255.255.255"},
         with(dhcp, {click(Button::DnsManual), address(Field::Dns1, 0xFFFFFFFFu),
                     address(Field::Dns2, std::nullopt)})},
        {"--ip --mask --gateway",
         fixed + QStringList{"--gateway", "10.42.0.254"},
         {click(Button::Ipv4Static), address(Field::Address, kIp), address(Field::Mask, kMask),
          address(Field::Gateway, kGateway)}},
        {"--ip --mask", fixed, fixedSteps},
        {"--ip without --mask",
         {"--ip", "10.42.0.50"},
         {click(Button::Ipv4Static), address(Field::Address, kIp),
          address(Field::Mask, std::nullopt), address(Field::Gateway, std::nullopt)}},
        {"--ip 0.0.0.0",
         {"--ip", "0.0.0.0", "--mask", "255.255.255.0"},
         {click(Button::Ipv4Static), address(Field::Address, 0), address(Field::Mask, kMask),
          address(Field::Gateway, std::nullopt)}},
        {"--ip --mask --dns-auto", fixed + QStringList{"--dns-auto"},
         with(fixedSteps, {click(Button::DnsAuto)})},
        {"--ip --mask --dns A", fixed + QStringList{"--dns", "10.42.0.53"},
         with(fixedSteps, {click(Button::DnsManual), address(Field::Dns1, kDns1),
                           address(Field::Dns2, std::nullopt)})},
        {"--auto", {"--auto"}, {click(Button::Ipv4Auto)}},
        {"--auto --dns-auto",
         {"--auto", "--dns-auto"},
         {click(Button::Ipv4Auto), click(Button::DnsAuto)}},
        {"--auto --dns A",
         {"--auto", "--dns", "10.42.0.53"},
         {click(Button::Ipv4Auto), click(Button::DnsManual), address(Field::Dns1, kDns1),
          address(Field::Dns2, std::nullopt)}},
        {"--dhcp --ipv6-dhcp", {"--dhcp", "--ipv6-dhcp"}, with(dhcp, {click(Button::Ipv6Dhcp)})},
        {"--dhcp --ipv6 --ipv6-gateway",
         {"--dhcp", "--ipv6", "2001:db8::50/64", "--ipv6-gateway", "2001:db8::1"},
         with(dhcp, {click(Button::Ipv6Static), text(Field::Ipv6Address, "2001:db8::50"),
                     prefix(64), text(Field::Ipv6Gateway, "2001:db8::1")})},
        {"--dhcp --ipv6", {"--dhcp", "--ipv6", "2001:db8::50/64"}, with(dhcp, fixedV6)},
        {"--dhcp --ipv6 with a bad gateway",
         {"--dhcp", "--ipv6", "2001:db8::50/64", "--ipv6-gateway", "x"},
         with(dhcp, {click(Button::Ipv6Static), text(Field::Ipv6Address, "2001:db8::50"),
                     prefix(64), text(Field::Ipv6Gateway, "x")})},
        {"--dhcp --ipv6-dhcp --ipv6-dns-auto",
         {"--dhcp", "--ipv6-dhcp", "--ipv6-dns-auto"},
         with(dhcp, {click(Button::Ipv6Dhcp), click(Button::Ipv6DnsAuto)})},
        {"--dhcp --ipv6-dns-auto",
         {"--dhcp", "--ipv6-dns-auto"},
         with(dhcp, {click(Button::Ipv6DnsAuto)})},
        {"--dhcp --ipv6 --ipv6-dns-auto",
         {"--dhcp", "--ipv6", "2001:db8::50/64", "--ipv6-dns-auto"},
         with(with(dhcp, fixedV6), {click(Button::Ipv6DnsAuto)})},
        {"--dhcp --ipv6-dns A", {"--dhcp", "--ipv6-dns", "2001:db8::53"}, with(dhcp, manualV6Dns)},
        {"--ip --mask --dns A --ipv6 --ipv6-dns A",
         fixed + QStringList{"--dns", "10.42.0.53", "--ipv6", "2001:db8::50/64", "--ipv6-dns",
                             "2001:db8::53"},
         with(with(with(fixedSteps, {click(Button::DnsManual), address(Field::Dns1, kDns1),
                                     address(Field::Dns2, std::nullopt)}),
                   fixedV6),
              manualV6Dns)},
        {"--auto --ipv6-dhcp --ipv6-dns-auto",
         {"--auto", "--ipv6-dhcp", "--ipv6-dns-auto"},
         {click(Button::Ipv4Auto), click(Button::Ipv6Dhcp), click(Button::Ipv6DnsAuto)}},
    };
}

// Bits of the record's flags dimension.
enum : unsigned {
    // kDhcp goes to DhcpEnabled, the next three bits to Flags, and kLongPrefix to the prefix
    // length.
    kDhcp = 1,
    kDnsAuto = 2,
    kIpv6 = 4,
    kIpv6Dhcp = 8,
    kIpv6DnsAuto = 16,
    kLongPrefix = 32,  // a prefix length above 128, which the panel shows as 128
    // 2 to the 6th: one past the largest value of the six bits above, so looping over 0..63 covers
    // every combination.
    kFlagCombinations = 64,
};

// Builds a device record of the given kind and Auto mode; bits picks the flags as above, and every
// other value is fixed.
inline DEVICE_INFO record(std::uint8_t kind, std::uint8_t autoMode, unsigned bits,
                          bool locked = false) {
    // Zeroed first, so fields not set below, such as Ipv6Dns2, stay zero.
    DEVICE_INFO d{};
    const std::uint8_t mac[6] = {0x02, 0, 0, 0, 0, 0x09};
    std::memcpy(d.Mac, mac, 6);
    UnpackIpv4(0x0A2A0009u, d.IpAddress);
    UnpackIpv4(0xFFFF0000u, d.SubnetMask);
    UnpackIpv4(0x0A2A0001u, d.Gateway);
    UnpackIpv4(0x0A2A0002u, d.Dns1);
    UnpackIpv4(0x08080808u, d.Dns2);
    d.Kind = kind;
    d.AutoMode = autoMode;
    // Locked is only ever 1 or 0.
    d.Locked = locked ? 1 : 0;
    d.DhcpEnabled = (bits & kDhcp) != 0 ? 1 : 0;
    // Each set bit becomes one flag; for bits 7, kDhcp sets DhcpEnabled and Flags gets
    // FLAG_IPV4_DNS_AUTO | FLAG_IPV6.
    d.Flags = static_cast<std::uint8_t>(((bits & kDnsAuto) != 0 ? FLAG_IPV4_DNS_AUTO : 0) |
                                        ((bits & kIpv6) != 0 ? FLAG_IPV6 : 0) |
                                        ((bits & kIpv6Dhcp) != 0 ? FLAG_IPV6_DHCP : 0) |
                                        ((bits & kIpv6DnsAuto) != 0 ? FLAG_IPV6_DNS_AUTO : 0));
    // This is 2001:db8::9; the gateway and first IPv6 DNS copy it and change only the last byte,
    // to 2001:db8::1 and 2001:db8::2.
    const std::uint8_t v6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x09};
    std::memcpy(d.Ipv6Address, v6, 16);
    // 200 stands for a length above 128.
    d.Ipv6PrefixLength = (bits & kLongPrefix) != 0 ? 200 : 64;
    std::memcpy(d.Ipv6Gateway, v6, 16);
    d.Ipv6Gateway[15] = 0x01;
    std::memcpy(d.Ipv6Dns1, v6, 16);
    d.Ipv6Dns1[15] = 0x02;
    return d;
}

}  // namespace netvane::testing
