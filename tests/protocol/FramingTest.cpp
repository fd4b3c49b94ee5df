/*
 * Checks the framing helpers against fixed bytes: the modulo-256 checksum over a counted prefix,
 * the discovery request built from the FF FF marker, the big-endian code and a checksum, and
 * header reading that accepts only FF FF-marked datagrams of at least four bytes. Each test walks
 * a table of cases under SCOPED_TRACE, so a failure names its case.
 */
#include <gtest/gtest.h>

#include "protocol/Framing.h"
#include "tests/protocol/Datagrams.h"

namespace netvane {
namespace {

using testing::Bytes;

// Worked example: FF + FF + 59 + 40 is 0x297, and keeping the low byte gives 0x97. A zero or
// negative count sums nothing and yields 0, and the count, not the buffer size, bounds the range.
TEST(PacketChecksum, SumsBytesModulo256) {
    struct Case {
        const char* name;
        Bytes bytes;
        int count;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {"pass-A header wraps 0x297", {0xFF, 0xFF, 0x59, 0x40}, 4, 0x97},
        {"pass-B header wraps 0x291", {0xFF, 0xFF, 0x45, 0x4E}, 4, 0x91},
        {"empty range", {0x12}, 0, 0x00},
        {"negative count", {0x12}, -3, 0x00},
        {"single byte", {0x5A}, 1, 0x5A},
        {"odd count includes the last byte", {0x01, 0x02, 0x03}, 3, 0x06},
        {"count limits the range", {0x01, 0x02, 0x03}, 2, 0x03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PacketChecksum(c.bytes.data(), c.count), c.expected);
    }
}

TEST(DiscoveryRequest, GoldenBytes) {
    struct Case {
        const char* name;
        std::uint16_t code;
        Bytes expected;
    };
    const Case cases[] = {
        // marker FF FF, code 59 40, checksum 97
        {"pass A", CMD_DISCOVER_A, {0xFF, 0xFF, 0x59, 0x40, 0x97}},
        // marker FF FF, code 45 4E, checksum 91
        {"pass B", CMD_DISCOVER_B, {0xFF, 0xFF, 0x45, 0x4E, 0x91}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t out[DISCOVERY_REQUEST_SIZE];
        BuildDiscoveryRequest(c.code, out);
        // The comparison with five listed bytes holds only if DISCOVERY_REQUEST_SIZE is 5, so the
        // golden rows also pin the request size.
        EXPECT_EQ(Bytes(out, out + DISCOVERY_REQUEST_SIZE), c.expected);
    }
}

TEST(ReadHeader, AcceptsOnlyMarkedDatagramsOfFourBytesOrMore) {
    struct Case {
        const char* name;
        Bytes bytes;
        int length;  // -1 stands for a failed receive
        bool accepted;
        std::uint16_t code;
    };
    const Case cases[] = {
        {"failed receive", {0xFF, 0xFF, 0xC5, 0xCE}, -1, false, 0},
        {"empty", {}, 0, false, 0},
        {"three bytes", {0xFF, 0xFF, 0xC5}, 3, false, 0},
        {"FF FE marker", {0xFF, 0xFE, 0xC5, 0xCE}, 4, false, 0},
        {"FE FF marker", {0xFE, 0xFF, 0xC5, 0xCE}, 4, false, 0},
        {"family-B reply code", {0xFF, 0xFF, 0xC5, 0xCE}, 4, true, RSP_DISCOVER_B},
        {"family-A ack code, read high byte first",
         {0xFF, 0xFF, 0xD9, 0xC7, 0x00},
         5,
         true,
         RSP_SETIP_A},
        {"unknown code is still a header", {0xFF, 0xFF, 0xC9, 0xC1}, 4, true, 0xC9C1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint16_t code = 0;
        // The failed-receive row carries a valid header yet must be rejected, so acceptance rests
        // on the length argument rather than on the buffer's contents. The code is compared only
        // for accepted rows, because the test expects nothing of it on rejection.
        EXPECT_EQ(ReadHeader(c.bytes.data(), c.length, &code), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(code, c.code);
        }
    }
}

}  // namespace
}  // namespace netvane
