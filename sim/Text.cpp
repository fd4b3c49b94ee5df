/*
 * Converts UTF-8 text into code points and into the two byte forms in which device names are sent,
 * and makes text safe to print on a terminal. DecodeUtf8 is the one decoder. The other functions
 * call it and fall back to treating the text as single bytes when it is not well-formed. Both
 * encoders keep within the 255-byte name area.
 */
#include "sim/Text.h"

#include <cstdio>

namespace netvane::sim {

namespace {
constexpr int NAME_AREA_MAX = 255;
// One marker byte plus two bytes per unit must fit in 255 bytes: (255 - 1) / 2 = 127 units, 255
// bytes in all.
constexpr int UTF16_UNITS_MAX = (NAME_AREA_MAX - 1) / 2;
}  // namespace

bool DecodeUtf8(const std::string& text, std::vector<char32_t>& out) {
    out.clear();
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        // The lead byte fixes how many continuation bytes follow and gives its own payload bits.
        // Bytes 0x80 to 0xBF and 0xF8 to 0xFF cannot lead and are refused.
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        // All continuation bytes must lie before the end, so a lone "\xC3" at the end fails (0 + 1
        // >= 1).
        if (extra > 0 && i + static_cast<std::size_t>(extra) >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (c & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
        static const char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the two-byte minimum 0x80, and is refused as overlong. F4 90
        // 80 80 gives 0x110000 and ED A0 80 gives 0xD800, and both are refused.
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        out.push_back(cp);
        i += 1 + extra;
    }
    return true;
}

std::vector<std::uint8_t> EncodeName8Bit(const std::string& text) {
    std::vector<std::uint8_t> out;
    std::vector<char32_t> cps;
    if (DecodeUtf8(text, cps)) {
        for (char32_t cp : cps)
            out.push_back(cp <= 0xFF ? static_cast<std::uint8_t>(cp) : '?');
    } else {
        // Text that is not UTF-8 is copied byte for byte, unchanged.
        out.assign(text.begin(), text.end());
    }
    // Cut after encoding, so the limit counts encoded bytes.
    if (out.size() > NAME_AREA_MAX)
        out.resize(NAME_AREA_MAX);
    return out;
}

std::vector<std::uint8_t> EncodeNameUtf16(const std::string& text) {
    std::vector<std::uint8_t> out{0x00};
    std::vector<char32_t> cps;
    if (!DecodeUtf8(text, cps)) {
        // Each byte becomes one code point. The mask undoes sign extension where char is signed,
        // so byte 0xE9 gives U+00E9 and not 0xFFFFFFE9.
        cps.assign(text.begin(), text.end());
        for (char32_t& cp : cps)
            cp &= 0xFF;
    }
    int units = 0;
    auto unit = [&out, &units](char32_t u) {
        out.push_back(static_cast<std::uint8_t>(u >> 8));
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        ++units;
    };
    for (char32_t cp : cps) {
        if (cp < 0x10000) {
            // The loop stops at the first character that does not fit, so no later, shorter
            // character is added after a gap.
            if (units + 1 > UTF16_UNITS_MAX)
                break;
            unit(cp);
        } else {
            if (units + 2 > UTF16_UNITS_MAX)
                break;
            // U+1F600 gives v = 0xF600, high unit 0xD800 + 0x3D = 0xD83D and low unit 0xDC00 +
            // 0x200 = 0xDE00.
            const char32_t v = cp - 0x10000;
            unit(0xD800 + (v >> 10));
            unit(0xDC00 + (v & 0x3FF));
        }
    }
    return out;
}

int Utf16Units(const std::string& text) {
    std::vector<char32_t> cps;
    if (!DecodeUtf8(text, cps))
        return static_cast<int>(text.size());
    int units = 0;
    for (char32_t cp : cps)
        units += cp < 0x10000 ? 1 : 2;
    return units;
}

std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    auto escape = [&out](const std::string& bytes) {
        for (char ch : bytes) {
            // Room for "\xNN" and the NUL.
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(ch));
            out += code;
        }
    };
    std::vector<char32_t> cps;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        // Guesses the sequence length from the lead byte. Continuation and invalid lead bytes fall
        // to 4, the decode below refuses them, and they are escaped one byte at a time.
        const std::size_t length = b < 0x80             ? 1
                                   : (b & 0xE0) == 0xC0 ? 2
                                   : (b & 0xF0) == 0xE0 ? 3
                                                        : 4;
        // substr stops at the end of the text, so a sequence cut short there fails to decode
        // instead of reading past the end.
        const std::string one = text.substr(i, length);
        // Exactly one code point must come out of the guessed length, or only the first byte is
        // escaped and the scan resumes at the next byte.
        if (!DecodeUtf8(one, cps) || cps.size() != 1) {
            escape(text.substr(i, 1));  // not UTF-8: this byte alone, then carry on
            ++i;
            continue;
        }
        const char32_t cp = cps[0];
        // C1 characters are escaped with all their bytes, so U+0085 prints as \xc2\x85.
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
            escape(one);
        } else {
            out += one;
        }
        i += length;
    }
    return out;
}

}  // namespace netvane::sim
