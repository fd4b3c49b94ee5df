// The socket on one adapter: what reaches it, what it sends, and how it opens and fails, on a
// veth pair between this test's private namespace and a peer namespace. One socket class serves
// both front ends: the command line waits in UdpEndpoint::Receive, the window's SocketLink reads
// when the event loop's notifier says that something came. CTest runs this as the kernel
// permits, with the fallback forced, and with SO_BINDTODEVICE refused.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTest>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/UdpEndpoint.h"
#include "protocol/Framing.h"
#include "tests/support/NetNs.h"
#include "ui/RunIo.h"

namespace netvane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using netvane::testing::PeerNetwork;

struct Received {
    int length;
    Bytes bytes;
};

unsigned PortOf(int fd) {
    sockaddr_in name{};
    socklen_t length = sizeof name;
    if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&name), &length) != 0)
        return 0;
    return ntohs(name.sin_port);
}

// The two ways the tool reads and writes its socket, behind one face for the tests.
class Reader {
public:
    virtual ~Reader() = default;
    virtual const char* Name() const = 0;
    virtual bool Open(const std::string& interfaceName, std::string& error) = 0;
    virtual int Descriptor() const = 0;
    virtual void Send(const Bytes& bytes, std::uint32_t address, std::uint16_t port) = 0;
    // The next `count` datagrams, or fewer when the guard deadline passed (it only prevents a
    // hang; nothing here measures time).
    virtual std::vector<Received> Next(std::size_t count) = 0;
};

// The command line's way: a blocking wait in Receive.
class EndpointReader : public Reader {
public:
    const char* Name() const override { return "UdpEndpoint"; }
    bool Open(const std::string& interfaceName, std::string& error) override {
        return endpoint.Open(interfaceName, error);
    }
    int Descriptor() const override { return endpoint.Descriptor(); }
    void Send(const Bytes& bytes, std::uint32_t address, std::uint16_t port) override {
        EXPECT_EQ(static_cast<int>(bytes.size()),
                  endpoint.SendTo(bytes.data(), static_cast<int>(bytes.size()), address, port));
    }
    std::vector<Received> Next(std::size_t count) override {
        std::vector<Received> out;
        while (out.size() < count) {
            std::uint8_t buffer[RECEIVE_BUFFER_SIZE];
            const int n = endpoint.Receive(buffer, sizeof buffer, 5000);
            if (n == UdpEndpoint::kTimedOut)
                break;
            out.push_back({n, n > 0 ? Bytes(buffer, buffer + n) : Bytes{}});
        }
        return out;
    }

    UdpEndpoint endpoint;
};

// The window's way: the notifier wakes the event loop, the link hands each datagram on.
class LinkReader : public Reader {
public:
    LinkReader() {
        link.onDatagram = [this](const std::uint8_t* bytes, int length) {
            received.push_back({length, length > 0 ? Bytes(bytes, bytes + length) : Bytes{}});
        };
    }
    const char* Name() const override { return "SocketLink"; }
    bool Open(const std::string& interfaceName, std::string& error) override {
        return link.open(interfaceName, error);
    }
    int Descriptor() const override { return link.descriptor(); }
    void Send(const Bytes& bytes, std::uint32_t address, std::uint16_t port) override {
        link.send(bytes.data(), static_cast<int>(bytes.size()), address, port);
    }
    std::vector<Received> Next(std::size_t count) override {
        const std::size_t want = taken + count;
        (void)QTest::qWaitFor([&] { return received.size() >= want; }, 5000);  // else fewer
        std::vector<Received> out(received.begin() + static_cast<std::ptrdiff_t>(taken),
                                  received.end());
        out.resize(std::min(out.size(), count));
        taken += out.size();
        return out;
    }

    ui::SocketLink link;
    std::vector<Received> received;
    std::size_t taken = 0;
};

std::vector<std::unique_ptr<Reader>> BothReaders() {
    std::vector<std::unique_ptr<Reader>> readers;
    readers.push_back(std::make_unique<EndpointReader>());
    readers.push_back(std::make_unique<LinkReader>());
    return readers;
}

// A plain UDP socket that lives in the peer namespace (a socket keeps the namespace it was
// made in, so the test thread may use it afterwards).
class PeerSocket {
public:
    PeerSocket(PeerNetwork& net, const char* address, std::uint16_t port) {
        net.RunInPeer([&] {
            m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            const int on = 1;
            setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
            sockaddr_in local = MakeAddress(address, port);
            m_ok = m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
        });
    }
    ~PeerSocket() {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Ok() const { return m_ok; }

    bool SendTo(const Bytes& bytes, const char* address, unsigned port) {
        sockaddr_in to = MakeAddress(address, static_cast<std::uint16_t>(port));
        return sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                      sizeof to) == static_cast<ssize_t>(bytes.size());
    }

    // One datagram, or nothing after the guard deadline. `from` gets the sender's address.
    bool Receive(Bytes& bytes, std::string& from) {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1)
            return false;
        std::uint8_t buf[4096];
        sockaddr_in sender{};
        socklen_t len = sizeof sender;
        const ssize_t n =
            recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&sender), &len);
        if (n < 0)
            return false;
        bytes.assign(buf, buf + n);
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &sender.sin_addr, text, sizeof text);
        from = text;
        return true;
    }

    static sockaddr_in MakeAddress(const char* address, std::uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, address, &a.sin_addr);
        return a;
    }

private:
    int m_fd = -1;
    bool m_ok = false;
};

class AdapterSocketTest : public ::testing::Test {
protected:
    // The window's link needs an application object for its notifier; it lives as long as
    // the test program.
    static void SetUpTestSuite() {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "netvane_net_netns_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication* app = new QCoreApplication(argc, argv);
            (void)app;
        }
    }
};

TEST_F(AdapterSocketTest, UnicastAndBroadcastRepliesBothArrive) {
    PeerNetwork net("10.77.4.1/24", "10.77.4.2/24");
    ASSERT_TRUE(net.Ok());
    // A device answers from its own address; without a default route it reaches
    // 255.255.255.255 only from a socket bound to its address.
    PeerSocket device(net, "10.77.4.2", 0);
    ASSERT_TRUE(device.Ok());
    for (const auto& reader : BothReaders()) {
        SCOPED_TRACE(reader->Name());
        std::string error;
        ASSERT_TRUE(reader->Open(net.LocalInterface(), error)) << error;
        const unsigned port = PortOf(reader->Descriptor());
        ASSERT_NE(port, 0u);

        ASSERT_TRUE(device.SendTo({0xFF, 0xFF, 0x01}, "10.77.4.1", port));
        ASSERT_TRUE(device.SendTo({0xFF, 0xFF, 0x02}, "255.255.255.255", port));
        ASSERT_TRUE(device.SendTo({0xFF, 0xFF, 0x03}, "10.77.4.255", port));

        const std::vector<Received> got = reader->Next(3);
        ASSERT_EQ(3u, got.size());
        const Bytes want[] = {{0xFF, 0xFF, 0x01}, {0xFF, 0xFF, 0x02}, {0xFF, 0xFF, 0x03}};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].bytes, want[i]);
            EXPECT_EQ(got[i].length, 3);
        }
    }
}

TEST_F(AdapterSocketTest, DatagramLengthsReachTheReaderAsTheyCame) {
    PeerNetwork net("10.77.5.1/24", "10.77.5.2/24");
    ASSERT_TRUE(net.Ok());
    PeerSocket device(net, "10.77.5.2", 0);
    ASSERT_TRUE(device.Ok());
    Bytes full(RECEIVE_BUFFER_SIZE);
    for (std::size_t i = 0; i < full.size(); ++i)
        full[i] = static_cast<std::uint8_t>(i * 7);
    for (const auto& reader : BothReaders()) {
        SCOPED_TRACE(reader->Name());
        std::string error;
        ASSERT_TRUE(reader->Open(net.LocalInterface(), error)) << error;
        const unsigned port = PortOf(reader->Descriptor());

        ASSERT_TRUE(device.SendTo(full, "10.77.5.1", port));
        ASSERT_TRUE(device.SendTo(Bytes(RECEIVE_BUFFER_SIZE + 1, 0xAB), "10.77.5.1", port));
        ASSERT_TRUE(device.SendTo({}, "10.77.5.1", port));

        const std::vector<Received> got = reader->Next(3);
        ASSERT_EQ(3u, got.size());
        EXPECT_EQ(got[0].length, RECEIVE_BUFFER_SIZE);
        EXPECT_EQ(got[0].bytes, full);
        EXPECT_EQ(got[1].length, -1);  // too long for the buffer
        EXPECT_EQ(got[2].length, 0);
    }
}

TEST_F(AdapterSocketTest, SendsBroadcastAndUnicastOutOfTheAdapter) {
    PeerNetwork net("10.77.6.1/24", "10.77.6.2/24");
    ASSERT_TRUE(net.Ok());
    PeerSocket device(net, "0.0.0.0", PORT_B);
    ASSERT_TRUE(device.Ok());
    const Bytes request = {0xFF, 0xFF, 0x45, 0x4E, 0x00};
    for (const auto& reader : BothReaders()) {
        SCOPED_TRACE(reader->Name());
        std::string error;
        ASSERT_TRUE(reader->Open(net.LocalInterface(), error)) << error;
        // Broadcasts are allowed as the socket opens.
        reader->Send(request, 0xFFFFFFFFu, PORT_B);
        reader->Send(Bytes(request.begin(), request.begin() + 3), 0x0A4D0602u /* 10.77.6.2 */,
                     PORT_B);

        Bytes got;
        std::string from;
        ASSERT_TRUE(device.Receive(got, from));
        EXPECT_EQ(got, request);
        EXPECT_EQ(from, "10.77.6.1");
        ASSERT_TRUE(device.Receive(got, from));
        EXPECT_EQ(got, Bytes(request.begin(), request.begin() + 3));
        EXPECT_EQ(from, "10.77.6.1");
    }
}

TEST_F(AdapterSocketTest, ReopeningGivesANewPortAndOnlyItsDatagrams) {
    PeerNetwork net("10.77.7.1/24", "10.77.7.2/24");
    ASSERT_TRUE(net.Ok());
    PeerSocket device(net, "10.77.7.2", 0);
    ASSERT_TRUE(device.Ok());
    for (const auto& reader : BothReaders()) {
        SCOPED_TRACE(reader->Name());
        std::string error;
        ASSERT_TRUE(reader->Open(net.LocalInterface(), error)) << error;
        const unsigned first = PortOf(reader->Descriptor());
        ASSERT_TRUE(reader->Open(net.LocalInterface(), error)) << error;
        ASSERT_GE(reader->Descriptor(), 0);
        const unsigned second = PortOf(reader->Descriptor());
        EXPECT_NE(second, first);
        // What is sent to the old port goes nowhere; the new port's datagram comes.
        ASSERT_TRUE(device.SendTo({0x01}, "10.77.7.1", first));
        ASSERT_TRUE(device.SendTo({0x02}, "10.77.7.1", second));
        const std::vector<Received> got = reader->Next(1);
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ(got[0].bytes, Bytes{0x02});
    }
}

TEST_F(AdapterSocketTest, InterfaceThatIsNoAdapterOfOursFailsAndLeavesTheSocketClosed) {
    PeerNetwork net("10.77.8.1/24", "10.77.8.2/24");
    ASSERT_TRUE(net.Ok());
    struct Case {
        const char* name;
        std::string interfaceName;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not present on the host", "nosuch0"},
        {"the peer's interface", net.PeerInterface()},
        {"trailing blank", net.LocalInterface() + " "},
        {"longer than an interface name", net.LocalInterface() + "-and-more-and-more"},
    };
    for (const Case& c : cases) {
        for (const auto& reader : BothReaders()) {
            SCOPED_TRACE(std::string(c.name) + ", " + reader->Name());
            std::string error;
            ASSERT_TRUE(reader->Open(net.LocalInterface(), error)) << error;
            error.clear();
            EXPECT_FALSE(reader->Open(c.interfaceName, error));
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(-1, reader->Descriptor());
        }
    }
}

TEST_F(AdapterSocketTest, ManyQueuedDatagramsAllReachTheWindowInOrder) {
    PeerNetwork net("10.77.9.1/24", "10.77.9.2/24");
    ASSERT_TRUE(net.Ok());
    PeerSocket device(net, "10.77.9.2", 0);
    ASSERT_TRUE(device.Ok());
    LinkReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(net.LocalInterface(), error)) << error;
    const unsigned port = PortOf(reader.Descriptor());
    // More than the link reads at one wake: the notifier must fire again for the rest.
    constexpr int kCount = 200;
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(device.SendTo({static_cast<std::uint8_t>(i)}, "10.77.9.1", port));
    const std::vector<Received> got = reader.Next(kCount);
    ASSERT_EQ(static_cast<std::size_t>(kCount), got.size());
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(got[i].bytes, Bytes{static_cast<std::uint8_t>(i)}) << i;
}

TEST_F(AdapterSocketTest, TheWindowMayCloseTheLinkFromItsOwnDatagram) {
    PeerNetwork net("10.77.10.1/24", "10.77.10.2/24");
    ASSERT_TRUE(net.Ok());
    PeerSocket device(net, "10.77.10.2", 0);
    ASSERT_TRUE(device.Ok());
    ui::SocketLink link;
    int calls = 0;
    link.onDatagram = [&](const std::uint8_t*, int) {
        ++calls;
        link.close();
    };
    std::string error;
    ASSERT_TRUE(link.open(net.LocalInterface(), error)) << error;
    const unsigned port = PortOf(link.descriptor());
    ASSERT_TRUE(device.SendTo({0x01}, "10.77.10.1", port));
    ASSERT_TRUE(device.SendTo({0x02}, "10.77.10.1", port));
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 5000));
    // The second datagram stays unread: the socket is closed.
    QTest::qWait(100);
    EXPECT_EQ(1, calls);
    EXPECT_EQ(-1, link.descriptor());
}

}  // namespace
}  // namespace netvane
