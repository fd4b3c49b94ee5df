// File side of the hidden token dump: "<name>.txt" in the current directory holding the
// 32 scrambled token bytes as "0x%02x, " each (192 characters, no line break).
#pragma once

#include <cstdint>
#include <string>

namespace netvane {

constexpr int TOKEN_DUMP_TEXT_SIZE = 192;

// Formats the 32 bytes as the 192-character byte list.
std::string FormatTokenBytes(const std::uint8_t token[32]);

// Makes a token for `name` (0 to 15 8-bit characters) with `seed`, checks it decodes, and
// creates "<name>.txt", the name written as UTF-8. Refuses (returns false, writes nothing) a
// name with '/', a NUL, or one that is "." or ".."; a failed self-check, an existing file or
// symbolic link of that name, or a file that cannot be created also return false.
bool WriteTokenDump(const std::string& name, std::uint32_t seed);

}  // namespace netvane
