// Test-side builders of well-formed discovery replies and acknowledgements, described as named
// fragments so that a test can cut a reply at every boundary.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "protocol/DeviceToken.h"
#include "protocol/Framing.h"

namespace netvane::testing {

using Bytes = std::vector<std::uint8_t>;

// A named run of bytes; a reply is built as a list of these so a test can name the field in which
// a cut falls.
struct Fragment {
    const char* Name;
    Bytes Data;
};

// Concatenates the fragments in order; an empty list gives an empty vector.
inline Bytes Join(const std::vector<Fragment>& fragments) {
    Bytes all;
    for (const Fragment& f : fragments)
        all.insert(all.end(), f.Data.begin(), f.Data.end());
    return all;
}

// Checksum over every byte given; callers pass all bytes that precede the checksum byte.
inline std::uint8_t Sum(const Bytes& bytes) {
    return PacketChecksum(bytes.data(), static_cast<int>(bytes.size()));
}

template <std::size_t N>
Bytes B(const std::array<std::uint8_t, N>& a) {
    return Bytes(a.begin(), a.end());
}

// The 16-byte model field: the text, zero-padded (a 16-character text fills it).
inline Bytes ModelField(const std::string& model) {
    // Texts longer than 16 are cut; e.g. "NV-B100" gives 7 text bytes followed by nine zeros.
    Bytes field(16, 0);
    std::memcpy(field.data(), model.data(), model.size() < 16 ? model.size() : 16);
    return field;
}

using Ipv6 = std::array<std::uint8_t, 16>;
// An address in the 2001:db8::/32 documentation range in which only the last byte varies, so each
// IPv6 field gets a distinct value.
inline Ipv6 V6(std::uint8_t last) {
    return Ipv6{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, last};
}

// Defaults describe a valid short reply; every field can be changed on its own before building.
struct ReplyBFields {
    std::array<std::uint8_t, 6> Mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    std::array<std::uint8_t, 4> Ip{192, 168, 1, 10};
    std::array<std::uint8_t, 4> Gateway{192, 168, 1, 1};
    std::array<std::uint8_t, 4> Mask{255, 255, 255, 0};
    std::uint8_t Mode = 0x01;
    std::string Model = "NV-B100";
    bool Long = false;  // the long form carries everything below
    std::uint8_t Flags = 0x0F;
    std::array<std::uint8_t, 4> Dns1{192, 168, 1, 2};
    std::array<std::uint8_t, 4> Dns2{192, 168, 1, 3};
    Ipv6 Ipv6Address = V6(0x10);
    std::uint8_t Ipv6Prefix = 64;
    Ipv6 Ipv6Gateway = V6(0x01);
    Ipv6 Ipv6Dns1 = V6(0x02);
    Ipv6 Ipv6Dns2 = V6(0x03);
    Bytes NameArea{'l', 'a', 'b', '-', '1'};
    int NameLength = -1;  // -1: the area's size
};

// The short form is 2+2+6+4+4+4+1+16 = 39 bytes followed by their checksum, 40 bytes in all. The
// long part is appended after the checksum and lies outside it: 75 bytes plus the name area, so
// the defaults give 40+75+5 = 120 bytes, with the IPv6 address at byte 49 and its prefix at 65.
inline std::vector<Fragment> ReplyBFragments(const ReplyBFields& f) {
    std::vector<Fragment> fr = {
        {"marker", {0xFF, 0xFF}}, {"code", {0xC5, 0xCE}},         {"mac", B(f.Mac)},
        {"ip", B(f.Ip)},          {"gateway", B(f.Gateway)},      {"mask", B(f.Mask)},
        {"mode", {f.Mode}},       {"model", ModelField(f.Model)},
    };
    fr.push_back({"checksum", {Sum(Join(fr))}});
    if (f.Long) {
        // A NameLength of -1 uses the area's size; any other value lets a test send a length byte
        // that disagrees with the area, and values above 255 are cut by the uint8_t cast.
        const int length = f.NameLength >= 0 ? f.NameLength : static_cast<int>(f.NameArea.size());
        fr.push_back({"flags", {f.Flags}});
        fr.push_back({"dns1", B(f.Dns1)});
        fr.push_back({"dns2", B(f.Dns2)});
        fr.push_back({"ipv6 address", B(f.Ipv6Address)});
        fr.push_back({"ipv6 prefix", {f.Ipv6Prefix}});
        fr.push_back({"ipv6 gateway", B(f.Ipv6Gateway)});
        fr.push_back({"ipv6 dns1", B(f.Ipv6Dns1)});
        fr.push_back({"ipv6 dns2", B(f.Ipv6Dns2)});
        fr.push_back({"name length", {static_cast<std::uint8_t>(length)}});
        fr.push_back({"name area", f.NameArea});
    }
    return fr;
}
inline Bytes ReplyB(const ReplyBFields& f) {
    return Join(ReplyBFragments(f));
}

// A scrambled token for `text` that decodes (the first seed from `firstSeed` on that works).
inline Bytes GoodToken(const std::string& text, std::uint32_t firstSeed = 1) {
    std::uint8_t token[TOKEN_SIZE];
    for (std::uint32_t seed = firstSeed;; ++seed) {
        EncodeDeviceToken(text.c_str(), token, seed);
        // The decoder works in place, so it is handed a copy and the untouched token is the one
        // returned.
        std::uint8_t copy[TOKEN_SIZE];
        std::memcpy(copy, token, TOKEN_SIZE);
        if (DecodeDeviceToken(text.c_str(), copy))
            break;
    }
    return Bytes(token, token + TOKEN_SIZE);
}

// Defaults describe a valid family-A reply whose token carries the model.
struct ReplyAFields {
    std::array<std::uint8_t, 6> Mac{0x00, 0x6B, 0x7C, 0x8D, 0x9E, 0xAF};
    std::string Model = "NV-A200";
    std::string TokenText;  // the text the token carries; empty: the model
    std::uint8_t Access = 0x01;
    std::array<std::uint8_t, 4> Ip{10, 0, 0, 20};
    std::array<std::uint8_t, 4> Mask{255, 255, 0, 0};
    std::array<std::uint8_t, 4> Gateway{10, 0, 0, 1};
    std::array<std::uint8_t, 4> Dns1{10, 0, 0, 2};
    std::array<std::uint8_t, 4> Dns2{10, 0, 0, 3};
    std::uint8_t Ipv4Flags = 0x00;
    Ipv6 Ipv6Address = V6(0x20);
    std::uint8_t Ipv6Prefix = 48;
    Ipv6 Ipv6Gateway = V6(0x21);
    Ipv6 Ipv6Dns1 = V6(0x22);
    Ipv6 Ipv6Dns2 = V6(0x23);
    std::uint8_t Ipv6Flags = 0x04;
    Bytes NameArea{'c', 'a', 'm', 'e', 'r', 'a'};
    int NameLength = -1;
};

// Layout with a 32-byte token: access at 58, IPv4 address 59 to 62, IPv4 flags at 79, IPv6 flags
// at 145, name length at 146, and the name area from 147 on, followed by one checksum over
// everything before it.
inline std::vector<Fragment> ReplyAFragments(const ReplyAFields& f) {
    // An empty TokenText makes the token carry the model, so the default reply's token matches its
    // model field.
    const std::string tokenText = f.TokenText.empty() ? f.Model : f.TokenText;
    const int length = f.NameLength >= 0 ? f.NameLength : static_cast<int>(f.NameArea.size());
    std::vector<Fragment> fr = {
        {"marker", {0xFF, 0xFF}},
        {"code", {0xD9, 0xC0}},
        {"mac", B(f.Mac)},
        {"model", ModelField(f.Model)},
        {"token", GoodToken(tokenText)},
        {"access", {f.Access}},
        {"ip", B(f.Ip)},
        {"mask", B(f.Mask)},
        {"gateway", B(f.Gateway)},
        {"dns1", B(f.Dns1)},
        {"dns2", B(f.Dns2)},
        {"ipv4 flags", {f.Ipv4Flags}},
        {"ipv6 address", B(f.Ipv6Address)},
        {"ipv6 prefix", {f.Ipv6Prefix}},
        {"ipv6 gateway", B(f.Ipv6Gateway)},
        {"ipv6 dns1", B(f.Ipv6Dns1)},
        {"ipv6 dns2", B(f.Ipv6Dns2)},
        {"ipv6 flags", {f.Ipv6Flags}},
        {"name length", {static_cast<std::uint8_t>(length)}},
        {"name area", f.NameArea},
    };
    // The checksum comes last and covers the name area too, so in family A the byte after the name
    // area is always the checksum.
    fr.push_back({"checksum", {Sum(Join(fr))}});
    return fr;
}
inline Bytes ReplyA(const ReplyAFields& f) {
    return Join(ReplyAFragments(f));
}

// Acknowledgement with a correct checksum (code RSP_SETIP_A or RSP_SETIP_B).
inline Bytes Ack(std::uint16_t code, const std::array<std::uint8_t, 6>& mac, std::uint8_t result) {
    // Twelve bytes: marker, code, the 6-byte MAC, the result, then the checksum of the first 11.
    Bytes ack(12, 0);
    ack[0] = 0xFF;  // marker
    ack[1] = 0xFF;
    ack[2] = static_cast<std::uint8_t>(code >> 8);  // code, network order
    ack[3] = static_cast<std::uint8_t>(code & 0xFF);
    for (int k = 0; k < 6; ++k)
        ack[4 + k] = mac[k];  // answering device
    ack[10] = result;
    ack[11] = PacketChecksum(ack.data(), 11);
    return ack;
}

}  // namespace netvane::testing
