// Writes the seed corpora: real datagrams of every kind as the simulated devices send them
// (discovery replies of kinds B4, B6 and A with every name form, acknowledgements that accept,
// refuse or are damaged), each behind the target's control byte, and tokens with their texts.
// Built in the normal configuration (it needs the device model), on request only:
//   cmake --build <build> --target netvane_fuzz_corpus && <build>/bin/netvane_fuzz_corpus
//   fuzz/corpus
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzEntries.h"
#include "protocol/DeviceToken.h"
#include "protocol/Framing.h"
#include "protocol/SetIp.h"
#include "sim/DeviceModel.h"

using namespace netvane;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::uint32_t TOOL = 0x0A4E0001;  // 10.78.0.1
// Passed to the simulated device's Handle as the request's sender.
constexpr std::uint16_t TOOL_PORT = 50000;

// Binary mode writes the bytes unchanged; the result is false on a short write or a failing close,
// and a file once opened is always closed.
bool save(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Puts the control or selector byte first, as the fuzz entries read it, so the datagram starts at
// byte 1.
Bytes behind(std::uint8_t control, const Bytes& datagram) {
    Bytes input = {control};
    input.insert(input.end(), datagram.begin(), datagram.end());
    return input;
}

sim::DeviceConfig device(std::uint8_t kind, int macIndex, const char* model, const char* name,
                         sim::NameForm form) {
    sim::DeviceConfig c;
    c.kind = kind;
    fuzz::PreparedMac(macIndex, c.mac);
    const std::uint8_t ip[4] = {10, 78, 0, static_cast<std::uint8_t>(20 + macIndex)};
    std::memcpy(c.ip, ip, 4);
    c.model = model;
    c.name = name;
    c.nameForm = form;
    return c;
}

// The acknowledgement a device sends to a configuration request built for it.
Bytes ackOf(const sim::DeviceConfig& config) {
    sim::Device d(config);
    DEVICE_INFO info;
    std::memset(&info, 0, sizeof info);
    std::memcpy(info.Mac, config.mac, 6);
    std::memcpy(info.IpAddress, config.ip, 4);
    info.Kind = config.kind;
    // Asking for DHCP means the request carries no address of its own; only the first datagram the
    // device answers with is kept, and an empty result means it sent none.
    IP_SETTINGS settings;
    settings.Ipv4Mode = IPV4_DHCP;
    settings.ConfigFlags = CFG_DHCP;
    const SetIpRequest request = BuildSetIpRequest(info, settings);
    // Handle gets tick 1000, the tool as sender, the broadcast address 0xFFFFFFFF as destination
    // and the port the request was built for.
    const auto out =
        d.Handle(1000, request.Bytes, request.Length, TOOL, TOOL_PORT, 0xFFFFFFFFu, request.Port);
    return out.empty() ? Bytes() : out.front().bytes;
}

}  // namespace

int main(int argc, char** argv) {
    // Exits with 2 on a wrong argument count, 1 when any file could not be written, 0 otherwise.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    // Each target's inputs go to its own subfolder, which must already exist, as fopen does not
    // create folders.
    const std::string in = root + "/intake/";
    const std::string dec = root + "/decoders/";
    const std::string tok = root + "/token/";
    // Each save is and-ed into ok, so one failure is reported at the end without stopping the
    // rest.
    bool ok = true;

    // Discovery replies. Record 1 of the prepared tables is the selected one, so replies from
    // MAC 1 at another address are new records and their acknowledgements are the selected
    // device's.
    const std::string longName(255, 'n');
    const std::string longUtf16(125, 'u');
    struct Reply {
        const char* file;
        sim::DeviceConfig config;
    };
    // MAC indexes 5 to 17 lie outside the three-record table's 0 to 2 but inside the full table's
    // 0 to 255.
    std::vector<Reply> replies = {
        {"b4", device(KIND_B4, 5, "NV-B4", "ignored", sim::NameForm::Ascii)},
        {"b6_ascii", device(KIND_B6, 6, "NV-CAM6", "Lobby camera", sim::NameForm::Ascii)},
        {"b6_latin1", device(KIND_B6, 7, "NV-CAM6", "Pf\xC3\xB6rtner", sim::NameForm::Ascii)},
        {"b6_utf16",
         device(KIND_B6, 8, "NV-CAM6", "\xE6\x9D\xB1\xE4\xBA\xAC", sim::NameForm::Utf16)},
        {"b6_invalid_name", device(KIND_B6, 9, "NV-CAM6", "x", sim::NameForm::Invalid)},
        {"b6_empty_name", device(KIND_B6, 10, "NV-CAM6", "", sim::NameForm::Ascii)},
        {"b6_long_name", device(KIND_B6, 11, "NV-CAM6", longName.c_str(), sim::NameForm::Ascii)},
        {"b6_long_utf16",
         device(KIND_B6, 12, "NV-16-CHARACTERS", longUtf16.c_str(), sim::NameForm::Utf16)},
        {"a_ascii", device(KIND_A, 13, "NV-A200", "Gate", sim::NameForm::Ascii)},
        {"a_utf16",
         device(KIND_A, 14, "NV-A200", "\xD0\x92\xD1\x85\xD0\xBE\xD0\xB4", sim::NameForm::Utf16)},
        {"a_long_name", device(KIND_A, 15, "NV-A", longName.c_str(), sim::NameForm::Ascii)},
        {"a_empty_model", device(KIND_A, 16, "", "no model", sim::NameForm::Ascii)},
    };
    // These indexes follow the list's order: 1 is b6_ascii, 2 b6_latin1, 3 b6_utf16 and 8 a_ascii,
    // so reordering the list moves these settings to other replies.
    replies[1].config.dhcp = true;
    replies[1].config.autoMode = AUTO_ON | AUTO_OFFERED;
    replies[2].config.locked = true;
    replies[3].config.flags = FLAG_IPV6 | FLAG_IPV6_DHCP | FLAG_IPV6_DNS_AUTO | FLAG_IPV4_DNS_AUTO;
    replies[8].config.flags = FLAG_IPV6;
    replies[8].config.locked = true;
    // Appended only after the index-based changes above, so it shifts none of them.
    sim::DeviceConfig badToken = device(KIND_A, 17, "NV-A200", "bad token", sim::NameForm::Ascii);
    badToken.validToken = false;
    replies.push_back({"a_bad_token", badToken});

    // Family-A replies go to the decoders folder once; family-B ones twice, as a full-function and
    // as an older host would read them; every reply also goes to the intake with the full-function
    // bit set.
    for (const Reply& r : replies) {
        const Bytes datagram = sim::Device(r.config).DiscoveryReply();
        const std::string name = std::string("reply_") + r.file;
        if (r.config.kind == KIND_A) {
            ok &= save(dec + name, behind(fuzz::DECODE_REPLY_A, datagram));
        } else {
            ok &= save(dec + name, behind(fuzz::DECODE_REPLY_B, datagram));
            ok &=
                save(dec + name + "_older_host", behind(fuzz::DECODE_REPLY_B_OLDER_HOST, datagram));
        }
        ok &= save(in + name, behind(fuzz::INTAKE_XP, datagram));
    }
    // b6_ascii is also saved for the intake without the full-function bit, and with it against the
    // 256-record table.
    ok &= save(in + "reply_b6_older_host",
               behind(0, sim::Device(replies[1].config).DiscoveryReply()));
    ok &= save(in + "reply_b6_full_table", behind(fuzz::INTAKE_XP | fuzz::INTAKE_FULL,
                                                  sim::Device(replies[1].config).DiscoveryReply()));

    // Acknowledgements: from the selected device (accepting, refusing, damaged) and another.
    struct Ack {
        const char* file;
        std::uint8_t kind;
        int mac;
        sim::AckBehaviour behaviour;
    };
    // Every acknowledgement but the last comes from the selected record's MAC; MAC 2 gives one
    // from a device that is not selected.
    const Ack acks[] = {
        {"ack_b_accept", KIND_B6, fuzz::PREPARED_SELECTED, sim::AckBehaviour::Accept},
        {"ack_b4_accept", KIND_B4, fuzz::PREPARED_SELECTED, sim::AckBehaviour::Accept},
        {"ack_a_accept", KIND_A, fuzz::PREPARED_SELECTED, sim::AckBehaviour::Accept},
        {"ack_b_refuse", KIND_B6, fuzz::PREPARED_SELECTED, sim::AckBehaviour::Refuse},
        {"ack_a_damaged", KIND_A, fuzz::PREPARED_SELECTED, sim::AckBehaviour::Damaged},
        {"ack_b_other_device", KIND_B6, 2, sim::AckBehaviour::Accept},
    };
    for (const Ack& a : acks) {
        sim::DeviceConfig c = device(a.kind, a.mac, "NV-ACK", "ack", sim::NameForm::Ascii);
        c.ack = a.behaviour;
        const Bytes datagram = ackOf(c);
        // An empty acknowledgement counts as a failure, though its files are still written, empty.
        ok &= !datagram.empty();
        ok &= save(dec + a.file, behind(fuzz::DECODE_ACK, datagram));
        // Each acknowledgement is saved four ways: for the reader with and without a configured
        // device, and for the intake with record 1 selected and with nothing selected.
        ok &= save(dec + std::string(a.file) + "_no_device",
                   behind(fuzz::DECODE_ACK | fuzz::DECODE_ACK_NO_DEVICE, datagram));
        ok &= save(in + a.file, behind(fuzz::INTAKE_XP, datagram));
        ok &= save(in + std::string(a.file) + "_nothing_selected",
                   behind(fuzz::INTAKE_XP | fuzz::INTAKE_NO_SELECTION, datagram));
    }

    // The tool's own requests (a broadcast comes back to the sender) and a code no one uses.
    for (const std::uint16_t code : {CMD_DISCOVER_A, CMD_DISCOVER_B}) {
        // The tool's own broadcast requests, one per family, are fed to the intake as if received.
        Bytes request(DISCOVERY_REQUEST_SIZE);
        BuildDiscoveryRequest(code, request.data());
        ok &= save(in + (code == CMD_DISCOVER_A ? "request_a" : "request_b"),
                   behind(fuzz::INTAKE_XP, request));
    }
    Bytes unknown = {0xFF, 0xFF, 0xC9, 0xC1, 0x00};
    // The last byte is set to the checksum of the first four, so the sum matches and the code is
    // what the intake has to judge.
    unknown[4] = PacketChecksum(unknown.data(), 4);
    ok &= save(in + "unknown_code", behind(fuzz::INTAKE_XP, unknown));

    // Tokens: 32 bytes then the text they are checked against.
    for (const char* model : {"NV-A200", "", "NV-16-CHARACTERS"}) {
        Bytes token(TOKEN_SIZE);
        EncodeDeviceToken(model, token.data(), 12345);
        token.insert(token.end(), model, model + std::strlen(model));
        ok &= save(tok + "token_" + (model[0] != 0 ? model : "empty_text"), token);
    }
    // Four seed bytes then a text, for the round trip in TokenOne, which reads bytes 0 to 3 as the
    // seed.
    Bytes seeded = {0x39, 0x30, 0x00, 0x00, '0', 'N', 'E', 'T', 'V', 'A', 'N', 'E'};
    ok &= save(tok + "seed_and_text", seeded);
    return ok ? 0 : 1;
}
