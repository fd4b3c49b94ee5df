// A socket kept to one of two interfaces, each a veth pair to a peer namespace of its own. CTest
// runs these as the kernel permits, with the fallback forced, and with SO_BINDTODEVICE refused.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/InterfaceSocket.h"
#include "tests/support/NetNs.h"
#include "tests/support/RefuseBindToDevice.h"

namespace netvane {
namespace {

using netvane::testing::PeerNetwork;

// A fixed port for the peer-side sockets; the socket under test gets an ephemeral port, which Open
// records.
constexpr std::uint16_t kPort = 18768;

// Only the exact text "1" counts; an unset variable, "0" or "true" all read as false.
bool EnvironmentSays(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// If either variable is "1", the device binding is not used and the socket is expected to fall
// back to Selected; otherwise it is expected to be bound with Device.
InterfaceBinding ExpectedBinding() {
    return EnvironmentSays(kNoBindToDeviceVariable) ||
                   EnvironmentSays(netvane::testing::kRefuseBindToDeviceVariable)
               ? InterfaceBinding::Selected
               : InterfaceBinding::Device;
}

// The text must be a valid dotted quad; the port is given in host order and converted here.
sockaddr_in Address(const char* text, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, text, &a.sin_addr);
    return a;
}

// A plain UDP socket, made in whatever namespace the calling thread is in.
class Plain {
public:
    // SO_BROADCAST is set so that Send can target 255.255.255.255. Ok() is false if either socket
    // or bind failed.
    Plain(const char* address, std::uint16_t port) {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        const sockaddr_in local = Address(address, port);
        m_ok =
            m_fd >= 0 && bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    }
    ~Plain() {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Ok() const { return m_ok; }
    bool Send(const std::vector<std::uint8_t>& bytes, const char* to, std::uint16_t port) {
        const sockaddr_in a = Address(to, port);
        return sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&a),
                      sizeof a) == static_cast<ssize_t>(bytes.size());
    }
    // The next datagram; empty after the guard deadline (only against a hang).
    std::vector<std::uint8_t> Next() {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1)
            return {};
        std::uint8_t buf[256];
        const ssize_t n = recv(m_fd, buf, sizeof buf, 0);
        // A receive error, a zero-length datagram and a timeout all give an empty vector.
        return n > 0 ? std::vector<std::uint8_t>(buf, buf + n) : std::vector<std::uint8_t>{};
    }

private:
    int m_fd = -1;
    bool m_ok = false;
};

class InterfaceSocketTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (fd >= 0)
            close(fd);
    }
    // Checks that the binding matches what the environment predicts and that the socket is bound
    // to the wildcard address, so any restriction has to come from the binding. It then stores the
    // ephemeral port the peers send to.
    void Open(const PeerNetwork& net) {
        std::string error;
        fd = OpenInterfaceSocket(net.LocalInterface(), SOCK_NONBLOCK, restriction, error);
        ASSERT_GE(fd, 0) << error;
        ASSERT_EQ(ExpectedBinding(), restriction.binding);
        sockaddr_in name{};
        socklen_t length = sizeof name;
        ASSERT_EQ(0, getsockname(fd, reinterpret_cast<sockaddr*>(&name), &length));
        EXPECT_EQ(htonl(INADDR_ANY), name.sin_addr.s_addr);
        port = ntohs(name.sin_port);
    }
    // The next datagram that the socket accepts, waiting for it at most the guard deadline.
    std::vector<std::uint8_t> NextAccepted(unsigned& arrival) {
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 5000) != 1)
                return {};
            // False means that no datagram for this socket is left after the foreign ones were
            // dropped, so the loop waits again.
            if (!DropForeignDatagrams(fd, restriction))
                continue;
            std::uint8_t buf[256];
            sockaddr_in from{};
            int err = 0;
            // MSG_DONTWAIT is used because poll has already reported data and the call must not
            // block if the data was dropped.
            const int n = ReceiveDatagram(fd, buf, sizeof buf, MSG_DONTWAIT, from, arrival, err);
            return n > 0 ? std::vector<std::uint8_t>(buf, buf + n) : std::vector<std::uint8_t>{};
        }
    }

    // Two separate /24 links, each with .1 on the local end and .2 in its own peer namespace.
    PeerNetwork netA{"10.77.30.1/24", "10.77.30.2/24"};
    PeerNetwork netB{"10.77.31.1/24", "10.77.31.2/24"};
    int fd = -1;
    InterfaceRestriction restriction;
    std::uint16_t port = 0;
};

TEST_F(InterfaceSocketTest, BroadcastLeavesOnlyThroughTheChosenInterface) {
    ASSERT_TRUE(netA.Ok() && netB.Ok());
    Open(netA);
    std::unique_ptr<Plain> listenerA;
    std::unique_ptr<Plain> listenerB;
    // The sockets are made inside the peer namespaces, but the unique_ptrs live outside the
    // lambdas so that the listeners outlive RunInPeer.
    netA.RunInPeer([&] { listenerA = std::make_unique<Plain>("0.0.0.0", kPort); });
    netB.RunInPeer([&] { listenerB = std::make_unique<Plain>("0.0.0.0", kPort); });
    ASSERT_TRUE(listenerA->Ok() && listenerB->Ok());

    const std::vector<std::uint8_t> request = {0xFF, 0xFF, 0x45, 0x4E, 0x01};
    const sockaddr_in broadcast = Address("255.255.255.255", kPort);
    ASSERT_EQ(static_cast<ssize_t>(request.size()),
              sendto(fd, request.data(), request.size(), 0,
                     reinterpret_cast<const sockaddr*>(&broadcast), sizeof broadcast));
    // The chosen interface's listener must receive the broadcast.
    EXPECT_EQ(request, listenerA->Next());
    // A marker sent afterwards on the other link is the first thing seen there.
    Plain marker("10.77.31.1", 0);
    ASSERT_TRUE(marker.Send({0x4D}, "10.77.31.2", kPort));
    EXPECT_EQ(std::vector<std::uint8_t>{0x4D}, listenerB->Next());
}

TEST_F(InterfaceSocketTest, DatagramsThatCameInThroughTheOtherInterfaceAreDropped) {
    ASSERT_TRUE(netA.Ok() && netB.Ok());
    Open(netA);
    std::unique_ptr<Plain> intruder;
    std::unique_ptr<Plain> device;
    netB.RunInPeer([&] { intruder = std::make_unique<Plain>("10.77.31.2", kPort); });
    netA.RunInPeer([&] { device = std::make_unique<Plain>("10.77.30.2", kPort); });
    ASSERT_TRUE(intruder->Ok() && device->Ok());

    // Unicast and broadcast datagrams from the other link are interleaved with those from the
    // chosen link. A wildcard-bound socket would see all five without the restriction, so only
    // 0xA1 and then 0xA2 are expected, in that order.
    ASSERT_TRUE(intruder->Send({0xB1}, "10.77.31.1", port));
    ASSERT_TRUE(intruder->Send({0xB2}, "255.255.255.255", port));
    ASSERT_TRUE(device->Send({0xA1}, "10.77.30.1", port));
    ASSERT_TRUE(intruder->Send({0xB3}, "255.255.255.255", port));
    ASSERT_TRUE(device->Send({0xA2}, "255.255.255.255", port));

    const unsigned index = if_nametoindex(netA.LocalInterface().c_str());
    for (std::uint8_t want : {0xA1, 0xA2}) {
        SCOPED_TRACE(want);
        unsigned arrival = 0;
        EXPECT_EQ(std::vector<std::uint8_t>{want}, NextAccepted(arrival));
        // Only the fallback asks for the arrival interface; the kernel filters otherwise.
        EXPECT_EQ(restriction.binding == InterfaceBinding::Selected ? index : 0u, arrival);
    }
    EXPECT_FALSE(DropForeignDatagrams(fd, restriction));  // nothing else was for this socket
}

TEST_F(InterfaceSocketTest, LongDatagramIsDroppedWholeAndReported) {
    ASSERT_TRUE(netA.Ok() && netB.Ok());
    Open(netA);
    std::unique_ptr<Plain> device;
    netA.RunInPeer([&] { device = std::make_unique<Plain>("10.77.30.2", kPort); });
    ASSERT_TRUE(device->Ok());
    // Nine bytes are one more than buf holds; the eight-byte datagram after it fits exactly.
    ASSERT_TRUE(device->Send(std::vector<std::uint8_t>(9, 0xEE), "10.77.30.1", port));
    ASSERT_TRUE(device->Send({1, 2, 3, 4, 5, 6, 7, 8}, "10.77.30.1", port));
    std::uint8_t buf[8];
    sockaddr_in from{};
    unsigned arrival = 0;
    int err = 0;
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(1, poll(&p, 1, 5000));
    // The nine-byte datagram is consumed and reported as -1 with EMSGSIZE, so the next call
    // returns the eight-byte one together with its sender.
    EXPECT_EQ(-1, ReceiveDatagram(fd, buf, sizeof buf, 0, from, arrival, err));
    EXPECT_EQ(EMSGSIZE, err);
    EXPECT_EQ(8, ReceiveDatagram(fd, buf, sizeof buf, 0, from, arrival, err));
    EXPECT_EQ(std::vector<std::uint8_t>({1, 2, 3, 4, 5, 6, 7, 8}),
              std::vector<std::uint8_t>(buf, buf + 8));
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    EXPECT_STREQ("10.77.30.2", text);
    EXPECT_EQ(kPort, ntohs(from.sin_port));
}

TEST_F(InterfaceSocketTest, InterfaceThatDoesNotExistIsAFailureThatSaysSo) {
    std::string error;
    // A failed open leaves the binding at None and puts the interface name into the error text.
    EXPECT_EQ(-1, OpenInterfaceSocket("nosuch0", 0, restriction, error));
    EXPECT_NE(std::string::npos, error.find("nosuch0")) << error;
    EXPECT_EQ(InterfaceBinding::None, restriction.binding);
}

}  // namespace
}  // namespace netvane
