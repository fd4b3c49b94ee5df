/*
 * Replaces the kernel's sockets with in-memory datagram backends while a VirtualNetwork is
 * installed: the factory Impl creates one VirtualBackend per datagram socket and keeps a list of
 * the live ones. Sending logs the datagram and hands it to the peer handler. Deliver queues a copy
 * on each bound socket with the destination port, and DeliverQueued, registered as the pump's
 * dispatch source, calls OnReceive on sockets with queued data, which then read through
 * receiveFrom. Backends unlink themselves on destruction, and the network detaches any left when
 * it is destroyed.
 */
#include "tests/support/VirtualNetwork.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include "platform/AsyncSocket.h"
#include "platform/Pump.h"
#include "platform/SocketBackend.h"
#include "platform/Time.h"

namespace platform::testing {

namespace {
class VirtualBackend;
VirtualNetwork* g_network = nullptr;
}  // namespace

// Shared state of one network; backends keep a raw pointer to it until detach clears it.
struct VirtualNetwork::Impl : ISocketBackendFactory {
    VirtualNetwork* self = nullptr;
    std::map<std::string, std::uint32_t> interfaces;
    PeerHandler peer;
    // Ports handed to sockets bound with port 0, counting up from 50000 with no reuse.
    std::uint16_t nextPort = 50000;
    // Serials are never reused, so DeliverQueued can tell a closed socket from a new one at the
    // same address.
    std::uint64_t nextSerial = 1;
    std::vector<VirtualBackend*> sockets;

    VirtualBackend* find(std::uint64_t serial) const;
    void record(const SentDatagram& d) { self->m_sent.push_back(d); }
    std::unique_ptr<SocketBackend> Create(CAsyncSocket* owner, int type, int& err) override;
};

namespace {

class VirtualBackend : public SocketBackend {
public:
    VirtualBackend(CAsyncSocket* owner, VirtualNetwork::Impl* net)
        : SocketBackend(owner), m_net(net), m_serial(net->nextSerial++) {
        net->sockets.push_back(this);
    }
    ~VirtualBackend() override { detach(); }

    // Called by the destructor and by ~VirtualNetwork; afterwards sends fail with ENETDOWN and
    // binds with EINVAL, while datagrams already queued can still be read.
    void detach() {
        if (!m_net)
            return;
        auto& list = m_net->sockets;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (*it == this) {
                list.erase(it);
                break;
            }
        }
        m_net = nullptr;
    }

    bool bindToDevice(const char* name, int& err) override {
        if (!m_net || m_bound) {
            err = EINVAL;
            return false;
        }
        auto it = m_net->interfaces.find(name);
        if (it == m_net->interfaces.end()) {
            err = ENODEV;
            return false;
        }
        m_device = name;
        m_deviceAddress = it->second;
        return true;
    }
    bool bind(std::uint32_t address, std::uint16_t port, int& err) override {
        if (!m_net || m_bound) {
            err = EINVAL;
            return false;
        }
        // Address 0 after bindToDevice takes the interface's address from SetInterface; port 0
        // takes the next number, so the first two such sockets get 50000 and 50001.
        m_address = address == 0 && !m_device.empty() ? m_deviceAddress : address;
        m_port = port ? port : m_net->nextPort++;
        m_bound = true;
        return true;
    }
    int sendTo(const void* buf, int len, const sockaddr_in& to, int, int& err) override {
        if (!m_net) {
            err = ENETDOWN;
            return SOCKET_ERROR;
        }
        // An unbound sender is first bound to address 0 and a fresh port, so the logged datagram
        // has a source.
        if (!m_bound && !bind(0, 0, err))
            return SOCKET_ERROR;
        SentDatagram d;
        d.timeMs = GetClock()->NowMs();
        d.from = {m_address, m_port};
        d.to = {ntohl(to.sin_addr.s_addr), ntohs(to.sin_port)};
        const auto* bytes = static_cast<const std::uint8_t*>(buf);
        // A negative length records an empty payload but is still returned.
        d.bytes.assign(bytes, bytes + (len > 0 ? len : 0));
        m_net->record(d);
        if (m_net->peer) {
            // The handler may deliver, close sockets or uninstall; work on a copy.
            auto handler = m_net->peer;
            handler(d);
        }
        return len;
    }
    int receiveFrom(void* buf, int len, sockaddr_in& from, int, int& err) override {
        if (m_queue.empty()) {
            err = EWOULDBLOCK;
            return SOCKET_ERROR;
        }
        // The datagram is popped before the size check, so one larger than `len` is dropped with
        // EMSGSIZE.
        Datagram d = std::move(m_queue.front());
        m_queue.pop_front();
        from = {};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(d.from.address);
        from.sin_port = htons(d.from.port);
        if (static_cast<int>(d.bytes.size()) > len) {
            err = EMSGSIZE;
            return SOCKET_ERROR;
        }
        if (!d.bytes.empty())
            std::memcpy(buf, d.bytes.data(), d.bytes.size());
        return static_cast<int>(d.bytes.size());
    }
    // Every option is accepted and ignored.
    bool setSockOpt(int, int, const void*, int, int&) override { return true; }
    bool getSockName(sockaddr_in& name) const override {
        name = {};
        name.sin_family = AF_INET;
        name.sin_addr.s_addr = htonl(m_address);
        name.sin_port = htons(m_port);
        return true;
    }

    struct Datagram {
        Endpoint from;
        std::vector<std::uint8_t> bytes;
    };

    bool bound() const { return m_bound; }
    std::uint16_t port() const { return m_port; }
    std::uint64_t serial() const { return m_serial; }
    bool hasPending() const { return !m_queue.empty(); }
    void enqueue(Datagram d) { m_queue.push_back(std::move(d)); }
    CAsyncSocket* owner() const { return m_owner; }

private:
    VirtualNetwork::Impl* m_net;
    std::uint64_t m_serial;
    std::string m_device;
    std::uint32_t m_deviceAddress = 0;
    std::uint32_t m_address = 0;
    std::uint16_t m_port = 0;
    bool m_bound = false;
    std::deque<Datagram> m_queue;
};

}  // namespace

// Linear scan; returns nullptr once the socket has been destroyed or detached.
VirtualBackend* VirtualNetwork::Impl::find(std::uint64_t serial) const {
    for (VirtualBackend* s : sockets) {
        if (s->serial() == serial)
            return s;
    }
    return nullptr;
}

std::unique_ptr<SocketBackend> VirtualNetwork::Impl::Create(CAsyncSocket* owner, int type,
                                                            int& err) {
    if (type != SOCK_DGRAM) {
        err = EPROTONOSUPPORT;
        return nullptr;
    }
    return std::make_unique<VirtualBackend>(owner, this);
}

bool VirtualNetwork::DeliverQueued() {
    if (!g_network)
        return false;
    Impl* net = g_network->m_impl;
    // Serials are collected first because OnReceive may close sockets, which erases them from the
    // list being walked.
    std::vector<std::uint64_t> ready;
    for (VirtualBackend* s : net->sockets) {
        if (s->hasPending())
            ready.push_back(s->serial());
    }
    bool any = false;
    for (std::uint64_t serial : ready) {
        // An earlier OnReceive may have closed this socket or removed the network.
        if (g_network == nullptr || g_network->m_impl != net)
            break;
        VirtualBackend* s = net->find(serial);
        // Skips sockets closed meanwhile and those whose queue is empty by now.
        if (!s || !s->hasPending())
            continue;
        any = true;
        // One OnReceive per pass even with several datagrams queued; the rest wait for the next
        // pass.
        s->owner()->OnReceive(0);
    }
    return any;
}

VirtualNetwork::VirtualNetwork() : m_impl(new Impl) {
    m_impl->self = this;
}

VirtualNetwork::~VirtualNetwork() {
    Uninstall();
    // Detaching leaves backends that outlive the network unable to reach the freed Impl.
    while (!m_impl->sockets.empty())
        m_impl->sockets.front()->detach();
    delete m_impl;
}

void VirtualNetwork::Install() {
    g_network = this;
    SetSocketBackendFactory(m_impl);
    SetDispatchSource(&VirtualNetwork::DeliverQueued);
}

void VirtualNetwork::Uninstall() {
    // A network that another Install replaced leaves the globals alone.
    if (g_network != this)
        return;
    g_network = nullptr;
    SetSocketBackendFactory(nullptr);
    SetDispatchSource(nullptr);
}

void VirtualNetwork::SetInterface(const std::string& name, std::uint32_t address) {
    m_impl->interfaces[name] = address;
}

void VirtualNetwork::SetPeerHandler(PeerHandler handler) {
    m_impl->peer = std::move(handler);
}

void VirtualNetwork::Deliver(const Endpoint& from, const Endpoint& to,
                             std::vector<std::uint8_t> bytes) {
    for (VirtualBackend* s : m_impl->sockets) {
        if (s->bound() && s->port() == to.port)
            s->enqueue({from, bytes});
    }
}

int VirtualNetwork::OpenSocketCount() const {
    return static_cast<int>(m_impl->sockets.size());
}

std::vector<std::uint16_t> VirtualNetwork::OpenPorts() const {
    std::vector<std::uint16_t> ports;
    for (VirtualBackend* s : m_impl->sockets) {
        if (s->bound())
            ports.push_back(s->port());
    }
    return ports;
}

}  // namespace platform::testing
