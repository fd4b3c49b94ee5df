// The simulated devices, read back with the tool's own decoders: what a device sends must be
// what it was configured to be, and a configuration it accepts must show up after its restart.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "protocol/DiscoveryReply.h"
#include "protocol/Framing.h"
#include "protocol/SetIp.h"
#include "sim/DeviceModel.h"

namespace netvane::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t BROADCAST = 0xFFFFFFFF;
constexpr std::uint32_t TOOL_ADDRESS = 0x0A4D0001;  // 10.77.0.1
// Source port of the tool; replies addressed to the requester must come back to this port.
constexpr std::uint16_t TOOL_PORT = 40123;

// Builds an IPv4 address with a as the most significant byte; for example, Ip(10, 77, 0, 20) is
// 0x0A4D0014.
std::uint32_t Ip(int a, int b, int c, int d) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(b) << 16 |
           static_cast<std::uint32_t>(c) << 8 | static_cast<std::uint32_t>(d);
}

// Copies n bytes from p, so that fixed arrays compare and print as vectors.
Bytes Field(const std::uint8_t* p, int n) {
    return Bytes(p, p + n);
}

// Writes the listed bytes from index 0 and leaves the rest of the field as it was. The list must
// not be longer than N, since the index is not checked.
template <std::size_t N>
void Set(std::uint8_t (&field)[N], std::initializer_list<int> bytes) {
    std::size_t i = 0;
    for (int b : bytes)
        field[i++] = static_cast<std::uint8_t>(b);
}

// Sets field to 2001:db8:: with last as its final byte.
void SetV6(std::uint8_t (&field)[16], int last) {
    Set(field, {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, last});
}

DeviceConfig Config(std::uint8_t kind) {
    DeviceConfig c;
    c.kind = kind;
    Set(c.mac, {0x02, 0x4E, 0x00, 0x00, 0x00, 0x10 + kind});
    Set(c.ip, {10, 77, 0, 20});
    Set(c.gateway, {10, 77, 0, 1});
    Set(c.mask, {255, 255, 255, 0});
    c.model = kind == KIND_A ? "NV-A-300" : "NV-B-200";
    c.name = "lab-device";
    return c;
}

Bytes DiscoveryRequest(std::uint8_t kind) {
    Bytes request(DISCOVERY_REQUEST_SIZE);
    // Both B kinds share CMD_DISCOVER_B, and kind A uses its own command.
    BuildDiscoveryRequest(kind == KIND_A ? CMD_DISCOVER_A : CMD_DISCOVER_B, request.data());
    return request;
}

// The request comes from the tool's address and port and arrives on the device's own port, so only
// dst varies.
std::vector<Outgoing> Discover(Device& device, std::uint64_t now, std::uint32_t dst = BROADCAST) {
    const Bytes request = DiscoveryRequest(device.Config().kind);
    return device.Handle(now, request.data(), static_cast<int>(request.size()), TOOL_ADDRESS,
                         TOOL_PORT, dst, device.Port());
}

// Decodes a discovery reply as the tool does; fails the test when the tool would drop it.
DEVICE_INFO Decode(const Bytes& reply) {
    DEVICE_INFO info{};
    std::uint16_t code = 0;
    // The header code chooses between the family A and family B decoders.
    EXPECT_TRUE(ReadHeader(reply.data(), static_cast<int>(reply.size()), &code));
    bool ok = false;
    if (code == RSP_DISCOVER_A) {
        ok = DecodeDiscoverReplyA(reply.data(), static_cast<int>(reply.size()), info);
    } else {
        EXPECT_EQ(code, RSP_DISCOVER_B);
        ok = DecodeDiscoverReplyB(reply.data(), static_cast<int>(reply.size()), true, info);
    }
    EXPECT_TRUE(ok) << "the tool drops this reply";
    // The record is returned even when decoding failed, so a caller keeps running with the failure
    // already recorded.
    return info;
}

DEVICE_INFO DiscoverOne(Device& device, std::uint64_t now) {
    const std::vector<Outgoing> out = Discover(device, now);
    // Exactly one reply is expected. When there is none, an empty record is returned, so the test
    // goes on with the failure already counted.
    EXPECT_EQ(out.size(), 1u);
    return out.empty() ? DEVICE_INFO{} : Decode(out[0].bytes);
}

Bytes NameOf(const DEVICE_INFO& info, int n) {
    // The first n bytes of the decoded name, so a case can check the terminator as well as the
    // text.
    return Field(info.Name, n);
}

// ---- Discovery -------------------------------------------------------------------------------

struct ReplyCase {
    const char* name;
    // Adjusts a B6 base configuration, and may change its kind.
    std::function<void(DeviceConfig&)> configure;
    Bytes expectedName;  // DEVICE_INFO.Name as the tool decodes it, terminator included
};

TEST(SimDevice, DiscoveryReplyDecodesToTheConfiguredFields) {
    // The expected names show the decoding. B4 decodes to "N/A" whatever name is configured. In
    // the 8-bit form, the UTF-8 "\xC3\xA9" becomes the single byte 0xE9. A UTF-16 name decodes to
    // a 0x00 byte followed by little-endian code units and a two-byte zero terminator, so Omega's
    // unit 0x03A9 appears as A9 03. The Invalid form decodes to fixed text, and an empty kind-A
    // name decodes to two zero bytes.
    const ReplyCase cases[] = {
        {"B4 static", [](DeviceConfig& c) { c.kind = KIND_B4; }, {'N', '/', 'A', 0}},
        {"B4 DHCP, locked, Auto on and offered",
         [](DeviceConfig& c) {
             c.kind = KIND_B4;
             c.dhcp = true;
             c.locked = true;
             c.autoMode = AUTO_ON | AUTO_OFFERED;
         },
         {'N', '/', 'A', 0}},
        {"B6 Auto offered, 8-bit name with a Latin-1 letter",
         [](DeviceConfig& c) {
             c.kind = KIND_B6;
             c.autoMode = AUTO_OFFERED;
             c.name = "Caf\xC3\xA9";
         },
         {'C', 'a', 'f', 0xE9, 0}},
        {"B6 UTF-16 name with IPv6",
         [](DeviceConfig& c) {
             c.kind = KIND_B6;
             c.nameForm = NameForm::Utf16;
             c.name = "\xCE\xA9-\xE7\xBD\x91";  // Omega, '-', a CJK character
             c.flags = FLAG_IPV6 | FLAG_IPV6_DNS_AUTO;
             SetV6(c.ipv6, 0x20);
             c.prefix = 48;
             SetV6(c.ipv6Gateway, 0x01);
             Set(c.dns1, {10, 77, 0, 2});
             Set(c.dns2, {8, 8, 4, 4});
         },
         {0x00, 0xA9, 0x03, '-', 0x00, 0x51, 0x7F, 0x00, 0x00}},
        {"B6 invalid name",
         [](DeviceConfig& c) {
             c.kind = KIND_B6;
             c.nameForm = NameForm::Invalid;
         },
         Bytes{'I', 'n', 'v', 'a', 'l', 'i', 'd', ' ', 'D', 'e', 'v', 'i',
               'c', 'e', ' ', 'N', 'a', 'm', 'e', '!', '!', '!', 0}},
        {"A with IPv6, DHCP and every flag",
         [](DeviceConfig& c) {
             c.kind = KIND_A;
             c.dhcp = true;
             c.flags = FLAG_IPV4_DNS_AUTO | FLAG_IPV6_DNS_AUTO | FLAG_IPV6_DHCP | FLAG_IPV6;
             SetV6(c.ipv6, 0x30);
             SetV6(c.ipv6Gateway, 0x01);
             SetV6(c.ipv6Dns1, 0x02);
             SetV6(c.ipv6Dns2, 0x03);
             c.name = "rack-7";
         },
         {'r', 'a', 'c', 'k', '-', '7', 0}},
        {"A locked, UTF-16 name",
         [](DeviceConfig& c) {
             c.kind = KIND_A;
             c.locked = true;
             c.nameForm = NameForm::Utf16;
             c.name = "ab";
         },
         {0x00, 'a', 0x00, 'b', 0x00, 0x00, 0x00}},
        {"A empty name",
         [](DeviceConfig& c) {
             c.kind = KIND_A;
             c.name = "";
         },
         {0, 0}},
    };
    for (const ReplyCase& rc : cases) {
        SCOPED_TRACE(rc.name);
        DeviceConfig c = Config(KIND_B6);
        rc.configure(c);
        // The model is set again after configure, because configure may change the kind and the
        // model must match it.
        c.model = c.kind == KIND_A ? "NV-A-300" : "NV-B-200";
        Device device(c);
        const DEVICE_INFO info = DiscoverOne(device, 0);

        EXPECT_EQ(info.Kind, c.kind);
        EXPECT_EQ(Field(info.Mac, 6), Field(c.mac, 6));
        EXPECT_EQ(Field(info.IpAddress, 4), Field(c.ip, 4));
        EXPECT_EQ(Field(info.Gateway, 4), Field(c.gateway, 4));
        EXPECT_EQ(Field(info.SubnetMask, 4), Field(c.mask, 4));
        EXPECT_EQ(info.DhcpEnabled != 0, c.dhcp);
        EXPECT_EQ(info.Locked != 0, c.locked);
        EXPECT_EQ(info.AutoMode, c.autoMode);
        EXPECT_STREQ(reinterpret_cast<const char*>(info.Model), c.model.c_str());
        // Only as many bytes as expectedName holds are compared.
        EXPECT_EQ(NameOf(info, static_cast<int>(rc.expectedName.size())), rc.expectedName);
        // Only kinds B6 and A are checked for flags, DNS and IPv6.
        if (c.kind != KIND_B4) {
            EXPECT_EQ(info.Flags, c.flags);
            EXPECT_EQ(Field(info.Dns1, 4), Field(c.dns1, 4));
            EXPECT_EQ(Field(info.Dns2, 4), Field(c.dns2, 4));
            EXPECT_EQ(Field(info.Ipv6Address, 16), Field(c.ipv6, 16));
            EXPECT_EQ(info.Ipv6PrefixLength, c.prefix);
            EXPECT_EQ(Field(info.Ipv6Gateway, 16), Field(c.ipv6Gateway, 16));
            EXPECT_EQ(Field(info.Ipv6Dns1, 16), Field(c.ipv6Dns1, 16));
            EXPECT_EQ(Field(info.Ipv6Dns2, 16), Field(c.ipv6Dns2, 16));
        }
    }
}

TEST(SimDevice, ReplyLengthsFollowTheKind) {
    DeviceConfig c = Config(KIND_B4);
    // A B4 reply is 40 bytes whatever the name, since the name is not sent.
    EXPECT_EQ(Device(c).DiscoveryReply().size(), 40u);
    c.kind = KIND_B6;
    c.name = "abc";
    // A B6 reply is 115 bytes plus one byte per name byte: "abc" adds 3.
    EXPECT_EQ(Device(c).DiscoveryReply().size(), 115u + 3u);
    c.kind = KIND_A;
    // A kind-A reply is 147 bytes, plus the 3 name bytes, plus one byte more.
    EXPECT_EQ(Device(c).DiscoveryReply().size(), 147u + 3u + 1u);
}

TEST(SimDevice, FamilyATokenCarriesTheModelForAnyModelAndMac) {
    // Models whose first byte has its low three bits clear are the awkward ones for a token.
    const char* models[] = {"", "H", "P-10", "X9", "0abc", "NV-A-300", "123456789012345"};
    for (const char* model : models) {
        for (int m = 0; m < 16; ++m) {
            SCOPED_TRACE(std::string(model) + " / mac " + std::to_string(m));
            DeviceConfig c = Config(KIND_A);
            c.model = model;
            // m * 37 wraps in the uint8_t, for example 7 * 37 = 259 becomes 3, so the 16 values
            // spread over the byte range.
            c.mac[5] = static_cast<std::uint8_t>(m * 37);
            Device device(c);
            const Bytes reply = device.DiscoveryReply();
            DEVICE_INFO info{};
            // Only decodability is checked: the tool must accept the token for every model and
            // MAC.
            EXPECT_TRUE(DecodeDiscoverReplyA(reply.data(), static_cast<int>(reply.size()), info));
        }
    }
}

TEST(SimDevice, InvalidTokenIsDroppedByTheTool) {
    for (const char* model : {"NV-A-300", "", "x", "counterfeit"}) {
        SCOPED_TRACE(model);
        DeviceConfig c = Config(KIND_A);
        c.model = model;
        c.validToken = false;
        const Bytes reply = Device(c).DiscoveryReply();
        DEVICE_INFO info{};
        EXPECT_FALSE(DecodeDiscoverReplyA(reply.data(), static_cast<int>(reply.size()), info));
        // Well-formed otherwise: only the token is wrong.
        EXPECT_EQ(PacketChecksum(reply.data(), static_cast<int>(reply.size()) - 1), reply.back());
    }
}

// The reply comes from the configured device address, addressed to the requester, and carries the
// delay for the caller to apply.
TEST(SimDevice, AnswersGoToTheRequesterOrByBroadcastAfterTheDelay) {
    DeviceConfig c = Config(KIND_B6);
    c.replyDelayMs = 250;
    Device unicast(c);
    std::vector<Outgoing> out = Discover(unicast, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0].broadcast);
    EXPECT_EQ(out[0].address, TOOL_ADDRESS);
    EXPECT_EQ(out[0].port, TOOL_PORT);
    EXPECT_EQ(out[0].delayMs, 250u);
    EXPECT_EQ(out[0].source, Ip(10, 77, 0, 20));

    c.answerByBroadcast = true;
    Device broadcast(c);
    out = Discover(broadcast, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].broadcast);
    // A broadcast reply still goes to the requester's port.
    EXPECT_EQ(out[0].port, TOOL_PORT);
}

TEST(SimDevice, TakesOnlyRequestsOfItsFamilyAddressedToIt) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::uint16_t code;
        std::uint16_t port;
        std::uint32_t dst;
        bool answered;
    };
    const Case cases[] = {
        {"B broadcast", KIND_B6, CMD_DISCOVER_B, PORT_B, BROADCAST, true},
        {"B unicast to its address", KIND_B4, CMD_DISCOVER_B, PORT_B, Ip(10, 77, 0, 20), true},
        {"B subnet broadcast", KIND_B4, CMD_DISCOVER_B, PORT_B, Ip(10, 77, 0, 255), true},
        {"B unicast to another address", KIND_B6, CMD_DISCOVER_B, PORT_B, Ip(10, 77, 0, 21), false},
        {"B request on port A", KIND_B6, CMD_DISCOVER_B, PORT_A, BROADCAST, false},
        {"A request to a B device", KIND_B6, CMD_DISCOVER_A, PORT_B, BROADCAST, false},
        {"A broadcast", KIND_A, CMD_DISCOVER_A, PORT_A, BROADCAST, true},
        {"A unicast to another address", KIND_A, CMD_DISCOVER_A, PORT_A, Ip(10, 77, 0, 99), false},
        {"B request to an A device", KIND_A, CMD_DISCOVER_B, PORT_A, BROADCAST, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Device device(Config(k.kind));
        Bytes request(DISCOVERY_REQUEST_SIZE);
        BuildDiscoveryRequest(k.code, request.data());
        const auto out =
            device.Handle(0, request.data(), 5, TOOL_ADDRESS, TOOL_PORT, k.dst, k.port);
        EXPECT_EQ(out.size(), k.answered ? 1u : 0u);
    }
}

TEST(SimDevice, IgnoresDamagedAndForeignDatagrams) {
    Device device(Config(KIND_B6));
    Bytes request = DiscoveryRequest(KIND_B6);
    request[4] ^= 1;  // checksum
    EXPECT_TRUE(
        device.Handle(0, request.data(), 5, TOOL_ADDRESS, TOOL_PORT, BROADCAST, PORT_B).empty());
    // 0xFE where the other requests in this test start with 0xFF.
    const Bytes noMarker = {0xFE, 0xFF, 0x45, 0x4E, 0x90};
    EXPECT_TRUE(
        device.Handle(0, noMarker.data(), 5, TOOL_ADDRESS, TOOL_PORT, BROADCAST, PORT_B).empty());
    // One byte short of a request.
    const Bytes truncated = {0xFF, 0xFF, 0x45, 0x4E};
    EXPECT_TRUE(
        device.Handle(0, truncated.data(), 4, TOOL_ADDRESS, TOOL_PORT, BROADCAST, PORT_B).empty());
    // No data at all must be tolerated as well.
    EXPECT_TRUE(device.Handle(0, nullptr, 0, TOOL_ADDRESS, TOOL_PORT, BROADCAST, PORT_B).empty());
}

// ---- Configuration ---------------------------------------------------------------------------

constexpr std::uint64_t T0 = 10000;

// A configuration request built by the tool for a record decoded from the device's reply.
SetIpRequest RequestFor(Device& device, const IP_SETTINGS& settings) {
    // Discovers at time 0 and builds the request from the decoded record, so the request carries
    // whatever the tool read from the reply.
    const DEVICE_INFO info = DiscoverOne(device, 0);
    return BuildSetIpRequest(info, settings);
}

std::vector<Outgoing> Send(Device& device, std::uint64_t now, const SetIpRequest& request,
                           std::uint32_t dst = BROADCAST) {
    // request.Port is used as the port the datagram arrives on.
    return device.Handle(now, request.Bytes, request.Length, TOOL_ADDRESS, TOOL_PORT, dst,
                         request.Port);
}

// Every field differs from the values Config sets, so an applied setting is visible in the next
// reply.
IP_SETTINGS StaticSettings() {
    IP_SETTINGS s;
    s.Ipv4Mode = IPV4_STATIC;
    Set(s.IpAddress, {10, 77, 0, 99});
    Set(s.SubnetMask, {255, 255, 0, 0});
    Set(s.Gateway, {10, 77, 0, 254});
    Set(s.Dns1, {10, 77, 0, 53});
    Set(s.Dns2, {9, 9, 9, 9});
    SetV6(s.Ipv6Address, 0x99);
    s.Ipv6PrefixLength = 56;
    SetV6(s.Ipv6Gateway, 0xFE);
    SetV6(s.Ipv6Dns1, 0x53);
    SetV6(s.Ipv6Dns2, 0x54);
    return s;
}

TEST(SimDevice, AcknowledgesAsConfigured) {
    struct Case {
        const char* name;
        AckBehaviour ack;
        AckOutcome outcome;
        std::uint8_t result;
    };
    const Case cases[] = {
        {"accept", AckBehaviour::Accept, AckOutcome::Result, 0},
        {"refuse", AckBehaviour::Refuse, AckOutcome::Result, 7},
        {"damaged", AckBehaviour::Damaged, AckOutcome::Corrupt, 0},
    };
    // Each kind meets each acknowledgement behaviour, nine runs in all.
    for (std::uint8_t kind : {KIND_B4, KIND_B6, KIND_A}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + " kind " + std::to_string(kind));
            DeviceConfig c = Config(kind);
            c.ack = k.ack;
            c.refuseCode = 7;
            Device device(c);
            const DEVICE_INFO info = DiscoverOne(device, 0);
            const SetIpRequest request = BuildSetIpRequest(info, StaticSettings());
            const auto out = Send(device, T0, request);
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].address, TOOL_ADDRESS);
            EXPECT_EQ(out[0].port, TOOL_PORT);
            // Even a damaged acknowledgement keeps the full SETIP_ACK_SIZE length.
            ASSERT_EQ(out[0].bytes.size(), static_cast<std::size_t>(SETIP_ACK_SIZE));
            std::uint16_t code = 0;
            ASSERT_TRUE(ReadHeader(out[0].bytes.data(), SETIP_ACK_SIZE, &code));
            EXPECT_EQ(code, kind == KIND_A ? RSP_SETIP_A : RSP_SETIP_B);
            // ReadSetIpAck is given the record the request was built from.
            const AckReading reading = ReadSetIpAck(out[0].bytes.data(), SETIP_ACK_SIZE, &info);
            EXPECT_EQ(reading.Outcome, k.outcome);
            if (k.outcome == AckOutcome::Result) {
                EXPECT_EQ(reading.Result, k.result);
            }
            // Each request handled counts once, whatever the acknowledgement.
            EXPECT_EQ(device.SetIpRequestsSeen(), 1);
        }
    }
}

TEST(SimDevice, SilentDeviceCountsTheRequestAndSaysNothing) {
    for (std::uint8_t kind : {KIND_B4, KIND_B6, KIND_A}) {
        SCOPED_TRACE(static_cast<int>(kind));
        DeviceConfig c = Config(kind);
        c.ack = AckBehaviour::Silent;
        Device device(c);
        const SetIpRequest request = RequestFor(device, StaticSettings());
        EXPECT_TRUE(Send(device, T0, request).empty());
        // The repeated request is counted too, and stays unanswered.
        EXPECT_TRUE(Send(device, T0 + 500, request).empty());
        EXPECT_EQ(device.SetIpRequestsSeen(), 2);
    }
}

TEST(SimDevice, NewSettingsShowAfterTheRestartAndNotBefore) {
    for (std::uint8_t kind : {KIND_B4, KIND_B6, KIND_A}) {
        SCOPED_TRACE(static_cast<int>(kind));
        DeviceConfig c = Config(kind);
        c.restartDelayMs = 2000;
        Device device(c);
        const SetIpRequest request = RequestFor(device, StaticSettings());
        ASSERT_EQ(Send(device, T0, request).size(), 1u);

        // While it restarts, the device answers no discovery, up to 1999 ms after the request.
        EXPECT_TRUE(Discover(device, T0).empty());
        EXPECT_TRUE(Discover(device, T0 + 1999).empty());
        const DEVICE_INFO after = DiscoverOne(device, T0 + 2000);
        const IP_SETTINGS s = StaticSettings();
        EXPECT_EQ(Field(after.IpAddress, 4), Field(s.IpAddress, 4));
        EXPECT_EQ(Field(after.SubnetMask, 4), Field(s.SubnetMask, 4));
        EXPECT_EQ(Field(after.Gateway, 4), Field(s.Gateway, 4));
        EXPECT_EQ(after.DhcpEnabled, 0);
        if (kind != KIND_B4) {
            EXPECT_EQ(Field(after.Dns1, 4), Field(s.Dns1, 4));
            EXPECT_EQ(Field(after.Dns2, 4), Field(s.Dns2, 4));
            EXPECT_EQ(Field(after.Ipv6Address, 16), Field(s.Ipv6Address, 16));
            EXPECT_EQ(after.Ipv6PrefixLength, 56);
            EXPECT_EQ(Field(after.Ipv6Gateway, 16), Field(s.Ipv6Gateway, 16));
            EXPECT_EQ(Field(after.Ipv6Dns2, 16), Field(s.Ipv6Dns2, 16));
        }
        // Now at its new address: a unicast to the old one goes unanswered.
        EXPECT_TRUE(Discover(device, T0 + 3000, Ip(10, 77, 0, 20)).empty());
        EXPECT_EQ(Discover(device, T0 + 3000, Ip(10, 77, 0, 99)).size(), 1u);
    }
}

TEST(SimDevice, ModesAndFlagsOfTheRequestAreApplied) {
    struct Case {
        const char* name;
        // kind of the device and the mode and flags sent; then the DhcpEnabled, AutoMode and Flags
        // expected in the next reply, and whether the original address stays.
        std::uint8_t kind;
        std::uint8_t ipv4Mode;
        std::uint8_t configFlags;
        std::uint8_t dhcp;
        std::uint8_t autoMode;
        std::uint8_t flags;  // expected Flags (B6 and A)
        bool addressKept;
    };
    // The device starts with Auto offered (B) and IPv6, static everything.
    const Case cases[] = {
        {"B4 DHCP", KIND_B4, IPV4_DHCP, 0, 1, AUTO_OFFERED, 0, true},
        {"B4 Auto", KIND_B4, IPV4_AUTO, 0, 0, AUTO_OFFERED | AUTO_ON, 0, true},
        {"B6 DHCP, DNS automatic", KIND_B6, IPV4_DHCP, CFG_DHCP | CFG_DNS_AUTO, 1, AUTO_OFFERED,
         FLAG_IPV6 | FLAG_IPV4_DNS_AUTO, true},
        {"B6 Auto, IPv6 by DHCP", KIND_B6, IPV4_AUTO, CFG_AUTO | CFG_IPV6_DHCP | CFG_IPV6_DNS_AUTO,
         0, AUTO_OFFERED | AUTO_ON, FLAG_IPV6 | FLAG_IPV6_DHCP | FLAG_IPV6_DNS_AUTO, true},
        {"B6 static", KIND_B6, IPV4_STATIC, 0, 0, AUTO_OFFERED, FLAG_IPV6, false},
        {"A DHCP everywhere", KIND_A, IPV4_DHCP, 0x0F, 1, 0, 0x0F, true},
        {"A static, IPv6 DNS automatic", KIND_A, IPV4_STATIC, CFG_IPV6_DNS_AUTO, 0, 0,
         FLAG_IPV6 | FLAG_IPV6_DNS_AUTO, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DeviceConfig c = Config(k.kind);
        // Kind A has no Auto mode, so autoMode is set only for the B kinds.
        if (k.kind != KIND_A)
            c.autoMode = AUTO_OFFERED;
        c.flags = FLAG_IPV6;
        // With no restart delay, a discovery at T0 already shows the new settings.
        c.restartDelayMs = 0;
        Device device(c);
        IP_SETTINGS s = StaticSettings();
        s.Ipv4Mode = k.ipv4Mode;
        s.ConfigFlags = k.configFlags;
        ASSERT_EQ(Send(device, T0, RequestFor(device, s)).size(), 1u);
        const DEVICE_INFO after = DiscoverOne(device, T0);
        EXPECT_EQ(after.DhcpEnabled, k.dhcp);
        EXPECT_EQ(after.AutoMode, k.autoMode);
        if (k.kind != KIND_B4) {
            EXPECT_EQ(after.Flags, k.flags);
        }
        const Bytes expected = k.addressKept ? Field(c.ip, 4) : Bytes{10, 77, 0, 99};
        EXPECT_EQ(Field(after.IpAddress, 4), expected);
    }
}

TEST(SimDevice, RepeatedRequestWhileRestartingIsAcknowledgedAgain) {
    DeviceConfig c = Config(KIND_B6);
    c.restartDelayMs = 2000;
    Device device(c);
    const DEVICE_INFO info = DiscoverOne(device, 0);
    const SetIpRequest request = BuildSetIpRequest(info, StaticSettings());
    ASSERT_EQ(Send(device, T0, request).size(), 1u);
    // The tool's third attempt goes to the address it knows: the old one.
    const auto again = Send(device, T0 + 1500, request, Ip(10, 77, 0, 20));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(ReadSetIpAck(again[0].bytes.data(), SETIP_ACK_SIZE, &info).Outcome,
              AckOutcome::Result);
    EXPECT_EQ(device.SetIpRequestsSeen(), 2);
    // The first request started the restart at T0. The repeat at T0 + 1500 does not push it back,
    // since the new address shows at T0 + 2000 and not 2000 ms after the repeat.
    EXPECT_TRUE(Discover(device, T0 + 1999).empty());
    EXPECT_EQ(Field(DiscoverOne(device, T0 + 2000).IpAddress, 4), (Bytes{10, 77, 0, 99}));
}

TEST(SimDevice, RefusedOrDamagedRequestChangesNothing) {
    for (AckBehaviour ack : {AckBehaviour::Refuse, AckBehaviour::Damaged, AckBehaviour::Silent}) {
        SCOPED_TRACE(static_cast<int>(ack));
        DeviceConfig c = Config(KIND_A);
        c.ack = ack;
        Device device(c);
        Send(device, T0, RequestFor(device, StaticSettings()));
        // A discovery answered 1 ms after the request shows that no restart began.
        const DEVICE_INFO after = DiscoverOne(device, T0 + 1);  // no restart either
        EXPECT_EQ(Field(after.IpAddress, 4), Field(c.ip, 4));
    }
}

TEST(SimDevice, ConfigurationRequestsForOthersAreIgnored) {
    DeviceConfig c = Config(KIND_B6);
    Device device(c);
    // The decoded record is the base from which the foreign requests below are built.
    DEVICE_INFO info = DiscoverOne(device, 0);

    DEVICE_INFO other = info;
    // One MAC bit differs, so the request names another device.
    other.Mac[5] ^= 0x01;
    EXPECT_TRUE(Send(device, T0, BuildSetIpRequest(other, StaticSettings())).empty());

    DEVICE_INFO asB4 = info;  // the layout of another kind
    asB4.Kind = KIND_B4;
    EXPECT_TRUE(Send(device, T0, BuildSetIpRequest(asB4, StaticSettings())).empty());

    SetIpRequest damaged = BuildSetIpRequest(info, StaticSettings());
    // Corrupts the last byte of the request.
    damaged.Bytes[damaged.Length - 1] ^= 0x01;
    EXPECT_TRUE(Send(device, T0, damaged).empty());

    const SetIpRequest good = BuildSetIpRequest(info, StaticSettings());
    EXPECT_TRUE(Send(device, T0, good, Ip(10, 77, 0, 21)).empty());  // unicast to another
    // None of the four requests above was counted.
    EXPECT_EQ(device.SetIpRequestsSeen(), 0);
    EXPECT_EQ(Send(device, T0, good, Ip(10, 77, 0, 20)).size(), 1u);
    EXPECT_EQ(device.SetIpRequestsSeen(), 1);
}

// ---- Sets --------------------------------------------------------------------------------------

TEST(SimDeviceSet, BroadcastReachesEveryDeviceOfTheFamily) {
    DeviceSet set;
    set.Generate(KIND_B4, 3, Ip(10, 77, 0, 10), 1);
    set.Generate(KIND_B6, 4, Ip(10, 77, 0, 20), 2);
    set.Generate(KIND_A, 5, Ip(10, 77, 0, 30), 3);
    const Bytes b = DiscoveryRequest(KIND_B6);
    const Bytes a = DiscoveryRequest(KIND_A);
    // One B broadcast reaches both B kinds, 3 + 4 = 7 replies, and the set returns them all
    // together.
    EXPECT_EQ(set.Handle(0, b.data(), 5, TOOL_ADDRESS, TOOL_PORT, BROADCAST, PORT_B).size(), 7u);
    EXPECT_EQ(set.Handle(0, a.data(), 5, TOOL_ADDRESS, TOOL_PORT, BROADCAST, PORT_A).size(), 5u);
    EXPECT_EQ(set.Handle(0, b.data(), 5, TOOL_ADDRESS, TOOL_PORT, Ip(10, 77, 0, 22), PORT_B).size(),
              1u);
}

TEST(SimDeviceSet, GeneratedDevicesAreDistinctAndDecode) {
    DeviceSet set;
    set.Generate(KIND_B6, 300, Ip(10, 77, 1, 1), 2);
    set.Generate(KIND_A, 10, Ip(10, 77, 3, 1), 3);
    set.Generate(KIND_B4, 10, Ip(10, 77, 4, 1), 1);
    std::set<Bytes> macs;
    for (std::size_t i = 0; i < set.Devices().size(); ++i) {
        Device& d = set.Devices()[i];
        const DEVICE_INFO info = Decode(d.DiscoveryReply());
        macs.insert(Field(info.Mac, 6));
    }
    // All 320 MACs must be distinct, across kinds as well.
    EXPECT_EQ(macs.size(), set.Devices().size());

    const DeviceConfig& seventh = set.Devices()[6].Config();
    EXPECT_EQ(seventh.name, "b6-device-007");
    EXPECT_EQ(Field(seventh.ip, 4), (Bytes{10, 77, 1, 7}));
    const DeviceConfig& last = set.Devices()[299].Config();
    // Consecutive across the /24 boundary, without 10.77.1.255 and 10.77.2.0.
    EXPECT_EQ(Field(last.ip, 4), (Bytes{10, 77, 2, 46}));
    EXPECT_EQ(set.Devices()[300].Config().name, "a-device-001");
}

TEST(SimDeviceSet, GeneratedAddressesLeaveOutTheNetworkAndBroadcastAddresses) {
    struct Case {
        const char* name;
        std::uint32_t first;
        int count;
        std::vector<Bytes> addresses;  // the last ones taken, in order
        std::uint32_t next;
    };
    const Case cases[] = {
        {"up to the end of a /24",
         Ip(10, 77, 0, 253),
         2,
         {{10, 77, 0, 253}, {10, 77, 0, 254}},
         Ip(10, 77, 1, 1)},
        {"over the end of a /24",
         Ip(10, 77, 0, 254),
         2,
         {{10, 77, 0, 254}, {10, 77, 1, 1}},
         Ip(10, 77, 1, 2)},
        {"starting at a broadcast address",
         Ip(10, 77, 0, 255),
         1,
         {{10, 77, 1, 1}},
         Ip(10, 77, 1, 2)},
        {"starting at a network address", Ip(10, 77, 1, 0), 1, {{10, 77, 1, 1}}, Ip(10, 77, 1, 2)},
        {"none", Ip(10, 77, 0, 255), 0, {}, Ip(10, 77, 1, 1)},
        {"over two boundaries",
         Ip(10, 77, 0, 1),
         510,
         {{10, 77, 1, 254}, {10, 77, 2, 1}, {10, 77, 2, 2}},
         Ip(10, 77, 2, 3)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DeviceSet set;
        EXPECT_EQ(set.Generate(KIND_B6, k.count, k.first, 2), k.next);
        ASSERT_EQ(set.Devices().size(), static_cast<std::size_t>(k.count));
        for (const Device& d : set.Devices()) {
            const std::uint8_t low = d.Config().ip[3];
            EXPECT_TRUE(low != 0 && low != 255)
                << static_cast<int>(d.Config().ip[2]) << "." << int(low);
            // The gateway shares the first three bytes of the device's own address.
            EXPECT_EQ(Field(d.Config().gateway, 3), Field(d.Config().ip, 3));
        }
        for (std::size_t i = 0; i < k.addresses.size(); ++i) {
            // Maps the expected tail onto the last devices of the set.
            const std::size_t at = set.Devices().size() - k.addresses.size() + i;
            EXPECT_EQ(Field(set.Devices()[at].Config().ip, 4), k.addresses[i]);
        }
    }
}

}  // namespace
}  // namespace netvane::sim
