// Hostile and malformed datagrams over a real network: after a discovery of simulated devices,
// "anyone on the segment" sends datagrams of every bad kind to the tool's port. None may add
// a row it should not or change a row, and the tool must keep running.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/DeviceToken.h"
#include "protocol/Framing.h"
#include "sim/DeviceModel.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/NetworkWindow.h"
#include "tests/robust/RobustSupport.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

const char* kTwoDevices = R"(
[device]
kind = b6
mac = 00:1a:2b:00:07:01
ip = 10.77.0.21
model = NV-CAM6
name = lobby
[device]
kind = a
mac = 00:1a:2b:00:07:02
ip = 10.77.0.22
model = NV-A200
name = gate
)";

constexpr int B_CHECKSUM = 39;
constexpr int B_MODE = 22;
constexpr int B_NAME_LENGTH = 114;
constexpr int A_TOKEN = 26;
constexpr int A_NAME_LENGTH = 146;

// A new device for every datagram that should add a row: the MAC counts up.
sim::DeviceConfig NewDevice(std::uint8_t kind) {
    static int serial = 0;
    ++serial;
    sim::DeviceConfig c;
    c.kind = kind;
    const std::uint8_t mac[6] = {0x02,
                                 0xAA,
                                 0x00,
                                 0x00,
                                 static_cast<std::uint8_t>(serial >> 8),
                                 static_cast<std::uint8_t>(serial)};
    std::memcpy(c.mac, mac, 6);
    const std::uint8_t ip[4] = {10, 77, 0, 200};
    std::memcpy(c.ip, ip, 4);
    c.model = kind == KIND_A ? "NV-A200" : "NV-CAM6";
    c.name = "new";
    return c;
}

Bytes Reply(std::uint8_t kind) {
    return sim::Device(NewDevice(kind)).DiscoveryReply();
}

void FixB(Bytes& b) {
    b[B_CHECKSUM] = PacketChecksum(b.data(), B_CHECKSUM);
}
void FixA(Bytes& b) {
    b.back() = PacketChecksum(b.data(), static_cast<int>(b.size()) - 1);
}

// Cut or zero-padded to `length`.
Bytes Resized(Bytes b, std::size_t length) {
    b.resize(length, 0);
    return b;
}

// A reply whose name area is replaced: the length byte, then `area`.
Bytes WithName(std::uint8_t kind, std::uint8_t length, const Bytes& area) {
    Bytes b = Reply(kind);
    const int at = kind == KIND_A ? A_NAME_LENGTH : B_NAME_LENGTH;
    b.resize(at);
    b.push_back(length);
    b.insert(b.end(), area.begin(), area.end());
    if (kind == KIND_A) {
        b.push_back(0);
        FixA(b);
    }
    return b;
}

Bytes Text8(int n) {
    Bytes area;
    for (int k = 0; k < n; ++k)
        area.push_back(static_cast<std::uint8_t>(0x20 + (k * 7) % 0xDF));
    return area;
}
Bytes Utf16(int n) {
    Bytes area;
    if (n > 0)
        area.push_back(0x00);
    for (int k = 1; k < n; ++k)
        area.push_back(k % 2 == 1 ? static_cast<std::uint8_t>(k % 3 == 0 ? 0x04 : 0x00)
                                  : static_cast<std::uint8_t>('A' + k % 26));
    return area;
}

Bytes Ack(std::uint16_t code, const std::uint8_t mac[6], std::uint8_t result) {
    Bytes a = {0xFF,
               0xFF,
               static_cast<std::uint8_t>(code >> 8),
               static_cast<std::uint8_t>(code),
               mac[0],
               mac[1],
               mac[2],
               mac[3],
               mac[4],
               mac[5],
               result,
               0};
    a[11] = PacketChecksum(a.data(), 11);
    return a;
}

struct Case {
    std::string name;
    Bytes datagram;
    bool adds;  // a well-formed reply of a new device
};

std::vector<Case> MalformedCases(const CDeviceTable& table) {
    std::vector<Case> cases;
    // Lengths around every boundary of the layouts and of the receive buffer.
    for (std::size_t length : {0, 1, 3, 4, 39, 40, 41, 114, 115, 147, 148, 2048, 2049}) {
        const std::string n = std::to_string(length);
        cases.push_back({"reply B cut or padded to " + n, Resized(Reply(KIND_B6), length),
                         length >= 40 && length <= RECEIVE_BUFFER_SIZE});
        Bytes a = Resized(Reply(KIND_A), length);
        if (length > 0)
            FixA(a);
        cases.push_back({"reply A cut or padded to " + n + ", checksum at its end", a,
                         length >= 59 && length <= RECEIVE_BUFFER_SIZE});
        const std::uint8_t header[4] = {0xFF, 0xFF, 0xC5, 0xCE};
        Bytes junk(length, 0x5A);
        for (std::size_t k = 0; k < length && k < 4; ++k)
            junk[k] = header[k];
        cases.push_back({"junk of " + n + " bytes behind a reply B header", junk, false});
        cases.push_back({"acknowledgement cut or padded to " + n,
                         Resized(Ack(RSP_SETIP_B, table.m_Devices[0].Mac, 0), length), false});
    }
    // Wrong marker.
    for (std::uint16_t marker : {0xFFFE, 0xFEFF, 0x0000, 0x7FFF}) {
        Bytes b = Reply(KIND_B6);
        b[0] = static_cast<std::uint8_t>(marker >> 8);
        b[1] = static_cast<std::uint8_t>(marker);
        FixB(b);
        cases.push_back({"marker " + std::to_string(marker), b, false});
    }
    // Wrong checksum.
    {
        Bytes b = Reply(KIND_B6);
        ++b[B_CHECKSUM];
        cases.push_back({"reply B with a wrong checksum", b, false});
        Bytes a = Reply(KIND_A);
        ++a.back();
        cases.push_back({"reply A with a wrong checksum", a, false});
        Bytes s = Resized(Reply(KIND_B6), 40);
        s[B_CHECKSUM] ^= 0x80;
        cases.push_back({"short reply B with a wrong checksum", s, false});
    }
    // Forbidden mode bits (each alone, all together), and every allowed bit as the control.
    for (std::uint8_t bits : {0x04, 0x08, 0x10, 0x20, 0x3C, 0xFF}) {
        Bytes b = Reply(KIND_B6);
        b[B_MODE] |= bits;
        FixB(b);
        cases.push_back({"mode bits " + std::to_string(bits), b, false});
    }
    {
        Bytes b = Reply(KIND_B6);
        b[B_MODE] = 0xC3;
        FixB(b);
        cases.push_back({"every allowed mode bit", b, true});
    }
    // Tokens that carry another text than the model.
    for (const char* text : {"NV-A201", "NV-A20", "NV-A2000", "", "nv-a200", "counterfeit"}) {
        Bytes a = Reply(KIND_A);
        std::uint8_t token[TOKEN_SIZE];
        for (std::uint32_t seed = 1;; ++seed) {  // a token that decodes to its own text
            EncodeDeviceToken(text, token, seed);
            std::uint8_t check[TOKEN_SIZE];
            std::memcpy(check, token, TOKEN_SIZE);
            if (DecodeDeviceToken(text, check))
                break;
        }
        std::memcpy(a.data() + A_TOKEN, token, TOKEN_SIZE);
        FixA(a);
        cases.push_back({std::string("token for '") + text + "'", a, false});
    }
    {
        Bytes a = Reply(KIND_A);
        a[A_TOKEN + 31] ^= 0x01;  // the token's own sum
        FixA(a);
        cases.push_back({"damaged token", a, false});
    }
    // The devices that are listed, once more: duplicates.
    for (int i = 0; i < table.m_nDeviceCount; ++i) {
        const DEVICE_INFO& d = table.m_Devices[i];
        sim::DeviceConfig c;
        c.kind = d.Kind;
        std::memcpy(c.mac, d.Mac, 6);
        std::memcpy(c.ip, d.IpAddress, 4);
        c.model = reinterpret_cast<const char*>(d.Model);
        c.name = "changed name";
        c.dhcp = d.DhcpEnabled == 0;
        cases.push_back({"listed device " + std::to_string(i) + " with other settings",
                         sim::Device(c).DiscoveryReply(), false});
    }
    // Acknowledgements while no run waits, from a listed device and from others.
    const std::uint8_t other[6] = {0x02, 0xBB, 0, 0, 0, 1};
    for (std::uint16_t code : {RSP_SETIP_A, RSP_SETIP_B}) {
        cases.push_back(
            {"acknowledgement of a listed device", Ack(code, table.m_Devices[0].Mac, 0), false});
        cases.push_back(
            {"refusal of a listed device", Ack(code, table.m_Devices[0].Mac, 5), false});
        cases.push_back({"acknowledgement of another MAC", Ack(code, other, 0), false});
        Bytes damaged = Ack(code, table.m_Devices[0].Mac, 0);
        ++damaged[11];
        cases.push_back({"damaged acknowledgement", damaged, false});
    }
    // The tool's own requests, as its broadcasts come back to it.
    for (std::uint16_t code : {CMD_DISCOVER_A, CMD_DISCOVER_B}) {
        Bytes request(DISCOVERY_REQUEST_SIZE);
        BuildDiscoveryRequest(code, request.data());
        cases.push_back({"discovery request " + std::to_string(code), request, false});
    }
    return cases;
}

// Names of every length and form: each is a new device and adds exactly one row.
std::vector<Case> NameCases() {
    std::vector<Case> cases;
    for (int length = 0; length <= 255; ++length) {
        const auto l = static_cast<std::uint8_t>(length);
        const std::string n = std::to_string(length);
        cases.push_back({"B 8-bit name of " + n, WithName(KIND_B6, l, Text8(length)), true});
        cases.push_back({"B UTF-16 name of " + n, WithName(KIND_B6, l, Utf16(length)), true});
    }
    for (int length : {0, 1, 2, 3, 126, 127, 252, 253, 254, 255}) {
        const auto l = static_cast<std::uint8_t>(length);
        const std::string n = std::to_string(length);
        cases.push_back({"A 8-bit name of " + n, WithName(KIND_A, l, Text8(length)), true});
        cases.push_back({"A UTF-16 name of " + n, WithName(KIND_A, l, Utf16(length)), true});
    }
    for (std::uint8_t first : {0x01, 0x09, 0x1F}) {
        Bytes area = Text8(20);
        area[0] = first;
        cases.push_back(
            {"B invalid name " + std::to_string(first), WithName(KIND_B6, 20, area), true});
        cases.push_back(
            {"A invalid name " + std::to_string(first), WithName(KIND_A, 20, area), true});
    }
    // Length bytes that promise more than the datagram holds.
    for (int present : {0, 1, 10, 100}) {
        cases.push_back({"B 8-bit name of 255 with " + std::to_string(present) + " bytes",
                         WithName(KIND_B6, 255, Text8(present)), true});
        cases.push_back({"B UTF-16 name of 255 with " + std::to_string(present) + " bytes",
                         WithName(KIND_B6, 255, Utf16(present)), true});
    }
    return cases;
}

class Malformed : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(net.Ok());
        ASSERT_TRUE(sim.Started());
        ASSERT_TRUE(peer.Ok());
        w.open();  // the start-up discovery finds the two devices
        ASSERT_TRUE(w.waitIdle());
        ASSERT_EQ(2, w.count());
        port = w.port();
        ASSERT_NE(0u, port);
    }

    // Sends one datagram from the peer side and checks what it did to the table.
    void Check(const Case& c) {
        SCOPED_TRACE(c.name);
        if (c.adds && w.count() >= MAX_DEVICES - 1) {
            ASSERT_TRUE(w.clickAndWait("enumerateButton"));  // a fresh table: the two devices again
            ASSERT_EQ(2, w.count());
        }
        const Bytes before = TableBytes(w.table());
        const int count = w.count();
        const long taken = w.taken();
        // Each discovery run opens a new socket: ask for its port every time.
        ASSERT_TRUE(peer.SendTo(c.datagram, "10.77.0.1", w.port()));
        ASSERT_TRUE(w.waitUntilTaken(taken + 1));
        const Bytes after = TableBytes(w.table());
        if (!c.adds) {
            EXPECT_TRUE(before == after) << "the table changed";
        } else {
            ASSERT_EQ(count + 1, w.count());
            const std::size_t kept = sizeof(DEVICE_INFO) * static_cast<std::size_t>(count);
            EXPECT_TRUE(std::equal(before.begin(), before.begin() + kept, after.begin()))
                << "a listed record changed";
            EXPECT_EQ(0, std::memcmp(w.table().m_Devices[count].Mac, c.datagram.data() + 4, 6));
        }
        EXPECT_EQ(w.count(), w.rowCount());
    }

    PeerNetwork net{"10.77.0.1/24", "10.77.0.2/24"};
    SimProcess sim{net, kTwoDevices};
    PeerSocket peer{net};
    NetworkWindow w;
    unsigned port = 0;
};

TEST_F(Malformed, NoneAddsOrChangesARowItShouldNot) {
    for (const Case& c : MalformedCases(w.table()))
        Check(c);
    EXPECT_TRUE(w.boxes.empty());
}

TEST_F(Malformed, NamesOfEveryLengthAndFormAddOneRowEach) {
    for (const Case& c : NameCases())
        Check(c);
    EXPECT_TRUE(w.boxes.empty());
}

TEST_F(Malformed, UnknownCodesAreIgnored) {
    // Every code but the two replies and the two acknowledgements, on a well-formed reply of a
    // new device; sent in bursts the socket can hold, each burst taken before the next.
    Bytes b = Reply(KIND_B6);
    const Bytes before = TableBytes(w.table());
    long expected = w.taken();
    int burst = 0;
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        if (code == RSP_DISCOVER_A || code == RSP_DISCOVER_B || code == RSP_SETIP_A ||
            code == RSP_SETIP_B)
            continue;
        b[2] = static_cast<std::uint8_t>(code >> 8);
        b[3] = static_cast<std::uint8_t>(code);
        FixB(b);
        ASSERT_TRUE(peer.SendTo(b, "10.77.0.1", port));
        ++expected;
        if (++burst == 100 || code == 0xFFFF) {
            ASSERT_TRUE(w.waitUntilTaken(expected)) << "code " << code;
            burst = 0;
        }
    }
    EXPECT_TRUE(before == TableBytes(w.table()));
    EXPECT_EQ(2, w.rowCount());
}

}  // namespace
