/*
 * Checks how set-IP requests are laid out for each device kind and how acknowledgements are
 * classified. Helpers build a zeroed DEVICE_INFO with a fixed MAC and an IP_SETTINGS filled with
 * static IPv4 and IPv6 addresses. Each test passes them to BuildSetIpRequest and compares whole
 * datagrams, single bytes or the destination port, expecting the checksum as the final byte.
 * ReadSetIpAck is fed hand-made acknowledgements, with and without a selected device, to cover the
 * Result, Ignored and Corrupt outcomes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "protocol/SetIp.h"
#include "tests/protocol/Datagrams.h"

namespace netvane {
namespace {

using testing::Bytes;

// Zeroes the whole record first so any field the builder reads is predictable. The MAC equals the
// MAC macro below, which the golden rows and the acknowledgement tests rely on.
DEVICE_INFO device(std::uint8_t kind) {
    DEVICE_INFO d;
    std::memset(&d, 0, sizeof d);
    const std::uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    std::memcpy(d.Mac, mac, 6);
    d.Kind = kind;
    return d;
}

// Leaves Ipv4Mode and ConfigFlags for the caller to set. The IPv6 values come from testing::V6 and
// must equal the bytes the V6 macro spells out, or the IPv6 golden rows fail.
IP_SETTINGS staticSettings() {
    IP_SETTINGS s;
    const std::uint8_t ip[4] = {192, 168, 1, 10}, gw[4] = {192, 168, 1, 1},
                       mask[4] = {255, 255, 255, 0}, dns1[4] = {192, 168, 1, 2},
                       dns2[4] = {192, 168, 1, 3};
    std::memcpy(s.IpAddress, ip, 4);
    std::memcpy(s.Gateway, gw, 4);
    std::memcpy(s.SubnetMask, mask, 4);
    std::memcpy(s.Dns1, dns1, 4);
    std::memcpy(s.Dns2, dns2, 4);
    const testing::Ipv6 v6 = testing::V6(0x10), v6gw = testing::V6(0x01),
                        v6dns1 = testing::V6(0x02), v6dns2 = testing::V6(0x03);
    std::memcpy(s.Ipv6Address, v6.data(), 16);
    std::memcpy(s.Ipv6Gateway, v6gw.data(), 16);
    std::memcpy(s.Ipv6Dns1, v6dns1.data(), 16);
    std::memcpy(s.Ipv6Dns2, v6dns2.data(), 16);
    s.Ipv6PrefixLength = 64;
    return s;
}

// Copies only the first Length bytes, so buffer contents past the built request never take part in
// a comparison.
Bytes bytesOf(const SetIpRequest& r) {
    return Bytes(r.Bytes, r.Bytes + r.Length);
}

// Appends the checksum (sum of every byte so far) as the last byte.
Bytes closed(Bytes b) {
    b.push_back(testing::Sum(b));
    return b;
}

#define MAC 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E
// From here on V6 is a function-like macro, so any later testing::V6(...) call would be expanded
// by it. The helpers above use the function before the macro exists.
#define V6(last) 0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, last

// Sizes follow from the rows. B4 is 4 + 6 + 12 + 1 bytes plus the checksum, 24 in all. B6 puts its
// flags at byte 30 and its checksum at byte 96, 97 bytes. A shifts everything by its reserved byte
// 10 and adds an IPv6 flags byte at 97, so its checksum lands at 98 and it is 99 bytes.
TEST(SetIpRequest, GoldenBytesPerLayout) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::uint8_t ipv4Mode, configFlags;
        bool addresses;
        Bytes expected;  // without the checksum byte
        std::uint16_t port;
    };
    // clang-format off
    const Case cases[] = {
        {"B4, DHCP", KIND_B4, IPV4_DHCP, CFG_DHCP, false,
         {0xFF, 0xFF, 0x49, 0x50,   // marker, CMD_SETIP_B4
          MAC,                      // device MAC
          0, 0, 0, 0,               // address
          0, 0, 0, 0,               // gateway
          0, 0, 0, 0,               // mask
          0x01},                    // Ipv4Mode DHCP
         PORT_B},
        {"B4, Auto", KIND_B4, IPV4_AUTO, CFG_AUTO, false,
         {0xFF, 0xFF, 0x49, 0x50, MAC,
          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          0x02},                    // Ipv4Mode Auto
         PORT_B},
        {"B4, static", KIND_B4, IPV4_STATIC, 0, true,
         {0xFF, 0xFF, 0x49, 0x50, MAC,
          0xC0, 0xA8, 0x01, 0x0A,   // address 192.168.1.10
          0xC0, 0xA8, 0x01, 0x01,   // gateway before mask in this layout
          0xFF, 0xFF, 0xFF, 0x00,   // mask
          0x00},                    // Ipv4Mode static
         PORT_B},
        {"B6, static with DNS and IPv6", KIND_B6, IPV4_STATIC, CFG_IPV6_DHCP, true,
         {0xFF, 0xFF, 0x49, 0x41,   // marker, CMD_SETIP_B6
          MAC,
          0xC0, 0xA8, 0x01, 0x0A,   // address
          0xFF, 0xFF, 0xFF, 0x00,   // mask before gateway here
          0xC0, 0xA8, 0x01, 0x01,   // gateway
          0xC0, 0xA8, 0x01, 0x02,   // DNS 1
          0xC0, 0xA8, 0x01, 0x03,   // DNS 2
          0x08,                     // ConfigFlags whole
          V6(0x10),                 // IPv6 address
          64,                       // prefix length at byte 47
          V6(0x01),                 // IPv6 gateway
          V6(0x02),                 // IPv6 DNS 1
          V6(0x03)},                // IPv6 DNS 2
         PORT_B},
        {"A, static with DNS and IPv6", KIND_A, IPV4_STATIC, CFG_DNS_AUTO | CFG_IPV6_DNS_AUTO, true,
         {0xFF, 0xFF, 0x59, 0x47,   // marker, CMD_SETIP_A
          MAC,
          0x00,                     // always zero
          0xC0, 0xA8, 0x01, 0x0A,   // address
          0xFF, 0xFF, 0xFF, 0x00,   // mask
          0xC0, 0xA8, 0x01, 0x01,   // gateway
          0xC0, 0xA8, 0x01, 0x02,   // DNS 1
          0xC0, 0xA8, 0x01, 0x03,   // DNS 2
          0x01,                     // IPv4 flags: DNS automatic
          V6(0x10),                 // IPv6 address
          64,                       // prefix length at byte 48
          V6(0x01),                 // IPv6 gateway
          V6(0x02),                 // IPv6 DNS 1
          V6(0x03),                 // IPv6 DNS 2
          0x01},                    // IPv6 flags: IPv6 DNS automatic
         PORT_A},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The DHCP and Auto rows use a value-initialized IP_SETTINGS, so every address byte in
        // their expected output is zero. Only the static rows load real addresses.
        IP_SETTINGS s = c.addresses ? staticSettings() : IP_SETTINGS{};
        // In these rows Ipv4Mode appears only in the B4 layout, at byte 22, while B6 and A carry
        // ConfigFlags instead.
        s.Ipv4Mode = c.ipv4Mode;
        s.ConfigFlags = c.configFlags;
        const SetIpRequest r = BuildSetIpRequest(device(c.kind), s);
        EXPECT_EQ(bytesOf(r), closed(c.expected));
        EXPECT_EQ(r.Port, c.port);
    }
}

// Layout A splits ConfigFlags across byte 31 for IPv4 and byte 97 for IPv6. 0x1F leaves 0x03 in
// each, and CFG_AUTO (0x10) alone leaves both zero. B6 copies the flags unchanged into byte 30.
TEST(SetIpRequest, ConfigFlagsPerLayout) {
    struct Case {
        const char* name;
        std::uint8_t kind, flags;
        int offset;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {"0x1F whole in B6 byte 30", KIND_B6, 0x1F, 30, 0x1F},
        {"0x1F: A byte 31 gets 0x03", KIND_A, 0x1F, 31, 0x03},
        {"0x1F: A byte 97 gets 0x03", KIND_A, 0x1F, 97, 0x03},
        {"0x10 alone: A byte 31 is 0", KIND_A, CFG_AUTO, 31, 0x00},
        {"0x10 alone: A byte 97 is 0", KIND_A, CFG_AUTO, 97, 0x00},
        {"0x10 alone in B6", KIND_B6, CFG_AUTO, 30, 0x10},
        {"IPv6 DHCP: A byte 97 bit 1", KIND_A, CFG_IPV6_DHCP, 97, 0x02},
        {"DHCP: A byte 31 bit 1", KIND_A, CFG_DHCP, 31, 0x02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IP_SETTINGS s;
        s.ConfigFlags = c.flags;
        const SetIpRequest r = BuildSetIpRequest(device(c.kind), s);
        EXPECT_EQ(r.Bytes[c.offset], c.expected);
        // Whatever the flags, the final byte must still equal the modulo-256 sum of every byte
        // before it.
        EXPECT_EQ(r.Bytes[r.Length - 1], PacketChecksum(r.Bytes, r.Length - 1));
    }
}

// These three kind values must each yield exactly the B6 request, with its size and port.
TEST(SetIpRequest, UnknownKindBuildsB6) {
    for (std::uint8_t kind : {std::uint8_t{3}, std::uint8_t{7}, std::uint8_t{0xFF}}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const IP_SETTINGS s = staticSettings();
        const SetIpRequest r = BuildSetIpRequest(device(kind), s);
        EXPECT_EQ(bytesOf(r), bytesOf(BuildSetIpRequest(device(KIND_B6), s)));
        EXPECT_EQ(r.Length, SETIP_B6_SIZE);
        EXPECT_EQ(r.Port, PORT_B);
    }
}

// Filling the MAC and IPv4 address with 0xFF and setting all five low flag bits shows that nothing
// spills into reserved byte 10 of layout A. That extra byte is why the prefix length sits at byte
// 48 in A but at byte 47 in B6.
TEST(SetIpRequest, ReservedByteOfLayoutAStaysZero) {
    IP_SETTINGS s = staticSettings();
    s.ConfigFlags = 0x1F;
    std::memset(s.IpAddress, 0xFF, 4);
    DEVICE_INFO d = device(KIND_A);
    std::memset(d.Mac, 0xFF, 6);
    const SetIpRequest r = BuildSetIpRequest(d, s);
    EXPECT_EQ(r.Bytes[10], 0x00);
    EXPECT_EQ(r.Bytes[48], 64);
    EXPECT_EQ(BuildSetIpRequest(device(KIND_B6), s).Bytes[47], 64);
}

TEST(SetIpAck, Outcomes) {
    // An acknowledgement here is 12 bytes: marker, code, the MAC at bytes 4 to 9, the result at
    // byte 10 and the checksum at byte 11.
    const std::array<std::uint8_t, 6> mine{MAC};
    const std::array<std::uint8_t, 6> other{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5F};
    struct Case {
        const char* name;
        Bytes ack;
        bool selected;
        AckOutcome outcome;
        std::uint8_t result;
    };
    // Flipping the low bit of byte 11 breaks only the checksum, leaving the code and MAC readable,
    // so the outcome depends on whose MAC it is.
    auto damaged = [](Bytes b) {
        b[11] ^= 0x01;
        return b;
    };
    auto cut = [](Bytes b, std::size_t n) {
        b.resize(n);
        return b;
    };
    Bytes longer = testing::Ack(RSP_SETIP_B, mine, 0);
    longer.push_back(0x77);  // bytes from 12 on are not looked at
    const Case cases[] = {
        {"result 0", testing::Ack(RSP_SETIP_B, mine, 0x00), true, AckOutcome::Result, 0},
        {"result 1", testing::Ack(RSP_SETIP_B, mine, 0x01), true, AckOutcome::Result, 1},
        {"result 0xFF", testing::Ack(RSP_SETIP_B, mine, 0xFF), true, AckOutcome::Result, 0xFF},
        {"family-A code read alike", testing::Ack(RSP_SETIP_A, mine, 0x00), true,
         AckOutcome::Result, 0},
        {"another device", testing::Ack(RSP_SETIP_B, other, 0x00), true, AckOutcome::Ignored, 0},
        {"nothing selected", testing::Ack(RSP_SETIP_B, mine, 0x00), false, AckOutcome::Ignored, 0},
        // Only the configured device's own damaged answer is corrupt; anyone else's damaged or
        // short datagram must not decide the run.
        {"wrong checksum from the device", damaged(testing::Ack(RSP_SETIP_B, mine, 0)), true,
         AckOutcome::Corrupt, 0},
        {"wrong checksum, family-A code", damaged(testing::Ack(RSP_SETIP_A, mine, 1)), true,
         AckOutcome::Corrupt, 0},
        {"wrong checksum with a foreign MAC", damaged(testing::Ack(RSP_SETIP_B, other, 0)), true,
         AckOutcome::Ignored, 0},
        {"wrong checksum with nothing selected", damaged(testing::Ack(RSP_SETIP_A, mine, 0)), false,
         AckOutcome::Ignored, 0},
        {"11 bytes", cut(testing::Ack(RSP_SETIP_B, mine, 0), 11), true, AckOutcome::Ignored, 0},
        {"header only", {0xFF, 0xFF, 0xC9, 0xD0}, true, AckOutcome::Ignored, 0},
        {"13 bytes", longer, true, AckOutcome::Result, 0},
    };
    // The selected device is B4, yet family-A acknowledgements still yield results, so the
    // acknowledgement's code family is not matched against the device kind.
    const DEVICE_INFO d = device(KIND_B4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passing nullptr models no device being configured. Then every datagram must come back
        // Ignored, even a damaged one carrying the right MAC.
        const AckReading reading =
            ReadSetIpAck(c.ack.data(), static_cast<int>(c.ack.size()), c.selected ? &d : nullptr);
        EXPECT_EQ(reading.Outcome, c.outcome);
        // Result carries meaning only for the Result outcome, so the other rows leave it
        // unchecked.
        if (c.outcome == AckOutcome::Result) {
            EXPECT_EQ(reading.Result, c.result);
        }
    }
}

}  // namespace
}  // namespace netvane
