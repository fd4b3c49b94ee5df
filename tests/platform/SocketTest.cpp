// UDP sockets: the kernel backend over a veth pair in private namespaces, and the in-memory
// network that tests drive with a virtual clock.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/AsyncSocket.h"
#include "platform/Pump.h"
#include "platform/Time.h"
#include "tests/support/NetNs.h"
#include "tests/support/VirtualClock.h"
#include "tests/support/VirtualNetwork.h"

namespace pt = platform::testing;

namespace {

// Receive buffer size; the tests send datagrams of exactly this size and one byte more to see
// where ReceiveFrom starts reporting SOCKET_ERROR.
constexpr int kBufferSize = 2048;

// Each read notification pulls one datagram and records its reported length and sender, so tests
// check counts and order after pumping.
class RecordingSocket : public CAsyncSocket {
public:
    struct Receipt {
        int length;
        std::string from;
    };
    std::vector<Receipt> receipts;
    void OnReceive(int) override {
        char buf[kBufferSize];
        std::string address;
        UINT port = 0;
        // The result is stored as it is, so a SOCKET_ERROR for an oversized datagram becomes a
        // receipt too instead of being dropped.
        const int n = ReceiveFrom(buf, kBufferSize, address, port);
        receipts.push_back({n, address});
    }
};

// ---- Kernel sockets ---------------------------------------------------------------------------

TEST(RealSocketTest, ReceivesUnicastAndBroadcastOnAnInterfaceBoundSocket) {
    // Local and peer ends on one /24; when the namespaces cannot be set up, Ok() is false and the
    // test stops.
    netvane::testing::PeerNetwork net("10.77.1.1/24", "10.77.1.2/24");
    ASSERT_TRUE(net.Ok());

    RecordingSocket sock;
    ASSERT_TRUE(sock.Socket(SOCK_DGRAM, FD_READ | FD_WRITE));
    // The socket is tied to the local end of the pair before a wildcard bind with port 0, and the
    // kernel's chosen port is read back below.
    ASSERT_TRUE(sock.BindToDevice(net.LocalInterface().c_str()));
    ASSERT_TRUE(sock.Bind(0, "0.0.0.0"));
    std::string address;
    UINT port = 0;
    ASSERT_TRUE(sock.GetSockName(address, port));
    ASSERT_NE(0u, port);

    struct Send {
        const char* name;
        const char* to;
        int size;
        int received;  // what ReceiveFrom reports
    };
    // Sent in this order by the peer, and a receipt is expected for each, in the same order. The
    // 2049-byte send exceeds the 2048-byte buffer and is reported as SOCKET_ERROR, yet the sends
    // after it still arrive.
    const Send sends[] = {
        {"exactly the buffer size", "10.77.1.1", 2048, 2048},
        {"one byte longer than the buffer", "10.77.1.1", 2049, SOCKET_ERROR},
        {"zero length", "10.77.1.1", 0, 0},
        {"a limited broadcast", "255.255.255.255", 10, 10},
        {"unicast after the broadcast", "10.77.1.1", 5, 5},
    };
    // Runs inside the peer namespace and uses port and sends by reference.
    net.RunInPeer([&] {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, "10.77.1.2", &local.sin_addr);
        ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local));
        // 4096 bytes covers the largest send, 2049.
        std::vector<char> bytes(4096, 'x');
        for (const Send& s : sends) {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<uint16_t>(port));
            inet_pton(AF_INET, s.to, &to.sin_addr);
            EXPECT_EQ(s.size, sendto(fd, bytes.data(), s.size, 0, reinterpret_cast<sockaddr*>(&to),
                                     sizeof to))
                << s.name;
        }
        close(fd);
    });

    // Nothing is handed over until the UI thread pumps.
    EXPECT_TRUE(sock.receipts.empty());
    // Pumps in 100 ms steps until every send has a receipt or 10 s have passed; the unsigned
    // subtraction stays right across a wrap of the tick count.
    const DWORD start = GetTickCount();
    while (sock.receipts.size() < std::size(sends) && GetTickCount() - start < 10000)
        platform::WaitAndDispatch(100);
    ASSERT_EQ(std::size(sends), sock.receipts.size());
    for (size_t i = 0; i < std::size(sends); ++i) {
        SCOPED_TRACE(sends[i].name);
        EXPECT_EQ(sends[i].received, sock.receipts[i].length);
        // A failed receive reports no sender, so only the others are checked.
        if (sends[i].received != SOCKET_ERROR) {
            EXPECT_EQ("10.77.1.2", sock.receipts[i].from);
        }
    }
}

TEST(RealSocketTest, CreateBindsToTheAddressAndCloseStopsNotifications) {
    struct Case {
        const char* name;
        const char* address;
        bool ok;
    };
    // Only a dotted address that the host owns is accepted; "localhost" is refused, though it
    // names loopback.
    const Case cases[] = {
        {"loopback", "127.0.0.1", true},
        {"not dotted", "localhost", false},
        {"an address the host lacks", "10.99.99.99", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSocket sock;
        // Create returns a BOOL, so it is turned into a bool before being compared with ok.
        EXPECT_EQ(c.ok, sock.Create(0, SOCK_DGRAM, FD_READ | FD_WRITE, c.address) != FALSE);
        EXPECT_EQ(c.ok, sock.IsOpen());
    }

    RecordingSocket sock;
    ASSERT_TRUE(sock.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    std::string address;
    UINT port = 0;
    ASSERT_TRUE(sock.GetSockName(address, port));
    EXPECT_EQ("127.0.0.1", address);
    const char hello[] = "hello";
    // Sending to its own port over loopback makes the socket its own peer.
    EXPECT_EQ(5, sock.SendTo(hello, 5, port, "127.0.0.1"));
    const DWORD start = GetTickCount();
    while (sock.receipts.empty() && GetTickCount() - start < 10000)
        platform::WaitAndDispatch(100);
    ASSERT_EQ(1u, sock.receipts.size());
    EXPECT_EQ(5, sock.receipts[0].length);

    // After Close, SendTo fails and dispatching pending events delivers nothing more, so the count
    // stays at one.
    sock.Close();
    EXPECT_FALSE(sock.IsOpen());
    EXPECT_EQ(SOCKET_ERROR, sock.SendTo(hello, 5, port, "127.0.0.1"));
    platform::DispatchPending();
    EXPECT_EQ(1u, sock.receipts.size());
}

// ---- The in-memory network --------------------------------------------------------------------

class VirtualSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock.Install();
        net.Install();
        net.SetInterface("veth7", 0x0A000001);
    }
    // The virtual time starts at 1000 ms; tests check NowMs against this base.
    pt::VirtualClock clock{1000};
    pt::VirtualNetwork net;
};

TEST_F(VirtualSocketTest, BindTakesTheInterfaceAddressAndNewPorts) {
    RecordingSocket a;
    ASSERT_TRUE(a.Socket());
    // An unknown interface name is refused, and the socket stays usable for the next call.
    EXPECT_FALSE(a.BindToDevice("nosuch0"));
    ASSERT_TRUE(a.BindToDevice("veth7"));
    ASSERT_TRUE(a.Bind(0, "0.0.0.0"));
    std::string address;
    UINT port = 0;
    ASSERT_TRUE(a.GetSockName(address, port));
    EXPECT_EQ("10.0.0.1", address);
    EXPECT_EQ(50000u, port);

    // Reopening closes the old socket and takes the next port.
    ASSERT_TRUE(a.Create(0, SOCK_DGRAM, FD_READ | FD_WRITE, "10.0.0.1"));
    // Re-creating the same object closes its first socket, so only port 50001 stays open and port
    // 50000 is not handed out again.
    ASSERT_TRUE(a.GetSockName(address, port));
    EXPECT_EQ(50001u, port);
    EXPECT_EQ(1, net.OpenSocketCount());
    EXPECT_EQ((std::vector<std::uint16_t>{50001}), net.OpenPorts());

    // Nothing listens on 50000 any more, so the datagram reaches no socket.
    net.Deliver({0x0A000002, 22848}, {0x0A000001, 50000}, {1, 2, 3});  // the old port
    platform::DispatchPending();
    EXPECT_TRUE(a.receipts.empty());
}

TEST_F(VirtualSocketTest, SendLogsAndReachesThePeer) {
    RecordingSocket sock;
    ASSERT_TRUE(sock.Create(0, SOCK_DGRAM, FD_READ, "10.0.0.1"));
    std::vector<pt::SentDatagram> seen;
    net.SetPeerHandler([&seen](const pt::SentDatagram& d) { seen.push_back(d); });
    // Sets the time that is stamped on the datagrams sent next.
    clock.AdvanceTo(1234);
    const std::uint8_t bytes[] = {0xFF, 0xFF, 0x00, 0x01};
    EXPECT_EQ(4, sock.SendTo(bytes, 4, 22848, "255.255.255.255"));
    EXPECT_EQ(4, sock.SendTo(bytes, 2, 18768, nullptr) + 2);  // no address: broadcast
    ASSERT_EQ(2u, net.Sent().size());
    const pt::SentDatagram& d = net.Sent()[0];
    EXPECT_EQ(1234u, d.timeMs);
    // The source is the interface address and the first port handed out.
    EXPECT_EQ(0x0A000001u, d.from.address);
    EXPECT_EQ(50000, d.from.port);
    EXPECT_EQ(0xFFFFFFFFu, d.to.address);
    EXPECT_EQ(22848, d.to.port);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 4), d.bytes);
    EXPECT_EQ(0xFFFFFFFFu, net.Sent()[1].to.address);
    EXPECT_EQ(2u, seen.size());
}

TEST_F(VirtualSocketTest, OneDatagramPerSocketPerPass) {
    RecordingSocket a, b;
    ASSERT_TRUE(a.Create(0, SOCK_DGRAM, FD_READ, "10.0.0.1"));
    ASSERT_TRUE(b.Create(0, SOCK_DGRAM, FD_READ, "10.0.0.1"));
    const pt::Endpoint device{0x0A000002, 22848};
    // Three datagrams queued for a (exactly the buffer size, one byte over, and empty) and one for
    // b, all before any dispatch.
    net.Deliver(device, {0x0A000001, 50000}, std::vector<std::uint8_t>(kBufferSize, 1));
    net.Deliver(device, {0x0A000001, 50000}, std::vector<std::uint8_t>(kBufferSize + 1, 2));
    net.Deliver(device, {0x0A000001, 50000}, {});
    net.Deliver(device, {0x0A000001, 50001}, {7});

    struct Pass {
        size_t aCount, bCount;
    };
    // Each pass gives a one more receipt until its three are used up, b gets its only one in the
    // first pass, and the fourth pass changes nothing.
    const Pass passes[] = {{1, 1}, {2, 1}, {3, 1}, {3, 1}};
    for (const Pass& p : passes) {
        platform::DispatchPending();
        EXPECT_EQ(p.aCount, a.receipts.size());
        EXPECT_EQ(p.bCount, b.receipts.size());
    }
    ASSERT_EQ(3u, a.receipts.size());
    EXPECT_EQ(kBufferSize, a.receipts[0].length);
    // The oversized datagram is still consumed, as a SOCKET_ERROR receipt, so the empty one comes
    // after it.
    EXPECT_EQ(SOCKET_ERROR, a.receipts[1].length);
    EXPECT_EQ(0, a.receipts[2].length);
    EXPECT_EQ("10.0.0.2", a.receipts[0].from);
    EXPECT_EQ(1, b.receipts[0].length);
    EXPECT_EQ(1000u, clock.NowMs());  // dispatching does not move time
}

TEST_F(VirtualSocketTest, WaitEndsWhenAScheduledReplyArrives) {
    RecordingSocket sock;
    ASSERT_TRUE(sock.Create(0, SOCK_DGRAM, FD_READ, "10.0.0.1"));
    // A device that answers 250 ms after each request.
    net.SetPeerHandler([this](const pt::SentDatagram& d) {
        clock.ScheduleIn(250, [this, d] { net.Deliver({0x0A000002, d.to.port}, d.from, {9, 9}); });
    });
    const std::uint8_t request[] = {1};
    sock.SendTo(request, 1, 22848, "255.255.255.255");

    // The wait moves the clock to the scheduled reply at 1250, delivers it, and returns without
    // using up the 1000 ms.
    platform::WaitAndDispatch(1000);
    EXPECT_EQ(1250u, clock.NowMs());
    ASSERT_EQ(1u, sock.receipts.size());
    EXPECT_EQ(2, sock.receipts[0].length);

    platform::WaitAndDispatch(1000);  // nothing more: straight to the deadline
    // With nothing scheduled the clock jumps to the full deadline: 1250 + 1000 = 2250.
    EXPECT_EQ(2250u, clock.NowMs());
    EXPECT_EQ(1u, sock.receipts.size());
}

TEST_F(VirtualSocketTest, SocketsOutliveTheirNetwork) {
    RecordingSocket sock;
    {
        // The socket is created while this second network is installed, so it is counted there;
        // after that network is destroyed, SendTo fails and Close still returns normally.
        pt::VirtualNetwork other;
        other.Install();
        ASSERT_TRUE(sock.Create(0, SOCK_DGRAM, FD_READ, "10.0.0.1"));
        EXPECT_EQ(1, other.OpenSocketCount());
    }
    const std::uint8_t byte = 1;
    EXPECT_EQ(SOCKET_ERROR, sock.SendTo(&byte, 1, 1, "10.0.0.2"));
    sock.Close();
}

}  // namespace
