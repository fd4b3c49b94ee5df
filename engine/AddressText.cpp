/*
 * Parses dotted IPv4 and MAC text strictly, writing the result only on success, and formats MAC
 * addresses as lowercase colon-separated pairs.
 */
#include "engine/AddressText.h"

#include <cstdio>

#include "protocol/DeviceInfo.h"

namespace netvane {

namespace {

// Returns -1 for anything that is not a hex digit, which ParseMac treats as failure.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ParseIpv4(const std::string& text, std::uint32_t& hostOrder) {
    std::uint32_t value = 0;
    std::size_t i = 0;
    for (int field = 0; field < 4; ++field) {
        if (field > 0) {
            if (i >= text.size() || text[i] != '.')
                return false;
            ++i;
        }
        const std::size_t start = i;
        unsigned n = 0;
        // At most three digits are read per field, so "1234.0.0.0" stops after 123 and then fails
        // at the missing dot.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3)
            n = n * 10 + static_cast<unsigned>(text[i++] - '0');
        const std::size_t digits = i - start;
        // "256" fails the range test and "01" the leading-zero test; "0" alone passes.
        if (digits == 0 || n > 255 || (digits > 1 && text[start] == '0'))
            return false;
        value = (value << 8) | n;
    }
    if (i != text.size())
        return false;
    hostOrder = value;
    return true;
}

bool ParseIpv4(const std::string& text, std::uint8_t out[4]) {
    std::uint32_t value = 0;
    if (!ParseIpv4(text, value))
        return false;
    UnpackIpv4(value, out);
    return true;
}

bool ParseMac(const std::string& text, std::uint8_t out[6]) {
    std::size_t step;  // characters from one pair to the next
    // The length chooses the form: 12 for bare pairs, 17 for separated pairs with the separator
    // found at index 2.
    if (text.size() == 12) {
        step = 2;
    } else if (text.size() == 17 && (text[2] == ':' || text[2] == '-')) {
        step = 3;
    } else {
        return false;
    }
    // Decoded into a local array so `out` stays untouched if a later pair fails.
    std::uint8_t mac[6];
    for (std::size_t k = 0; k < 6; ++k) {
        const std::size_t at = k * step;
        // The character before each pair must match the first separator, so "02:00-5e:00:00:01" is
        // rejected.
        if (step == 3 && k > 0 && text[at - 1] != text[2])
            return false;
        const int hi = hexDigit(text[at]);
        const int lo = hexDigit(text[at + 1]);
        if (hi < 0 || lo < 0)
            return false;
        mac[k] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    for (int k = 0; k < 6; ++k)
        out[k] = mac[k];
    return true;
}

std::string MacText(const std::uint8_t mac[6]) {
    // 17 characters and the terminator.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

}  // namespace netvane
