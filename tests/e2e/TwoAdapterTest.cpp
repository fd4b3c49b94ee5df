// The tool on a host with two adapters, each facing its own device network with a simulator:
// whatever keeps the socket to the chosen adapter (SO_BINDTODEVICE, or where the kernel refuses
// it the outgoing interface per socket and the arrival interface per datagram), requests leave
// only through that adapter and replies that come in through the other one are not listed.
// CTest runs this suite three times: as the kernel permits, with NETVANE_NO_BINDTODEVICE=1, and
// with SO_BINDTODEVICE refused by a seccomp filter as older kernels refuse it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <QComboBox>

#include "net/Host.h"
#include "protocol/DeviceInfo.h"
#include "sim/DeviceModel.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/NetworkWindow.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/RefuseBindToDevice.h"
#include "tests/support/WindowDriver.h"
#include "ui/NeighbourProbe.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

bool EnvironmentSays(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// The fallback is expected when it is forced or when the kernel is made to refuse.
bool ExpectFallback() {
    return EnvironmentSays("NETVANE_NO_BINDTODEVICE") ||
           EnvironmentSays(kRefuseBindToDeviceVariable);
}

// Three devices, one of each kind, in 10.<net>.0.0/24 with MACs 00:1a:2b:<tag>:00:0k.
std::string DevicesOf(int net, const char* tag) {
    std::string ini;
    const char* kinds[] = {"b4", "b6", "a"};
    for (int k = 0; k < 3; ++k) {
        ini += std::string("[device]\nkind = ") + kinds[k] + "\nmac = 00:1a:2b:" + tag + ":00:0" +
               std::to_string(k + 1) + "\nip = 10." + std::to_string(net) + ".0." +
               std::to_string(21 + k) + "\nmask = 255.255.255.0\nmodel = NV-" + kinds[k] +
               "\nrestart_delay_ms = 500\n";
    }
    return ini;
}

// A plain socket in a peer namespace that plays a device answering out of turn.
class PeerSender {
public:
    PeerSender(PeerNetwork& net, const char* address) {
        net.RunInPeer([&] {
            m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            const int on = 1;
            setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, address, &local.sin_addr);
            m_ok = m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
        });
    }
    ~PeerSender() {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Ok() const { return m_ok; }
    bool Send(const std::vector<std::uint8_t>& bytes, const char* to, unsigned port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, to, &a.sin_addr);
        return sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a),
                      sizeof a) == static_cast<ssize_t>(bytes.size());
    }

private:
    int m_fd = -1;
    bool m_ok = false;
};

std::vector<std::uint8_t> ReplyOf(std::uint8_t macTag, std::uint8_t last, int net) {
    sim::DeviceConfig c;
    c.kind = KIND_B6;
    const std::uint8_t mac[6] = {0x00, 0x1a, 0x2b, macTag, 0x00, last};
    std::copy(mac, mac + 6, c.mac);
    const std::uint8_t ip[4] = {10, static_cast<std::uint8_t>(net), 0, last};
    std::copy(ip, ip + 4, c.ip);
    return sim::Device(c).DiscoveryReply();
}

class TwoAdapters : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(netA.Ok());
        ASSERT_TRUE(netB.Ok());
        for (const char* a : {"10.77.0.21/32", "10.77.0.22/32", "10.77.0.23/32"})
            netA.AddPeerAddress(a);
        for (const char* a : {"10.66.0.21/32", "10.66.0.22/32", "10.66.0.23/32"})
            netB.AddPeerAddress(a);
    }

    // As the program starts; true once the start-up discovery has ended.
    static bool Open(NetworkWindow& w) {
        w.open();
        return w.waitIdle();
    }
    // The MACs of the listed rows, as the list shows them.
    static std::set<std::string> ListedMacs(const NetworkWindow& w) {
        std::set<std::string> macs;
        for (int i = 0; i < w.rowCount(); ++i)
            macs.insert(w.cell(i, 2));
        return macs;
    }
    static std::set<std::string> MacsOf(const char* tag) {
        std::set<std::string> macs;
        for (int k = 1; k <= 3; ++k)
            macs.insert(std::string("00-1a-2b-") + tag + "-00-0" + std::to_string(k));
        return macs;
    }

    // How the window's socket is kept to adapter `interfaceName`, checked from the outside.
    static void ExpectSocketKeptTo(const NetworkWindow& w, const std::string& interfaceName) {
        const int fd = w.socket.descriptor();
        ASSERT_GE(fd, 0);
        char device[IFNAMSIZ] = {};
        socklen_t length = sizeof device;
        ASSERT_EQ(0, getsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, device, &length));
        std::uint32_t unicastIf = 0;
        socklen_t size = sizeof unicastIf;
        ASSERT_EQ(0, getsockopt(fd, IPPROTO_IP, IP_UNICAST_IF, &unicastIf, &size));
        if (ExpectFallback()) {
            EXPECT_STREQ("", device);
            EXPECT_EQ(if_nametoindex(interfaceName.c_str()), ntohl(unicastIf));
        } else {
            EXPECT_EQ(interfaceName, device);
            EXPECT_EQ(0u, unicastIf);
        }
    }

    PeerNetwork netA{"10.77.0.1/24", "10.77.0.2/24"};
    PeerNetwork netB{"10.66.0.1/24", "10.66.0.2/24"};
};

const char* kRequests = "(udp dst port 22848 or udp dst port 18768)";

TEST_F(TwoAdapters, DiscoveryAsksAndListsOnlyTheChosenAdaptersNetwork) {
    SimProcess simA(netA, DevicesOf(77, "0a"));
    SimProcess simB(netB, DevicesOf(66, "0b"));
    ASSERT_TRUE(simA.Started());
    ASSERT_TRUE(simB.Started());
    NetworkWindow w;
    auto* adapters = child<QComboBox>(w.dlg, "adapterCombo");
    {
        Capture wireA(netA.LocalInterface());
        Capture wireB(netB.LocalInterface());
        ASSERT_TRUE(Open(w));  // start-up discovers on the first adapter
        ASSERT_EQ(2, adapters->count());
        ASSERT_TRUE(adapters->itemText(0).endsWith(QStringLiteral("IP: 10.77.0.1")));
        ASSERT_TRUE(adapters->itemText(1).endsWith(QStringLiteral("IP: 10.66.0.1")));
        ExpectSocketKeptTo(w, netA.LocalInterface());
        EXPECT_EQ(MacsOf("0a"), ListedMacs(w));
        EXPECT_EQ(6, wireA.Count(std::string(kRequests) + " and dst host 255.255.255.255"));
        EXPECT_EQ(0, wireB.Count(kRequests));
    }
    {
        Capture wireA(netA.LocalInterface());
        Capture wireB(netB.LocalInterface());
        // Choosing the other adapter discovers on it at once.
        adapters->setFocus();
        QTest::keyClick(adapters, Qt::Key_Down);
        ASSERT_EQ(1, adapters->currentIndex());
        ASSERT_TRUE(w.waitIdle());
        ExpectSocketKeptTo(w, netB.LocalInterface());
        EXPECT_EQ(MacsOf("0b"), ListedMacs(w));
        EXPECT_EQ(0, wireA.Count(kRequests));
        EXPECT_EQ(6, wireB.Count(std::string(kRequests) + " and dst host 255.255.255.255"));
    }
    EXPECT_TRUE(w.boxes.empty());
}

TEST_F(TwoAdapters, RepliesThatComeInThroughTheOtherAdapterAreNotListed) {
    SimProcess simA(netA, DevicesOf(77, "0a"));
    ASSERT_TRUE(simA.Started());
    NetworkWindow w;
    ASSERT_TRUE(Open(w));
    ASSERT_EQ(MacsOf("0a"), ListedMacs(w));
    const unsigned port = w.port();
    ASSERT_NE(0u, port);

    // The open socket takes replies between runs too. The other network's device answers to the
    // tool's address there and by broadcast; then two devices of the chosen network do the same.
    PeerSender intruder(netB, "10.66.0.2");
    PeerSender neighbour(netA, "10.77.0.2");
    ASSERT_TRUE(intruder.Ok());
    ASSERT_TRUE(neighbour.Ok());
    ASSERT_TRUE(intruder.Send(ReplyOf(0x0b, 0x31, 66), "10.66.0.1", port));
    ASSERT_TRUE(intruder.Send(ReplyOf(0x0b, 0x32, 66), "255.255.255.255", port));
    ASSERT_TRUE(neighbour.Send(ReplyOf(0x0a, 0x31, 77), "10.77.0.1", port));
    ASSERT_TRUE(neighbour.Send(ReplyOf(0x0a, 0x32, 77), "255.255.255.255", port));

    // Both of the chosen network's replies must come; the guard deadline only prevents a hang.
    processEventsUntil([&] { return w.rowCount() >= 5; }, 5000);
    std::set<std::string> expected = MacsOf("0a");
    expected.insert({"00-1a-2b-0a-00-31", "00-1a-2b-0a-00-32"});
    EXPECT_EQ(expected, ListedMacs(w));
    EXPECT_TRUE(w.boxes.empty());
}

// The simulator's namespace holds every device address itself and answers ARP for them with
// its own MAC; the question whether a new address is taken is not what this test is about.
class UnaskedProbe : public ui::NeighbourProbe {
public:
    bool start(const std::string&, std::uint32_t) override { return false; }
    void cancel() override {}
};

TEST_F(TwoAdapters, EveryKindIsConfiguredThroughTheChosenAdapter) {
    SimProcess simA(netA, DevicesOf(77, "0a"));
    SimProcess simB(netB, DevicesOf(66, "0b"));
    ASSERT_TRUE(simA.Started());
    ASSERT_TRUE(simB.Started());
    UnaskedProbe unasked;
    NetworkWindow w;
    w.dlg.setNeighbourProbe(&unasked);
    ASSERT_TRUE(Open(w));
    ASSERT_EQ(MacsOf("0a"), ListedMacs(w));
    Capture wireB(netB.LocalInterface());
    const struct {
        const char* mac;
        std::uint32_t newAddress;
        const char* newText;
    } cases[] = {
        {"00-1a-2b-0a-00-01", 0x0A4D0029, "10.77.0.41"},
        {"00-1a-2b-0a-00-02", 0x0A4D002A, "10.77.0.42"},
        {"00-1a-2b-0a-00-03", 0x0A4D002B, "10.77.0.43"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mac);
        netA.AddPeerAddress(std::string(c.newText) + "/32");
        const int row = w.rowOfMac(c.mac);
        ASSERT_GE(row, 0);
        ASSERT_TRUE(clickRow(w.dlg, "deviceList", row));
        ASSERT_EQ(row, w.table().m_nSelected);
        ASSERT_TRUE(child<QAbstractButton>(w.dlg, "ipv4StaticRadio")->isChecked());
        w.setAddress("ipv4AddressEdit", c.newAddress);
        // Acknowledged, twelve seconds, then discovered again.
        ASSERT_TRUE(w.clickAndWait("setIpButton"));
        const int after = w.rowOfMac(c.mac);
        ASSERT_GE(after, 0);
        EXPECT_EQ(c.newText, w.cell(after, 3));
        EXPECT_EQ(MacsOf("0a"), ListedMacs(w));
    }
    EXPECT_EQ(0, wireB.Count(kRequests));
    EXPECT_TRUE(w.boxes.empty());
}

}  // namespace
