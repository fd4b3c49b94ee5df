// The device file of netvane-sim: INI text with one [device] section per device.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sim/DeviceModel.h"

namespace netvane::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Field(const std::uint8_t* p, int n) {
    return Bytes(p, p + n);
}

const char GOOD[] = R"(# Lab bench
[device]
kind = b4
mac = 00:11:22:33:44:55
ip = 192.168.1.10
gateway = 192.168.1.1
mask = 255.255.255.0
dhcp = yes
locked = yes
auto = 3
model = NV-B100

; a family-B device with IPv6
[device]
kind = b6
mac = 00-11-22-33-44-66
ip = 192.168.1.11
name = "  Büro 2 "
name_form = utf16
dns1 = 192.168.1.2
dns2 = 8.8.8.8
dns_auto = yes
ipv6 = 2001:db8::11
prefix = 48
ipv6_gateway = 2001:db8::1
ipv6_dns1 = 2001:db8::2
ipv6_dns2 = 2001:db8::3
ipv6_dhcp = yes
ipv6_dns_auto = no
reply = broadcast
reply_delay_ms = 150
ack = refuse
refuse_code = 9
restart_delay_ms = 500

[device]
kind = a
mac = 00:11:22:33:44:77
ip = 10.0.0.5
model = NV-A300
name = counterfeit
name_form = invalid
token = invalid
has_ipv6 = no
ack = damaged
ack_delay_ms = 20
)";

TEST(SimDeviceFile, ReadsEveryKey) {
    DeviceSet set;
    std::string error;
    ASSERT_TRUE(set.LoadText(GOOD, "lab.ini", error)) << error;
    ASSERT_EQ(set.Devices().size(), 3u);

    const DeviceConfig& b4 = set.Devices()[0].Config();
    EXPECT_EQ(b4.kind, KIND_B4);
    EXPECT_EQ(Field(b4.mac, 6), (Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(Field(b4.ip, 4), (Bytes{192, 168, 1, 10}));
    EXPECT_EQ(Field(b4.gateway, 4), (Bytes{192, 168, 1, 1}));
    EXPECT_EQ(Field(b4.mask, 4), (Bytes{255, 255, 255, 0}));
    EXPECT_TRUE(b4.dhcp);
    EXPECT_TRUE(b4.locked);
    EXPECT_EQ(b4.autoMode, 3);
    EXPECT_EQ(b4.model, "NV-B100");
    EXPECT_EQ(b4.flags, 0);
    EXPECT_EQ(b4.ack, AckBehaviour::Accept);
    EXPECT_FALSE(b4.answerByBroadcast);

    const DeviceConfig& b6 = set.Devices()[1].Config();
    EXPECT_EQ(b6.kind, KIND_B6);
    EXPECT_EQ(Field(b6.mac, 6), (Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x66}));
    EXPECT_EQ(b6.name, "  B\xC3\xBCro 2 ");
    EXPECT_EQ(b6.nameForm, NameForm::Utf16);
    EXPECT_EQ(Field(b6.dns1, 4), (Bytes{192, 168, 1, 2}));
    EXPECT_EQ(Field(b6.dns2, 4), (Bytes{8, 8, 8, 8}));
    // IPv6 settings without has_ipv6 mean the device has IPv6.
    EXPECT_EQ(b6.flags, FLAG_IPV4_DNS_AUTO | FLAG_IPV6_DHCP | FLAG_IPV6);
    EXPECT_EQ(Field(b6.ipv6, 16),
              (Bytes{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x11}));
    EXPECT_EQ(b6.prefix, 48);
    EXPECT_EQ(b6.ipv6Gateway[15], 0x01);
    EXPECT_EQ(b6.ipv6Dns1[15], 0x02);
    EXPECT_EQ(b6.ipv6Dns2[15], 0x03);
    EXPECT_TRUE(b6.answerByBroadcast);
    EXPECT_EQ(b6.replyDelayMs, 150u);
    EXPECT_EQ(b6.ack, AckBehaviour::Refuse);
    EXPECT_EQ(b6.refuseCode, 9);
    EXPECT_EQ(b6.restartDelayMs, 500u);

    const DeviceConfig& a = set.Devices()[2].Config();
    EXPECT_EQ(a.kind, KIND_A);
    EXPECT_EQ(a.nameForm, NameForm::Invalid);
    EXPECT_FALSE(a.validToken);
    EXPECT_EQ(a.flags, 0);
    EXPECT_EQ(a.ack, AckBehaviour::Damaged);
    EXPECT_EQ(a.ackDelayMs, 20u);
}

TEST(SimDeviceFile, LoadFileReadsFromDiskAndNamesMissingFiles) {
    const std::string path = ::testing::TempDir() + "netvane-sim-devices.ini";
    {
        std::ofstream out(path);
        out << "[device]\nkind = a\nmac = 02:00:00:00:00:01\nip = 10.1.1.1\n";
    }
    DeviceSet set;
    std::string error;
    ASSERT_TRUE(set.LoadFile(path, error)) << error;
    EXPECT_EQ(set.Devices().size(), 1u);
    std::remove(path.c_str());

    EXPECT_FALSE(set.LoadFile(path, error));
    EXPECT_EQ(error.rfind(path + ": cannot open", 0), 0u) << error;
}

TEST(SimDeviceFile, BadLinesAreReportedWithTheirLine) {
    const std::string head = "[device]\nkind = b6\nmac = 02:00:00:00:00:01\nip = 10.1.1.1\n";
    struct Case {
        const char* name;
        std::string text;
        std::string message;  // the whole message after "devices.ini:"
    };
    const Case cases[] = {
        {"unknown key", head + "colour = red\n", "5: unknown key 'colour'"},
        {"key before any section", "kind = a\n", "1: 'kind' before the first [device]"},
        {"unknown section", "[devices]\n", "1: unknown section [devices] (only [device] is known)"},
        {"no equals sign", head + "dhcp\n", "5: expected key = value"},
        {"key twice", head + "ip = 10.1.1.2\n", "5: 'ip' given twice"},
        {"bad kind", "[device]\nkind = c\n", "2: bad kind 'c': expected b4, b6 or a"},
        {"bad mac", "[device]\nmac = 00:11:22:33:44\n",
         "2: bad mac '00:11:22:33:44': expected a MAC address such as 00:11:22:33:44:55"},
        {"bad mac digit", "[device]\nmac = 00:11:22:33:44:5g\n",
         "2: bad mac '00:11:22:33:44:5g': expected a MAC address such as 00:11:22:33:44:55"},
        {"bad ip", head + "gateway = 10.1.1\n",
         "5: bad gateway '10.1.1': expected an IPv4 address A.B.C.D"},
        {"bad bool", head + "dhcp = maybe\n", "5: bad dhcp 'maybe': expected yes or no"},
        {"auto out of range", head + "auto = 4\n",
         "5: bad auto '4': expected 0 to 3 (1 = on, 2 = offered, 3 = both)"},
        {"negative delay", head + "reply_delay_ms = -1\n",
         "5: bad reply_delay_ms '-1': expected milliseconds, 0 to 3600000"},
        {"bad ipv6", head + "ipv6 = 2001:db8::g\n",
         "5: bad ipv6 '2001:db8::g': expected an IPv6 address such as 2001:db8::10"},
        {"prefix too long", head + "prefix = 129\n",
         "5: bad prefix '129': expected a prefix length, 0 to 128"},
        {"refuse code 0", head + "refuse_code = 0\n",
         "5: bad refuse_code '0': expected 1 to 255 (0 means accepted)"},
        {"bad ack", head + "ack = maybe\n",
         "5: bad ack 'maybe': expected accept, refuse, damaged or silent"},
        {"bad reply", head + "reply = multicast\n",
         "5: bad reply 'multicast': expected unicast or broadcast"},
        {"bad name form", head + "name_form = utf8\n",
         "5: bad name_form 'utf8': expected ascii, utf16 or invalid"},
        {"model too long", head + "model = 12345678901234567\n",
         "5: bad model '12345678901234567': expected a model name of at most 16 bytes"},
        {"name not UTF-8", head + "name = a\xFF\n", "5: bad name 'a\xFF': expected UTF-8 text"},
        {"missing ip", "[device]\nkind = b4\nmac = 02:00:00:00:00:01\n", "1: device without ip"},
        {"missing mac in the first of two", "[device]\nkind = b4\nip = 1.2.3.4\n" + head,
         "1: device without mac"},
        {"name beyond 8 bits", head + "name = \xE7\xBD\x91\n",
         "1: name has characters beyond 8 bits; use name_form = utf16"},
        {"auto on kind a", "[device]\nkind = a\nmac = 02:00:00:00:00:01\nip = 1.2.3.4\nauto = 1\n",
         "1: auto is for kinds b4 and b6 only"},
        {"token cannot carry a 16-byte model",
         "[device]\nkind = a\nmac = 02:00:00:00:00:01\nip = 1.2.3.4\nmodel = 1234567890123456\n",
         "1: a kind-a model with a valid token has at most 15 bytes"},
        {"same mac twice", head + "\n[device]\nkind = a\nmac = 02:00:00:00:00:01\nip = 1.2.3.5\n",
         "6: mac 02:00:00:00:00:01 already used at line 1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DeviceSet set;
        std::string error;
        EXPECT_FALSE(set.LoadText(k.text, "devices.ini", error));
        EXPECT_EQ(error, "devices.ini:" + k.message);
        EXPECT_TRUE(set.Devices().empty());
    }
}

TEST(SimDeviceFile, EmptyFileHasNoDevices) {
    DeviceSet set;
    std::string error;
    EXPECT_FALSE(set.LoadText("# nothing here\n\n", "empty.ini", error));
    EXPECT_EQ(error, "empty.ini: no [device] section");
}

}  // namespace
}  // namespace netvane::sim
