// The socket on one adapter: what reaches it, what it sends, and how it opens and fails,
// on a veth pair between this test's private namespace and a peer namespace.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "net/Host.h"
#include "net/NetvaneSocket.h"
#include "platform/Pump.h"
#include "protocol/Framing.h"
#include "tests/support/NetNs.h"
#include "tests/support/VirtualNetwork.h"

namespace netvane {
namespace {

struct Received {
    std::vector<std::uint8_t> bytes;
    int length;
    std::string sender;
    unsigned port;
};

class RecordingSink : public IDatagramSink {
public:
    void ProcessDatagram(const std::uint8_t* buffer, int length, const std::string& senderAddress,
                         unsigned senderPort) override {
        Received r{{}, length, senderAddress, senderPort};
        if (length > 0)
            r.bytes.assign(buffer, buffer + length);
        received.push_back(r);
    }
    std::vector<Received> received;
};

// Dispatches socket notifications until `sink` holds `count` datagrams or a generous deadline
// passes (the deadline only guards against a hang; nothing here measures time).
bool WaitForDatagrams(const RecordingSink& sink, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sink.received.size() < count && std::chrono::steady_clock::now() < deadline) {
        platform::WaitAndDispatch(50);
    }
    return sink.received.size() >= count;
}

UINT PortOf(const CAsyncSocket& socket) {
    std::string address;
    UINT port = 0;
    EXPECT_TRUE(socket.GetSockName(address, port));
    return port;
}

// A plain UDP socket that lives in the peer namespace (a socket keeps the namespace it was
// made in, so the test thread may use it afterwards).
class PeerSocket {
public:
    PeerSocket(netvane::testing::PeerNetwork& net, const char* address, std::uint16_t port) {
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

    bool SendTo(const std::vector<std::uint8_t>& bytes, const char* address, UINT port) {
        sockaddr_in to = MakeAddress(address, static_cast<std::uint16_t>(port));
        return sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                      sizeof to) == static_cast<ssize_t>(bytes.size());
    }

    // One datagram, or nothing after the guard deadline. `from` gets the sender's address.
    bool Receive(std::vector<std::uint8_t>& bytes, std::string& from) {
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

TEST(AdapterSocketTest, UnicastAndBroadcastRepliesBothArrive) {
    netvane::testing::PeerNetwork net("10.77.4.1/24", "10.77.4.2/24");
    ASSERT_TRUE(net.Ok());
    CNetvaneSocket socket;
    RecordingSink sink;
    socket.m_pSink = &sink;
    ASSERT_TRUE(OpenAdapterSocket(socket, "10.77.4.1"));
    const UINT port = PortOf(socket);
    ASSERT_NE(port, 0u);

    // A device answers from its own address; without a default route it reaches
    // 255.255.255.255 only from a socket bound to its address.
    PeerSocket device(net, "10.77.4.2", 0);
    ASSERT_TRUE(device.Ok());
    ASSERT_TRUE(device.SendTo({0xFF, 0xFF, 0x01}, "10.77.4.1", port));
    ASSERT_TRUE(device.SendTo({0xFF, 0xFF, 0x02}, "255.255.255.255", port));
    ASSERT_TRUE(device.SendTo({0xFF, 0xFF, 0x03}, "10.77.4.255", port));

    ASSERT_TRUE(WaitForDatagrams(sink, 3));
    const std::vector<std::uint8_t> want[] = {
        {0xFF, 0xFF, 0x01}, {0xFF, 0xFF, 0x02}, {0xFF, 0xFF, 0x03}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sink.received[i].bytes, want[i]);
        EXPECT_EQ(sink.received[i].length, 3);
        EXPECT_EQ(sink.received[i].sender, "10.77.4.2");
    }
}

TEST(AdapterSocketTest, DatagramLengthsReachTheIntakeAsTheyCame) {
    netvane::testing::PeerNetwork net("10.77.5.1/24", "10.77.5.2/24");
    ASSERT_TRUE(net.Ok());
    CNetvaneSocket socket;
    RecordingSink sink;
    socket.m_pSink = &sink;
    ASSERT_TRUE(OpenAdapterSocket(socket, "10.77.5.1"));
    const UINT port = PortOf(socket);

    std::vector<std::uint8_t> full(RECEIVE_BUFFER_SIZE);
    for (std::size_t i = 0; i < full.size(); ++i)
        full[i] = static_cast<std::uint8_t>(i * 7);
    PeerSocket device(net, "10.77.5.2", 0);
    ASSERT_TRUE(device.Ok());
    ASSERT_TRUE(device.SendTo(full, "10.77.5.1", port));
    ASSERT_TRUE(
        device.SendTo(std::vector<std::uint8_t>(RECEIVE_BUFFER_SIZE + 1, 0xAB), "10.77.5.1", port));
    ASSERT_TRUE(device.SendTo({}, "10.77.5.1", port));

    ASSERT_TRUE(WaitForDatagrams(sink, 3));
    EXPECT_EQ(sink.received[0].length, RECEIVE_BUFFER_SIZE);
    EXPECT_EQ(sink.received[0].bytes, full);
    EXPECT_EQ(sink.received[1].length, SOCKET_ERROR);  // too long for the buffer
    EXPECT_EQ(sink.received[2].length, 0);
}

TEST(AdapterSocketTest, SendsBroadcastAndUnicastOutOfTheAdapter) {
    netvane::testing::PeerNetwork net("10.77.6.1/24", "10.77.6.2/24");
    ASSERT_TRUE(net.Ok());
    PeerSocket device(net, "0.0.0.0", PORT_B);
    ASSERT_TRUE(device.Ok());

    CNetvaneSocket socket;
    ASSERT_TRUE(OpenAdapterSocket(socket, "10.77.6.1"));
    const int on = 1;
    ASSERT_TRUE(socket.SetSockOpt(SO_BROADCAST, &on, sizeof on));  // as the dialog does

    const std::uint8_t request[] = {0xFF, 0xFF, 0x45, 0x4E, 0x00};
    EXPECT_EQ(SendToAddress(socket, request, sizeof request, 0xFFFFFFFFu, PORT_B),
              static_cast<int>(sizeof request));
    EXPECT_EQ(SendToAddress(socket, request, 3, 0x0A4D0602u /* 10.77.6.2 */, PORT_B), 3);

    std::vector<std::uint8_t> got;
    std::string from;
    ASSERT_TRUE(device.Receive(got, from));
    EXPECT_EQ(got, std::vector<std::uint8_t>(request, request + sizeof request));
    EXPECT_EQ(from, "10.77.6.1");
    ASSERT_TRUE(device.Receive(got, from));
    EXPECT_EQ(got, std::vector<std::uint8_t>(request, request + 3));
    EXPECT_EQ(from, "10.77.6.1");
}

TEST(AdapterSocketTest, ReopeningGivesANewPort) {
    netvane::testing::PeerNetwork net("10.77.7.1/24", "10.77.7.2/24");
    ASSERT_TRUE(net.Ok());
    CNetvaneSocket socket;
    ASSERT_TRUE(OpenAdapterSocket(socket, "10.77.7.1"));
    const UINT first = PortOf(socket);
    ASSERT_TRUE(OpenAdapterSocket(socket, "10.77.7.1"));
    EXPECT_TRUE(socket.IsOpen());
    EXPECT_NE(PortOf(socket), first);
}

TEST(AdapterSocketTest, AddressThatIsNoAdapterOfOursFailsAndLeavesTheSocketClosed) {
    netvane::testing::PeerNetwork net("10.77.8.1/24", "10.77.8.2/24");
    ASSERT_TRUE(net.Ok());
    struct Case {
        const char* name;
        const char* address;
    };
    const Case cases[] = {
        {"empty", ""},
        {"too few fields", "10.77.8"},
        {"trailing dot", "10.77.8.1."},
        {"not an address", "adapter"},
        {"the peer's address", "10.77.8.2"},
        {"not present on the host", "192.0.2.1"},
        {"no text", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNetvaneSocket socket;
        ASSERT_TRUE(OpenAdapterSocket(socket, "10.77.8.1"));
        EXPECT_FALSE(OpenAdapterSocket(socket, c.address));
        EXPECT_FALSE(socket.IsOpen());
    }
}

TEST(AdapterSocketTest, OpensOnTheVirtualNetworkToo) {
    platform::testing::VirtualNetwork network;
    network.Install();
    network.SetInterface("vnet0", 0x0A000001u);
    SetAdapterSource([](std::vector<AdapterRecord>& out) {
        AdapterRecord a;
        a.name = "vnet0";
        a.mac[0] = 0x02;
        a.ipText = "10.0.0.1";
        out = {a};
        return AdapterEnumResult::Ok;
    });
    {
        CNetvaneSocket socket;
        ASSERT_TRUE(OpenAdapterSocket(socket, "10.0.0.1"));
        const UINT first = PortOf(socket);
        ASSERT_TRUE(OpenAdapterSocket(socket, "10.0.0.1"));
        EXPECT_EQ(network.OpenSocketCount(), 1);
        EXPECT_NE(PortOf(socket), first);
        EXPECT_FALSE(OpenAdapterSocket(socket, "10.0.0.2"));
        EXPECT_EQ(network.OpenSocketCount(), 0);
    }
    SetAdapterSource(nullptr);
    network.Uninstall();
}

}  // namespace
}  // namespace netvane
