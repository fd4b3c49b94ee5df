// A UDP socket kept to one network interface, on any kernel and without privileges. Plain POSIX:
// the window's kernel socket back-end and the command line's endpoint both use it.
//
// Where the kernel permits it (from 5.7 unprivileged, always as root), SO_BINDTODEVICE keeps the
// socket to the interface: the kernel sends out of it and delivers only what arrived on it. Where
// it refuses (EPERM), the socket instead names its outgoing interface with IP_UNICAST_IF, which
// also steers limited broadcasts, and asks for IP_PKTINFO so that the reader learns the arrival
// interface of each datagram and drops those that came in elsewhere. Either way the socket is
// bound to 0.0.0.0, so it takes unicast and broadcast replies alike.
#pragma once

#include <netinet/in.h>

#include <string>

namespace netvane {

// Set to "1", it makes every socket take the fallback, to try it on a kernel that would permit
// SO_BINDTODEVICE.
constexpr const char* kNoBindToDeviceVariable = "NETVANE_NO_BINDTODEVICE";

enum class InterfaceBinding {
    None,      // not kept to an interface
    Device,    // SO_BINDTODEVICE
    Selected,  // IP_UNICAST_IF out, IP_PKTINFO in; the reader filters
};

struct InterfaceRestriction {
    InterfaceBinding binding = InterfaceBinding::None;
    unsigned index = 0;  // the interface's index (Selected only)

    // Whether a datagram that arrived on interface `arrivalIndex` (0: unknown) is for this
    // socket.
    bool Accepts(unsigned arrivalIndex) const {
        return binding != InterfaceBinding::Selected || arrivalIndex == index;
    }
};

// Keeps the AF_INET datagram socket `fd`, not yet bound, to interface `name`. False with `err`
// (an errno value) when the interface does not exist or the kernel refuses both ways.
bool RestrictToInterface(int fd, const char* name, InterfaceRestriction& restriction, int& err);

// Opens an AF_INET datagram socket (`typeFlags` such as SOCK_NONBLOCK are added to the type)
// kept to interface `name`, broadcast allowed, with a receive buffer sized for a few hundred
// replies, and bound to 0.0.0.0 with a port the system picks. Returns the descriptor, or -1
// with `error` saying which step failed and why.
int OpenInterfaceSocket(const std::string& name, int typeFlags, InterfaceRestriction& restriction,
                        std::string& error);

// Reads one datagram. Returns its length; -1 with `err` when the receive failed or the datagram
// was longer than `len` (it is then discarded whole, err EMSGSIZE). `from` gets the sender,
// `arrivalIndex` the interface it came in on (0 when the socket does not report it). `flags`
// are recvmsg's (MSG_DONTWAIT, MSG_PEEK).
int ReceiveDatagram(int fd, void* buf, int len, int flags, sockaddr_in& from,
                    unsigned& arrivalIndex, int& err);

// Reads and drops, without waiting, the queued datagrams that `restriction` does not accept.
// True when an accepted datagram is then first in the queue; false when the queue is empty.
bool DropForeignDatagrams(int fd, const InterfaceRestriction& restriction);

}  // namespace netvane
