#include "platform/AsyncSocket.h"
#include "platform/Event.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include "net/InterfaceSocket.h"
#include "platform/SocketBackend.h"

namespace platform {

namespace {

// ---- Kernel sockets -----------------------------------------------------------------------

// Datagrams read in one dispatch pass at most. Reading what is queued in one pass, instead of one
// datagram a pass, keeps a burst of replies from costing one repaint of the window each.
constexpr int kMaxDatagramsPerPass = 64;

// One datagram per OnReceive call, repeated while more are queued. Datagrams that arrived on
// another interface than the socket's are dropped unseen. Reading stops as soon as an event has
// been signalled (an acknowledgement for a waiting run), so the run tests it before any further
// datagram is taken in, and when OnReceive closed the socket.
void readQueued(CAsyncSocket* sock, const QPointer<QSocketNotifier>& notifier, int fd,
                const netvane::InterfaceRestriction& restriction) {
    const unsigned signalsBefore = platform::EventSignalCount();
    for (int n = 0; n < kMaxDatagramsPerPass; ++n) {
        if (!netvane::DropForeignDatagrams(fd, restriction))
            return;
        sock->OnReceive(0);
        if (!notifier || !notifier->isEnabled() || platform::EventSignalCount() != signalsBefore)
            return;
    }
}

class RealBackend : public SocketBackend {
public:
    RealBackend(CAsyncSocket* owner, int fd, bool notifyRead)
        : SocketBackend(owner),
          m_fd(fd),
          m_restriction(std::make_shared<netvane::InterfaceRestriction>()) {
        if (notifyRead && QCoreApplication::instance()) {
            // Parented to the application so that a notifier whose deletion is still pending
            // when the program ends is freed with it.
            m_notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read,
                                             QCoreApplication::instance());
            CAsyncSocket* sock = m_owner;
            QPointer<QSocketNotifier> notifier = m_notifier;
            std::shared_ptr<const netvane::InterfaceRestriction> restriction = m_restriction;
            QObject::connect(
                m_notifier.data(), &QSocketNotifier::activated,
                [sock, notifier, fd, restriction](QSocketDescriptor, QSocketNotifier::Type) {
                    readQueued(sock, notifier, fd, *restriction);
                });
        }
    }
    ~RealBackend() override {
        if (m_notifier) {
            // OnReceive may close its own socket: the notifier then still runs its signal, so
            // it is only switched off here and deleted by the event loop.
            m_notifier->setEnabled(false);
            m_notifier->deleteLater();
        }
        ::close(m_fd);
    }

    // SO_BINDTODEVICE, or where the kernel refuses it, the outgoing interface chosen per socket
    // and the arrival interface checked per datagram.
    bool bindToDevice(const char* name, int& err) override {
        return netvane::RestrictToInterface(m_fd, name, *m_restriction, err);
    }
    bool bind(std::uint32_t address, std::uint16_t port, int& err) override {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(address);
        if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
            err = errno;
            return false;
        }
        return true;
    }
    int sendTo(const void* buf, int len, const sockaddr_in& to, int flags, int& err) override {
        const ssize_t n = ::sendto(m_fd, buf, static_cast<size_t>(len), flags | MSG_NOSIGNAL,
                                   reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (n < 0) {
            err = errno;
            return SOCKET_ERROR;
        }
        return static_cast<int>(n);
    }
    int receiveFrom(void* buf, int len, sockaddr_in& from, int flags, int& err) override {
        // The kernel reports a datagram's real length, so that one longer than the buffer is
        // recognised (and dropped whole) instead of cut short.
        for (;;) {
            unsigned arrival = 0;
            const int n =
                netvane::ReceiveDatagram(m_fd, buf, len, flags | MSG_DONTWAIT, from, arrival, err);
            if (n < 0 && err != EMSGSIZE)
                return SOCKET_ERROR;
            if (m_restriction->Accepts(arrival))
                return n < 0 ? SOCKET_ERROR : n;
        }
    }
    bool setSockOpt(int level, int option, const void* value, int len, int& err) override {
        if (setsockopt(m_fd, level, option, value, static_cast<socklen_t>(len)) != 0) {
            err = errno;
            return false;
        }
        return true;
    }
    bool getSockOpt(int level, int option, void* value, int& len, int& err) const override {
        socklen_t size = static_cast<socklen_t>(len);
        if (getsockopt(m_fd, level, option, value, &size) != 0) {
            err = errno;
            return false;
        }
        len = static_cast<int>(size);
        return true;
    }
    bool getSockName(sockaddr_in& name) const override {
        socklen_t len = sizeof name;
        return getsockname(m_fd, reinterpret_cast<sockaddr*>(&name), &len) == 0;
    }

private:
    int m_fd;
    std::shared_ptr<netvane::InterfaceRestriction> m_restriction;
    QPointer<QSocketNotifier> m_notifier;
};

}  // namespace

namespace {
ISocketBackendFactory* g_factory = nullptr;
}

void SetSocketBackendFactory(ISocketBackendFactory* factory) {
    g_factory = factory;
}

ISocketBackendFactory* GetSocketBackendFactory() {
    return g_factory;
}

}  // namespace platform

// ---- CAsyncSocket -----------------------------------------------------------------------------

namespace {

bool parseAddress(const char* text, std::uint32_t& address) {
    if (!text || !*text) {
        address = INADDR_ANY;
        return true;
    }
    in_addr a{};
    if (inet_pton(AF_INET, text, &a) != 1)
        return false;
    address = ntohl(a.s_addr);
    return true;
}

}  // namespace

CAsyncSocket::CAsyncSocket() = default;

CAsyncSocket::~CAsyncSocket() {
    Close();
}

BOOL CAsyncSocket::Create(UINT port, int type, long events, const char* address) {
    if (!Socket(type, events))
        return FALSE;
    if (!Bind(port, address)) {
        const int err = m_lastError;
        Close();
        m_lastError = err;
        return FALSE;
    }
    return TRUE;
}

BOOL CAsyncSocket::Socket(int type, long events) {
    Close();
    if (platform::ISocketBackendFactory* factory = platform::GetSocketBackendFactory()) {
        m_backend = factory->Create(this, type, m_lastError);
        return m_backend ? TRUE : FALSE;
    }
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_lastError = errno;
        return FALSE;
    }
    m_backend = std::make_unique<platform::RealBackend>(this, fd, (events & FD_READ) != 0);
    return TRUE;
}

BOOL CAsyncSocket::BindToDevice(const char* interfaceName) {
    if (!m_backend || !interfaceName)
        return FALSE;
    return m_backend->bindToDevice(interfaceName, m_lastError) ? TRUE : FALSE;
}

BOOL CAsyncSocket::Bind(UINT port, const char* address) {
    if (!m_backend)
        return FALSE;
    std::uint32_t a = 0;
    if (!parseAddress(address, a) || port > 0xFFFF) {
        m_lastError = EINVAL;
        return FALSE;
    }
    return m_backend->bind(a, static_cast<std::uint16_t>(port), m_lastError) ? TRUE : FALSE;
}

void CAsyncSocket::Close() {
    m_backend.reset();
}

bool CAsyncSocket::IsOpen() const {
    return m_backend != nullptr;
}

int CAsyncSocket::SendTo(const void* buf, int len, const sockaddr* to, int toLen, int flags) {
    if (!m_backend)
        return SOCKET_ERROR;
    if (!to || toLen < static_cast<int>(sizeof(sockaddr_in)) || to->sa_family != AF_INET) {
        m_lastError = EINVAL;
        return SOCKET_ERROR;
    }
    sockaddr_in sa;
    std::memcpy(&sa, to, sizeof sa);
    return m_backend->sendTo(buf, len, sa, flags, m_lastError);
}

int CAsyncSocket::SendTo(const void* buf, int len, UINT port, const char* address, int flags) {
    if (!m_backend)
        return SOCKET_ERROR;
    std::uint32_t a = INADDR_BROADCAST;  // no address: the limited broadcast
    if (address && *address && !parseAddress(address, a)) {
        m_lastError = EINVAL;
        return SOCKET_ERROR;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    sa.sin_addr.s_addr = htonl(a);
    return m_backend->sendTo(buf, len, sa, flags, m_lastError);
}

int CAsyncSocket::ReceiveFrom(void* buf, int len, std::string& address, UINT& port, int flags) {
    if (!m_backend)
        return SOCKET_ERROR;
    sockaddr_in from{};
    const int n = m_backend->receiveFrom(buf, len, from, flags, m_lastError);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    address = text;
    port = ntohs(from.sin_port);
    return n;
}

BOOL CAsyncSocket::SetSockOpt(int option, const void* value, int valueLen, int level) {
    if (!m_backend)
        return FALSE;
    return m_backend->setSockOpt(level, option, value, valueLen, m_lastError) ? TRUE : FALSE;
}

BOOL CAsyncSocket::GetSockOpt(int option, void* value, int* valueLen, int level) {
    if (!m_backend || !valueLen)
        return FALSE;
    return m_backend->getSockOpt(level, option, value, *valueLen, m_lastError) ? TRUE : FALSE;
}

BOOL CAsyncSocket::GetSockName(std::string& address, UINT& port) const {
    if (!m_backend)
        return FALSE;
    sockaddr_in name{};
    if (!m_backend->getSockName(name))
        return FALSE;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &name.sin_addr, text, sizeof text);
    address = text;
    port = ntohs(name.sin_port);
    return TRUE;
}

void CAsyncSocket::OnReceive(int /*errorCode*/) {}
