/*
 * Checks ParseIpv6Text against a table of texts. A numeric IPv6 address parses to its 16 bytes and
 * any non-empty %zone is dropped, so fe80::1 gives the same bytes with or without a zone. An empty
 * zone, a zone alone, a bad address, IPv4 text, a name and the zone case named for a character
 * above 0xFF are all refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/Ipv6Text.h"

namespace netvane {
namespace {

TEST(Ipv6Text, ParsesNumericTextAndDropsAZone) {
    // The :: stands for the zero groups, so fe80::1 is FE 80, thirteen zero bytes, then 01.
    const std::uint8_t fe80_1[16] = {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const std::uint8_t doc[16] = {0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x22};
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        const std::uint8_t* bytes;
    };
    const Case cases[] = {
        {"link-local", "fe80::1", true, fe80_1},
        {"scoped by name", "fe80::1%eth0", true, fe80_1},
        {"scoped by number", "fe80::1%2", true, fe80_1},
        {"global with a zone", "2001:db8::22%veth-tool", true, doc},
        {"empty zone", "fe80::1%", false, nullptr},
        {"zone alone", "%eth0", false, nullptr},
        {"bad address before the zone", "fe80::zz%eth0", false, nullptr},
        {"IPv4 text", "10.0.0.1", false, nullptr},
        {"a name", "localhost", false, nullptr},
        {"character above 0xFF in the zone", "fe80::1%\xE6\x9D\xB1", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t out[16];
        // Filling with 0xAA first means a success that leaves any byte unwritten, a zero one
        // included, fails the memcmp below.
        std::memset(out, 0xAA, sizeof out);
        // ASSERT stops at the first wrong verdict; a refused text never has its output bytes
        // checked.
        ASSERT_EQ(ParseIpv6Text(c.text, out), c.ok);
        if (c.ok) {
            EXPECT_EQ(std::memcmp(out, c.bytes, 16), 0);
        }
    }
}

}  // namespace
}  // namespace netvane
