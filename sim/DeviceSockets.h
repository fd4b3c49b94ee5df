// The simulator's side of the host: its interface and the UDP sockets the devices listen on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "sim/DeviceModel.h"

namespace netvane::sim {

// Whether the host has an interface of this name.
bool InterfaceExists(const std::string& name);

// First IPv4 address of the interface, host order; false when it has none.
bool InterfaceAddress(const std::string& name, std::uint32_t& out);

// A UDP socket on `port` of every address, kept to the interface, allowed to broadcast, that
// learns the destination of each datagram. -1 after a message on standard error.
int OpenDeviceSocket(const std::string& interfaceName, std::uint16_t port);

// A datagram taken from a socket; addresses in host order.
struct Received {
    int length = 0;
    std::uint32_t from = 0;
    std::uint16_t fromPort = 0;
    std::uint32_t to = 0xFFFFFFFF;  // the address it was sent to
};

// Takes one waiting datagram into `buffer` without blocking; false when none waits (or on a
// transient error).
bool ReceiveDatagram(int fd, std::uint8_t* buffer, std::size_t size, Received& datagram);

// Sends a device's datagram from the device's own address when this host holds it, otherwise
// from the interface's address; addresses found foreign are added to `foreign` and not tried
// again. False with errno set when it could not be sent.
bool SendDatagram(int fd, const Outgoing& out, std::set<std::uint32_t>& foreign);

}  // namespace netvane::sim
