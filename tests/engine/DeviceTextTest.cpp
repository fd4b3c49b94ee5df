// Cell texts, row colours and sort orders of the device list, over plain records.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/DeviceText.h"

namespace netvane {
namespace {

// A zeroed record with STATUS_FOUND, so each test sets only the fields it checks.
DEVICE_INFO blankRecord() {
    DEVICE_INFO d;
    std::memset(&d, 0, sizeof d);
    d.Status = STATUS_FOUND;
    return d;
}

void setName8(DEVICE_INFO& d, const std::string& name) {
    // The 8-bit form starts at byte 0; clearing the field first makes the zero after the text its
    // end.
    std::memset(d.Name, 0, sizeof d.Name);
    std::memcpy(d.Name, name.data(), name.size());
}

// The UTF-16 form: byte 0 is zero, little-endian units from byte 1 on.
void setName16(DEVICE_INFO& d, const std::vector<std::uint16_t>& units) {
    // Clearing first leaves a zero unit after the last written unit, and that zero unit ends the
    // name.
    std::memset(d.Name, 0, sizeof d.Name);
    for (std::size_t k = 0; k < units.size(); ++k) {
        // Unit k occupies bytes 1+2k (low) and 2+2k (high), so 0x0201 is written as 01 02.
        d.Name[1 + 2 * k] = static_cast<std::uint8_t>(units[k] & 0xFF);
        d.Name[2 + 2 * k] = static_cast<std::uint8_t>(units[k] >> 8);
    }
}

// Widens a UTF-16 literal into the unit vector setName16 takes.
std::vector<std::uint16_t> units(const std::u16string& text) {
    return std::vector<std::uint16_t>(text.begin(), text.end());
}

void setModel(DEVICE_INFO& d, const std::string& model) {
    std::memset(d.Model, 0, sizeof d.Model);
    std::memcpy(d.Model, model.data(), model.size());
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The record is the last thing in its own heap block, so a read past the name field is an
// AddressSanitizer error.
std::string nameCell(const DEVICE_INFO& d) {
    auto copy = std::make_unique<DEVICE_INFO>(d);
    return NameCellText(*copy);
}

// 8-bit names are read as Windows-1252 and written as UTF-8. Latin-1 letters become two bytes,
// bytes 0x80 to 0x9F become their Windows-1252 characters, and the five bytes that code page
// leaves undefined each become U+FFFD. In UTF-16 names, a surrogate pair becomes one four-byte
// character and each unpaired surrogate becomes U+FFFD.
TEST(NameCellText, EightBitAndUtf16Forms) {
    struct Case {
        const char* name;
        DEVICE_INFO device;
        std::string expected;
    };
    std::vector<Case> cases;
    auto add8 = [&](const char* name, const std::string& raw, const std::string& expected) {
        DEVICE_INFO d = blankRecord();
        setName8(d, raw);
        cases.push_back({name, d, expected});
    };
    auto add16 = [&](const char* name, const std::vector<std::uint16_t>& u,
                     const std::string& expected) {
        DEVICE_INFO d = blankRecord();
        setName16(d, u);
        cases.push_back({name, d, expected});
    };
    add8("plain ASCII", "Camera-01", "Camera-01");
    add8("replacement text N/A", "N/A", "N/A");
    add8("invalid name text", "Invalid Device Name!!!", "Invalid Device Name!!!");
    add8("Latin-1 letters",
         "K\xFC"
         "che \xE9t\xE9",
         "K\xC3\xBC"
         "che \xC3\xA9t\xC3\xA9");
    add8("Windows-1252 high range", "\x80 \x99 \x9F", "\xE2\x82\xAC \xE2\x84\xA2 \xC5\xB8");
    add8("undefined bytes", "\x81\x8D\x8F\x90\x9D", repeat(kReplacement, 5));
    // A 255-byte name is shown whole; the field's last byte stays zero and ends it.
    add8("255 bytes fill the field", std::string(255, 'n'), std::string(255, 'n'));
    add8("text ends at the first zero", std::string("ab\0cd", 5), "ab");
    add16("empty field", {}, "");
    add16("UTF-16 ASCII", units(u"Hall"), "Hall");
    add16("UTF-16 beyond Latin-1", units(u"K\u00FCche \u5927"),
          "K\xC3\xBC"
          "che \xE5\xA4\xA7");
    // 126 units fill bytes 1 to 252, leaving zero units after them.
    add16("126 units", std::vector<std::uint16_t>(126, u'x'), std::string(126, 'x'));
    add16("surrogate pair", {0xD83D, 0xDE00, u'!'}, "\xF0\x9F\x98\x80!");
    add16("unpaired high surrogate", {0xD83D, u'A'}, kReplacement + "A");
    add16("unpaired low surrogate", {u'A', 0xDE00}, "A" + kReplacement);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nameCell(c.device), c.expected);
    }
}

// With byte 0 zero and no zero unit, reading stops at the field's end: (256 - 1) / 2 = 127 whole
// units from byte 1, each 0x4141 written as three UTF-8 bytes. Byte 255 is only half a unit and is
// not read.
TEST(NameCellText, Utf16WithoutTerminatorStopsAtTheFieldEnd) {
    DEVICE_INFO d = blankRecord();
    std::memset(d.Name, 'A', sizeof d.Name);  // units 0x4141 everywhere, no zero unit
    d.Name[0] = 0;
    // 127 whole units fit between byte 1 and the end of the 256-byte field.
    EXPECT_EQ(nameCell(d), repeat("\xE4\x85\x81", 127));

    // A high surrogate in the last whole unit has no partner inside the field.
    d.Name[253] = 0x3D;
    d.Name[254] = 0xD8;
    // Bytes 253 and 254 form unit 126, the last whole unit, now a high surrogate with nothing
    // after it; it alone turns into U+FFFD.
    EXPECT_EQ(nameCell(d), repeat("\xE4\x85\x81", 126) + kReplacement);
}

// Only the first 16 model bytes are shown, even when byte 16, normally the terminating zero, is
// overwritten. The model goes through the same Windows-1252 reading as 8-bit names.
TEST(ModelCellText, ShowsAtMostSixteenCharacters) {
    DEVICE_INFO d = blankRecord();
    setModel(d, "NV-200");
    EXPECT_EQ(ModelCellText(d), "NV-200");
    std::memset(d.Model, 'M', sizeof d.Model);  // even the 17th byte, which is normally zero
    EXPECT_EQ(ModelCellText(d), std::string(16, 'M'));
    setModel(d, "\x80uro");
    EXPECT_EQ(ModelCellText(d),
              "\xE2\x82\xAC"
              "uro");
}

TEST(MacCellText, LowerCaseTwoDigitsJoinedByHyphens) {
    struct Case {
        const char* name;
        std::uint8_t mac[6];
        const char* expected;
    };
    const Case cases[] = {
        {"mixed", {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}, "0a-1b-2c-3d-4e-5f"},
        {"zero padded", {0, 1, 2, 3, 10, 0xFF}, "00-01-02-03-0a-ff"},
        {"upper range", {0xAB, 0xCD, 0xEF, 0xFE, 0xDC, 0xBA}, "ab-cd-ef-fe-dc-ba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DEVICE_INFO d = blankRecord();
        std::memcpy(d.Mac, c.mac, 6);
        EXPECT_EQ(MacCellText(d), c.expected);
    }
}

// The IPv6 address is appended in parentheses only for KIND_B6 or KIND_A records with FLAG_IPV6
// set, written in the compressed text form with "::". KIND_B4 never shows it, whatever the flags.
TEST(IpCellText, Ipv4AndTheIpv6PartOfExtendedKinds) {
    const std::uint8_t fe80_1[16] = {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const std::uint8_t doc[16] = {0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x34};
    struct Case {
        const char* name;
        std::uint8_t ip[4];
        std::uint8_t kind;
        std::uint8_t flags;
        const std::uint8_t* ipv6;
        const char* expected;
    };
    const Case cases[] = {
        {"no leading zeros", {10, 0, 0, 1}, KIND_B6, 0, fe80_1, "10.0.0.1"},
        {"three-digit octets", {192, 168, 100, 255}, KIND_A, 0, fe80_1, "192.168.100.255"},
        {"B6 with IPv6", {192, 168, 1, 20}, KIND_B6, FLAG_IPV6, fe80_1, "192.168.1.20 (fe80::1)"},
        {"A with IPv6",
         {192, 168, 1, 21},
         KIND_A,
         FLAG_IPV6 | FLAG_IPV6_DHCP,
         doc,
         "192.168.1.21 (2001:db8::1234)"},
        {"B4 ignores FLAG_IPV6", {192, 168, 1, 22}, KIND_B4, 0xFF, fe80_1, "192.168.1.22"},
        {"A without FLAG_IPV6", {192, 168, 1, 23}, KIND_A, FLAG_IPV6_DHCP, doc, "192.168.1.23"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DEVICE_INFO d = blankRecord();
        std::memcpy(d.IpAddress, c.ip, 4);
        d.Kind = c.kind;
        d.Flags = c.flags;
        std::memcpy(d.Ipv6Address, c.ipv6, 16);
        EXPECT_EQ(IpCellText(d), c.expected);
    }
}

// Rules in order: STATUS_SELECTED gives Highlight; then any non-zero Locked gives Grey; then
// STATUS_FAILED gives Red and STATUS_CONFIGURED gives Green; anything else gives Default.
TEST(RowPaintFor, FirstMatchingRuleDecides) {
    struct Case {
        const char* name;
        std::uint8_t status;
        std::uint8_t locked;
        RowPaint expected;
    };
    const Case cases[] = {
        {"found", STATUS_FOUND, 0, RowPaint::Default},
        {"found, selected", STATUS_FOUND | STATUS_SELECTED, 0, RowPaint::Highlight},
        {"configured", STATUS_CONFIGURED, 0, RowPaint::Green},
        {"failed", STATUS_FAILED, 0, RowPaint::Red},
        {"failed, selected", STATUS_FAILED | STATUS_SELECTED, 0, RowPaint::Highlight},
        {"locked", STATUS_FOUND, 1, RowPaint::Grey},
        {"locked with any non-zero value", STATUS_FOUND, 0x80, RowPaint::Grey},
        {"locked and failed", STATUS_FAILED, 1, RowPaint::Grey},
        {"locked and configured", STATUS_CONFIGURED, 1, RowPaint::Grey},
        {"locked and selected", STATUS_FOUND | STATUS_SELECTED, 1, RowPaint::Highlight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DEVICE_INFO d = blankRecord();
        d.Status = c.status;
        d.Locked = c.locked;
        EXPECT_EQ(RowPaintFor(d), c.expected);
    }
}

// ---- Sorting --------------------------------------------------------------------------------

using Comparator = int (*)(const DEVICE_INFO&, const DEVICE_INFO&);

TEST(Comparators, RawUnsignedBytesOfTheKeyField) {
    struct Case {
        const char* name;
        Comparator ascending;
        Comparator descending;
        void (*makeSmaller)(DEVICE_INFO&);
        void (*makeLarger)(DEVICE_INFO&);
    };
    const Case cases[] = {
        {"UTF-16 name before 8-bit name", CompareNameAscending, CompareNameDescending,
         [](DEVICE_INFO& d) { setName16(d, units(u"zzz")); },
         [](DEVICE_INFO& d) { setName8(d, "A"); }},
        {"UTF-16 names by little-endian bytes", CompareNameAscending, CompareNameDescending,
         [](DEVICE_INFO& d) { setName16(d, {0x0201}); },   // bytes 01 02
         [](DEVICE_INFO& d) { setName16(d, {0x0102}); }},  // bytes 02 01
        {"shorter name before its extension", CompareNameAscending, CompareNameDescending,
         [](DEVICE_INFO& d) { setName8(d, "Bob"); }, [](DEVICE_INFO& d) { setName8(d, "Bobby"); }},
        {"upper case before lower case", CompareNameAscending, CompareNameDescending,
         [](DEVICE_INFO& d) { setName8(d, "Zulu"); }, [](DEVICE_INFO& d) { setName8(d, "alpha"); }},
        {"high bytes are unsigned", CompareNameAscending, CompareNameDescending,
         [](DEVICE_INFO& d) { setName8(d, "z"); }, [](DEVICE_INFO& d) { setName8(d, "\xE9"); }},
        {"model by raw bytes", CompareModelAscending, CompareModelDescending,
         [](DEVICE_INFO& d) { setModel(d, "NV-100"); },
         [](DEVICE_INFO& d) { setModel(d, "NV-20"); }},
        {"model bytes after the text count", CompareModelAscending, CompareModelDescending,
         [](DEVICE_INFO& d) { setModel(d, std::string("AB\0\x01", 4)); },
         [](DEVICE_INFO& d) { setModel(d, std::string("AB\0\x02", 4)); }},
        {"MAC numeric", CompareMacAscending, CompareMacDescending,
         [](DEVICE_INFO& d) {
             const std::uint8_t m[6] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
             std::memcpy(d.Mac, m, 6);
         },
         [](DEVICE_INFO& d) {
             const std::uint8_t m[6] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
             std::memcpy(d.Mac, m, 6);
         }},
        {"IP numeric, not textual", CompareIpAscending, CompareIpDescending,
         [](DEVICE_INFO& d) {
             const std::uint8_t ip[4] = {9, 0, 0, 1};
             std::memcpy(d.IpAddress, ip, 4);
         },
         [](DEVICE_INFO& d) {
             const std::uint8_t ip[4] = {10, 0, 0, 1};
             std::memcpy(d.IpAddress, ip, 4);
         }},
        {"IP last octet", CompareIpAscending, CompareIpDescending,
         [](DEVICE_INFO& d) {
             const std::uint8_t ip[4] = {192, 168, 1, 2};
             std::memcpy(d.IpAddress, ip, 4);
         },
         [](DEVICE_INFO& d) {
             const std::uint8_t ip[4] = {192, 168, 1, 10};
             std::memcpy(d.IpAddress, ip, 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DEVICE_INFO small = blankRecord();
        DEVICE_INFO large = blankRecord();
        c.makeSmaller(small);
        c.makeLarger(large);
        // Ascending and descending give opposite signs for each pair, and 0 for a record against
        // itself.
        EXPECT_LT(c.ascending(small, large), 0);
        EXPECT_GT(c.ascending(large, small), 0);
        EXPECT_GT(c.descending(small, large), 0);
        EXPECT_LT(c.descending(large, small), 0);
        EXPECT_EQ(c.ascending(small, small), 0);
        EXPECT_EQ(c.descending(large, large), 0);
    }
}

// Status, lock, kind, IPv6 address and model byte 16 all differ here, yet all four comparators
// report equal, since each reads only its own key.
TEST(Comparators, OnlyTheKeyFieldCounts) {
    DEVICE_INFO a = blankRecord();
    DEVICE_INFO b = blankRecord();
    setName8(a, "same");
    setName8(b, "same");
    setModel(a, "same");
    setModel(b, "same");
    a.Status = STATUS_FAILED | STATUS_SELECTED;  // everything else differs
    a.Locked = 1;
    a.Kind = KIND_A;
    a.Model[16] = 0x7F;  // the model key is its first 16 bytes
    std::memset(a.Ipv6Address, 0xFF, 16);
    EXPECT_EQ(CompareNameAscending(a, b), 0);
    EXPECT_EQ(CompareModelAscending(a, b), 0);
    EXPECT_EQ(CompareMacDescending(a, b), 0);
    EXPECT_EQ(CompareIpAscending(a, b), 0);
}

// Reads each name back through NameCellText, in array order.
std::vector<std::string> namesOf(const std::vector<DEVICE_INFO>& devices) {
    std::vector<std::string> names;
    for (const DEVICE_INFO& d : devices)
        names.push_back(NameCellText(d));
    return names;
}

// Column 0 is the name. Ascending puts the UTF-16 names first because of their zero lead byte,
// then the 8-bit names by byte: "B", "Bob", "Bobby", "b". Descending is the exact reverse.
TEST(SortDevices, NamesUtf16FirstAscendingAndLastDescending) {
    std::vector<DEVICE_INFO> devices;
    auto add8 = [&](const std::string& name) {
        devices.push_back(blankRecord());
        setName8(devices.back(), name);
    };
    auto add16 = [&](const std::u16string& name) {
        devices.push_back(blankRecord());
        setName16(devices.back(), units(name));
    };
    add8("b");
    add16(u"x");
    add8("Bobby");
    add8("Bob");
    add16(u"a");
    add8("B");

    SortDevices(devices.data(), static_cast<int>(devices.size()), 0, true);
    EXPECT_EQ(namesOf(devices), (std::vector<std::string>{"a", "x", "B", "Bob", "Bobby", "b"}));
    SortDevices(devices.data(), static_cast<int>(devices.size()), 0, false);
    EXPECT_EQ(namesOf(devices), (std::vector<std::string>{"b", "Bobby", "Bob", "B", "x", "a"}));
}

// The arguments are array, count, column and direction; column 3 is the IP and column 2 the MAC.
// Whole records move, so each MAC, name and status stays with its address, and records past the
// count stay where they are.
TEST(SortDevices, MovesWholeRecordsAndSortsOnlyTheGivenCount) {
    std::vector<DEVICE_INFO> devices(4, blankRecord());
    const std::uint8_t lastOctets[4] = {30, 10, 20, 5};
    for (int i = 0; i < 4; ++i) {
        DEVICE_INFO& d = devices[i];
        const std::uint8_t ip[4] = {10, 0, 0, lastOctets[i]};
        std::memcpy(d.IpAddress, ip, 4);
        d.Mac[5] = lastOctets[i];  // travels with its record
        d.Status = i == 0 ? (STATUS_FAILED | STATUS_SELECTED) : STATUS_FOUND;
        setName8(d, "dev" + std::to_string(lastOctets[i]));
    }
    // The fourth record lies beyond the count and stays where it is.
    SortDevices(devices.data(), 3, 3, true);
    const std::uint8_t expected[4] = {10, 20, 30, 5};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(devices[i].IpAddress[3], expected[i]);
        EXPECT_EQ(devices[i].Mac[5], expected[i]);
        EXPECT_EQ(NameCellText(devices[i]), "dev" + std::to_string(expected[i]));
    }
    EXPECT_EQ(devices[2].Status, STATUS_FAILED | STATUS_SELECTED);

    // Over the first three records by MAC descending the order is 30, 20, 10, and the selected
    // status moves back to index 0 with its record.
    SortDevices(devices.data(), 3, 2, false);  // by MAC, descending
    EXPECT_EQ(devices[0].Mac[5], 30);
    EXPECT_EQ(devices[1].Mac[5], 20);
    EXPECT_EQ(devices[2].Mac[5], 10);
    EXPECT_EQ(devices[0].Status, STATUS_FAILED | STATUS_SELECTED);
}

// The columns shown on request, in the command line's words.
TEST(ExtraCellTexts, KindMaskGatewayDhcpLockedConflicts) {
    // Kind prints as A, B4 or B6, with kind 7 also shown as B6. Mask and gateway print as dotted
    // addresses, and DHCP and locked print "yes" for any non-zero byte.
    struct Case {
        const char* name;
        std::uint8_t kind, dhcp, locked;
        std::uint8_t mask[4], gateway[4];
        std::vector<std::string> cells;  // kind, mask, gateway, DHCP, locked
    };
    const Case cases[] = {
        {"B4, fixed",
         KIND_B4,
         0,
         0,
         {255, 255, 255, 0},
         {10, 0, 0, 254},
         {"B4", "255.255.255.0", "10.0.0.254", "no", "no"}},
        {"B6, DHCP, locked",
         KIND_B6,
         1,
         1,
         {255, 255, 0, 0},
         {192, 168, 1, 1},
         {"B6", "255.255.0.0", "192.168.1.1", "yes", "yes"}},
        {"A, nothing set",
         KIND_A,
         0,
         0,
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         {"A", "0.0.0.0", "0.0.0.0", "no", "no"}},
        {"other flag bytes",
         7,
         2,
         0xFF,
         {255, 255, 255, 255},
         {255, 255, 255, 255},
         {"B6", "255.255.255.255", "255.255.255.255", "yes", "yes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DEVICE_INFO d = blankRecord();
        d.Kind = c.kind;
        d.DhcpEnabled = c.dhcp;
        d.Locked = c.locked;
        std::memcpy(d.SubnetMask, c.mask, 4);
        std::memcpy(d.Gateway, c.gateway, 4);
        EXPECT_EQ(c.cells,
                  (std::vector<std::string>{KindCellText(d), MaskCellText(d), GatewayCellText(d),
                                            DhcpCellText(d), LockedCellText(d)}));
    }

    // ConflictsCellText joins the names of the set marks with ", " in the order shared, host,
    // outside, and is empty when none is set; the SharedWith count itself is not shown.
    struct Marks {
        DeviceConflicts conflicts;
        const char* text;
    };
    const Marks marks[] = {
        {{0, false, false}, ""},
        {{1, false, false}, "shared-address"},
        {{9, true, true}, "shared-address, host-address, outside-subnet"},
        {{0, false, true}, "outside-subnet"},
    };
    for (const Marks& m : marks) {
        SCOPED_TRACE(m.text);
        EXPECT_EQ(m.text, ConflictsCellText(m.conflicts));
    }
}

// Columns 4 to 9 sort by their keys; records with equal keys keep their order.
TEST(SortDevices, ExtraColumnsKeepEqualKeysInTheirOrder) {
    // Columns 4 to 9 are kind, mask, gateway, DHCP, locked and conflicts. Only the mask's third
    // byte, the gateway's last byte and the address's last byte vary between rows.
    struct Row {
        std::uint8_t kind, mask2, gateway3, dhcp, locked, ip3;
    };
    // Record i carries i in its MAC; 10.0.0.0/24 is the adapter's subnet.
    const Row rows[] = {
        {KIND_A, 255, 254, 1, 0, 7},   // 0: shared with 2
        {KIND_B4, 0, 1, 0, 1, 9},      // 1
        {KIND_B6, 255, 1, 1, 0, 7},    // 2: shared with 0
        {KIND_B4, 255, 254, 0, 0, 1},  // 3: this computer's address
        {KIND_B6, 0, 10, 0, 1, 20},    // 4
    };
    std::vector<DEVICE_INFO> devices;
    for (int i = 0; i < 5; ++i) {
        const Row& r = rows[i];
        DEVICE_INFO d = blankRecord();
        d.Mac[5] = static_cast<std::uint8_t>(i);
        d.Kind = r.kind;
        const std::uint8_t mask[4] = {255, 255, r.mask2, 0};
        const std::uint8_t gateway[4] = {10, 0, 0, r.gateway3};
        const std::uint8_t ip[4] = {10, 0, 0, r.ip3};
        std::memcpy(d.SubnetMask, mask, 4);
        std::memcpy(d.Gateway, gateway, 4);
        std::memcpy(d.IpAddress, ip, 4);
        d.DhcpEnabled = r.dhcp;
        d.Locked = r.locked;
        devices.push_back(d);
    }
    AdapterAddresses adapter;
    adapter.Interface = "vnet0";
    adapter.Ipv4.push_back({(10u << 24) | 1u, 24});

    struct Case {
        int column;
        bool ascending;
        std::vector<int> order;  // the records' numbers after the sort
    };
    // Equal keys keep their input order in both directions: descending reverses the order of keys
    // but not of ties. For example, kind descending gives B6 (2, 4), then B4 (1, 3), then A (0).
    // Conflicts sort by their cell text, with the empty text first.
    const Case cases[] = {
        {4, true, {0, 1, 3, 2, 4}},  // "A" < "B4" < "B6"
        {4, false, {2, 4, 1, 3, 0}},
        {5, true, {1, 4, 0, 2, 3}},
        {5, false, {0, 2, 3, 1, 4}},
        {6, true, {1, 2, 4, 0, 3}},
        {6, false, {0, 3, 4, 1, 2}},
        {7, true, {1, 3, 4, 0, 2}},
        {7, false, {0, 2, 1, 3, 4}},
        {8, true, {0, 2, 3, 1, 4}},
        {8, false, {1, 4, 0, 2, 3}},
        // "" (none) < "host-address" < "shared-address"
        {9, true, {1, 4, 3, 0, 2}},
        {9, false, {0, 2, 3, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + (c.ascending ? " ascending" : " descending"));
        std::vector<DEVICE_INFO> sorted = devices;
        SortDevices(sorted.data(), 5, c.column, c.ascending, adapter);
        std::vector<int> order;
        for (const DEVICE_INFO& d : sorted)
            order.push_back(d.Mac[5]);
        EXPECT_EQ(c.order, order);
    }
}

// Status texts and questions name a listed device by its status name, and add the MAC where
// another listed device goes by the same status name.
TEST(ListedStatusName, AddsTheMacWhereNamesRepeat) {
    // An empty name and "N/A" both count as no name, and such devices are shown by their MAC. A
    // repeated name gets the MAC in parentheses, names compare whole and case-sensitively, and an
    // index outside 0 to count-1 gives "".
    struct Case {
        const char* name;
        std::vector<std::string> names;  // the listed devices' names; record i has MAC ..:0i
        std::vector<std::string> told;   // what ListedStatusName gives for each
    };
    const Case cases[] = {
        {"all apart", {"camera", "door"}, {"camera", "door"}},
        {"two cameras",
         {"camera", "door", "camera"},
         {"camera (00-40-8c-00-00-00)", "door", "camera (00-40-8c-00-00-02)"}},
        {"no name is the MAC, and MACs differ",
         {"", "", "N/A"},
         {"00-40-8c-00-00-00", "00-40-8c-00-00-01", "00-40-8c-00-00-02"}},
        {"names compare whole and in case",
         {"Camera", "camera", "camera 2"},
         {"Camera", "camera", "camera 2"}},
        {"alone", {"camera"}, {"camera"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = std::make_unique<CDeviceTable>();
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            DEVICE_INFO d = blankRecord();
            const std::uint8_t mac[6] = {0x00, 0x40, 0x8c, 0, 0, static_cast<std::uint8_t>(i)};
            std::memcpy(d.Mac, mac, 6);
            d.IpAddress[0] = 10;
            d.IpAddress[3] = static_cast<std::uint8_t>(i + 1);
            setName8(d, c.names[i]);
            ASSERT_GE(table->Append(d, [](int, const DEVICE_INFO&) {}), 0);
        }
        std::vector<std::string> told;
        for (int i = 0; i < table->m_nDeviceCount; ++i)
            told.push_back(ListedStatusName(*table, i));
        EXPECT_EQ(c.told, told);
        std::vector<std::string> labels;
        for (const ListedDevice& l : ListedDevices(*table))
            labels.push_back(l.Label);
        EXPECT_EQ(c.told, labels) << "the settings checks name them alike";
        EXPECT_EQ("", ListedStatusName(*table, table->m_nDeviceCount));
        EXPECT_EQ("", ListedStatusName(*table, -1));
    }
}

}  // namespace
}  // namespace netvane
