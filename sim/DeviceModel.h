// Simulated devices of the three kinds, speaking the wire formats byte for byte. Transport-free:
// the netvane-sim program puts them on real sockets, tests on an in-memory network.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/DeviceInfo.h"

namespace netvane::sim {

// The most devices one simulator plays, from a file and generated together.
constexpr int DEVICES_MAX = 4096;

enum class NameForm { Ascii, Utf16, Invalid };
enum class AckBehaviour { Accept, Refuse, Damaged, Silent };

struct DeviceConfig {
    std::uint8_t kind = KIND_B6;  // KIND_B4, KIND_B6 or KIND_A
    std::uint8_t mac[6] = {};
    std::uint8_t ip[4] = {};
    std::uint8_t gateway[4] = {};
    std::uint8_t mask[4] = {255, 255, 255, 0};
    bool dhcp = false;
    bool locked = false;
    std::uint8_t autoMode = 0;  // family B only: 0..3 (AUTO_ON | AUTO_OFFERED)
    std::string model = "NV-100";
    NameForm nameForm = NameForm::Ascii;
    std::string name = "device";  // UTF-8; sent as 8-bit (Latin-1 where it fits) or UTF-16BE
    std::uint8_t flags = 0;       // FLAG_* bits (B6 and A)
    std::uint8_t dns1[4] = {};
    std::uint8_t dns2[4] = {};
    std::uint8_t ipv6[16] = {};
    std::uint8_t prefix = 64;
    std::uint8_t ipv6Gateway[16] = {};
    std::uint8_t ipv6Dns1[16] = {};
    std::uint8_t ipv6Dns2[16] = {};
    bool validToken = true;          // family A: token carries the model text
    bool answerByBroadcast = false;  // reply to 255.255.255.255:<requester port>
    std::uint32_t replyDelayMs = 0;  // delay before each discovery reply
    AckBehaviour ack = AckBehaviour::Accept;
    std::uint8_t refuseCode = 5;  // result byte for Refuse
    std::uint32_t ackDelayMs = 0;
    std::uint32_t restartDelayMs = 2000;  // silent for this long after accepting new settings
};

// A datagram a device wants to send, `delayMs` after the request that caused it.
struct Outgoing {
    std::uint32_t delayMs = 0;
    bool broadcast = false;     // to 255.255.255.255
    std::uint32_t address = 0;  // unicast destination (host byte order) when !broadcast
    std::uint16_t port = 0;     // destination port (the requester's)
    std::uint32_t source = 0;   // the sending device's IPv4 address (host byte order)
    std::vector<std::uint8_t> bytes;
};

class Device {
public:
    explicit Device(const DeviceConfig& config);

    // A datagram that reached the device's port. Addresses in host byte order; dstAddress is
    // 0xFFFFFFFF for a broadcast. A unicast is taken only when addressed to the device's IPv4
    // address (or its subnet's broadcast address). Returns what the device sends in answer.
    // Accepted settings take effect once the restart delay has passed, at the first call
    // made after it.
    std::vector<Outgoing> Handle(std::uint64_t nowMs, const std::uint8_t* data, int length,
                                 std::uint32_t srcAddress, std::uint16_t srcPort,
                                 std::uint32_t dstAddress, std::uint16_t dstPort);

    std::vector<std::uint8_t> DiscoveryReply() const;  // for the current settings
    std::uint16_t Port() const;                        // PORT_A or PORT_B by kind
    const DeviceConfig& Config() const { return m_config; }
    int SetIpRequestsSeen() const { return m_setIpSeen; }

private:
    std::vector<Outgoing> handleSetIp(std::uint64_t nowMs, const std::uint8_t* data,
                                      std::uint32_t srcAddress, std::uint16_t srcPort);
    Outgoing answer(std::uint32_t delayMs, std::uint32_t srcAddress, std::uint16_t srcPort,
                    std::vector<std::uint8_t> bytes) const;

    DeviceConfig m_config;
    DeviceConfig m_pending;  // accepted settings, applied when the restart is over
    bool m_hasPending = false;
    std::uint64_t m_silentUntil = 0;
    int m_setIpSeen = 0;
};

// A set of devices on one network.
class DeviceSet {
public:
    void Add(const DeviceConfig& config) { m_devices.emplace_back(config); }
    std::vector<Outgoing> Handle(std::uint64_t nowMs, const std::uint8_t* data, int length,
                                 std::uint32_t srcAddress, std::uint16_t srcPort,
                                 std::uint32_t dstAddress, std::uint16_t dstPort);
    std::vector<Device>& Devices() { return m_devices; }

    // Reads devices from an INI file ([device] sections of key = value) and adds them. false
    // with a message "file:line: ..." on any error; nothing is added then. A file has at most
    // 16 MiB, a line at most 64 KiB, the set at most DEVICES_MAX devices; a directory is
    // refused, a pipe or device read as a stream within those limits. Messages are safe to
    // print: control characters and bytes that are not UTF-8 are written as \xNN.
    bool LoadFile(const std::string& path, std::string& error);
    // The same for text already read; `fileName` only names it in messages.
    bool LoadText(const std::string& text, const std::string& fileName, std::string& error);
    // Generates `count` devices of `kind` with addresses from `firstAddress` (host order) on,
    // each in the /24 of its address, leaving out the .0 and .255 of every /24. Returns the
    // address after the last one taken (the first address, again skipped forward, when
    // `count` is 0). The caller keeps the addresses below 255.255.255.255.
    std::uint32_t Generate(std::uint8_t kind, int count, std::uint32_t firstAddress, int macSeed);

private:
    std::vector<Device> m_devices;
};

}  // namespace netvane::sim
