#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/SettingsWarnings.h"

namespace netvane {
namespace {

// Writes the four octets a.b.c.d in that order; static_cast keeps only the low eight bits, so 256
// would become 0.
void put(std::uint8_t out[4], int a, int b, int c, int d) {
    out[0] = static_cast<std::uint8_t>(a);
    out[1] = static_cast<std::uint8_t>(b);
    out[2] = static_cast<std::uint8_t>(c);
    out[3] = static_cast<std::uint8_t>(d);
}

// Four octets as plain ints, so case tables can write addresses as brace lists like {10, 77, 0,
// 1}.
struct V4 {
    int a, b, c, d;
};

// Sets only the mode, address, mask and gateway; cases that need ConfigFlags set it on the result
// afterwards, as v6Dhcp does.
IP_SETTINGS Static(V4 ip, V4 mask, V4 gw) {
    IP_SETTINGS s;
    s.Ipv4Mode = IPV4_STATIC;
    put(s.IpAddress, ip.a, ip.b, ip.c, ip.d);
    put(s.SubnetMask, mask.a, mask.b, mask.c, mask.d);
    put(s.Gateway, gw.a, gw.b, gw.c, gw.d);
    return s;
}

DEVICE_INFO Target(std::uint8_t kind, std::uint8_t flags) {
    DEVICE_INFO d;
    std::memset(&d, 0, sizeof d);
    const std::uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0x00, 0x00, 0x01};
    std::memcpy(d.Mac, mac, 6);
    put(d.IpAddress, 10, 77, 0, 21);
    d.Kind = kind;
    d.Flags = flags;
    return d;
}

// The MAC differs from the target's only in its last byte, so macLast 0x01 marks an entry as the
// target whatever its address.
ListedDevice Listed(const char* label, std::uint8_t macLast, V4 ip) {
    ListedDevice l;
    l.Label = label;
    const std::uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0x00, 0x00, macLast};
    std::memcpy(l.Mac, mac, 6);
    put(l.IpAddress, ip.a, ip.b, ip.c, ip.d);
    return l;
}

TEST(SettingsWarnings, QuestionsInOrder) {
    const V4 m24{255, 255, 255, 0};
    const V4 none{0, 0, 0, 0};
    // The target appears twice under its MAC (current and older address), and .22 is held by two
    // different devices; the cases expect one warning for .22 naming only the first holder, Lobby
    // display. Labels are shown as given, even when they are MAC text.
    const std::vector<ListedDevice> lan = {
        Listed("Entrance camera", 0x01, {10, 77, 0, 21}),  // the target itself
        Listed("Lobby display", 0x02, {10, 77, 0, 22}),
        Listed("00-1a-2b-00-00-03", 0x03, {10, 77, 0, 23}),
        Listed("Entrance camera", 0x01, {10, 77, 0, 30}),  // the target under an older address
        Listed("Second on .22", 0x04, {10, 77, 0, 22}),
    };
    // Neither record has an address, mask or gateway set; their cases expect no warning, so these
    // modes must not read the IPv4 fields.
    IP_SETTINGS dhcp;
    dhcp.Ipv4Mode = IPV4_DHCP;
    dhcp.ConfigFlags = CFG_DHCP;
    IP_SETTINGS autoMode;
    autoMode.Ipv4Mode = IPV4_AUTO;
    autoMode.ConfigFlags = CFG_AUTO;
    // Static IPv4 but IPv6 by DHCP: with FLAG_IPV6 and an empty prefix it still gets no warning.
    IP_SETTINGS v6Dhcp = Static({10, 77, 0, 40}, m24, none);
    v6Dhcp.ConfigFlags = CFG_IPV6_DHCP;
    // Each question ends with this suffix, leading blank included.
    const std::string anyway = " Send the settings anyway?";
    // kind and flags go to Target; prefix is the typed IPv6 prefix length text; an empty expected
    // list means no warning.
    struct Case {
        const char* name;
        IP_SETTINGS settings;
        std::uint8_t kind;
        std::uint8_t flags;
        std::string prefix;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"plain static", Static({10, 77, 0, 40}, m24, {10, 77, 0, 1}), KIND_B6, 0, "", {}},
        {"its own current address", Static({10, 77, 0, 21}, m24, none), KIND_B6, 0, "", {}},
        {"its own older address", Static({10, 77, 0, 30}, m24, none), KIND_B6, 0, "", {}},
        {"address of another device",
         Static({10, 77, 0, 22}, m24, none),
         KIND_B6,
         0,
         "",
         {"Lobby display already uses 10.77.0.22." + anyway}},
        {"address of an unnamed device",
         Static({10, 77, 0, 23}, m24, none),
         KIND_B4,
         0,
         "",
         {"00-1a-2b-00-00-03 already uses 10.77.0.23." + anyway}},
        {"network address",
         Static({10, 77, 0, 0}, m24, none),
         KIND_B6,
         0,
         "",
         {"10.77.0.0 is the network address of its subnet." + anyway}},
        {"broadcast address",
         Static({10, 77, 0, 255}, m24, none),
         KIND_B6,
         0,
         "",
         {"10.77.0.255 is the broadcast address of its subnet." + anyway}},
        {"broadcast of a /20",
         Static({10, 77, 15, 255}, {255, 255, 240, 0}, none),
         KIND_A,
         0,
         "",
         {"10.77.15.255 is the broadcast address of its subnet." + anyway}},
        {".0 inside a /16 is a host",
         Static({10, 77, 1, 0}, {255, 255, 0, 0}, none),
         KIND_B6,
         0,
         "",
         {}},
        {"/31 has no network address",
         Static({10, 77, 0, 40}, {255, 255, 255, 254}, none),
         KIND_B6,
         0,
         "",
         {}},
        {"/32 has no broadcast address",
         Static({10, 77, 0, 41}, {255, 255, 255, 255}, none),
         KIND_B6,
         0,
         "",
         {}},
        {"mask with a hole",
         Static({10, 77, 0, 40}, {255, 0, 255, 0}, none),
         KIND_B6,
         0,
         "",
         {"255.0.255.0 is not a valid subnet mask." + anyway}},
        {"mask 255.255.255.1",
         Static({10, 77, 0, 40}, {255, 255, 255, 1}, none),
         KIND_B6,
         0,
         "",
         {"255.255.255.1 is not a valid subnet mask." + anyway}},
        {"gateway in another subnet",
         Static({10, 77, 0, 40}, m24, {10, 77, 1, 1}),
         KIND_B6,
         0,
         "",
         {"The gateway 10.77.1.1 is not in the subnet of 10.77.0.40." + anyway}},
        {"gateway inside a wider subnet",
         Static({10, 77, 0, 40}, {255, 255, 0, 0}, {10, 77, 1, 1}),
         KIND_B6,
         0,
         "",
         {}},
        {"static IPv6, empty prefix",
         Static({10, 77, 0, 40}, m24, none),
         KIND_B6,
         FLAG_IPV6,
         "",
         {"The IPv6 prefix length is empty; it would be sent as 0." + anyway}},
        {"IPv6 by DHCP reads no prefix", v6Dhcp, KIND_B6, FLAG_IPV6, "", {}},
        {"static IPv6, letters",
         Static({10, 77, 0, 40}, m24, none),
         KIND_A,
         FLAG_IPV6,
         "ab",
         {"The IPv6 prefix length is not a number; it would be sent as 0." + anyway}},
        {"static IPv6, prefix 64", Static({10, 77, 0, 40}, m24, none), KIND_A, FLAG_IPV6, "64", {}},
        {"static IPv6, prefix 0 typed",
         Static({10, 77, 0, 40}, m24, none),
         KIND_A,
         FLAG_IPV6,
         "0",
         {}},
        {"no IPv6 on the device", Static({10, 77, 0, 40}, m24, none), KIND_B6, 0, "", {}},
        {"B4 never reads IPv6", Static({10, 77, 0, 40}, m24, none), KIND_B4, FLAG_IPV6, "", {}},
        {"DHCP reads no IPv4 fields", dhcp, KIND_B6, 0, "", {}},
        {"Auto reads no IPv4 fields", autoMode, KIND_B6, 0, "", {}},
        {"every question, in order",
         Static({10, 77, 0, 22}, {255, 255, 255, 4}, {10, 78, 0, 1}),
         KIND_B6,
         FLAG_IPV6,
         " ",
         {"Lobby display already uses 10.77.0.22." + anyway,
          "255.255.255.4 is not a valid subnet mask." + anyway,
          "The gateway 10.78.0.1 is not in the subnet of 10.77.0.22." + anyway,
          "The IPv6 prefix length is empty; it would be sent as 0." + anyway}},
        {"broadcast and gateway",
         Static({10, 77, 0, 255}, m24, {10, 77, 9, 1}),
         KIND_B6,
         0,
         "",
         {"10.77.0.255 is the broadcast address of its subnet." + anyway,
          "The gateway 10.77.9.1 is not in the subnet of 10.77.0.255." + anyway}},
    };
    // A fresh target is built per case; comparing whole vectors makes both the count and the order
    // of questions matter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SettingsWarnings(Target(c.kind, c.flags), c.settings, c.prefix, lan), c.expected);
    }
}

}  // namespace
}  // namespace netvane
