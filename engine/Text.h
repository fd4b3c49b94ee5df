// Text conversions shared by the runs.
#pragma once

#include <cstdint>
#include <string>

namespace netvane {

// UTF-8 to 8-bit characters, each code point giving its byte. False when a code point is above
// 0xFF or the UTF-8 is malformed (such text has no 8-bit form).
bool Utf8ToLatin1(const std::string& in, std::string& out);

// 8-bit characters to UTF-8, each byte giving the code point of its value.
std::string Latin1ToUtf8(const std::string& in);

// "A.B.C.D": a host-order address (first field in the most significant byte), or four bytes in
// the order they are stored and sent.
std::string DottedQuad(std::uint32_t address);
std::string DottedQuad(const std::uint8_t bytes[4]);

}  // namespace netvane
