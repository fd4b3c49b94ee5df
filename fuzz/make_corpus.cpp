// Writes the seed corpus: real datagrams of every kind, each behind the intake's control byte,
// and tokens with their texts. Run from the repository root: netvane_fuzz_corpus fuzz/corpus
#include <cstdio>
#include <string>

#include "fuzz/FuzzEntries.h"
#include "tests/protocol/Datagrams.h"

using namespace netvane;
using netvane::testing::Bytes;

namespace {

bool save(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

Bytes intake(std::uint8_t control, const Bytes& datagram) {
    Bytes input = {control};
    input.insert(input.end(), datagram.begin(), datagram.end());
    return input;
}

std::array<std::uint8_t, 6> preparedMac(int index) {
    std::array<std::uint8_t, 6> mac;
    fuzz::PreparedMac(index, mac.data());
    return mac;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string in = std::string(argv[1]) + "/intake/";
    const std::string tok = std::string(argv[1]) + "/token/";
    const std::uint8_t xp = fuzz::INTAKE_XP;

    testing::ReplyBFields shortB;
    testing::ReplyBFields longB;
    longB.Long = true;
    testing::ReplyBFields utf16B = longB;
    utf16B.NameArea = {0x00, 0x00, 0x4E, 0x00, 0x56, 0x04, 0x10};
    testing::ReplyAFields a;
    testing::ReplyAFields utf16A;
    utf16A.NameArea = {0x00, 0x00, 0x41, 0x00, 0x42};
    Bytes corrupt = testing::Ack(RSP_SETIP_B, preparedMac(1), 0);
    corrupt[11] ^= 0x01;

    bool ok = true;
    ok &= save(in + "reply_b_short", intake(xp, testing::ReplyB(shortB)));
    ok &= save(in + "reply_b_long", intake(xp, testing::ReplyB(longB)));
    ok &= save(in + "reply_b_long_older_host", intake(0, testing::ReplyB(longB)));
    ok &= save(in + "reply_b_utf16_name", intake(xp, testing::ReplyB(utf16B)));
    ok &= save(in + "reply_b_full_table", intake(xp | fuzz::INTAKE_FULL, testing::ReplyB(shortB)));
    ok &= save(in + "reply_a", intake(xp, testing::ReplyA(a)));
    ok &= save(in + "reply_a_utf16_name", intake(xp, testing::ReplyA(utf16A)));
    ok &= save(in + "ack_selected", intake(xp, testing::Ack(RSP_SETIP_B, preparedMac(1), 0)));
    ok &= save(in + "ack_a_refused", intake(xp, testing::Ack(RSP_SETIP_A, preparedMac(1), 1)));
    ok &= save(in + "ack_other_device", intake(xp, testing::Ack(RSP_SETIP_B, preparedMac(2), 0)));
    ok &= save(in + "ack_corrupt", intake(xp, corrupt));
    ok &= save(in + "ack_nothing_selected", intake(xp | fuzz::INTAKE_NO_SELECTION,
                                                   testing::Ack(RSP_SETIP_B, preparedMac(1), 0)));
    ok &= save(in + "discovery_request_a", intake(xp, {0xFF, 0xFF, 0x59, 0x40, 0x97}));

    const std::string model = "NV-A200";
    Bytes token = testing::GoodToken(model);
    token.insert(token.end(), model.begin(), model.end());
    ok &= save(tok + "token_nv_a200", token);
    Bytes empty = testing::GoodToken("");
    ok &= save(tok + "token_empty_text", empty);
    Bytes seeded = {0x39, 0x30, 0x00, 0x00, '0', 'N', 'E', 'T', 'V', 'A', 'N', 'E'};
    ok &= save(tok + "seed_and_text", seeded);
    return ok ? 0 : 1;
}
