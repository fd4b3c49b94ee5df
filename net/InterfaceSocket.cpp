/*
 * Restricts an AF_INET datagram socket to one interface and reads datagrams together with their
 * arrival interface. RestrictToInterface tries SO_BINDTODEVICE first; on EPERM, or when the
 * environment variable forces it, it sets IP_UNICAST_IF and IP_PKTINFO and records the index.
 * OpenInterfaceSocket applies that restriction before binding. ReceiveDatagram and
 * DropForeignDatagrams share the recvmsg helper, which pulls the arrival index out of the control
 * data so that callers can test it with InterfaceRestriction::Accepts.
 */
#include "net/InterfaceSocket.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace netvane {

namespace {

// Only the exact text "1" forces the fallback; "0", "yes" or an empty value do not. The variable
// is read again on every call.
bool fallbackForced() {
    const char* value = std::getenv(kNoBindToDeviceVariable);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

std::string failure(const std::string& step, int err) {
    return step + ": " + std::strerror(err);
}

// Room for the IP_PKTINFO control message of one datagram.
union ControlBuffer {
    // CMSG_SPACE counts the header and padding, and the cmsghdr member gives the buffer the
    // alignment the CMSG macros expect.
    char bytes[CMSG_SPACE(sizeof(in_pktinfo))];
    cmsghdr align;
};

// Returns ipi_ifindex from the first IP_PKTINFO message, or 0 when there is none, as on a socket
// that never asked for IP_PKTINFO.
unsigned arrivalIndexOf(msghdr& msg) {
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info;
            // Copied out because CMSG_DATA need not be aligned for in_pktinfo.
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            return static_cast<unsigned>(info.ipi_ifindex);
        }
    }
    return 0;
}

// recvmsg with the arrival interface; the kernel's result (with MSG_TRUNC, the datagram's whole
// length).
ssize_t receive(int fd, void* buf, std::size_t len, int flags, sockaddr_in* from,
                unsigned& arrivalIndex) {
    iovec iov{buf, len};
    ControlBuffer control;
    msghdr msg{};
    msg.msg_name = from;
    msg.msg_namelen = from != nullptr ? sizeof *from : 0;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control.bytes;
    msg.msg_controllen = sizeof control.bytes;
    ssize_t n;
    do {
        // MSG_TRUNC makes the kernel return the datagram's full length even when it exceeds `len`,
        // which is how oversized datagrams are detected. An EINTR is retried.
        n = ::recvmsg(fd, &msg, flags | MSG_TRUNC);
    } while (n < 0 && errno == EINTR);
    arrivalIndex = n >= 0 ? arrivalIndexOf(msg) : 0;
    return n;
}

}  // namespace

// The restriction is reset first, so every failure leaves the binding at None. The name is
// resolved before any setsockopt so that a missing interface reports ENODEV.
bool RestrictToInterface(int fd, const char* name, InterfaceRestriction& restriction, int& err) {
    restriction = InterfaceRestriction{};
    const unsigned index = name != nullptr ? if_nametoindex(name) : 0;
    if (index == 0) {
        err = ENODEV;
        return false;
    }
    if (!fallbackForced()) {
        // The option length is the name without its terminator.
        if (::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, name,
                         static_cast<socklen_t>(std::strlen(name))) == 0) {
            restriction.binding = InterfaceBinding::Device;
            return true;
        }
        // Refused to an ordinary user before 5.7 (and by some sandboxes); anything else is a
        // real failure.
        if (errno != EPERM) {
            err = errno;
            return false;
        }
    }
    // For IPv4 the option takes the index in network byte order.
    const std::uint32_t wireIndex = htonl(index);
    const int on = 1;
    // Both options are needed: IP_UNICAST_IF steers sends and IP_PKTINFO lets arrivalIndexOf see
    // where datagrams came in. If either fails, the caller gets errno and the binding stays None.
    if (::setsockopt(fd, IPPROTO_IP, IP_UNICAST_IF, &wireIndex, sizeof wireIndex) != 0 ||
        ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0) {
        err = errno;
        return false;
    }
    restriction.binding = InterfaceBinding::Selected;
    restriction.index = index;
    return true;
}

int OpenInterfaceSocket(const std::string& name, int typeFlags, InterfaceRestriction& restriction,
                        std::string& error) {
    // SOCK_CLOEXEC is always added to the caller's flags.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | typeFlags, 0);
    if (fd < 0) {
        error = failure("socket", errno);
        return -1;
    }
    int err = 0;
    // Done before bind, as RestrictToInterface requires an unbound socket.
    if (!RestrictToInterface(fd, name.c_str(), restriction, err)) {
        error = failure("binding to interface " + name, err);
        ::close(fd);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // Room for a few hundred replies that arrive at once; best effort. Only a privileged process
    // may go past the rmem_max cap.
    const int receiveBuffer = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    // The result is ignored, like the other best-effort options above.
    if (geteuid() == 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 in `any` lets the system pick the port.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        error = failure("bind", errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

int ReceiveDatagram(int fd, void* buf, int len, int flags, sockaddr_in& from,
                    unsigned& arrivalIndex, int& err) {
    from = sockaddr_in{};
    // A negative len becomes 0 so that the conversion cannot produce a huge size.
    const std::size_t size = len < 0 ? 0 : static_cast<std::size_t>(len);
    const ssize_t n = receive(fd, buf, size, flags, &from, arrivalIndex);
    if (n < 0) {
        err = errno;
        return -1;
    }
    // With len 512 and a 600-byte datagram, the kernel reports 600, `buf` holds the first 512
    // bytes, and the call fails with EMSGSIZE. Without MSG_PEEK that datagram has already left the
    // queue.
    if (static_cast<std::size_t>(n) > size) {
        err = EMSGSIZE;
        return -1;
    }
    return static_cast<int>(n);
}

// Peeks zero bytes to learn the head datagram's arrival index without waiting. An empty queue
// makes the peek fail, giving false. Under Device binding Accepts is always true, so the loop
// returns at once.
bool DropForeignDatagrams(int fd, const InterfaceRestriction& restriction) {
    for (;;) {
        unsigned index = 0;
        char none;
        if (receive(fd, &none, 0, MSG_PEEK | MSG_DONTWAIT, nullptr, index) < 0)
            return false;
        if (restriction.Accepts(index))
            return true;
        // A zero-length read without MSG_PEEK removes the whole datagram, since datagram sockets
        // discard the unread rest.
        receive(fd, &none, 0, MSG_DONTWAIT, nullptr, index);
    }
}

}  // namespace netvane
