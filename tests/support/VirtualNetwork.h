// An in-memory network for CAsyncSocket: the runs' datagrams without a kernel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::testing {

struct Endpoint {
    std::uint32_t address = 0;  // host byte order; 0xFFFFFFFF = limited broadcast
    std::uint16_t port = 0;
};

struct SentDatagram {
    std::uint64_t timeMs;
    Endpoint from;
    Endpoint to;
    std::vector<std::uint8_t> bytes;
};

// While installed, every CAsyncSocket created afterwards talks to it instead of the kernel.
// Sockets get the address of the interface they were bound to (SetInterface) and a new port
// from 50000 up. Sent datagrams are logged and handed to the peer handler; Deliver puts a
// datagram into every open socket whose port matches (address ignored), which then reads it
// on the next dispatch pass.
class VirtualNetwork {
public:
    VirtualNetwork();
    ~VirtualNetwork();
    VirtualNetwork(const VirtualNetwork&) = delete;
    VirtualNetwork& operator=(const VirtualNetwork&) = delete;
    void Install();
    void Uninstall();

    // Interface name -> IPv4 address (host order), as BindToDevice/Bind resolve them.
    void SetInterface(const std::string& name, std::uint32_t address);

    using PeerHandler = std::function<void(const SentDatagram&)>;
    void SetPeerHandler(PeerHandler handler);

    // Queues a datagram for the sockets bound to `to.port`. Immediate; use the clock to delay.
    void Deliver(const Endpoint& from, const Endpoint& to, std::vector<std::uint8_t> bytes);

    const std::vector<SentDatagram>& Sent() const { return m_sent; }
    void ClearSent() { m_sent.clear(); }
    int OpenSocketCount() const;
    std::vector<std::uint16_t> OpenPorts() const;

    // Calls OnReceive once on every socket of the installed network that has a datagram
    // queued. Returns true when at least one socket was notified.
    static bool DeliverQueued();

    struct Impl;

private:
    Impl* m_impl;
    std::vector<SentDatagram> m_sent;
};

}  // namespace platform::testing
