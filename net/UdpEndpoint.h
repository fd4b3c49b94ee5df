// The tool's UDP socket on one adapter. It has no event loop of its own: the command line waits
// in Receive, the window watches Descriptor() and reads with a zero timeout.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "net/InterfaceSocket.h"

namespace netvane {

class UdpEndpoint {
public:
    static constexpr int kTimedOut = -2;

    UdpEndpoint() = default;
    ~UdpEndpoint();
    UdpEndpoint(const UdpEndpoint&) = delete;
    UdpEndpoint& operator=(const UdpEndpoint&) = delete;

    // Opens a socket that sends out of, and receives every unicast and broadcast datagram that
    // arrives on, the interface `interfaceName` (net/InterfaceSocket.h: SO_BINDTODEVICE, or where
    // the kernel refuses it the outgoing interface per socket and the arrival interface checked
    // per datagram), bound to 0.0.0.0 with a port the system picks, broadcast allowed. On failure
    // returns false with the reason in `error` and leaves the endpoint closed.
    bool Open(const std::string& interfaceName, std::string& error);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // The socket's descriptor, for an event loop to watch (-1 when closed).
    int Descriptor() const { return m_fd; }

    // Sends to an IPv4 address given in host order without waiting; the platform's result (bytes,
    // or -1 with errno, EAGAIN when the send queue is full).
    int SendTo(const std::uint8_t* bytes, int length, std::uint32_t addressHostOrder,
               std::uint16_t port);

    // Waits at most `timeoutMs` for one datagram that arrived on the interface. Returns its length;
    // -1 when the receive failed or the datagram did not fit `size` bytes; kTimedOut when nothing
    // arrived in time.
    int Receive(std::uint8_t* buffer, int size, int timeoutMs);
    // The same, waiting until `deadline` exactly (ppoll, no rounding to milliseconds); a deadline
    // that has passed only takes what has already arrived.
    int ReceiveUntil(std::uint8_t* buffer, int size,
                     std::chrono::steady_clock::time_point deadline);

private:
    int m_fd = -1;
    InterfaceRestriction m_restriction;
};

}  // namespace netvane
