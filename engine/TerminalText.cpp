/*
 * Walks UTF-8 one code point at a time through decodeOne, which both public functions use. A byte
 * that does not start a well-formed sequence is handled alone, and the walk resumes at the next
 * byte. TerminalText escapes control characters, bidirectional controls and bad bytes, and copies
 * everything else byte for byte. DisplayWidth adds up per-character cell counts taken from fixed
 * Unicode ranges.
 */
#include "engine/TerminalText.h"

#include <cstdint>
#include <cstdio>

namespace netvane {

namespace {

// The code point that starts at `i` and its length in bytes; length 0 when the bytes there are
// not well-formed UTF-8 (overlong forms, surrogates and values above U+10FFFF included).
std::size_t decodeOne(const std::string& s, std::size_t i, char32_t& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    std::size_t length = 0;
    char32_t min = 0;
    // The lead byte sets the length. min is the smallest value that needs that length, so C0 80
    // decodes to 0, which is below 0x80, and is refused as overlong.
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        length = 2, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4, cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string is refused rather than read past the end.
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds its low six bits.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

bool isBidiControl(char32_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
}

// The zero-width ranges are tested first. Anything in neither list counts one cell.
std::size_t cellWidth(char32_t c) {
    const bool zero = (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) ||
                      (c >= 0x0591 && c <= 0x05BD) || (c >= 0x1AB0 && c <= 0x1AFF) ||
                      (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x200B && c <= 0x200F) ||
                      (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) ||
                      (c >= 0xFE20 && c <= 0xFE2F) || c == 0xFEFF || (c >= 0xE0100 && c <= 0xE01EF);
    if (zero)
        return 0;
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
                      (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                      (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                      (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7A3) ||
                      (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE10 && c <= 0xFE19) ||
                      (c >= 0xFE30 && c <= 0xFE6F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
                      (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

}  // namespace

std::string TerminalText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    char code[16];
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t length = decodeOne(text, i, cp);
        // Only the first byte is escaped, and the rest are decoded again. For example, E2 41 gives
        // "\xe2" and then "A".
        if (length == 0) {
            std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(text[i]));
            out += code;
            ++i;
            continue;
        }
        // The C1 controls U+0080 to U+009F take two bytes in UTF-8, so each byte is escaped:
        // U+0085 (C2 85) becomes "\xc2\x85".
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
            for (std::size_t k = 0; k < length; ++k) {
                std::snprintf(code, sizeof code, "\\x%02x",
                              static_cast<unsigned char>(text[i + k]));
                out += code;
            }
        } else if (isBidiControl(cp)) {
            std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(cp));
            out += code;
        } else {
            // The original bytes are copied, not a re-encoding.
            out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

std::size_t DisplayWidth(const std::string& text) {
    std::size_t cells = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t length = decodeOne(text, i, cp);
        // A malformed byte counts one cell and moves the walk on by one byte, so the loop always
        // advances.
        cells += length == 0 ? 1 : cellWidth(cp);
        i += length == 0 ? 1 : length;
    }
    return cells;
}

}  // namespace netvane
