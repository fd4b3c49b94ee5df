/*
 * Converts between UTF-8 and 8-bit text and formats IPv4 addresses as dotted decimal. On the UTF-8
 * side only one-byte and two-byte sequences are read or written.
 */
#include "engine/Text.h"

namespace netvane {

bool Utf8ToLatin1(const std::string& in, std::string& out) {
    // Cleared first, so on false `out` holds the text converted up to the failing byte.
    out.clear();
    for (std::size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // Three- and four-byte lead bytes, stray continuation bytes, and a lead byte in the last
        // position all return false here.
        if ((c & 0xE0) != 0xC0 || i + 1 >= in.size())
            return false;
        const auto c2 = static_cast<unsigned char>(in[i + 1]);
        if ((c2 & 0xC0) != 0x80)
            return false;
        const unsigned cp = ((c & 0x1Fu) << 6) | (c2 & 0x3Fu);
        if (cp < 0x80)
            return false;  // overlong form
        out.push_back(static_cast<char>(cp));
        i += 2;
    }
    return true;
}

std::string Latin1ToUtf8(const std::string& in) {
    std::string out;
    out.reserve(in.size() * 2);
    for (const char ch : in) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
        } else {
            // A byte of 0x80 or above becomes two bytes; for example, 0xE9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string DottedQuad(std::uint32_t address) {
    return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.' +
           std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

std::string DottedQuad(const std::uint8_t bytes[4]) {
    return std::to_string(bytes[0]) + '.' + std::to_string(bytes[1]) + '.' +
           std::to_string(bytes[2]) + '.' + std::to_string(bytes[3]);
}

}  // namespace netvane
