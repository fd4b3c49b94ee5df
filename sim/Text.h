// Device names: UTF-8 as configured, in the two encodings that devices send.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace netvane::sim {

// Code points of a UTF-8 text; false when it is not well-formed UTF-8.
bool DecodeUtf8(const std::string& text, std::vector<char32_t>& out);

// 8-bit form: each character as one byte (Latin-1); characters above U+00FF become '?'. A text
// that is not UTF-8 is sent byte for byte. At most 255 bytes.
std::vector<std::uint8_t> EncodeName8Bit(const std::string& text);

// UTF-16 form: the marker byte 0, then big-endian code units, at most 255 bytes in all (127
// units; a surrogate pair that would be cut is left out).
std::vector<std::uint8_t> EncodeNameUtf16(const std::string& text);

// Number of UTF-16 code units of a well-formed UTF-8 text.
int Utf16Units(const std::string& text);

// The text as it may be shown on a terminal: control characters (C0, DEL and C1, NUL
// included) and bytes that are not UTF-8 are written as \xNN; everything else is kept.
std::string Printable(const std::string& text);

}  // namespace netvane::sim
