/*
 * Wraps the Linux calls the simulator needs: it checks an interface, finds its IPv4 address, opens
 * a UDP socket tied to one interface and port, and moves single datagrams with addresses in host
 * order. OpenDeviceSocket turns on IP_PKTINFO. ReceiveDatagram uses it to report each datagram's
 * destination address, and SendDatagram uses it to pick a source address. SendDatagram shares a
 * set with its caller that records source addresses the host refused, so later sends from them go
 * out plainly at once.
 */
#include "sim/DeviceSockets.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace netvane::sim {

bool InterfaceExists(const std::string& name) {
    // IFNAMSIZ counts the terminating NUL, so a name of IFNAMSIZ characters or more cannot name an
    // interface and is rejected before the lookup. if_nametoindex gives 0 when no interface has
    // the name.
    return name.size() < IFNAMSIZ && if_nametoindex(name.c_str()) != 0;
}

bool InterfaceAddress(const std::string& name, std::uint32_t& out) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    // The loop stops at the first IPv4 entry of the named interface. Entries without an address,
    // or of other families such as IPv6 or link-layer, are passed over.
    for (ifaddrs* p = list; p != nullptr && !found; p = p->ifa_next) {
        if (p->ifa_addr == nullptr || p->ifa_addr->sa_family != AF_INET)
            continue;
        if (name != p->ifa_name)
            continue;
        out = ntohl(reinterpret_cast<const sockaddr_in*>(p->ifa_addr)->sin_addr.s_addr);
        found = true;
    }
    // The list is freed whether or not an address was found. `out` is written only when one was.
    freeifaddrs(list);
    return found;
}

int OpenDeviceSocket(const std::string& interfaceName, std::uint16_t port) {
    // SOCK_CLOEXEC keeps the descriptor from passing to programs started with exec.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::perror("netvane-sim: socket");
        return -1;
    }
    const int on = 1;
    // Each option is tried only if the ones before it succeeded, so `step` names the first call
    // that failed, and errno still holds that call's error when the message is printed.
    const char* step = nullptr;
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        step = "SO_REUSEADDR";
    } else if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        step = "SO_BROADCAST";
    } else if (setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0) {
        step = "IP_PKTINFO";
    } else if (setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, interfaceName.c_str(),
                          static_cast<socklen_t>(interfaceName.size())) != 0) {
        step = "SO_BINDTODEVICE";
    } else {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        // Bound to every address rather than the interface's own, so datagrams addressed to
        // simulated devices and broadcasts reach the socket as well.
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = htons(port);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            step = "bind";
        }
    }
    if (step != nullptr) {
        std::fprintf(stderr, "netvane-sim: %s on %s, port %u: %s\n", step, interfaceName.c_str(),
                     port, std::strerror(errno));
        // The half-set-up socket is closed so a failure leaks no descriptor.
        close(fd);
        return -1;
    }
    return fd;
}

bool ReceiveDatagram(int fd, std::uint8_t* buffer, std::size_t size, Received& datagram) {
    sockaddr_in from{};
    iovec iov{buffer, size};
    // Room for exactly one in_pktinfo message. alignas lets the CMSG macros treat the buffer as
    // cmsghdr.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    // MSG_DONTWAIT makes the call fail at once when nothing waits, which ends the caller's
    // draining loop.
    const ssize_t n = recvmsg(fd, &msg, MSG_DONTWAIT);
    if (n < 0)
        return false;
    // Stays the broadcast address when no IP_PKTINFO message comes with the datagram.
    datagram.to = 0xFFFFFFFF;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info;
            // CMSG_DATA need not be aligned for in_pktinfo, so the data is copied out instead of
            // read in place.
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            datagram.to = ntohl(info.ipi_addr.s_addr);
        }
    }
    datagram.from = ntohl(from.sin_addr.s_addr);
    datagram.fromPort = ntohs(from.sin_port);
    datagram.length = static_cast<int>(n);
    return true;
}

bool SendDatagram(int fd, const Outgoing& o, std::set<std::uint32_t>& foreign) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(o.broadcast ? 0xFFFFFFFF : o.address);
    to.sin_port = htons(o.port);
    iovec iov{const_cast<std::uint8_t*>(o.bytes.data()), o.bytes.size()};
    msghdr msg{};
    msg.msg_name = &to;
    msg.msg_namelen = sizeof to;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    ssize_t sent = -1;
    // A source address is asked for only when the device has one (not 0) and the host has not
    // refused it before.
    if (o.source != 0 && foreign.count(o.source) == 0) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = IPPROTO_IP;
        c->cmsg_type = IP_PKTINFO;
        c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        // ipi_spec_dst sets the source address of the datagram. ipi_ifindex stays 0, so the
        // socket's binding picks the interface.
        info.ipi_spec_dst.s_addr = htonl(o.source);
        std::memcpy(CMSG_DATA(c), &info, sizeof info);
        sent = sendmsg(fd, &msg, 0);
        // Only these two errors mark the address as one the host does not hold. Any other failure
        // is not recorded, and the address is tried again next time.
        if (sent < 0 && (errno == EINVAL || errno == EADDRNOTAVAIL)) {
            foreign.insert(o.source);
        }
    }
    // Reached without control data both when no source was asked for and when the first attempt
    // failed for any reason. The kernel then picks the interface's address as source.
    if (sent < 0) {
        msg.msg_control = nullptr;
        msg.msg_controllen = 0;
        sent = sendmsg(fd, &msg, 0);
    }
    // On failure errno is still that of the last sendmsg.
    return sent >= 0;
}

}  // namespace netvane::sim
