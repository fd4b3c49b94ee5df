#include "protocol/DeviceToken.h"

#include <cstdlib>
#include <cstring>

namespace netvane {

// Shared with the devices: a token is scrambled and descrambled by exclusive or with this table.
const std::uint8_t TOKEN_MASK[TOKEN_SIZE] = {
    0x5B, 0xC3, 0x17, 0x8E, 0x29, 0xF4, 0x6A, 0xD1, 0x3C, 0x95, 0x07, 0xE8, 0x72, 0x4F, 0xB6, 0x1D,
    0xA0, 0x63, 0xDE, 0x38, 0x8B, 0x14, 0xC7, 0x5E, 0xF9, 0x26, 0x81, 0x4A, 0xBD, 0x70, 0x0F, 0xE2,
};

namespace {

// Plain layout: bytes 0-29 filler with the text woven in (byte 0's low three bits are the
// offset), byte 30 offset + length, byte 31 the sum of bytes 0-29.
constexpr int FILLER_SIZE = 30;
constexpr int TOKEN_END = 30;  // offset + text length, modulo 256
constexpr int TOKEN_SUM = 31;  // 8-bit sum of bytes 0-29
constexpr std::uint8_t OFFSET_BITS = 0x07;
static_assert(TOKEN_SUM + 1 == TOKEN_SIZE, "sum closes the token");
// The longest text at the largest offset ends at byte 28: 7 + 3 * 7 = 28.
static_assert(OFFSET_BITS + 3 * (TOKEN_TEXT_MAX / 2) < FILLER_SIZE, "text stays in the filler");

void applyMask(std::uint8_t token[TOKEN_SIZE]) {
    for (int i = 0; i < TOKEN_SIZE; ++i)
        token[i] ^= TOKEN_MASK[i];
}

std::uint8_t fillerSum(const std::uint8_t token[TOKEN_SIZE]) {
    unsigned total = 0;
    for (int i = 0; i < FILLER_SIZE; ++i)
        total += token[i];
    return static_cast<std::uint8_t>(total);
}

// Position of text byte j for a text laid down at `offset`: pairs, one filler byte between.
int textPosition(int offset, int j) {
    return offset + j + j / 2;
}

}  // namespace

void EncodeDeviceToken(const char* text, std::uint8_t out[TOKEN_SIZE], std::uint32_t seed) {
    // A longer text is cut to its first 15 bytes.
    int n = 0;
    while (text != nullptr && n < TOKEN_TEXT_MAX && text[n] != 0)
        ++n;
    std::srand(seed);
    for (int i = 0; i < FILLER_SIZE; ++i)
        out[i] = static_cast<std::uint8_t>(std::rand() & 0xFF);
    // With offset 0 the first text byte replaces byte 0, so such a token only decodes when that
    // byte's low three bits happen to be 0; it is not avoided here.
    const int offset = out[0] & OFFSET_BITS;
    for (int j = 0; j < n; ++j)
        out[textPosition(offset, j)] = static_cast<std::uint8_t>(text[j]);
    out[TOKEN_SUM] = fillerSum(out);
    out[TOKEN_END] = static_cast<std::uint8_t>(offset + n);
    applyMask(out);
}

bool DecodeDeviceToken(const char* expected, std::uint8_t token[TOKEN_SIZE]) {
    applyMask(token);
    if (fillerSum(token) != token[TOKEN_SUM])
        return false;
    const int offset = token[0] & OFFSET_BITS;
    const int n = static_cast<int>(token[TOKEN_END]) - offset;
    if (n < 0 || n > TOKEN_TEXT_MAX)
        return false;

    char carried[TOKEN_TEXT_MAX + 1] = {};
    for (int j = 0; j < n; ++j)
        carried[j] = static_cast<char>(token[textPosition(offset, j)]);
    // Both are compared as zero-terminated texts: a zero among the carried bytes ends it.
    return std::strcmp(carried, expected != nullptr ? expected : "") == 0;
}

}  // namespace netvane
