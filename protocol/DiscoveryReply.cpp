#include "protocol/DiscoveryReply.h"

#include <cstring>

#include "protocol/ByteView.h"
#include "protocol/DeviceToken.h"

namespace netvane {

namespace {

// RSP_DISCOVER_B. The short form ends with the checksum at byte 39; the long form keeps that
// checksum (it covers bytes 0-38 only) and appends the DNS/IPv6 block and the name.
namespace replyB {
constexpr int MAC = 4;            // 6 bytes
constexpr int IP_ADDRESS = 10;    // 4 bytes, network order
constexpr int GATEWAY = 14;       // 4 bytes (gateway before mask in this family)
constexpr int SUBNET_MASK = 18;   // 4 bytes
constexpr int MODE = 22;          // bit 0 DHCP, bit 1 locked, bits 2-5 zero, bits 6-7 AutoMode
constexpr int MODEL = 23;         // 16 bytes, not necessarily zero-terminated
constexpr int CHECKSUM = 39;      // sum of bytes 0-38
constexpr int FLAGS = 40;         // long form from here on: Flags, the whole byte
constexpr int DNS1 = 41;          // 4 bytes
constexpr int DNS2 = 45;          // 4 bytes
constexpr int IPV6_ADDRESS = 49;  // 16 bytes
constexpr int IPV6_PREFIX = 65;   // 1 byte
constexpr int IPV6_GATEWAY = 66;  // 16 bytes
constexpr int IPV6_DNS1 = 82;     // 16 bytes
constexpr int IPV6_DNS2 = 98;     // 16 bytes
constexpr int NAME_LENGTH = 114;  // L, 0-255
constexpr int NAME_AREA = 115;    // L bytes
constexpr std::uint8_t MODE_DHCP = 0x01;
constexpr std::uint8_t MODE_LOCKED = 0x02;
constexpr std::uint8_t MODE_RESERVED = 0x3C;  // a reply with any of these set is dropped
constexpr int MODE_AUTO_SHIFT = 6;
static_assert(MODEL + 16 == CHECKSUM, "model field runs up to the checksum");
static_assert(CHECKSUM + 1 == RSP_DISCOVER_B_SHORT_SIZE, "short form ends with its checksum");
static_assert(IPV6_DNS2 + 16 == NAME_LENGTH, "IPv6 block ends before the name length");
}  // namespace replyB

// RSP_DISCOVER_A. The checksum is the last byte, over every byte before it.
namespace replyA {
constexpr int MAC = 4;            // 6 bytes
constexpr int MODEL = 10;         // 16 bytes; also the text the token must carry
constexpr int TOKEN = 26;         // TOKEN_SIZE bytes, scrambled
constexpr int ACCESS = 58;        // bit 0: may be configured (Locked is its inverse)
constexpr int IP_ADDRESS = 59;    // 4 bytes
constexpr int SUBNET_MASK = 63;   // 4 bytes (mask before gateway in this family)
constexpr int GATEWAY = 67;       // 4 bytes
constexpr int DNS1 = 71;          // 4 bytes
constexpr int DNS2 = 75;          // 4 bytes
constexpr int IPV4_FLAGS = 79;    // bit 0 DNS automatic, bit 1 DHCP
constexpr int IPV6_ADDRESS = 80;  // 16 bytes
constexpr int IPV6_PREFIX = 96;   // 1 byte
constexpr int IPV6_GATEWAY = 97;  // 16 bytes
constexpr int IPV6_DNS1 = 113;    // 16 bytes
constexpr int IPV6_DNS2 = 129;    // 16 bytes
constexpr int IPV6_FLAGS = 145;   // bit 0 DNS automatic, bit 1 DHCP, bit 2 has IPv6
constexpr int NAME_LENGTH = 146;  // L, 0-255
constexpr int NAME_AREA = 147;    // L bytes, then the checksum
constexpr std::uint8_t ACCESS_CONFIGURABLE = 0x01;
constexpr std::uint8_t IPV4_DNS_AUTO = 0x01;
constexpr std::uint8_t IPV4_DHCP = 0x02;
constexpr std::uint8_t IPV6_FLAG_BITS = 0x07;  // lands on Flags bits 1-3
static_assert(MODEL + 16 == TOKEN, "token follows the model");
static_assert(TOKEN + TOKEN_SIZE == ACCESS, "access byte follows the token");
static_assert(IPV6_DNS2 + 16 == IPV6_FLAGS, "IPv6 flags follow the IPv6 block");
}  // namespace replyA

// Name area: first byte >= 0x20 8-bit text, 0 UTF-16BE after the marker, else invalid.
constexpr std::uint8_t NAME_FIRST_TEXT_BYTE = 0x20;
constexpr char NAME_NOT_AVAILABLE[] = "N/A";
constexpr char NAME_INVALID[] = "Invalid Device Name!!!";

bool rejected(ReplyRejection* why, ReplyRejection reason) {
    if (why != nullptr)
        *why = reason;
    return false;
}

void setText(std::uint8_t name[NAME_SIZE], const char* text) {
    std::memset(name, 0, NAME_SIZE);
    std::memcpy(name, text, std::strlen(text));
}

}  // namespace

void DecodeDeviceName(std::uint8_t length, const std::uint8_t* area, int available,
                      std::uint8_t name[NAME_SIZE]) {
    const ByteView view(area, available);
    const int areaLength = length;
    std::memset(name, 0, NAME_SIZE);
    const std::uint8_t first = view.byte(0);  // decides the form, also when L is 0
    if (first >= NAME_FIRST_TEXT_BYTE) {
        // At most 255 bytes, so the buffer's last byte stays the terminator.
        view.copy(0, name, areaLength);
    } else if (first == 0) {
        // Big-endian units after the marker become little-endian units from name[1] on. With an
        // even L the last unit borrows the byte after the area (zero past the datagram).
        for (int k = 0; 1 + 2 * k < areaLength && k < NAME_UTF16_MAX_UNITS; ++k) {
            name[1 + 2 * k] = view.byte(2 + 2 * k);
            name[2 + 2 * k] = view.byte(1 + 2 * k);
        }
    } else {
        setText(name, NAME_INVALID);
    }
}

bool DecodeDiscoverReplyB(const std::uint8_t* data, int length, bool fullFunction, DEVICE_INFO& out,
                          ReplyRejection* why) {
    using namespace replyB;
    if (why != nullptr)
        *why = ReplyRejection::None;
    const ByteView view(data, length);
    if (view.sum(0, CHECKSUM) != view.byte(CHECKSUM))
        return rejected(why, ReplyRejection::Checksum);
    const std::uint8_t mode = view.byte(MODE);
    if ((mode & MODE_RESERVED) != 0)
        return rejected(why, ReplyRejection::ModeBits);

    std::memset(&out, 0, sizeof out);
    view.copy(MAC, out.Mac, 6);
    view.copy(IP_ADDRESS, out.IpAddress, 4);
    view.copy(GATEWAY, out.Gateway, 4);
    view.copy(SUBNET_MASK, out.SubnetMask, 4);
    view.copy(MODEL, out.Model, 16);
    out.Model[16] = 0;
    out.DhcpEnabled = (mode & MODE_DHCP) ? 1 : 0;
    out.Locked = (mode & MODE_LOCKED) ? 1 : 0;
    out.AutoMode = static_cast<std::uint8_t>(mode >> MODE_AUTO_SHIFT);

    if (view.length() > RSP_DISCOVER_B_SHORT_SIZE && fullFunction) {
        out.Kind = KIND_B6;
        out.Flags = view.byte(FLAGS);
        view.copy(DNS1, out.Dns1, 4);
        view.copy(DNS2, out.Dns2, 4);
        view.copy(IPV6_ADDRESS, out.Ipv6Address, 16);
        out.Ipv6PrefixLength = view.byte(IPV6_PREFIX);
        view.copy(IPV6_GATEWAY, out.Ipv6Gateway, 16);
        view.copy(IPV6_DNS1, out.Ipv6Dns1, 16);
        view.copy(IPV6_DNS2, out.Ipv6Dns2, 16);
        const ByteView area = view.from(NAME_AREA);
        DecodeDeviceName(view.byte(NAME_LENGTH), area.data(), area.length(), out.Name);
    } else {
        // Bytes from 40 on, if any, are not read.
        out.Kind = KIND_B4;
        setText(out.Name, NAME_NOT_AVAILABLE);
    }
    return true;
}

bool DecodeDiscoverReplyA(const std::uint8_t* data, int length, DEVICE_INFO& out,
                          ReplyRejection* why) {
    using namespace replyA;
    if (why != nullptr)
        *why = ReplyRejection::None;
    const ByteView view(data, length);
    if (view.length() < 1)
        return rejected(why, ReplyRejection::Checksum);
    const int last = view.length() - 1;
    if (view.sum(0, last) != view.byte(last))
        return rejected(why, ReplyRejection::Checksum);

    // The expected text is the model field up to its first zero byte.
    char expected[17] = {};
    view.copy(MODEL, reinterpret_cast<std::uint8_t*>(expected), 16);
    std::uint8_t token[TOKEN_SIZE];
    view.copy(TOKEN, token, TOKEN_SIZE);
    if (!DecodeDeviceToken(expected, token))
        return rejected(why, ReplyRejection::DeviceToken);

    std::memset(&out, 0, sizeof out);
    view.copy(MAC, out.Mac, 6);
    view.copy(MODEL, out.Model, 16);
    out.Model[16] = 0;
    out.Locked = (view.byte(ACCESS) & ACCESS_CONFIGURABLE) ? 0 : 1;
    view.copy(IP_ADDRESS, out.IpAddress, 4);
    view.copy(SUBNET_MASK, out.SubnetMask, 4);
    view.copy(GATEWAY, out.Gateway, 4);
    view.copy(DNS1, out.Dns1, 4);
    view.copy(DNS2, out.Dns2, 4);
    const std::uint8_t ipv4Flags = view.byte(IPV4_FLAGS);
    out.DhcpEnabled = (ipv4Flags & IPV4_DHCP) ? 1 : 0;
    view.copy(IPV6_ADDRESS, out.Ipv6Address, 16);
    out.Ipv6PrefixLength = view.byte(IPV6_PREFIX);
    view.copy(IPV6_GATEWAY, out.Ipv6Gateway, 16);
    view.copy(IPV6_DNS1, out.Ipv6Dns1, 16);
    view.copy(IPV6_DNS2, out.Ipv6Dns2, 16);
    out.Flags = static_cast<std::uint8_t>((view.byte(IPV6_FLAGS) & IPV6_FLAG_BITS) << 1 |
                                          (ipv4Flags & IPV4_DNS_AUTO));
    out.AutoMode = 0;
    out.Kind = KIND_A;
    const ByteView area = view.from(NAME_AREA);
    DecodeDeviceName(view.byte(NAME_LENGTH), area.data(), area.length(), out.Name);
    return true;
}

}  // namespace netvane
