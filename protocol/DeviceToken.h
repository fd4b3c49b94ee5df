// The 32-byte scrambled token that family-A replies carry.
#pragma once

#include <cstdint>

namespace netvane {

constexpr int TOKEN_SIZE = 32;
constexpr int TOKEN_TEXT_MAX = 15;

extern const std::uint8_t TOKEN_MASK[TOKEN_SIZE];

// Makes the scrambled token for `text` (at most its first 15 bytes). The filler comes from
// the C runtime generator seeded with `seed` (the tool passes the millisecond tick count), so
// equal seeds give equal tokens.
void EncodeDeviceToken(const char* text, std::uint8_t out[TOKEN_SIZE], std::uint32_t seed);

// True when `token` is intact and carries exactly `expected`. Descrambles `token` in place.
bool DecodeDeviceToken(const char* expected, std::uint8_t token[TOKEN_SIZE]);

}  // namespace netvane
