// The command line's device texts: table, JSON and CSV of one device of each kind.
#include <gtest/gtest.h>

#include <cstring>

#include "cli/Output.h"
#include "engine/DropReason.h"
#include "engine/TerminalText.h"
#include "protocol/DiscoveryReply.h"
#include "protocol/Framing.h"

using namespace netvane;
using namespace netvane::cli;

namespace {

// The MAC ends in last, the address is 10.42.0.last/24 and the gateway is 10.42.0.254. Model and
// name are copied without a terminator, so their end comes from the zeroed record.
DEVICE_INFO make(std::uint8_t kind, std::uint8_t last, const char* model, const char* name) {
    DEVICE_INFO d{};
    const std::uint8_t mac[6] = {0x02, 0, 0, 0, 0, last};
    std::memcpy(d.Mac, mac, 6);
    const std::uint8_t ip[4] = {10, 42, 0, last};
    const std::uint8_t mask[4] = {255, 255, 255, 0};
    const std::uint8_t gw[4] = {10, 42, 0, 254};
    std::memcpy(d.IpAddress, ip, 4);
    std::memcpy(d.SubnetMask, mask, 4);
    std::memcpy(d.Gateway, gw, 4);
    std::memcpy(d.Model, model, std::strlen(model));
    std::memcpy(d.Name, name, std::strlen(name));
    d.Kind = kind;
    return d;
}

// The B4 device named "N/A" shows N/A in the table, an empty cell in the CSV and null in the JSON.
std::vector<DEVICE_INFO> threeKinds() {
    DEVICE_INFO b4 = make(KIND_B4, 1, "NV-B4", "N/A");
    b4.AutoMode = AUTO_OFFERED;
    DEVICE_INFO b6 = make(KIND_B6, 2, "NV-CAM6", "Dock, east");
    // IPv6 with automatic IPv4 DNS: the table adds "(fe80::22)" after the IPv4 address, and the
    // JSON gives dns.auto true.
    b6.Flags = FLAG_IPV6 | FLAG_IPV4_DNS_AUTO;
    b6.Ipv6Address[0] = 0xfe;
    b6.Ipv6Address[1] = 0x80;
    b6.Ipv6Address[15] = 0x22;
    b6.Ipv6PrefixLength = 64;
    // The single byte \xF6 is shown as the UTF-8 "ö" in the table, CSV and JSON. TerminalText
    // alone, given that raw byte, escapes it as \xf6.
    DEVICE_INFO a = make(KIND_A, 3, "NV-A1", "Pf\xF6rtner");
    // Locked and DHCP appear as "yes,yes" in the CSV and as true in the JSON.
    a.Locked = 1;
    a.DhcpEnabled = 1;
    return {b4, b6, a};
}

}  // namespace

TEST(Output, TableHasTheWindowsColumnsAndTheKind) {
    EXPECT_EQ(
        "Device Name  Model Name  MAC Address        IP Address            Kind\n"
        "N/A          NV-B4       02-00-00-00-00-01  10.42.0.1             B4\n"
        "Dock, east   NV-CAM6     02-00-00-00-00-02  10.42.0.2 (fe80::22)  B6\n"
        "Pförtner     NV-A1       02-00-00-00-00-03  10.42.0.3             A\n",
        DevicesTable(threeKinds()));
}

// A terminal shows East Asian characters two cells wide: the columns after them stay aligned.
TEST(Output, TableAlignsWideCharacters) {
    DEVICE_INFO wide = make(KIND_B6, 4, "NV-CAM6", "");
    // The name is written as little-endian UTF-16 code units from byte 1 on, with byte 0 left
    // zero.
    const char16_t name[] = u"\u6771\u4eac";  // two wide characters, four cells
    for (int k = 0; k < 2; ++k) {
        wide.Name[1 + 2 * k] = static_cast<std::uint8_t>(name[k] & 0xFF);
        wide.Name[2 + 2 * k] = static_cast<std::uint8_t>(name[k] >> 8);
    }
    std::vector<DEVICE_INFO> devices = threeKinds();
    devices.push_back(wide);
    // The name column stays 13 cells wide (11 + 2). The two wide characters fill 4 of them, so 9
    // spaces follow rather than 11.
    EXPECT_EQ(
        "Device Name  Model Name  MAC Address        IP Address            Kind\n"
        "N/A          NV-B4       02-00-00-00-00-01  10.42.0.1             B4\n"
        "Dock, east   NV-CAM6     02-00-00-00-00-02  10.42.0.2 (fe80::22)  B6\n"
        "Pförtner     NV-A1       02-00-00-00-00-03  10.42.0.3             A\n"
        "\u6771\u4eac         NV-CAM6     02-00-00-00-00-04  10.42.0.4             B6\n",
        DevicesTable(devices));
}

TEST(Output, CsvQuotesWhatNeedsIt) {
    EXPECT_EQ(
        "mac,kind,name,model,ip,mask,gateway,dhcp,locked,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway,"
        "conflicts\n"
        "02:00:00:00:00:01,B4,,NV-B4,10.42.0.1,255.255.255.0,10.42.0.254,no,no,,,,,,\n"
        "02:00:00:00:00:02,B6,\"Dock, east\",NV-CAM6,10.42.0.2,255.255.255.0,10.42.0.254,no,no,"
        "0.0.0.0,0.0.0.0,fe80::22,64,::,\n"
        "02:00:00:00:00:03,A,Pförtner,NV-A1,10.42.0.3,255.255.255.0,10.42.0.254,yes,yes,0.0.0.0,"
        "0.0.0.0,,,,\n",
        DevicesCsv(threeKinds()));
}

// Names and models come from the devices: nothing in them may steer the terminal.
TEST(Output, TableEscapesControlCharacters) {
    // The model carries an OSC title sequence ended by BEL and a CSI clear-screen; the name
    // carries a tab.
    const std::vector<DEVICE_INFO> devices = {
        make(KIND_A, 5, "X\x1b]0;owned\x07\x1b[2J", "tab\there"),
    };
    // Widths count the escaped text. The model's 24 characters plus 2 give a column of 26, so
    // "Model Name" is followed by 16 spaces.
    EXPECT_EQ(
        "Device Name  Model Name                MAC Address        IP Address  Kind\n"
        "tab\\x09here  X\\x1b]0;owned\\x07\\x1b[2J  02-00-00-00-00-05  10.42.0.5   A\n",
        DevicesTable(devices));
    // No raw ESC may remain anywhere in the table.
    EXPECT_EQ(std::string::npos, DevicesTable(devices).find('\x1b'));
}

TEST(TerminalText, EscapesWhatCouldSteerATerminal) {
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
        std::size_t width;
    } cases[] = {
        {"plain", "NV-CAM6", "NV-CAM6", 7},
        {"escape sequence", "\x1b[31mred", "\\x1b[31mred", 11},
        {"nul and del", std::string("a\0b\x7f", 4), "a\\x00b\\x7f", 10},
        {"C1 control",
         "a\xc2\x9b"
         "2J",
         "a\\xc2\\x9b2J", 11},
        {"bidi override", "abc\u202Edef", "abc\\u202Edef", 12},
        {"not UTF-8", "Pf\xf6rtner", "Pf\\xf6rtner", 11},
        {"truncated sequence", "ab\xe6\x9d", "ab\\xe6\\x9d", 10},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf", 8},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80", 12},
        {"umlaut", "Pf\u00f6rtner", "Pf\u00f6rtner", 8},
        {"wide", "\u6771\u4eac-1", "\u6771\u4eac-1", 6},
        {"full-width A", "\uFF21", "\uFF21", 2},
        {"hangul", "\uAC00", "\uAC00", 2},
        {"emoji", "\U0001F600", "\U0001F600", 2},
        {"combining accent", "e\u0301", "e\u0301", 1},
        {"zero width space", "a\u200Bb", "a\u200Bb", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shown, TerminalText(c.text));
        EXPECT_EQ(c.width, DisplayWidth(TerminalText(c.text)));
    }
}

// A spreadsheet would run these as formulas; a leading ' makes them text.
TEST(Output, CsvGuardsCellsASpreadsheetWouldRun) {
    struct Case {
        const char* name;
        const char* cell;
        const char* written;
    } cases[] = {
        {"equals", "=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"plus", "+1+1", "'+1+1"},
        {"minus", "-2+3", "'-2+3"},
        {"at", "@SUM(A1)", "'@SUM(A1)"},
        {"tab", "\tx", "'\tx"},
        {"carriage return", "\rx", "\"'\rx\""},
        {"guarded and quoted", "=a,b", "\"'=a,b\""},
        {"inside is fine", "a=b-c", "a=b-c"},
        {"plain", "Dock", "Dock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tested cell is the name; the row is everything after the header line.
        const std::string csv = DevicesCsv({make(KIND_A, 6, "NV-A1", c.cell)});
        const std::string row = csv.substr(csv.find('\n') + 1);
        // The prefix "02:00:00:00:00:06,A," is 20 characters and ",NV-A1," is 7, so the compared
        // length covers exactly the prefix, the written cell and the model.
        EXPECT_EQ(std::string("02:00:00:00:00:06,A,") + c.written + ",NV-A1,",
                  row.substr(0, 20 + std::strlen(c.written) + 7));
    }
}

// The same marks in every format: the table's last column (only when a device has one), the
// CSV's conflicts column, the JSON's array.
TEST(Output, ConflictsInEachFormat) {
    std::vector<DEVICE_INFO> devices = threeKinds();
    devices[1].IpAddress[3] = 1;  // shares 10.42.0.1 with the first
    devices[2].IpAddress[2] = 7;  // 10.42.7.3, outside 10.42.0.0/24
    const AdapterAddresses adapter = AdapterAddressesFrom("nv0", "10.42.0.1", {"10.42.0.1/24"});
    const std::vector<DeviceConflicts> conflicts =
        FindConflicts(devices.data(), static_cast<int>(devices.size()), adapter);
    // The Conflicts column appears because at least one device has a mark. Kind is padded to 6 (4
    // + 2), and marks are joined with ", ".
    EXPECT_EQ(
        "Device Name  Model Name  MAC Address        IP Address            Kind  Conflicts\n"
        "N/A          NV-B4       02-00-00-00-00-01  10.42.0.1             B4    "
        "shared-address, host-address\n"
        "Dock, east   NV-CAM6     02-00-00-00-00-02  10.42.0.1 (fe80::22)  B6    "
        "shared-address, host-address\n"
        "Pförtner     NV-A1       02-00-00-00-00-03  10.42.7.3             A     outside-subnet\n",
        DevicesTable(devices, conflicts));
    const std::string csv = DevicesCsv(devices, conflicts);
    // In the CSV, marks are joined with ";" in the last column.
    EXPECT_NE(std::string::npos, csv.find(",64,::,shared-address;host-address\n")) << csv;
    EXPECT_NE(std::string::npos, csv.find("0.0.0.0,,,,outside-subnet\n")) << csv;
    const std::string json = DevicesJson(AdapterInfo{"nv0", "", "10.42.0.1"}, devices, conflicts);
    // The raw strings must match the serializer's indentation at the devices' nesting depth
    // exactly.
    EXPECT_NE(std::string::npos, json.find(R"("conflicts": [
                "shared-address",
                "host-address"
            ],)"))
        << json;
    EXPECT_NE(std::string::npos, json.find(R"("conflicts": [
                "outside-subnet"
            ],)"))
        << json;
}

// Keys come out in alphabetical order with four-space indents, and an empty array spans two lines.
// B4 has auto and auto_offered but no dns or ipv6. B6 has both objects, with IPv4 dns.auto true
// and IPv6 dns.auto false. A has dns but neither auto key nor ipv6.
TEST(Output, JsonDocument) {
    const std::string json =
        DevicesJson(AdapterInfo{"nv0", "02:42:00:00:00:01", "10.42.0.1"}, threeKinds());
    const char* expected = R"({
    "adapter": {
        "interface": "nv0",
        "ipv4": "10.42.0.1",
        "mac": "02:42:00:00:00:01"
    },
    "devices": [
        {
            "auto": false,
            "auto_offered": true,
            "conflicts": [
            ],
            "dhcp": false,
            "gateway": "10.42.0.254",
            "ip": "10.42.0.1",
            "kind": "B4",
            "locked": false,
            "mac": "02:00:00:00:00:01",
            "mask": "255.255.255.0",
            "model": "NV-B4",
            "name": null
        },
        {
            "auto": false,
            "auto_offered": false,
            "conflicts": [
            ],
            "dhcp": false,
            "dns": {
                "auto": true,
                "servers": [
                    "0.0.0.0",
                    "0.0.0.0"
                ]
            },
            "gateway": "10.42.0.254",
            "ip": "10.42.0.2",
            "ipv6": {
                "address": "fe80::22",
                "dhcp": false,
                "dns": {
                    "auto": false,
                    "servers": [
                        "::",
                        "::"
                    ]
                },
                "gateway": "::",
                "prefix": 64
            },
            "kind": "B6",
            "locked": false,
            "mac": "02:00:00:00:00:02",
            "mask": "255.255.255.0",
            "model": "NV-CAM6",
            "name": "Dock, east"
        },
        {
            "conflicts": [
            ],
            "dhcp": true,
            "dns": {
                "auto": false,
                "servers": [
                    "0.0.0.0",
                    "0.0.0.0"
                ]
            },
            "gateway": "10.42.0.254",
            "ip": "10.42.0.3",
            "kind": "A",
            "locked": true,
            "mac": "02:00:00:00:00:03",
            "mask": "255.255.255.0",
            "model": "NV-A1",
            "name": "Pförtner"
        }
    ]
}
)";
    EXPECT_EQ(expected, json);
}

// b is a 40-byte family-B reply, and sealed writes the PacketChecksum of its first 39 bytes into
// the last byte. modeBits is sealed after its change, so only the mode byte is wrong. badSum flips
// one checksum bit. unknown and marker are altered after sealing, so their checksums also fail.
// The expected Marker and UnknownCode reasons therefore depend on those tests coming before the
// checksum test.
TEST(DropReason, EachTestOfTheDecodersHasItsReason) {
    CDeviceTable table;
    // A valid short family-B reply, then damaged copies of it.
    std::vector<std::uint8_t> b(40, 0);
    b[0] = b[1] = 0xFF;
    b[2] = 0xC5;
    b[3] = 0xCE;
    b[4] = 0x02;
    b[9] = 0x01;
    b[10] = 10;
    b[13] = 5;
    auto sealed = [](std::vector<std::uint8_t> r) {
        r[39] = PacketChecksum(r.data(), 39);
        return r;
    };
    std::vector<std::uint8_t> modeBits = b;
    modeBits[22] = 0x04;
    std::vector<std::uint8_t> badSum = sealed(b);
    badSum[39] ^= 1;
    std::vector<std::uint8_t> unknown = sealed(b);
    unknown[3] = 0xC1;
    std::vector<std::uint8_t> marker = sealed(b);
    marker[1] = 0xFE;
    std::vector<std::uint8_t> replyA(160, 0);
    replyA[0] = replyA[1] = 0xFF;
    replyA[2] = 0xD9;
    replyA[3] = 0xC0;
    // A 160-byte reply sealed the same way but otherwise all zero is refused for its token.
    replyA.back() = PacketChecksum(replyA.data(), 159);
    // A 12-byte acknowledgement given to the discovery classifier is counted as stray.
    std::vector<std::uint8_t> ack = {0xFF, 0xFF, 0xC9, 0xD0, 2, 0, 0, 0, 0, 1, 0, 0};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        DropReason reason;
    } cases[] = {
        {"three bytes", {0xFF, 0xFF, 0xC5}, DropReason::Length},
        {"marker", marker, DropReason::Marker},
        {"unknown code", unknown, DropReason::UnknownCode},
        {"checksum", badSum, DropReason::Checksum},
        {"mode bits", sealed(modeBits), DropReason::ModeBits},
        {"token", replyA, DropReason::DeviceToken},
        {"stray acknowledgement", ack, DropReason::StrayAck},
        {"good reply", sealed(b), DropReason::Taken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.reason,
                  ClassifyDatagram(table, c.bytes.data(), static_cast<int>(c.bytes.size()), true));
    }
    DEVICE_INFO record;
    const auto good = sealed(b);
    // Recording the good reply in the table makes the same bytes come back as Duplicate.
    ASSERT_TRUE(DecodeDiscoverReplyB(good.data(), 40, true, record));
    table.Append(record, [](int, const DEVICE_INFO&) {});
    EXPECT_EQ(DropReason::Duplicate, ClassifyDatagram(table, good.data(), 40, true));
    // Setting the count to MAX_DEVICES fills the table. The resealed reply differs at byte 9, so
    // it is not a duplicate and is refused as TableFull.
    table.m_nDeviceCount = MAX_DEVICES;
    auto other = b;
    other[9] = 0x09;
    other = sealed(other);
    EXPECT_EQ(DropReason::TableFull, ClassifyDatagram(table, other.data(), 40, true));
}
