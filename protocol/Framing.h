// Common header, checksum, codes and ports of the discovery and configuration protocol.
#pragma once

#include <cstddef>
#include <cstdint>

namespace netvane {

constexpr std::uint16_t PACKET_MARKER = 0xFFFF;

constexpr std::uint16_t PORT_A = 22848;  // 0x5940: family-A devices
constexpr std::uint16_t PORT_B = 18768;  // 0x4950: family-B devices

constexpr std::uint16_t CMD_DISCOVER_A = 0x5940;
constexpr std::uint16_t RSP_DISCOVER_A = 0xD9C0;
constexpr std::uint16_t CMD_DISCOVER_B = 0x454E;
constexpr std::uint16_t RSP_DISCOVER_B = 0xC5CE;
constexpr std::uint16_t CMD_SETIP_A = 0x5947;
constexpr std::uint16_t CMD_SETIP_B4 = 0x4950;
constexpr std::uint16_t CMD_SETIP_B6 = 0x4941;
constexpr std::uint16_t RSP_SETIP_A = 0xD9C7;
constexpr std::uint16_t RSP_SETIP_B = 0xC9D0;

constexpr int DISCOVERY_REQUEST_SIZE = 5;
constexpr int RECEIVE_BUFFER_SIZE = 2048;

// 8-bit sum of the first `count` bytes, modulo 256. A count of 0 or less gives 0.
std::uint8_t PacketChecksum(const std::uint8_t* bytes, int count);

// Fills `out` with the 5-byte discovery request for CMD_DISCOVER_A or CMD_DISCOVER_B.
void BuildDiscoveryRequest(std::uint16_t code, std::uint8_t out[DISCOVERY_REQUEST_SIZE]);

// True when the datagram is a message of this protocol (length >= 4 and 0xFFFF first);
// `code` then receives bytes 2-3, most significant byte first.
bool ReadHeader(const std::uint8_t* data, int length, std::uint16_t* code);

}  // namespace netvane
