/*
 * Simulates network devices of three kinds that answer discovery and set-IP datagrams in their
 * byte layouts, and defines those layouts as offset tables. Device::Handle drops datagrams with a
 * bad header, the wrong port or a foreign destination, then either builds a discovery reply or
 * passes a set-IP request to handleSetIp. Accepted settings wait in m_pending and replace m_config
 * at the first Handle call at or after m_silentUntil; until then discovery gets no answer.
 * DeviceSet passes each datagram to every device and joins their answers, and Generate fills it
 * with numbered devices on consecutive host addresses.
 */
#include "sim/DeviceModel.h"

#include <cstdio>
#include <cstring>

#include "protocol/DeviceToken.h"
#include "protocol/Framing.h"
#include "protocol/SetIp.h"
#include "sim/Text.h"

namespace netvane::sim {

namespace {

// The limited broadcast address in host order; used both to recognise broadcast destinations and
// as the reply address when a device answers by broadcast.
constexpr std::uint32_t BROADCAST = 0xFFFFFFFF;

// Reply layouts, as the devices lay them out. Family B: the short form ends with the checksum
// over bytes 0-38; the long form appends flags, DNS, the IPv6 block and the name, unchecked.
namespace replyB {
constexpr int MAC = 4;
constexpr int IP_ADDRESS = 10;
constexpr int GATEWAY = 14;
constexpr int SUBNET_MASK = 18;
constexpr int MODE = 22;  // bit 0 DHCP, bit 1 locked, bits 6-7 AutoMode
constexpr int MODEL = 23;
constexpr int CHECKSUM = 39;
constexpr int FLAGS = 40;
constexpr int DNS1 = 41;
constexpr int DNS2 = 45;
constexpr int IPV6_ADDRESS = 49;
constexpr int IPV6_PREFIX = 65;
constexpr int IPV6_GATEWAY = 66;
constexpr int IPV6_DNS1 = 82;
constexpr int IPV6_DNS2 = 98;
constexpr int NAME_LENGTH = 114;
constexpr int NAME_AREA = 115;
// A KIND_B4 reply stops here, so it never carries the fields from FLAGS on.
constexpr int SHORT_SIZE = 40;
static_assert(CHECKSUM + 1 == SHORT_SIZE, "short form ends with its checksum");
static_assert(IPV6_DNS2 + 16 == NAME_LENGTH, "IPv6 block ends before the name length");
}  // namespace replyB

// Family A: the checksum is the last byte, over everything before it.
namespace replyA {
constexpr int MAC = 4;
constexpr int MODEL = 10;
constexpr int TOKEN = 26;
constexpr int ACCESS = 58;  // bit 0: may be configured
constexpr int IP_ADDRESS = 59;
constexpr int SUBNET_MASK = 63;
constexpr int GATEWAY = 67;
constexpr int DNS1 = 71;
constexpr int DNS2 = 75;
constexpr int IPV4_FLAGS = 79;  // bit 0 DNS automatic, bit 1 DHCP
constexpr int IPV6_ADDRESS = 80;
constexpr int IPV6_PREFIX = 96;
constexpr int IPV6_GATEWAY = 97;
constexpr int IPV6_DNS1 = 113;
constexpr int IPV6_DNS2 = 129;
constexpr int IPV6_FLAGS = 145;  // bit 0 DNS automatic, bit 1 DHCP, bit 2 has IPv6
constexpr int NAME_LENGTH = 146;
constexpr int NAME_AREA = 147;
// The assert fixes the token at 32 bytes, the gap between TOKEN and ACCESS.
static_assert(TOKEN + TOKEN_SIZE == ACCESS, "access byte follows the token");
static_assert(IPV6_DNS2 + 16 == IPV6_FLAGS, "IPv6 flags follow the IPv6 block");
}  // namespace replyA

// Request layouts the devices read (the tool builds them with BuildSetIpRequest).
namespace setIpB4 {
constexpr int IP_ADDRESS = 10;
constexpr int GATEWAY = 14;
constexpr int SUBNET_MASK = 18;
// The mode byte is compared against IPV4_DHCP, IPV4_AUTO and IPV4_STATIC by applyB4.
constexpr int IPV4_MODE = 22;
}  // namespace setIpB4

namespace setIpB6 {
constexpr int IP_ADDRESS = 10;
constexpr int SUBNET_MASK = 14;
constexpr int GATEWAY = 18;
constexpr int DNS1 = 22;
constexpr int DNS2 = 26;
constexpr int CONFIG_FLAGS = 30;
constexpr int IPV6_ADDRESS = 31;
constexpr int IPV6_PREFIX = 47;
constexpr int IPV6_GATEWAY = 48;
constexpr int IPV6_DNS1 = 64;
constexpr int IPV6_DNS2 = 80;
}  // namespace setIpB6

namespace setIpA {
constexpr int IP_ADDRESS = 11;
constexpr int SUBNET_MASK = 15;
constexpr int GATEWAY = 19;
constexpr int DNS1 = 23;
constexpr int DNS2 = 27;
constexpr int IPV4_FLAGS = 31;  // bit 0 DNS automatic, bit 1 DHCP
constexpr int IPV6_ADDRESS = 32;
constexpr int IPV6_PREFIX = 48;
constexpr int IPV6_GATEWAY = 49;
constexpr int IPV6_DNS1 = 65;
constexpr int IPV6_DNS2 = 81;
constexpr int IPV6_FLAGS = 97;  // bit 0 DNS automatic, bit 1 DHCP
}  // namespace setIpA

namespace ack {
constexpr int MAC = 4;
constexpr int RESULT = 10;
constexpr int CHECKSUM = 11;
static_assert(CHECKSUM + 1 == SETIP_ACK_SIZE, "ack layout");
}  // namespace ack

// Reads four bytes as a big-endian number, e.g. {192,168,1,20} gives 0xC0A80114; the inverse of
// putHostOrder.
std::uint32_t hostOrder(const std::uint8_t a[4]) {
    return static_cast<std::uint32_t>(a[0]) << 24 | static_cast<std::uint32_t>(a[1]) << 16 |
           static_cast<std::uint32_t>(a[2]) << 8 | a[3];
}

void putHostOrder(std::uint32_t value, std::uint8_t a[4]) {
    a[0] = static_cast<std::uint8_t>(value >> 24);
    a[1] = static_cast<std::uint8_t>(value >> 16);
    a[2] = static_cast<std::uint8_t>(value >> 8);
    a[3] = static_cast<std::uint8_t>(value);
}

// Needs out to hold at least 4 bytes; marker and code are both written high byte first.
void putHeader(std::vector<std::uint8_t>& out, std::uint16_t code) {
    out[0] = PACKET_MARKER >> 8;
    out[1] = PACKET_MARKER & 0xFF;
    out[2] = static_cast<std::uint8_t>(code >> 8);
    out[3] = static_cast<std::uint8_t>(code & 0xFF);
}

// No size check: callers size the vector from the layout constants before writing into it.
void put(std::vector<std::uint8_t>& out, int offset, const std::uint8_t* field, int size) {
    std::memcpy(out.data() + offset, field, size);
}

void get(const std::uint8_t* data, int offset, std::uint8_t* field, int size) {
    std::memcpy(field, data + offset, size);
}

// The 16-byte model field: the text, zero-padded; a longer text is cut.
void putModel(std::vector<std::uint8_t>& out, int offset, const std::string& model) {
    // Bytes past the text keep their prior contents, which are zero because every reply buffer is
    // assigned zero-filled first.
    std::memcpy(out.data() + offset, model.data(), model.size() < 16 ? model.size() : 16);
}

// The name area as the device sends it (at most 255 bytes; the length byte is its size).
std::vector<std::uint8_t> nameArea(const DeviceConfig& config) {
    std::vector<std::uint8_t> area;
    switch (config.nameForm) {
        case NameForm::Ascii:
            area = EncodeName8Bit(config.name);
            // With a length of 0 the byte after the area would still decide the form (in a
            // family-A reply, the checksum); a lone UTF-16 marker is an empty name either way.
            if (area.empty())
                area.push_back(0x00);
            break;
        case NameForm::Utf16:
            area = EncodeNameUtf16(config.name);
            break;
        case NameForm::Invalid:
            // A first byte below 0x20 (other than 0) makes the name invalid to the tool.
            area = EncodeName8Bit(config.name);
            // Prepending 0x01 leaves the rest of the name intact, so only the first byte makes it
            // invalid.
            area.insert(area.begin(), 0x01);
            break;
    }
    // The length byte is a single octet, so a 300-byte encoding is sent as its first 255 bytes.
    if (area.size() > 255)
        area.resize(255);
    return area;
}

// A token for the model that DecodeDeviceToken accepts. An offset of 0 puts the model's first
// byte on byte 0, which then has to serve as the offset too; such seeds are skipped.
void validToken(const DeviceConfig& config, std::uint32_t seed, std::uint8_t out[TOKEN_SIZE]) {
    // Tries seeds seed to seed+255 and stops at the first token that decodes back to the model; if
    // none does, out keeps the last attempt.
    for (std::uint32_t k = 0; k < 256; ++k) {
        EncodeDeviceToken(config.model.c_str(), out, seed + k);
        // Decoding runs on a copy, so whatever it does to its buffer leaves the token in out as
        // encoded.
        std::uint8_t check[TOKEN_SIZE];
        std::memcpy(check, out, TOKEN_SIZE);
        if (DecodeDeviceToken(config.model.c_str(), check))
            return;
    }
}

// A well-formed token that carries some other text than the model.
void foreignToken(const DeviceConfig& config, std::uint32_t seed, std::uint8_t out[TOKEN_SIZE]) {
    // Stops at the first text whose token the model's decode rejects; if all three decode, out
    // holds the token for "x".
    for (const std::string& text :
         {std::string("counterfeit"), std::string("forged-") + config.model, std::string("x")}) {
        EncodeDeviceToken(text.c_str(), out, seed);
        std::uint8_t check[TOKEN_SIZE];
        std::memcpy(check, out, TOKEN_SIZE);
        if (!DecodeDeviceToken(config.model.c_str(), check))
            return;
    }
}

// Applies accepted settings, field by field as each layout carries them. Addresses that the
// chosen modes leave to DHCP keep their present values.
void applyB4(DeviceConfig& c, const std::uint8_t* r) {
    using namespace setIpB4;
    // A mode that is none of the three clears both dhcp and AUTO_ON and keeps the addresses.
    const std::uint8_t mode = r[IPV4_MODE];
    c.dhcp = mode == IPV4_DHCP;
    // Only AUTO_ON changes; other autoMode bits such as AUTO_OFFERED stay as they were.
    c.autoMode =
        static_cast<std::uint8_t>((c.autoMode & ~AUTO_ON) | (mode == IPV4_AUTO ? AUTO_ON : 0));
    if (mode == IPV4_STATIC) {
        get(r, IP_ADDRESS, c.ip, 4);
        get(r, GATEWAY, c.gateway, 4);
        get(r, SUBNET_MASK, c.mask, 4);
    }
}

// The offsets are parameters so one body serves both the B6 and the A request layouts.
void applyIpv4(DeviceConfig& c, const std::uint8_t* r, bool dhcp, bool autoOn, bool dnsAuto, int ip,
               int mask, int gateway, int dns1, int dns2) {
    c.dhcp = dhcp;
    c.autoMode = static_cast<std::uint8_t>((c.autoMode & ~AUTO_ON) | (autoOn ? AUTO_ON : 0));
    if (!dhcp && !autoOn) {
        get(r, ip, c.ip, 4);
        get(r, mask, c.mask, 4);
        get(r, gateway, c.gateway, 4);
    }
    // Only the IPv4 DNS bit of flags is replaced; the IPv6 bits are left to applyIpv6.
    c.flags = static_cast<std::uint8_t>((c.flags & ~FLAG_IPV4_DNS_AUTO) |
                                        (dnsAuto ? FLAG_IPV4_DNS_AUTO : 0));
    if (!dnsAuto) {
        get(r, dns1, c.dns1, 4);
        get(r, dns2, c.dns2, 4);
    }
}

// Replaces only the IPv6 DHCP and DNS bits of flags; FLAG_IPV6 keeps its value, since the requests
// never change it.
void applyIpv6(DeviceConfig& c, const std::uint8_t* r, bool dhcp, bool dnsAuto, int address,
               int prefix, int gateway, int dns1, int dns2) {
    c.flags =
        static_cast<std::uint8_t>((c.flags & ~(FLAG_IPV6_DHCP | FLAG_IPV6_DNS_AUTO)) |
                                  (dhcp ? FLAG_IPV6_DHCP : 0) | (dnsAuto ? FLAG_IPV6_DNS_AUTO : 0));
    if (!dhcp) {
        get(r, address, c.ipv6, 16);
        c.prefix = r[prefix];
        get(r, gateway, c.ipv6Gateway, 16);
    }
    if (!dnsAuto) {
        get(r, dns1, c.ipv6Dns1, 16);
        get(r, dns2, c.ipv6Dns2, 16);
    }
}

void applyB6(DeviceConfig& c, const std::uint8_t* r) {
    using namespace setIpB6;
    const std::uint8_t f = r[CONFIG_FLAGS];
    // Auto counts only with the DHCP bit clear, so a byte with both CFG_DHCP and CFG_AUTO gives
    // DHCP with Auto off.
    applyIpv4(c, r, (f & CFG_DHCP) != 0, (f & CFG_AUTO) != 0 && (f & CFG_DHCP) == 0,
              (f & CFG_DNS_AUTO) != 0, IP_ADDRESS, SUBNET_MASK, GATEWAY, DNS1, DNS2);
    applyIpv6(c, r, (f & CFG_IPV6_DHCP) != 0, (f & CFG_IPV6_DNS_AUTO) != 0, IPV6_ADDRESS,
              IPV6_PREFIX, IPV6_GATEWAY, IPV6_DNS1, IPV6_DNS2);
}

void applyA(DeviceConfig& c, const std::uint8_t* r) {
    using namespace setIpA;
    const std::uint8_t f4 = r[IPV4_FLAGS];
    const std::uint8_t f6 = r[IPV6_FLAGS];
    // Family A has no Auto mode; its flag bytes carry DHCP in bit 1 and automatic DNS in bit 0.
    applyIpv4(c, r, (f4 & 0x02) != 0, false, (f4 & 0x01) != 0, IP_ADDRESS, SUBNET_MASK, GATEWAY,
              DNS1, DNS2);
    applyIpv6(c, r, (f6 & 0x02) != 0, (f6 & 0x01) != 0, IPV6_ADDRESS, IPV6_PREFIX, IPV6_GATEWAY,
              IPV6_DNS1, IPV6_DNS2);
}

}  // namespace

Device::Device(const DeviceConfig& config) : m_config(config) {}

std::uint16_t Device::Port() const {
    // Every kind other than KIND_A listens on PORT_B.
    return m_config.kind == KIND_A ? PORT_A : PORT_B;
}

std::vector<std::uint8_t> Device::DiscoveryReply() const {
    const DeviceConfig& c = m_config;
    const std::vector<std::uint8_t> area = nameArea(c);
    std::vector<std::uint8_t> out;
    if (c.kind == KIND_A) {
        using namespace replyA;
        // Size is the name area plus one trailing checksum byte, e.g. a 6-byte area gives 147 + 6
        // + 1 = 154 bytes.
        out.assign(NAME_AREA + area.size() + 1, 0);
        putHeader(out, RSP_DISCOVER_A);
        put(out, MAC, c.mac, 6);
        putModel(out, MODEL, c.model);
        // The seed only varies the filler; tying it to the MAC keeps replies reproducible.
        const std::uint32_t seed = hostOrder(c.mac + 2);
        if (c.validToken) {
            validToken(c, seed, out.data() + TOKEN);
        } else {
            foreignToken(c, seed, out.data() + TOKEN);
        }
        // Bit 0 of the access byte means configurable, so a locked device sends 0.
        out[ACCESS] = c.locked ? 0x00 : 0x01;
        put(out, IP_ADDRESS, c.ip, 4);
        put(out, SUBNET_MASK, c.mask, 4);
        put(out, GATEWAY, c.gateway, 4);
        put(out, DNS1, c.dns1, 4);
        put(out, DNS2, c.dns2, 4);
        // Repacks configuration bits into the wire byte: automatic DNS to bit 0, DHCP to bit 1.
        out[IPV4_FLAGS] = static_cast<std::uint8_t>(((c.flags & FLAG_IPV4_DNS_AUTO) ? 0x01 : 0) |
                                                    (c.dhcp ? 0x02 : 0));
        put(out, IPV6_ADDRESS, c.ipv6, 16);
        out[IPV6_PREFIX] = c.prefix;
        put(out, IPV6_GATEWAY, c.ipv6Gateway, 16);
        put(out, IPV6_DNS1, c.ipv6Dns1, 16);
        put(out, IPV6_DNS2, c.ipv6Dns2, 16);
        // The shift moves the three IPv6 bits of flags down by one onto wire bits 0 to 2, so their
        // positions in flags must stay one above those.
        out[IPV6_FLAGS] = static_cast<std::uint8_t>(
            (c.flags & (FLAG_IPV6_DNS_AUTO | FLAG_IPV6_DHCP | FLAG_IPV6)) >> 1);
        out[NAME_LENGTH] = static_cast<std::uint8_t>(area.size());
        if (!area.empty())
            put(out, NAME_AREA, area.data(), static_cast<int>(area.size()));
        // The checksum covers every byte before it, so it has to be written after the name area.
        const int last = static_cast<int>(out.size()) - 1;
        out[last] = PacketChecksum(out.data(), last);
        return out;
    }

    using namespace replyB;
    // B4 replies are a fixed 40 bytes; B6 replies end with the name area and carry no trailing
    // checksum.
    out.assign(c.kind == KIND_B4 ? SHORT_SIZE : NAME_AREA + area.size(), 0);
    putHeader(out, RSP_DISCOVER_B);
    put(out, MAC, c.mac, 6);
    put(out, IP_ADDRESS, c.ip, 4);
    put(out, GATEWAY, c.gateway, 4);
    put(out, SUBNET_MASK, c.mask, 4);
    // autoMode fills bits 6 and 7, e.g. DHCP, unlocked, autoMode 3 gives 0x01 | 0xC0 = 0xC1.
    out[MODE] = static_cast<std::uint8_t>((c.dhcp ? 0x01 : 0) | (c.locked ? 0x02 : 0) |
                                          (c.autoMode & 0x03) << 6);
    putModel(out, MODEL, c.model);
    // Written before the long-form fields, so the checksum covers bytes 0 to 38 only and the later
    // fields never affect it.
    out[CHECKSUM] = PacketChecksum(out.data(), CHECKSUM);
    if (c.kind == KIND_B4)
        return out;
    // Family B sends the flags byte as stored, unlike the repacked bytes of family A.
    out[FLAGS] = c.flags;
    put(out, DNS1, c.dns1, 4);
    put(out, DNS2, c.dns2, 4);
    put(out, IPV6_ADDRESS, c.ipv6, 16);
    out[IPV6_PREFIX] = c.prefix;
    put(out, IPV6_GATEWAY, c.ipv6Gateway, 16);
    put(out, IPV6_DNS1, c.ipv6Dns1, 16);
    put(out, IPV6_DNS2, c.ipv6Dns2, 16);
    out[NAME_LENGTH] = static_cast<std::uint8_t>(area.size());
    if (!area.empty())
        put(out, NAME_AREA, area.data(), static_cast<int>(area.size()));
    return out;
}

Outgoing Device::answer(std::uint32_t delayMs, std::uint32_t srcAddress, std::uint16_t srcPort,
                        std::vector<std::uint8_t> bytes) const {
    Outgoing o;
    o.delayMs = delayMs;
    o.broadcast = m_config.answerByBroadcast;
    // A broadcast answer still goes to the requester's port; source is taken from m_config, so an
    // ack sent after an accepted change still comes from the old address.
    o.address = m_config.answerByBroadcast ? BROADCAST : srcAddress;
    o.port = srcPort;
    o.source = hostOrder(m_config.ip);
    o.bytes = std::move(bytes);
    return o;
}

std::vector<Outgoing> Device::Handle(std::uint64_t nowMs, const std::uint8_t* data, int length,
                                     std::uint32_t srcAddress, std::uint16_t srcPort,
                                     std::uint32_t dstAddress, std::uint16_t dstPort) {
    // Runs before any filtering, so even a datagram that is then dropped completes a finished
    // restart.
    const bool restarting = nowMs < m_silentUntil;
    if (m_hasPending && !restarting) {
        m_config = m_pending;
        m_hasPending = false;
    }

    std::uint16_t code = 0;
    if (data == nullptr || !ReadHeader(data, length, &code))
        return {};
    if (dstPort != Port())
        return {};
    const std::uint32_t own = hostOrder(m_config.ip);
    const std::uint32_t subnetBroadcast = own | ~hostOrder(m_config.mask);
    if (dstAddress != BROADCAST && dstAddress != own && dstAddress != subnetBroadcast)
        return {};

    const std::uint16_t discover = m_config.kind == KIND_A ? CMD_DISCOVER_A : CMD_DISCOVER_B;
    if (code == discover) {
        // Byte 4 of a discovery request must be the checksum of bytes 0 to 3.
        if (length < DISCOVERY_REQUEST_SIZE || PacketChecksum(data, 4) != data[4])
            return {};
        // Only discovery is ignored while restarting; set-IP requests are still handled.
        if (restarting)
            return {};  // busy restarting its network settings
        return {answer(m_config.replyDelayMs, srcAddress, srcPort, DiscoveryReply())};
    }

    // B6 is the default for any kind other than B4 and A.
    std::uint16_t setIp = CMD_SETIP_B6;
    int size = SETIP_B6_SIZE;
    if (m_config.kind == KIND_B4) {
        setIp = CMD_SETIP_B4;
        size = SETIP_B4_SIZE;
    } else if (m_config.kind == KIND_A) {
        setIp = CMD_SETIP_A;
        size = SETIP_A_SIZE;
    }
    // The request length must match the kind's size exactly, not merely reach it.
    if (code != setIp || length != size)
        return {};
    if (PacketChecksum(data, size - 1) != data[size - 1])
        return {};
    // The target MAC sits at bytes 4 to 9, so a set-IP broadcast is taken only by the device it
    // names.
    if (std::memcmp(data + 4, m_config.mac, 6) != 0)
        return {};
    return handleSetIp(nowMs, data, srcAddress, srcPort);
}

std::vector<Outgoing> Device::handleSetIp(std::uint64_t nowMs, const std::uint8_t* data,
                                          std::uint32_t srcAddress, std::uint16_t srcPort) {
    // Counts every request that passed the checks, including those answered Silent.
    ++m_setIpSeen;
    if (m_config.ack == AckBehaviour::Silent)
        return {};

    std::vector<std::uint8_t> bytes(SETIP_ACK_SIZE, 0);
    putHeader(bytes, m_config.kind == KIND_A ? RSP_SETIP_A : RSP_SETIP_B);
    put(bytes, ack::MAC, m_config.mac, 6);
    switch (m_config.ack) {
        case AckBehaviour::Accept: {
            // A repeated request while restarting is taken again; the latest one wins, and the
            // restart keeps its original end.
            DeviceConfig next = m_hasPending ? m_pending : m_config;
            if (m_config.kind == KIND_B4) {
                applyB4(next, data);
            } else if (m_config.kind == KIND_A) {
                applyA(next, data);
            } else {
                applyB6(next, data);
            }
            // The restart end is set only on the first acceptance, so repeated requests during it
            // do not push it back.
            if (!m_hasPending)
                m_silentUntil = nowMs + m_config.restartDelayMs;
            m_pending = next;
            m_hasPending = true;
            // A result of 0 reports success; Refuse reports refuseCode and leaves the settings
            // unchanged.
            bytes[ack::RESULT] = 0;
            break;
        }
        case AckBehaviour::Refuse:
            bytes[ack::RESULT] = m_config.refuseCode;
            break;
        case AckBehaviour::Damaged:
        case AckBehaviour::Silent:
            bytes[ack::RESULT] = 0;
            break;
    }
    bytes[ack::CHECKSUM] = PacketChecksum(bytes.data(), ack::CHECKSUM);
    // Applied after the checksum so the ack arrives with a checksum off by one; 0xFF wraps to
    // 0x00.
    if (m_config.ack == AckBehaviour::Damaged)
        ++bytes[ack::CHECKSUM];
    return {answer(m_config.ackDelayMs, srcAddress, srcPort, std::move(bytes))};
}

// Every device sees every datagram and does its own filtering; answers are joined in the order the
// devices were added.
std::vector<Outgoing> DeviceSet::Handle(std::uint64_t nowMs, const std::uint8_t* data, int length,
                                        std::uint32_t srcAddress, std::uint16_t srcPort,
                                        std::uint32_t dstAddress, std::uint16_t dstPort) {
    std::vector<Outgoing> all;
    for (Device& device : m_devices) {
        std::vector<Outgoing> out =
            device.Handle(nowMs, data, length, srcAddress, srcPort, dstAddress, dstPort);
        for (Outgoing& o : out)
            all.push_back(std::move(o));
    }
    return all;
}

namespace {
// The address itself, or the next one when it is the .0 or .255 of its /24.
std::uint32_t hostAddressFrom(std::uint32_t address) {
    const std::uint32_t low = address & 0xFF;
    return low == 0 ? address + 1 : low == 0xFF ? address + 2 : address;
}
}  // namespace

std::uint32_t DeviceSet::Generate(std::uint8_t kind, int count, std::uint32_t firstAddress,
                                  int macSeed) {
    std::uint32_t next = hostAddressFrom(firstAddress);
    const char* prefix = kind == KIND_B4 ? "b4" : kind == KIND_B6 ? "b6" : "a";
    const char* model = kind == KIND_B4 ? "NV-B4-100" : kind == KIND_B6 ? "NV-B6-200" : "NV-A-300";
    for (int i = 0; i < count; ++i) {
        DeviceConfig c;
        c.kind = kind;
        // Locally administered, unique per kind, seed and index.
        const std::uint8_t mac[6] = {0x02,
                                     0x4E,
                                     kind,
                                     static_cast<std::uint8_t>(macSeed),
                                     static_cast<std::uint8_t>(i >> 8),
                                     static_cast<std::uint8_t>(i)};
        std::memcpy(c.mac, mac, 6);
        const std::uint32_t address = next;
        next = hostAddressFrom(address + 1);
        putHostOrder(address, c.ip);
        // Gateway and first DNS server are the .1 of the device's own /24.
        putHostOrder((address & 0xFFFFFF00u) | 1, c.gateway);
        putHostOrder(0xFFFFFF00u, c.mask);
        putHostOrder((address & 0xFFFFFF00u) | 1, c.dns1);
        putHostOrder(0x08080808u, c.dns2);
        c.model = model;
        char name[32];
        // Names run from 1, e.g. "b6-device-001" for index 0 of kind B6.
        std::snprintf(name, sizeof name, "%s-device-%03d", prefix, i + 1);
        c.name = name;
        // Some variety: every third device by DHCP, every fourth offering Auto, every other
        // name sent as UTF-16 (the same text either way).
        c.dhcp = i % 3 == 2;
        // Auto is offered only by family B, at indexes 3, 7, 11 and so on.
        if (kind != KIND_A && i % 4 == 3)
            c.autoMode = AUTO_OFFERED;
        // UTF-16 names go to odd indexes of kinds B6 and A; B4 replies have no name area.
        if (kind != KIND_B4 && i % 2 == 1)
            c.nameForm = NameForm::Utf16;
        if (kind != KIND_B4) {
            // B6 and A devices always have IPv6; the DHCP ones also take IPv4 DNS automatically.
            c.flags = FLAG_IPV6 | (c.dhcp ? FLAG_IPV4_DNS_AUTO : 0);
            const std::uint8_t ipv6[16] = {0x20,
                                           0x01,
                                           0x0d,
                                           0xb8,
                                           0,
                                           0,
                                           0,
                                           0,
                                           0,
                                           0,
                                           0,
                                           0,
                                           0,
                                           0,
                                           static_cast<std::uint8_t>(address >> 8),
                                           static_cast<std::uint8_t>(address)};
            std::memcpy(c.ipv6, ipv6, 16);
            std::memcpy(c.ipv6Gateway, ipv6, 16);
            // The IPv6 gateway shares the device's first 14 bytes and ends in 00 01.
            c.ipv6Gateway[14] = 0;
            c.ipv6Gateway[15] = 1;
        }
        m_devices.emplace_back(c);
    }
    // Already skipped forward past .0 and .255, so a further call can start from it directly.
    return next;
}

}  // namespace netvane::sim
