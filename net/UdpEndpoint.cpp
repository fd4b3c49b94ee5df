#include "net/UdpEndpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace netvane {

namespace {

std::string failure(const char* step, int err) {
    return std::string(step) + ": " + std::strerror(err);
}

}  // namespace

UdpEndpoint::~UdpEndpoint() {
    Close();
}

bool UdpEndpoint::Open(const std::string& interfaceName, std::string& error) {
    Close();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = failure("socket", errno);
        return false;
    }
    // Restricted to the interface and bound to 0.0.0.0, the socket takes unicast and broadcast
    // replies alike, and its limited broadcasts leave through that interface. The interface must
    // be set before the bind.
    if (::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, interfaceName.c_str(),
                     static_cast<socklen_t>(interfaceName.size())) != 0) {
        error = failure(("binding to interface " + interfaceName).c_str(), errno);
        ::close(fd);
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // Room for a few hundred replies that arrive at once; best effort.
    const int receiveBuffer = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (geteuid() == 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        error = failure("bind", errno);
        ::close(fd);
        return false;
    }
    m_fd = fd;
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
    const ssize_t n = ::sendto(m_fd, bytes, static_cast<std::size_t>(length), 0,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return n < 0 ? -1 : static_cast<int>(n);
}

int UdpEndpoint::Receive(std::uint8_t* buffer, int size, int timeoutMs) {
    if (m_fd < 0)
        return -1;
    pollfd p{m_fd, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return kTimedOut;
    // MSG_TRUNC reports the whole length, so a datagram that did not fit is told apart.
    const ssize_t n = ::recv(m_fd, buffer, static_cast<std::size_t>(size), MSG_TRUNC);
    if (n < 0 || n > size)
        return -1;
    return static_cast<int>(n);
}

}  // namespace netvane
