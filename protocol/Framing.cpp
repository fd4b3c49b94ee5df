/*
 * Writes and reads the four-byte header that opens every message: the marker 0xFFFF, then a 16-bit
 * code, each most significant byte first. BuildDiscoveryRequest adds a checksum byte made by
 * PacketChecksum over the header. ReadHeader reads through ByteView and accepts a datagram only
 * when it is long enough to hold a header and starts with the marker.
 */
#include "protocol/Framing.h"

#include "protocol/ByteView.h"

namespace netvane {

namespace {
// Header shared by every message of both families.
constexpr int HEADER_MARKER = 0;  // 2 bytes, 0xFFFF
constexpr int HEADER_CODE = 2;    // 2 bytes, network order
constexpr int HEADER_SIZE = 4;
constexpr int REQUEST_CHECKSUM = 4;  // discovery request: sum of bytes 0-3
static_assert(REQUEST_CHECKSUM + 1 == DISCOVERY_REQUEST_SIZE, "checksum closes the request");
}  // namespace

// The unsigned total keeps every carry, and the final cast keeps its low eight bits, so the result
// is the sum modulo 256.
std::uint8_t PacketChecksum(const std::uint8_t* bytes, int count) {
    unsigned total = 0;
    for (int i = 0; i < count; ++i)
        total += bytes[i];
    return static_cast<std::uint8_t>(total);
}

void BuildDiscoveryRequest(std::uint16_t code, std::uint8_t out[DISCOVERY_REQUEST_SIZE]) {
    out[HEADER_MARKER] = PACKET_MARKER >> 8;
    out[HEADER_MARKER + 1] = PACKET_MARKER & 0xFF;
    out[HEADER_CODE] = static_cast<std::uint8_t>(code >> 8);
    out[HEADER_CODE + 1] = static_cast<std::uint8_t>(code & 0xFF);
    // For CMD_DISCOVER_B the bytes are FF FF 45 4E, which sum to 657; 657 modulo 256 is 145, so
    // byte 4 is 0x91.
    out[REQUEST_CHECKSUM] = PacketChecksum(out, REQUEST_CHECKSUM);
}

bool ReadHeader(const std::uint8_t* data, int length, std::uint16_t* code) {
    const ByteView view(data, length);
    // ByteView would read missing bytes as zero, so a two-byte FF FF would otherwise pass the
    // marker test with code 0.
    if (view.length() < HEADER_SIZE)
        return false;
    if (view.be16(HEADER_MARKER) != PACKET_MARKER)
        return false;
    if (code != nullptr)
        *code = view.be16(HEADER_CODE);
    return true;
}

}  // namespace netvane
