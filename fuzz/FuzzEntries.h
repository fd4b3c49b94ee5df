// Entry functions shared by the libFuzzer targets and the CTest replay of the saved inputs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace netvane::fuzz {

// One control byte, then one received datagram, against a table that holds records and has
// one selected. Control bits: 0x01 the host has full function; 0x02 the table is full
// (256 records) instead of three; 0x04 nothing is selected.
int IntakeOne(const std::uint8_t* data, std::size_t size);

// Bytes 0-31 a token checked against the text from byte 32 on; the same input also drives an
// encode/decode round trip with bytes 0-3 as the seed and the text from byte 4 on.
int TokenOne(const std::uint8_t* data, std::size_t size);

// One selector byte, then one datagram for a single reader. Selector & 0x03: 0 the family-B reply
// decoder on a host that has full function, 1 the same on an older host, 2 the family-A reply
// decoder, 3 the acknowledgement reader; for the reader, selector bit 0x04 means no device is
// being configured, otherwise the device is prepared record 1.
int DecodersOne(const std::uint8_t* data, std::size_t size);

// Selector byte values of the decoders input.
constexpr std::uint8_t DECODE_REPLY_B = 0;
constexpr std::uint8_t DECODE_REPLY_B_OLDER_HOST = 1;
constexpr std::uint8_t DECODE_REPLY_A = 2;
constexpr std::uint8_t DECODE_ACK = 3;
constexpr std::uint8_t DECODE_ACK_NO_DEVICE = 0x04;

// Control byte values of the intake input.
constexpr std::uint8_t INTAKE_XP = 0x01;
constexpr std::uint8_t INTAKE_FULL = 0x02;
constexpr std::uint8_t INTAKE_NO_SELECTION = 0x04;

// MAC address of record `index` in the prepared tables (the selected one is record 1).
inline void PreparedMac(int index, std::uint8_t mac[6]) {
    const std::uint8_t bytes[6] = {0x02,
                                   0x4E,
                                   0x56,
                                   0x00,
                                   static_cast<std::uint8_t>(index >> 8),
                                   static_cast<std::uint8_t>(index & 0xFF)};
    for (int k = 0; k < 6; ++k)
        mac[k] = bytes[k];
}
constexpr int PREPARED_SELECTED = 1;

}  // namespace netvane::fuzz
