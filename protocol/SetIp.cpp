#include "protocol/SetIp.h"

#include <cstring>

#include "protocol/ByteView.h"
#include "protocol/Framing.h"

namespace netvane {

namespace {

// Common to the three request layouts: marker, code, the device's MAC; the checksum is the
// last byte, over every byte before it.
constexpr int REQ_MARKER = 0;  // 2 bytes, 0xFFFF
constexpr int REQ_CODE = 2;    // 2 bytes, network order
constexpr int REQ_MAC = 4;     // 6 bytes

// CMD_SETIP_B4, 24 bytes: IPv4 only, gateway before mask, the mode as a number.
namespace setIpB4 {
constexpr int IP_ADDRESS = 10;   // 4 bytes
constexpr int GATEWAY = 14;      // 4 bytes
constexpr int SUBNET_MASK = 18;  // 4 bytes
constexpr int IPV4_MODE = 22;    // IPV4_STATIC / IPV4_DHCP / IPV4_AUTO
constexpr int CHECKSUM = 23;
static_assert(CHECKSUM + 1 == SETIP_B4_SIZE, "checksum closes the request");
}  // namespace setIpB4

// CMD_SETIP_B6, 97 bytes: mask before gateway, ConfigFlags whole.
namespace setIpB6 {
constexpr int IP_ADDRESS = 10;    // 4 bytes
constexpr int SUBNET_MASK = 14;   // 4 bytes
constexpr int GATEWAY = 18;       // 4 bytes
constexpr int DNS1 = 22;          // 4 bytes
constexpr int DNS2 = 26;          // 4 bytes
constexpr int CONFIG_FLAGS = 30;  // CFG_* bits as they are
constexpr int IPV6_ADDRESS = 31;  // 16 bytes
constexpr int IPV6_PREFIX = 47;   // 1 byte
constexpr int IPV6_GATEWAY = 48;  // 16 bytes
constexpr int IPV6_DNS1 = 64;     // 16 bytes
constexpr int IPV6_DNS2 = 80;     // 16 bytes
constexpr int CHECKSUM = 96;
static_assert(IPV6_DNS2 + 16 == CHECKSUM && CHECKSUM + 1 == SETIP_B6_SIZE, "B6 layout");
}  // namespace setIpB6

// CMD_SETIP_A, 99 bytes: a zero byte after the MAC, then the B6 fields one place further, with
// ConfigFlags split into an IPv4 and an IPv6 pair of bits (CFG_AUTO has no place).
namespace setIpA {
constexpr int RESERVED = 10;      // always 0
constexpr int IP_ADDRESS = 11;    // 4 bytes
constexpr int SUBNET_MASK = 15;   // 4 bytes
constexpr int GATEWAY = 19;       // 4 bytes
constexpr int DNS1 = 23;          // 4 bytes
constexpr int DNS2 = 27;          // 4 bytes
constexpr int IPV4_FLAGS = 31;    // ConfigFlags & 0x03
constexpr int IPV6_ADDRESS = 32;  // 16 bytes
constexpr int IPV6_PREFIX = 48;   // 1 byte
constexpr int IPV6_GATEWAY = 49;  // 16 bytes
constexpr int IPV6_DNS1 = 65;     // 16 bytes
constexpr int IPV6_DNS2 = 81;     // 16 bytes
constexpr int IPV6_FLAGS = 97;    // (ConfigFlags >> 2) & 0x03
constexpr int CHECKSUM = 98;
static_assert(IPV6_DNS2 + 16 == IPV6_FLAGS && CHECKSUM + 1 == SETIP_A_SIZE, "A layout");
}  // namespace setIpA

// Acknowledgement, 12 bytes, either code.
namespace setIpAck {
constexpr int MAC = 4;  // 6 bytes, the answering device
constexpr int RESULT = 10;
constexpr int CHECKSUM = 11;  // sum of bytes 0-10
static_assert(CHECKSUM + 1 == SETIP_ACK_SIZE, "ack layout");
}  // namespace setIpAck

void put(SetIpRequest& request, int offset, const std::uint8_t* field, int size) {
    std::memcpy(request.Bytes + offset, field, size);
}

}  // namespace

SetIpRequest BuildSetIpRequest(const DEVICE_INFO& device, const IP_SETTINGS& settings) {
    SetIpRequest request;  // zero-filled
    std::uint16_t code;
    if (device.Kind == KIND_B4) {
        using namespace setIpB4;
        code = CMD_SETIP_B4;
        request.Length = SETIP_B4_SIZE;
        request.Port = PORT_B;
        put(request, IP_ADDRESS, settings.IpAddress, 4);
        put(request, GATEWAY, settings.Gateway, 4);
        put(request, SUBNET_MASK, settings.SubnetMask, 4);
        request.Bytes[IPV4_MODE] = settings.Ipv4Mode;
    } else if (device.Kind == KIND_A) {
        using namespace setIpA;
        code = CMD_SETIP_A;
        request.Length = SETIP_A_SIZE;
        request.Port = PORT_A;
        request.Bytes[RESERVED] = 0;
        put(request, IP_ADDRESS, settings.IpAddress, 4);
        put(request, SUBNET_MASK, settings.SubnetMask, 4);
        put(request, GATEWAY, settings.Gateway, 4);
        put(request, DNS1, settings.Dns1, 4);
        put(request, DNS2, settings.Dns2, 4);
        request.Bytes[IPV4_FLAGS] = settings.ConfigFlags & 0x03;
        put(request, IPV6_ADDRESS, settings.Ipv6Address, 16);
        request.Bytes[IPV6_PREFIX] = settings.Ipv6PrefixLength;
        put(request, IPV6_GATEWAY, settings.Ipv6Gateway, 16);
        put(request, IPV6_DNS1, settings.Ipv6Dns1, 16);
        put(request, IPV6_DNS2, settings.Ipv6Dns2, 16);
        request.Bytes[IPV6_FLAGS] = (settings.ConfigFlags >> 2) & 0x03;
    } else {
        // KIND_B6, and any value that is not one of the three kinds.
        using namespace setIpB6;
        code = CMD_SETIP_B6;
        request.Length = SETIP_B6_SIZE;
        request.Port = PORT_B;
        put(request, IP_ADDRESS, settings.IpAddress, 4);
        put(request, SUBNET_MASK, settings.SubnetMask, 4);
        put(request, GATEWAY, settings.Gateway, 4);
        put(request, DNS1, settings.Dns1, 4);
        put(request, DNS2, settings.Dns2, 4);
        request.Bytes[CONFIG_FLAGS] = settings.ConfigFlags;
        put(request, IPV6_ADDRESS, settings.Ipv6Address, 16);
        request.Bytes[IPV6_PREFIX] = settings.Ipv6PrefixLength;
        put(request, IPV6_GATEWAY, settings.Ipv6Gateway, 16);
        put(request, IPV6_DNS1, settings.Ipv6Dns1, 16);
        put(request, IPV6_DNS2, settings.Ipv6Dns2, 16);
    }
    request.Bytes[REQ_MARKER] = PACKET_MARKER >> 8;
    request.Bytes[REQ_MARKER + 1] = PACKET_MARKER & 0xFF;
    request.Bytes[REQ_CODE] = static_cast<std::uint8_t>(code >> 8);
    request.Bytes[REQ_CODE + 1] = static_cast<std::uint8_t>(code & 0xFF);
    put(request, REQ_MAC, device.Mac, 6);
    const int last = request.Length - 1;
    request.Bytes[last] = PacketChecksum(request.Bytes, last);
    return request;
}

AckReading ReadSetIpAck(const std::uint8_t* data, int length, const DEVICE_INFO* device) {
    using namespace setIpAck;
    const ByteView view(data, length);
    AckReading reading;
    // Anything on the port can look like an acknowledgement, so only the MAC address gives one
    // a say: a datagram too short to carry it is ignored, and so is one for another device or
    // for none, intact or not. Only the configured device's own damaged answer is corrupt.
    if (view.length() < SETIP_ACK_SIZE || device == nullptr)
        return reading;
    for (int k = 0; k < 6; ++k) {
        if (view.byte(MAC + k) != device->Mac[k])
            return reading;
    }
    if (view.sum(0, CHECKSUM) != view.byte(CHECKSUM)) {
        reading.Outcome = AckOutcome::Corrupt;
        return reading;
    }
    reading.Outcome = AckOutcome::Result;
    reading.Result = view.byte(RESULT);
    return reading;
}

}  // namespace netvane
