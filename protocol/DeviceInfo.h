// One discovered device, as the replies of both families decode into it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace netvane {

constexpr int MAX_DEVICES = 256;

// An IPv4 address as stored and sent (four bytes, first dotted field first) and as a 32-bit
// value with the first field in the most significant byte, as the address control and the runs
// take it.
inline std::uint32_t PackIpv4(const std::uint8_t bytes[4]) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | bytes[3];
}
inline void UnpackIpv4(std::uint32_t value, std::uint8_t bytes[4]) {
    bytes[0] = static_cast<std::uint8_t>(value >> 24);
    bytes[1] = static_cast<std::uint8_t>(value >> 16);
    bytes[2] = static_cast<std::uint8_t>(value >> 8);
    bytes[3] = static_cast<std::uint8_t>(value);
}

// Kind: which reply a record came from, and so which configuration request it takes.
constexpr std::uint8_t KIND_B4 = 0;
constexpr std::uint8_t KIND_B6 = 1;
constexpr std::uint8_t KIND_A = 2;

// Status: whole-byte values, with STATUS_SELECTED as a single bit moved by the selection.
constexpr std::uint8_t STATUS_FOUND = 0x01;
constexpr std::uint8_t STATUS_CONFIGURED = 0x02;
constexpr std::uint8_t STATUS_FAILED = 0x04;
constexpr std::uint8_t STATUS_SELECTED = 0x08;

// Flags
constexpr std::uint8_t FLAG_IPV4_DNS_AUTO = 0x01;
constexpr std::uint8_t FLAG_IPV6_DNS_AUTO = 0x02;
constexpr std::uint8_t FLAG_IPV6_DHCP = 0x04;
constexpr std::uint8_t FLAG_IPV6 = 0x08;

// AutoMode
constexpr std::uint8_t AUTO_ON = 0x01;
constexpr std::uint8_t AUTO_OFFERED = 0x02;

constexpr int MODEL_SIZE = 17;
constexpr int NAME_SIZE = 256;
constexpr int NAME_UTF16_MAX_UNITS = 126;

// Packed by construction: every field is a byte or an array of bytes, so there are no gaps
// and multi-byte values are copied byte for byte in network order.
struct DEVICE_INFO {
    std::uint8_t Mac[6];
    std::uint8_t IpAddress[4];
    std::uint8_t Gateway[4];
    std::uint8_t SubnetMask[4];
    std::uint8_t DhcpEnabled;
    std::uint8_t AutoMode;
    std::uint8_t Locked;
    std::uint8_t Model[MODEL_SIZE];
    std::uint8_t Status;
    std::uint8_t Kind;
    std::uint8_t Flags;
    std::uint8_t Dns1[4];
    std::uint8_t Dns2[4];
    std::uint8_t Ipv6Address[16];
    std::uint8_t Ipv6PrefixLength;
    std::uint8_t Ipv6Gateway[16];
    std::uint8_t Ipv6Dns1[16];
    std::uint8_t Ipv6Dns2[16];
    std::uint8_t Name[NAME_SIZE];
};

static_assert(offsetof(DEVICE_INFO, Mac) == 0);
static_assert(offsetof(DEVICE_INFO, IpAddress) == 6);
static_assert(offsetof(DEVICE_INFO, Gateway) == 10);
static_assert(offsetof(DEVICE_INFO, SubnetMask) == 14);
static_assert(offsetof(DEVICE_INFO, DhcpEnabled) == 18);
static_assert(offsetof(DEVICE_INFO, AutoMode) == 19);
static_assert(offsetof(DEVICE_INFO, Locked) == 20);
static_assert(offsetof(DEVICE_INFO, Model) == 21);
static_assert(offsetof(DEVICE_INFO, Status) == 38);
static_assert(offsetof(DEVICE_INFO, Kind) == 39);
static_assert(offsetof(DEVICE_INFO, Flags) == 40);
static_assert(offsetof(DEVICE_INFO, Dns1) == 41);
static_assert(offsetof(DEVICE_INFO, Dns2) == 45);
static_assert(offsetof(DEVICE_INFO, Ipv6Address) == 49);
static_assert(offsetof(DEVICE_INFO, Ipv6PrefixLength) == 65);
static_assert(offsetof(DEVICE_INFO, Ipv6Gateway) == 66);
static_assert(offsetof(DEVICE_INFO, Ipv6Dns1) == 82);
static_assert(offsetof(DEVICE_INFO, Ipv6Dns2) == 98);
static_assert(offsetof(DEVICE_INFO, Name) == 114);
static_assert(sizeof(DEVICE_INFO) == 370);
static_assert(alignof(DEVICE_INFO) == 1);

}  // namespace netvane
