// Configuration requests (three layouts) and their acknowledgement.
#pragma once

#include <cstdint>

#include "protocol/DeviceInfo.h"

namespace netvane {

constexpr std::uint8_t IPV4_STATIC = 0;
constexpr std::uint8_t IPV4_DHCP = 1;
constexpr std::uint8_t IPV4_AUTO = 2;

constexpr std::uint8_t CFG_DNS_AUTO = 0x01;
constexpr std::uint8_t CFG_DHCP = 0x02;
constexpr std::uint8_t CFG_IPV6_DNS_AUTO = 0x04;
constexpr std::uint8_t CFG_IPV6_DHCP = 0x08;
constexpr std::uint8_t CFG_AUTO = 0x10;

constexpr int SETIP_B4_SIZE = 24;
constexpr int SETIP_B6_SIZE = 97;
constexpr int SETIP_A_SIZE = 99;
constexpr int SETIP_MAX_SIZE = 99;
constexpr int SETIP_ACK_SIZE = 12;

struct IP_SETTINGS {
    std::uint8_t Ipv4Mode = 0;
    std::uint8_t ConfigFlags = 0;
    std::uint8_t IpAddress[4] = {};
    std::uint8_t SubnetMask[4] = {};
    std::uint8_t Gateway[4] = {};
    std::uint8_t Dns1[4] = {};
    std::uint8_t Dns2[4] = {};
    std::uint8_t Ipv6Address[16] = {};
    std::uint8_t Ipv6PrefixLength = 0;
    std::uint8_t Ipv6Gateway[16] = {};
    std::uint8_t Ipv6Dns1[16] = {};
    std::uint8_t Ipv6Dns2[16] = {};
};

struct SetIpRequest {
    std::uint8_t Bytes[SETIP_MAX_SIZE] = {};
    int Length = 0;
    std::uint16_t Port = 0;
};

// Layout by device.Kind: KIND_B4 -> CMD_SETIP_B4 (24 bytes, PORT_B); KIND_A -> CMD_SETIP_A
// (99 bytes, PORT_A); any other value -> CMD_SETIP_B6 (97 bytes, PORT_B).
SetIpRequest BuildSetIpRequest(const DEVICE_INFO& device, const IP_SETTINGS& settings);

enum class AckOutcome { Corrupt, Ignored, Result };
struct AckReading {
    AckOutcome Outcome = AckOutcome::Ignored;
    std::uint8_t Result = 0;  // valid when Outcome == Result
};

// The caller has seen 0xFFFF and an acknowledgement code. `device` is the device being
// configured, or null. Corrupt only when bytes 4-9 carry that device's MAC and the checksum
// fails; a datagram shorter than 12 bytes, or one for another device or none, is ignored.
AckReading ReadSetIpAck(const std::uint8_t* data, int length, const DEVICE_INFO* device);

}  // namespace netvane
