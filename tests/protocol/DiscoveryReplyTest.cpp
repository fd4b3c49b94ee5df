/*
 * Tests DecodeDiscoverReplyB, DecodeDiscoverReplyA and DecodeDeviceName on replies from the
 * Datagrams.h builders, changing one field, byte or length at a time. Every decoder gets an
 * exact-size heap copy of its input, and each result is wrapped in an optional so that rejection
 * and success are compared the same way. Family B is checked for how length and host choose the
 * kind, for the mode byte, for how far the checksum reaches, and for the long-form fields. Family
 * A is checked for field order, for checksum and token rejection, and for the access and flag
 * bytes. Name cases run both directly and inside both layouts, and the truncation tests feed every
 * prefix of a reply to its decoder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "protocol/DiscoveryReply.h"
#include "tests/protocol/Datagrams.h"

namespace netvane {
namespace {

using testing::Bytes;
using testing::ReplyAFields;
using testing::ReplyBFields;

// The decoders get an exact-size heap copy, so any read past the received length is an
// AddressSanitizer error rather than a silent read of the test's own vector.
std::unique_ptr<std::uint8_t[]> exactCopy(const Bytes& bytes, std::size_t length) {
    // A length of 0 still allocates, and the memcpy is skipped so that nothing is read from an
    // empty vector.
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[length]);
    if (length > 0)
        std::memcpy(copy.get(), bytes.data(), length);
    return copy;
}

// fullFunction defaults to true; tests pass false to decode as an older host.
std::optional<DEVICE_INFO> decodeB(const Bytes& bytes, bool fullFunction = true) {
    auto copy = exactCopy(bytes, bytes.size());
    DEVICE_INFO out;
    if (!DecodeDiscoverReplyB(copy.get(), static_cast<int>(bytes.size()), fullFunction, out))
        return std::nullopt;
    return out;
}

std::optional<DEVICE_INFO> decodeA(const Bytes& bytes) {
    auto copy = exactCopy(bytes, bytes.size());
    DEVICE_INFO out;
    if (!DecodeDiscoverReplyA(copy.get(), static_cast<int>(bytes.size()), out))
        return std::nullopt;
    return out;
}

template <std::size_t N>
Bytes field(const std::uint8_t (&f)[N]) {
    return Bytes(f, f + N);
}

// Reads up to the first zero, so it relies on the decoder terminating Model and Name.
std::string text(const std::uint8_t* bytes) {
    return reinterpret_cast<const char*>(bytes);
}

// The default fields give the 40-byte short form: kind B4, the name "N/A", and Status and Flags
// left at 0.
TEST(DiscoveryReplyB, ShortFormGivesB4RecordNamedNA) {
    const ReplyBFields f;
    const auto device = decodeB(testing::ReplyB(f));
    ASSERT_TRUE(device);
    EXPECT_EQ(device->Kind, KIND_B4);
    EXPECT_EQ(field(device->Mac), testing::B(f.Mac));
    EXPECT_EQ(field(device->IpAddress), testing::B(f.Ip));
    // Family B sends the gateway before the mask.
    EXPECT_EQ(field(device->Gateway), testing::B(f.Gateway));
    EXPECT_EQ(field(device->SubnetMask), testing::B(f.Mask));
    EXPECT_EQ(text(device->Model), "NV-B100");
    EXPECT_EQ(text(device->Name), "N/A");
    EXPECT_EQ(device->Status, 0);
    EXPECT_EQ(device->Flags, 0);
}

// Any byte past the 40-byte short form makes a B6 record, but only on a full-function host. An
// older host keeps the short-form result, and the 0x41 filler would show in Name or Flags if it
// were read.
TEST(DiscoveryReplyB, LengthAndHostDecideTheKind) {
    struct Case {
        const char* name;
        int extra;  // bytes after the 40-byte short form
        bool fullFunction;
        std::uint8_t kind;
    };
    const Case cases[] = {
        {"40 bytes", 0, true, KIND_B4},
        {"41 bytes", 1, true, KIND_B6},
        {"41 bytes on an older host", 1, false, KIND_B4},
        {"150 bytes", 110, true, KIND_B6},
        {"150 bytes on an older host", 110, false, KIND_B4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes reply = testing::ReplyB(ReplyBFields{});
        reply.resize(reply.size() + c.extra, 0x41);
        const auto device = decodeB(reply, c.fullFunction);
        ASSERT_TRUE(device);
        EXPECT_EQ(device->Kind, c.kind);
        if (c.kind == KIND_B4) {
            EXPECT_EQ(text(device->Name), "N/A");
            EXPECT_EQ(device->Flags, 0) << "bytes from 40 on are not read";
        }
    }
}

// Going by the cases, bit 0x01 sets DHCP, 0x02 locks, 0x40 and 0x80 turn on and offer Auto (0xC1
// gives AutoMode 3), and any of 0x04, 0x08, 0x10 or 0x20 gets the reply dropped.
TEST(DiscoveryReplyB, ModeByte) {
    struct Case {
        const char* name;
        std::uint8_t mode;
        bool accepted;
        std::uint8_t dhcp, locked, autoMode;
    };
    const Case cases[] = {
        {"0xC1: DHCP, Auto offered and on", 0xC1, true, 1, 0, 3},
        {"0x02: locked", 0x02, true, 0, 1, 0},
        {"0x80: Auto offered", 0x80, true, 0, 0, AUTO_OFFERED},
        {"0x43: DHCP, locked, Auto on alone", 0x43, true, 1, 1, AUTO_ON},
        {"0x04 dropped", 0x04, false, 0, 0, 0},
        {"0x08 dropped", 0x08, false, 0, 0, 0},
        {"0x10 dropped", 0x10, false, 0, 0, 0},
        {"0x21 dropped", 0x21, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyBFields f;
        f.Mode = c.mode;
        const auto device = decodeB(testing::ReplyB(f));
        ASSERT_EQ(device.has_value(), c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ(device->DhcpEnabled, c.dhcp);
        EXPECT_EQ(device->Locked, c.locked);
        EXPECT_EQ(device->AutoMode, c.autoMode);
    }
}

TEST(DiscoveryReplyB, ChecksumCoversBytes0To38Only) {
    ReplyBFields f;
    f.Long = true;
    const Bytes good = testing::ReplyB(f);
    ASSERT_TRUE(decodeB(good));

    // Bytes 0 to 38 are summed and byte 39 holds the sum, so flipping any of the first 40 bytes
    // fails.
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE("short-form byte " + std::to_string(i));
        Bytes bad = good;
        bad[i] ^= 0x01;
        EXPECT_FALSE(decodeB(bad));
    }
    // Long-form bytes lie outside the checksum, so changing them still decodes.
    for (std::size_t i = 40; i < good.size(); ++i) {
        SCOPED_TRACE("long-form byte " + std::to_string(i));
        Bytes changed = good;
        changed[i] ^= 0x01;
        EXPECT_TRUE(decodeB(changed));
    }
}

TEST(DiscoveryReplyB, LongFormFillsEveryField) {
    ReplyBFields f;
    f.Long = true;
    f.Flags = 0x0B;
    // A 16-character model fills the field with no zero, and the decoder must still put a
    // terminator at Model[16].
    f.Model = "MODEL-SIXTEEN-16";  // 16 characters: no terminator in the reply
    const auto device = decodeB(testing::ReplyB(f));
    ASSERT_TRUE(device);
    EXPECT_EQ(device->Kind, KIND_B6);
    EXPECT_EQ(text(device->Model), "MODEL-SIXTEEN-16");
    EXPECT_EQ(device->Model[16], 0);
    EXPECT_EQ(device->Flags, 0x0B);
    EXPECT_EQ(field(device->Dns1), testing::B(f.Dns1));
    EXPECT_EQ(field(device->Dns2), testing::B(f.Dns2));
    EXPECT_EQ(field(device->Ipv6Address), testing::B(f.Ipv6Address));
    EXPECT_EQ(device->Ipv6PrefixLength, 64);
    EXPECT_EQ(field(device->Ipv6Gateway), testing::B(f.Ipv6Gateway));
    EXPECT_EQ(field(device->Ipv6Dns1), testing::B(f.Ipv6Dns1));
    EXPECT_EQ(field(device->Ipv6Dns2), testing::B(f.Ipv6Dns2));
    EXPECT_EQ(text(device->Name), "lab-1");
}

TEST(DiscoveryReplyB, Ipv6BlockChangesAreTakenAsTheyCome) {
    ReplyBFields f;
    f.Long = true;
    Bytes reply = testing::ReplyB(f);
    // 40 + 1 flags byte + 8 bytes of IPv4 DNS = 49, and 49 + 16 = 65 for the prefix length.
    reply[49] = 0xFE;  // first byte of the IPv6 address; the checksum does not cover it
    reply[65] = 128;   // prefix length
    const auto device = decodeB(reply);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->Ipv6Address[0], 0xFE);
    EXPECT_EQ(device->Ipv6PrefixLength, 128);
}

TEST(DiscoveryReplyA, FillsEveryField) {
    ReplyAFields f;
    // IPv4 flags bit 0x02 sets DhcpEnabled without adding to Flags, while the default IPv6 flags
    // 0x04 give FLAG_IPV6.
    f.Ipv4Flags = 0x02;
    const auto device = decodeA(testing::ReplyA(f));
    ASSERT_TRUE(device);
    EXPECT_EQ(device->Kind, KIND_A);
    EXPECT_EQ(field(device->Mac), testing::B(f.Mac));
    EXPECT_EQ(text(device->Model), "NV-A200");
    EXPECT_EQ(field(device->IpAddress), testing::B(f.Ip));
    // Family A sends the mask before the gateway.
    EXPECT_EQ(field(device->SubnetMask), testing::B(f.Mask));
    EXPECT_EQ(field(device->Gateway), testing::B(f.Gateway));
    EXPECT_EQ(field(device->Dns1), testing::B(f.Dns1));
    EXPECT_EQ(field(device->Dns2), testing::B(f.Dns2));
    EXPECT_EQ(field(device->Ipv6Address), testing::B(f.Ipv6Address));
    EXPECT_EQ(device->Ipv6PrefixLength, 48);
    EXPECT_EQ(field(device->Ipv6Gateway), testing::B(f.Ipv6Gateway));
    EXPECT_EQ(field(device->Ipv6Dns1), testing::B(f.Ipv6Dns1));
    EXPECT_EQ(field(device->Ipv6Dns2), testing::B(f.Ipv6Dns2));
    EXPECT_NE(device->DhcpEnabled, 0);
    EXPECT_EQ(device->Locked, 0);
    EXPECT_EQ(device->AutoMode, 0);
    EXPECT_EQ(device->Flags, FLAG_IPV6);
    EXPECT_EQ(text(device->Name), "camera");
}

TEST(DiscoveryReplyA, Rejections) {
    struct Case {
        const char* name;
        ReplyAFields fields;
        int changedByte;  // -1: none; else XORed with 0x01, and the checksum made right again
        int checksumDelta;
    };
    ReplyAFields foreign;
    foreign.TokenText = "NV-A201";
    ReplyAFields sixteen;
    sixteen.Model = "ABCDEFGHIJKLMNOP";  // a token carries 15 bytes at most
    sixteen.TokenText = "ABCDEFGHIJKLMNO";
    // Byte 12 lies in the model field (10 to 25) and byte 40 in the token (26 to 57); the checksum
    // is made right again for both, so only the check of model against token can refuse them.
    const Case cases[] = {
        {"last byte wrong by one", ReplyAFields{}, -1, 1},
        {"token carries another model", foreign, -1, 0},
        {"16-character model", sixteen, -1, 0},
        {"model byte changed after the token was made", ReplyAFields{}, 12, 0},
        {"token byte changed", ReplyAFields{}, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes reply = testing::ReplyA(c.fields);
        if (c.changedByte >= 0) {
            reply[c.changedByte] ^= 0x01;
            reply.back() = PacketChecksum(reply.data(), static_cast<int>(reply.size()) - 1);
        }
        // The delta is added after any checksum repair; a delta of 1 leaves the last byte off by
        // one.
        reply.back() = static_cast<std::uint8_t>(reply.back() + c.checksumDelta);
        EXPECT_FALSE(decodeA(reply));
    }
}

TEST(DiscoveryReplyA, AccessAndFlagBytes) {
    struct Case {
        const char* name;
        std::uint8_t access, ipv4Flags, ipv6Flags;
        std::uint8_t locked, dhcp, flags;
    };
    // Only bit 0 of byte 58 is read, and when clear it locks. In byte 79, bit 0 gives
    // FLAG_IPV4_DNS_AUTO and bit 1 gives DHCP; in byte 145, bits 0 to 2 give IPv6 DNS auto, IPv6
    // DHCP and IPv6, so 0x03 and 0x07 together give 0x0F.
    const Case cases[] = {
        {"byte 58 = 0x00 locks", 0x00, 0x00, 0x00, 1, 0, 0x00},
        {"byte 58 = 0x01 unlocks", 0x01, 0x00, 0x00, 0, 0, 0x00},
        {"byte 58 other bits not read", 0xFE, 0x00, 0x00, 1, 0, 0x00},
        {"79 = 0x03 and 145 = 0x07", 0x01, 0x03, 0x07, 0, 1, 0x0F},
        {"79 = 0x01: IPv4 DNS auto only", 0x01, 0x01, 0x00, 0, 0, FLAG_IPV4_DNS_AUTO},
        {"145 = 0x01: IPv6 DNS auto", 0x01, 0x00, 0x01, 0, 0, FLAG_IPV6_DNS_AUTO},
        {"145 = 0x02: IPv6 DHCP", 0x01, 0x00, 0x02, 0, 0, FLAG_IPV6_DHCP},
        {"other bits not read", 0x01, 0xFC, 0xF8, 0, 0, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyAFields f;
        f.Access = c.access;
        f.Ipv4Flags = c.ipv4Flags;
        f.Ipv6Flags = c.ipv6Flags;
        const auto device = decodeA(testing::ReplyA(f));
        ASSERT_TRUE(device);
        EXPECT_EQ(device->Locked, c.locked);
        EXPECT_EQ(device->DhcpEnabled != 0, c.dhcp != 0);
        EXPECT_EQ(device->Flags, c.flags);
    }
}

// Name decoding, through DecodeDeviceName and through both reply layouts.
struct NameCase {
    const char* name;
    // The name length byte as sent, which may disagree with the area's size.
    std::uint8_t length;
    Bytes area;      // the bytes from the area's first byte to the datagram's end
    Bytes expected;  // the Name buffer's leading bytes; the rest must be zero
};

std::vector<NameCase> nameCases() {
    const Bytes invalid = {'I', 'n', 'v', 'a', 'l', 'i', 'd', ' ', 'D', 'e', 'v',
                           'i', 'c', 'e', ' ', 'N', 'a', 'm', 'e', '!', '!', '!'};
    // The area's first byte picks the form. 0x00 means UTF-16: the zero marker is kept, and each
    // big-endian unit is stored low byte first, L/2 units in all, with an even L borrowing the
    // next byte or zero. Bytes 0x01 to 0x1F give the fixed invalid text, even when L is 0, and
    // 0x20 and above copy up to L bytes of 8-bit text, zeros included.
    std::vector<NameCase> cases = {
        {"UTF-16, L = 5: two units", 5, {0x00, 0x00, 0x41, 0x00, 0x42}, {0x00, 0x41, 0x00, 0x42}},
        {"first byte 0x07 is invalid", 3, {0x07, 0x41, 0x42}, invalid},
        {"8-bit, L = 3", 3, {0x4E, 0x65, 0x74}, {0x4E, 0x65, 0x74}},
        {"L = 0 with 0x41 first: empty", 0, {0x41, 0x42}, {}},
        {"L = 0 with 0x05 first: invalid", 0, {0x05, 0x42}, invalid},
        {"L = 0 with 0x00 first: empty", 0, {0x00, 0x41}, {}},
        {"L = 0 at the end of the datagram", 0, {}, {}},
        {"8-bit copies past a zero byte", 4, {0x41, 0x00, 0x42, 0x43}, {0x41, 0x00, 0x42, 0x43}},
        {"8-bit copies L bytes only", 2, {0x41, 0x42, 0x43}, {0x41, 0x42}},
        {"0x1F is invalid", 1, {0x1F}, invalid},
        {"0x20 is text", 1, {0x20}, {0x20}},
        {"UTF-16, even L borrows the byte after the area",
         4,
         {0x00, 0x00, 0x41, 0x00, 0x42},
         {0x00, 0x41, 0x00, 0x42}},
        {"UTF-16, even L at the datagram's end borrows zero",
         4,
         {0x00, 0x00, 0x41, 0x00},
         {0x00, 0x41, 0x00, 0x00}},
        {"8-bit area cut by the datagram's end", 5, {0x41, 0x42}, {0x41, 0x42}},
    };
    // UTF-16, L = 255: the marker and 127 units, of which the first 126 are kept.
    NameCase longUtf16{"UTF-16, L = 255 keeps 126 units", 255, {0x00}, {0x00}};
    // 127 units of 0x30kk follow the marker; the buffer keeps 126 of them, stored as k then 0x30.
    for (int k = 0; k < 127; ++k) {
        longUtf16.area.push_back(0x30);
        longUtf16.area.push_back(static_cast<std::uint8_t>(k));
        if (k < 126) {
            longUtf16.expected.push_back(static_cast<std::uint8_t>(k));
            longUtf16.expected.push_back(0x30);
        }
    }
    cases.push_back(longUtf16);
    NameCase longText{"8-bit, L = 255", 255, Bytes(255, 'x'), Bytes(255, 'x')};
    cases.push_back(longText);
    return cases;
}

// Beyond the expected bytes every byte up to NAME_SIZE must be zero; Forms pre-fills the buffer
// with 0xCC, so a byte the decoder fails to clear shows here.
void expectName(const std::uint8_t* name, const Bytes& expected) {
    EXPECT_EQ(Bytes(name, name + expected.size()), expected);
    for (int i = static_cast<int>(expected.size()); i < NAME_SIZE; ++i) {
        ASSERT_EQ(name[i], 0) << "byte " << i;
    }
}

TEST(DeviceName, Forms) {
    for (const NameCase& c : nameCases()) {
        SCOPED_TRACE(c.name);
        auto area = exactCopy(c.area, c.area.size());
        std::uint8_t name[NAME_SIZE];
        std::memset(name, 0xCC, sizeof name);
        DecodeDeviceName(c.length, area.get(), static_cast<int>(c.area.size()), name);
        expectName(name, c.expected);
    }
}

TEST(DeviceName, ThroughBothReplyLayouts) {
    for (const NameCase& c : nameCases()) {
        SCOPED_TRACE(c.name);
        ReplyBFields b;
        b.Long = true;
        // The length byte is set directly, so B replies also carry lengths that disagree with the
        // area; in the long form the area ends the datagram, as it does when calling
        // DecodeDeviceName directly.
        b.NameLength = c.length;
        b.NameArea = c.area;
        const auto fromB = decodeB(testing::ReplyB(b));
        ASSERT_TRUE(fromB);
        expectName(fromB->Name, c.expected);

        // In family A the checksum byte follows the area, so only cases whose area ends the
        // datagram and that do not read the byte after the area carry over.
        const bool endsDatagram = c.area.size() == c.length && c.length > 0;
        // E.g. "8-bit, L = 3" (3 bytes, L 3) runs in family A, while "UTF-16, even L at the
        // datagram's end" (4 bytes, L 4, first byte 0) is skipped, because there it would borrow
        // the checksum byte.
        if (!endsDatagram || (c.area[0] == 0 && c.length % 2 == 0))
            continue;
        ReplyAFields a;
        a.NameArea = c.area;
        const auto fromA = decodeA(testing::ReplyA(a));
        ASSERT_TRUE(fromA);
        expectName(fromA->Name, c.expected);
    }
}

TEST(DeviceName, Utf16TerminatorStaysInsideTheBuffer) {
    Bytes area = {0x00};
    // L = 253 gives 126 units, all kept; each one is non-zero, so any zero found after them is the
    // decoder's own terminator.
    for (int k = 0; k < 126; ++k) {
        area.push_back(0x04);  // U+0410 upwards, all non-zero
        area.push_back(static_cast<std::uint8_t>(0x10 + k));
    }
    std::uint8_t name[NAME_SIZE];
    DecodeDeviceName(253, area.data(), static_cast<int>(area.size()), name);
    // Unit k is read low byte first, from bytes 1 + 2k and 2 + 2k, because byte 0 holds the
    // marker.
    const auto unit = [&](int k) { return name[1 + 2 * k] | name[2 + 2 * k] << 8; };
    for (int k = 0; k < 126; ++k)
        ASSERT_EQ(unit(k), 0x0410 + k) << "unit " << k;
    EXPECT_EQ(unit(126), 0) << "terminator at bytes 253-254";
    EXPECT_EQ(name[255], 0) << "the byte after the terminator is still the buffer's";
}

// The fragment in which a prefix of `length` bytes ends, for the trace.
std::string cutInside(const std::vector<testing::Fragment>& fragments, std::size_t length) {
    // The fragment holding the first byte left out: with a 2-byte marker and a 2-byte code, a
    // length of 2 or 3 reports "code", and the full length reports "whole reply".
    std::size_t end = 0;
    for (const auto& fragment : fragments) {
        end += fragment.Data.size();
        if (length < end)
            return fragment.Name;
    }
    return "whole reply";
}

// Every prefix of a well-formed reply goes to the decoder in an exact-size buffer: no read
// past the received bytes, and a cut family-B reply decodes as if the missing bytes were zero.
TEST(Truncation, EveryPrefixOfAFamilyBReply) {
    ReplyBFields f;
    f.Long = true;
    // A UTF-16 name with L = 6: the marker, two full units and one byte borrowed as zero when the
    // area is cut.
    f.NameArea = {0x00, 0x00, 0x41, 0x00, 0x42, 0x00};
    const auto fragments = testing::ReplyBFragments(f);
    const Bytes full = testing::Join(fragments);
    for (std::size_t p = 0; p <= full.size(); ++p) {
        SCOPED_TRACE(std::to_string(p) + " bytes, cut inside " + cutInside(fragments, p));
        const Bytes prefix(full.begin(), full.begin() + p);
        // The same bytes with the missing ones present as zeros; a prefix of 40 bytes or less
        // stays a short form.
        Bytes padded = prefix;
        padded.resize(p <= 40 ? 40 : full.size(), 0);
        const auto cut = decodeB(prefix);
        const auto reference = decodeB(padded);
        ASSERT_EQ(cut.has_value(), reference.has_value());
        if (cut) {
            // The whole record is compared byte for byte, so a cut reply must decode exactly as
            // its zero-padded copy does.
            EXPECT_EQ(std::memcmp(&*cut, &*reference, sizeof(DEVICE_INFO)), 0);
        }
        // A prefix of 40 bytes or more holds the whole short form with its checksum, so it must be
        // accepted.
        if (p >= 40) {
            EXPECT_TRUE(cut);
        }
    }
}

TEST(Truncation, EveryPrefixOfAFamilyAReply) {
    ReplyAFields f;
    f.NameArea = {0x00, 0x00, 0x41, 0x00};
    const auto fragments = testing::ReplyAFragments(f);
    const Bytes full = testing::Join(fragments);
    for (std::size_t p = 0; p <= full.size(); ++p) {
        SCOPED_TRACE(std::to_string(p) + " bytes, cut inside " + cutInside(fragments, p));
        const Bytes prefix(full.begin(), full.begin() + p);
        (void)decodeA(prefix);
        // With the prefix's last byte made its checksum, the decoder goes on to the token and
        // the fields; once the token is whole the reply is accepted with zeros for the rest.
        if (p == 0)
            continue;
        Bytes fixed = prefix;
        // The prefix's last byte is replaced by the checksum of the bytes before it, so the
        // decoder gets past the checksum check with bytes 0 to p-2 intact.
        fixed.back() = PacketChecksum(fixed.data(), static_cast<int>(p) - 1);
        const auto device = decodeA(fixed);
        // With p above 58, bytes 0 to 57, up to the end of the token, are intact, so the reply
        // must be accepted.
        if (p > 58) {
            ASSERT_TRUE(device);
            EXPECT_EQ(field(device->Mac), testing::B(f.Mac));
            // The IPv4 address fills bytes 59 to 62; below 63 bytes, byte 62 is not among the
            // received bytes, so it must read as 0.
            if (p < 63) {
                EXPECT_EQ(device->IpAddress[3], 0) << "IPv4 address cut off";
            }
        }
    }
}

}  // namespace
}  // namespace netvane
