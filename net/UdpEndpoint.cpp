#include "net/UdpEndpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace netvane {

UdpEndpoint::~UdpEndpoint() {
    Close();
}

bool UdpEndpoint::Open(const std::string& interfaceName, std::string& error) {
    Close();
    // Kept to the interface and bound to 0.0.0.0: it takes unicast and broadcast replies alike,
    // and its limited broadcasts leave through that interface, on every kernel.
    m_fd = OpenInterfaceSocket(interfaceName, 0, m_restriction, error);
    if (m_fd < 0)
        return false;
    // A sweep's datagrams to hosts that do not answer ARP stay queued for about 3 s until the
    // kernel gives the address up, and count against the send buffer meanwhile: room for all of
    // them (best effort, like the receive buffer), so that the hosts that do answer are asked.
    const int sendBuffer = 1 << 20;
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    if (geteuid() == 0)
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUFFORCE, &sendBuffer, sizeof sendBuffer);
    return true;
}

void UdpEndpoint::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int UdpEndpoint::SendTo(const std::uint8_t* bytes, int length, std::uint32_t addressHostOrder,
                        std::uint16_t port) {
    if (m_fd < 0 || length < 0)
        return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(addressHostOrder);
    // Never waits, as the window's socket does not: datagrams to hosts whose address is still
    // being resolved fill the send queue during a sweep, and a blocking send would wait for them.
    const ssize_t n = ::sendto(m_fd, bytes, static_cast<std::size_t>(length), MSG_DONTWAIT,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return n < 0 ? -1 : static_cast<int>(n);
}

int UdpEndpoint::Receive(std::uint8_t* buffer, int size, int timeoutMs) {
    return ReceiveUntil(buffer, size,
                        std::chrono::steady_clock::now() +
                            std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs));
}

int UdpEndpoint::ReceiveUntil(std::uint8_t* buffer, int size,
                              std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    if (m_fd < 0)
        return -1;
    for (;;) {
        // The exact time left, to the nanosecond: a wait rounded down to whole milliseconds would
        // wake up early and poll again and again with nothing left to wait for.
        const auto left = duration_cast<nanoseconds>(deadline - steady_clock::now()).count();
        timespec timeout{};
        if (left > 0) {
            timeout.tv_sec = static_cast<time_t>(left / 1000000000);
            timeout.tv_nsec = static_cast<long>(left % 1000000000);
        }
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::ppoll(&p, 1, &timeout, nullptr);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return kTimedOut;
        // What came in through another interface is dropped unseen; the wait goes on.
        if (!DropForeignDatagrams(m_fd, m_restriction))
            continue;
        sockaddr_in from{};
        unsigned arrival = 0;
        int err = 0;
        return ReceiveDatagram(m_fd, buffer, size, MSG_DONTWAIT, from, arrival, err);
    }
}

}  // namespace netvane
