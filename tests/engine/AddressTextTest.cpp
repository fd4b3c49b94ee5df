// IPv4 and MAC address texts as the command line and the simulator read them, and the dotted
// text printed for an IPv4 address.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/AddressText.h"
#include "engine/Text.h"

namespace netvane {
namespace {

// Each text is parsed both into a host-order number and into four bytes; an accepted text must
// come back unchanged from DottedQuad, and a refused one must leave both outputs as they were.
TEST(AddressText, Ipv4Table) {
    struct Case {
        const char* text;
        bool accepted;
        std::uint32_t address;  // host order
    };
    const Case cases[] = {
        {"10.42.0.255", true, 0x0A2A00FFu},
        {"0.0.0.0", true, 0},
        {"255.255.255.255", true, 0xFFFFFFFFu},
        {"192.168.100.7", true, 0xC0A86407u},
        {"1.20.100.0", true, 0x01146400u},
        // Not four decimal fields of 0-255.
        {"", false, 0},
        {"10.42.0", false, 0},
        {"10.42.0.1.", false, 0},
        {"10.42.0.1.5", false, 0},
        {".10.42.0.1", false, 0},
        {"10..0.1", false, 0},
        {"10.42.0.256", false, 0},
        {"10.42.0.1000", false, 0},
        {"a.b.c.d", false, 0},
        {"10.42.0.1a", false, 0},
        {"10.42.0.-1", false, 0},
        {"10.42.0.+1", false, 0},
        // No shorthand, octal, hexadecimal or blanks.
        {"10.1", false, 0},
        {"167772161", false, 0},
        {"010.42.0.1", false, 0},
        {"10.42.0.01", false, 0},
        {"10.42.00.1", false, 0},
        {"0x0a.42.0.1", false, 0},
        {" 10.42.0.1", false, 0},
        {"10.42.0.1 ", false, 0},
        {"10. 42.0.1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        // Sentinel values, so the refused branch can show that a failed parse writes nothing.
        std::uint32_t address = 0x12345678u;
        std::uint8_t bytes[4] = {9, 9, 9, 9};
        EXPECT_EQ(c.accepted, ParseIpv4(c.text, address));
        EXPECT_EQ(c.accepted, ParseIpv4(c.text, bytes));
        if (c.accepted) {
            EXPECT_EQ(c.address, address);
            // The byte form runs from the most significant octet down, so 0x0A2A00FF becomes {10,
            // 42, 0, 255}.
            const std::uint8_t expected[4] = {static_cast<std::uint8_t>(c.address >> 24),
                                              static_cast<std::uint8_t>(c.address >> 16),
                                              static_cast<std::uint8_t>(c.address >> 8),
                                              static_cast<std::uint8_t>(c.address)};
            EXPECT_EQ(0, std::memcmp(expected, bytes, 4));
            // The dotted text reads back as it was written.
            EXPECT_EQ(c.text, DottedQuad(address));
            EXPECT_EQ(c.text, DottedQuad(bytes));
        } else {
            const std::uint8_t untouched[4] = {9, 9, 9, 9};
            EXPECT_EQ(0x12345678u, address);
            EXPECT_EQ(0, std::memcmp(untouched, bytes, 4));
        }
    }
}

// A line of a device file may hold a NUL: the whole text is read, not the part before it.
TEST(AddressText, TextsWithANulAreRefused) {
    std::uint32_t address = 0;
    std::uint8_t mac[6];
    // The explicit lengths keep the NUL inside the std::string; built from a plain char pointer,
    // the text would stop before it and look valid.
    EXPECT_FALSE(ParseIpv4(std::string("10.42.0.1\0", 10), address));
    // The literal is split so that "\0" and "5" are not read as the single octal escape "\05",
    // giving ten characters, a NUL, then "5".
    EXPECT_FALSE(ParseIpv4(std::string("10.42.0.1\0"
                                       "5",
                                       11),
                           address));
    // Eleven hex digits with a NUL where the twelfth would be.
    EXPECT_FALSE(ParseMac(std::string("02ab005ecd0\0", 12), mac));
}

// Colons, dashes, or twelve bare hex digits are accepted in either case, but only with one kind of
// separator after every second digit; all accepted forms give the same six bytes.
TEST(AddressText, MacTable) {
    struct Case {
        const char* text;
        bool accepted;
    };
    const std::uint8_t expected[6] = {0x02, 0xab, 0x00, 0x5e, 0xcd, 0x0f};
    const Case cases[] = {
        {"02:ab:00:5e:cd:0f", true},
        {"02:AB:00:5E:CD:0F", true},
        {"02-ab-00-5e-cd-0f", true},
        {"02-Ab-00-5E-cD-0f", true},
        {"02ab005ecd0f", true},
        {"02AB005ECD0F", true},
        // Separators mixed, misplaced or other.
        {"02:ab-00:5e:cd:0f", false},
        {"02-ab-00-5e-cd:0f", false},
        {"02.ab.00.5e.cd.0f", false},
        {"02 ab 00 5e cd 0f", false},
        {"02ab:005e:cd0f", false},
        {"0:2ab:00:5e:cd:0f", false},
        // Too short, too long, not hexadecimal.
        {"", false},
        {"02:ab:00:5e:cd", false},
        {"02:ab:00:5e:cd:0f:", false},
        {"02:ab:00:5e:cd:0f:11", false},
        {"02ab005ecd0", false},
        {"02ab005ecd0f1", false},
        {"02:ab:00:5e:cd:0g", false},
        {"02ab005ecd0g", false},
        {"x2:ab:00:5e:cd:0f", false},
        {" 02:ab:00:5e:cd:0f", false},
        {"02:ab:00:5e:cd:0f ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        // Ones as sentinels, so a refused text must leave the output untouched.
        std::uint8_t mac[6] = {1, 1, 1, 1, 1, 1};
        EXPECT_EQ(c.accepted, ParseMac(c.text, mac));
        if (c.accepted) {
            EXPECT_EQ(0, std::memcmp(expected, mac, 6));
            // The printed form is always lowercase with colons, whatever the input's case or
            // separator.
            EXPECT_EQ("02:ab:00:5e:cd:0f", MacText(mac));
        } else {
            const std::uint8_t untouched[6] = {1, 1, 1, 1, 1, 1};
            EXPECT_EQ(0, std::memcmp(untouched, mac, 6));
        }
    }
}

}  // namespace
}  // namespace netvane
