/*
 * Tests EncodeDeviceToken and DecodeDeviceToken through their round trip and through plain layouts
 * built by hand. A token is masked with TOKEN_MASK, and plain() removes the mask so a test can
 * read the plain bytes; scramble() goes the other way from a 30-byte plain layout, setting byte 30
 * and making byte 31 the checksum of bytes 0 to 29, which reaches layouts the encoder does not
 * produce. The tests show the offset taken from the low three bits of plain byte 0 and byte 30
 * holding offset plus text length. Each decode runs on a copy, because decoding works in place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "protocol/DeviceToken.h"
#include "protocol/Framing.h"

namespace netvane {
namespace {

// Wraps the array so a token can be returned and copied by value.
struct Token {
    std::uint8_t bytes[TOKEN_SIZE];
};

Token encode(const char* text, std::uint32_t seed) {
    Token t;
    EncodeDeviceToken(text, t.bytes, seed);
    return t;
}

// DecodeDeviceToken descrambles in place; every check here works on a copy.
bool decodes(const char* expected, const Token& token) {
    Token copy = token;
    return DecodeDeviceToken(expected, copy.bytes);
}

// XOR with the mask is its own inverse, so the same loop removes the mask here and applies it in
// scramble.
Token plain(const Token& scrambled) {
    Token p = scrambled;
    for (int i = 0; i < TOKEN_SIZE; ++i)
        p.bytes[i] ^= TOKEN_MASK[i];
    return p;
}

// Plain byte 30 minus the text length; e.g. plain byte 30 of 7 for "ABCD" gives offset 3.
int offsetOf(const Token& scrambled, const char* text) {
    return plain(scrambled).bytes[30] - static_cast<int>(std::strlen(text));
}

// A scrambled token from a plain layout given byte for byte; byte 31 is made right.
Token scramble(const std::uint8_t (&p)[30], std::uint8_t byte30) {
    Token t;
    std::memcpy(t.bytes, p, 30);
    t.bytes[30] = byte30;
    // Only plain bytes 0 to 29 enter this sum; byte 30 is set separately.
    t.bytes[31] = PacketChecksum(p, 30);
    for (int i = 0; i < TOKEN_SIZE; ++i)
        t.bytes[i] ^= TOKEN_MASK[i];
    return t;
}

// Each first character has its low three bits zero ('0' 0x30, '8' 0x38, 'H' 0x48, 'P' 0x50, 'X'
// 0x58), so when the text starts at offset 0 and its first byte becomes byte 0, it still reads as
// offset 0.
TEST(DeviceToken, TextWithLowBitsZeroDecodesForEveryOffset) {
    for (const char* text : {"0", "8ABC", "H", "PQRSTUVWXYZ", "X123456789abcde"}) {
        SCOPED_TRACE(text);
        std::set<int> offsets;
        // Seeds are tried until all eight offsets from 0 to 7 have appeared, or 9999 seeds have
        // been tried.
        for (std::uint32_t seed = 1; offsets.size() < 8 && seed < 10000; ++seed) {
            const Token t = encode(text, seed);
            const int offset = offsetOf(t, text);
            ASSERT_GE(offset, 0);
            ASSERT_LE(offset, 7);
            offsets.insert(offset);
            ASSERT_TRUE(decodes(text, t)) << "seed " << seed << " offset " << offset;
        }
        EXPECT_EQ(offsets.size(), 8u);
    }
}

TEST(DeviceToken, OffsetZeroWithOtherLowBitsDoesNotDecode) {
    // The first text byte replaces byte 0, from which the decoder takes the offset: 'A' (0x41)
    // reads as offset 1. Such tokens are made as they come; the dump's self-check stops them.
    for (std::uint32_t seed = 1; seed < 10000; ++seed) {
        const Token t = encode("ABC", seed);
        if (plain(t).bytes[30] != 3)
            continue;  // offset 0 + length 3
        // Only the first seed that gives offset 0 is checked.
        EXPECT_FALSE(decodes("ABC", t));
        return;
    }
    FAIL() << "no seed gave offset 0";
}

// For the same seed a 20-character text encodes to exactly the bytes of its first 15, and only the
// 15-character text is accepted when decoding.
TEST(DeviceToken, TextIsCutTo15Bytes) {
    for (std::uint32_t seed : {1u, 2u, 77u, 4242u}) {
        SCOPED_TRACE(seed);
        const Token longer = encode("0123456789ABCDEFGHIJ", seed);
        const Token first15 = encode("0123456789ABCDE", seed);
        EXPECT_EQ(std::memcmp(longer.bytes, first15.bytes, TOKEN_SIZE), 0);
        EXPECT_TRUE(decodes("0123456789ABCDE", longer));
        EXPECT_FALSE(decodes("0123456789ABCDEFGHIJ", longer));
    }
}

TEST(DeviceToken, EmptyText) {
    for (std::uint32_t seed : {1u, 5u, 99u}) {
        SCOPED_TRACE(seed);
        const Token t = encode("", seed);
        const Token p = plain(t);
        // With no text, byte 30 equals the offset alone.
        EXPECT_EQ(p.bytes[30], p.bytes[0] & 7) << "byte 30 is the offset";
        EXPECT_TRUE(decodes("", t));
        EXPECT_FALSE(decodes("0", t));
    }
    EXPECT_FALSE(decodes("", encode("0AB", 3))) << "an empty text matches only an empty token";
}

// Flipping the bit 0x01, the bit 0x80, or the whole byte with 0xFF anywhere except byte 30 must
// break decoding.
TEST(DeviceToken, AnySingleByteChangeOutsideByte30Fails) {
    const Token good = encode("0NV-A200", 12345);
    ASSERT_TRUE(decodes("0NV-A200", good));
    for (int i = 0; i < TOKEN_SIZE; ++i) {
        if (i == 30)
            continue;
        for (std::uint8_t change : {0x01, 0x80, 0xFF}) {
            SCOPED_TRACE("byte " + std::to_string(i) + " xor " + std::to_string(change));
            Token bad = good;
            bad.bytes[i] ^= change;
            EXPECT_FALSE(decodes("0NV-A200", bad));
        }
    }
}

TEST(DeviceToken, PlainLayoutRules) {
    // Plain bytes 0-29: byte 0 = 0x03 gives offset 3; a 5-byte text at offset 3 stands in bytes
    // 3, 4, 6, 7 and 9, and byte 30 then holds 8.
    std::uint8_t p[30];
    for (int i = 0; i < 30; ++i)
        p[i] = static_cast<std::uint8_t>(0xA0 + i);
    // 0xA0 + i fills the bytes that carry no text, so a wrong pick shows up as a mismatch.
    p[0] = 0x03;
    p[3] = 'N';
    p[4] = 'e';
    p[6] = 't';
    p[7] = 'v';
    p[9] = 'a';
    struct Case {
        const char* name;
        std::uint8_t byte30;
        const char* expected;
        bool accepted;
    };
    // With offset 3, byte 30 minus 3 is the length: 8 gives 5 ("Netva"), 6 gives 3 ("Net"), 3
    // gives 0, 2 is below the offset, and 19 gives 16, past the 15-byte limit.
    const Case cases[] = {
        {"text at offset 3", 8, "Netva", true},
        {"shorter length gives a shorter text", 6, "Net", true},
        {"the expected text must match in length", 8, "Netv", false},
        {"byte 30 below the offset", 2, "", false},
        {"length 0", 3, "", true},
        {"length 16 refused", 19, "Netva", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodes(c.expected, scramble(p, c.byte30)), c.accepted);
    }

    // A zero among the carried bytes ends the text there.
    p[6] = 0;
    // The zero in byte 6 stops the text after bytes 3 and 4, leaving "Ne".
    EXPECT_TRUE(decodes("Ne", scramble(p, 8)));
    EXPECT_FALSE(decodes("Netva", scramble(p, 8)));
}

// Encoding cuts the text to 15 bytes, so all 16 characters are never matched, whatever the seed.
TEST(DeviceToken, SixteenCharacterModelIsNeverMatched) {
    const char* model = "0123456789ABCDEF";
    for (std::uint32_t seed = 1; seed < 200; ++seed) {
        ASSERT_FALSE(decodes(model, encode(model, seed))) << "seed " << seed;
    }
}

TEST(DeviceToken, SameSeedSameToken) {
    // Encoding depends only on text and seed: two calls give identical bytes.
    const Token a = encode("0abc", 777), b = encode("0abc", 777);
    EXPECT_EQ(std::memcmp(a.bytes, b.bytes, TOKEN_SIZE), 0);
}

}  // namespace
}  // namespace netvane
