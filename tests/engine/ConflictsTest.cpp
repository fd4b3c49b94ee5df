// The marks of the listed devices (shared address, this computer's address, outside the
// subnet), their texts, and the addresses no device should be given.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Conflicts.h"
#include "engine/SettingsWarnings.h"

namespace netvane {
namespace {

// Packs four octets into one 32-bit value with the first octet in the top byte, so Ip(10, 0, 0, 1)
// is 0x0A000001 and numeric order follows address order.
std::uint32_t Ip(int a, int b, int c, int d) {
    return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) |
           std::uint32_t(d);
}

// Builds a zeroed record whose MAC differs from the others only in its last byte, so records with
// distinct macLast values never match by MAC; UnpackIpv4 writes the packed address into the
// record's four address bytes.
DEVICE_INFO Device(int macLast, std::uint32_t ip) {
    DEVICE_INFO d;
    std::memset(&d, 0, sizeof d);
    const std::uint8_t mac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(macLast)};
    std::memcpy(d.Mac, mac, 6);
    UnpackIpv4(ip, d.IpAddress);
    return d;
}

// A device's marks in short: "shared 2", "host", "outside", joined by ", "; "" for none.
std::string Marks(const DeviceConflicts& c) {
    std::string s;
    // The separator goes in only when s already holds a mark, so one mark has no leading ", " and
    // all three give "shared 2, host, outside".
    auto add = [&s](const std::string& m) { s += (s.empty() ? "" : ", ") + m; };
    if (c.SharedWith > 0)
        add("shared " + std::to_string(c.SharedWith));
    if (c.HostAddress)
        add("host");
    if (c.OutsideSubnet)
        add("outside");
    return s;
}

const AdapterAddresses kVnet0 = AdapterAddressesFrom("vnet0", "10.0.0.1", {"10.0.0.1/24"});

TEST(Conflicts, EachDeviceIsMarked) {
    const AdapterAddresses twoSubnets =
        AdapterAddressesFrom("eth1", "10.0.0.1", {"10.0.0.1/24", "192.168.7.2/16"});
    struct Case {
        const char* name;
        AdapterAddresses adapter;
        std::vector<std::uint32_t> ips;
        std::vector<std::string> marks;
    } cases[] = {
        {"distinct addresses on the subnet", kVnet0, {Ip(10, 0, 0, 5), Ip(10, 0, 0, 6)}, {"", ""}},
        {"ten devices on one factory address", kVnet0,
         std::vector<std::uint32_t>(10, Ip(10, 0, 0, 100)),
         std::vector<std::string>(10, "shared 9")},
        {"two pairs and a single one",
         kVnet0,
         {Ip(10, 0, 0, 7), Ip(10, 0, 0, 8), Ip(10, 0, 0, 7), Ip(10, 0, 0, 9), Ip(10, 0, 0, 8)},
         {"shared 1", "shared 1", "shared 1", "", "shared 1"}},
        {"this computer's address", kVnet0, {Ip(10, 0, 0, 1)}, {"host"}},
        {"outside the subnet, on both sides of it",
         kVnet0,
         {Ip(10, 0, 1, 5), Ip(9, 255, 255, 255), Ip(10, 0, 0, 255), Ip(10, 0, 0, 0)},
         {"outside", "outside", "", ""}},
        {"shared and outside",
         kVnet0,
         {Ip(192, 168, 0, 10), Ip(192, 168, 0, 10)},
         {"shared 1, outside", "shared 1, outside"}},
        {"shared with this computer's address",
         kVnet0,
         {Ip(10, 0, 0, 1), Ip(10, 0, 0, 1)},
         {"shared 1, host", "shared 1, host"}},
        {"devices without an address share none",
         kVnet0,
         {Ip(0, 0, 0, 0), Ip(0, 0, 0, 0)},
         {"outside", "outside"}},
        {"a second address of the adapter and its subnet",
         twoSubnets,
         {Ip(192, 168, 7, 2), Ip(192, 168, 200, 1), Ip(10, 0, 0, 9), Ip(172, 16, 0, 1)},
         {"host", "", "", "outside"}},
        {"an adapter of a /32 has no neighbours",
         AdapterAddressesFrom("ppp0", "10.9.9.9", {"10.9.9.9/32"}),
         {Ip(10, 9, 9, 10)},
         {"outside"}},
        {"an unknown adapter marks shared addresses only",
         AdapterAddresses{},
         {Ip(10, 0, 0, 1), Ip(10, 0, 0, 1), Ip(172, 16, 0, 1)},
         {"shared 1", "shared 1", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DEVICE_INFO> devices;
        // Devices are numbered from 1 in the MAC, so no two records share a MAC and any shared
        // mark comes from the addresses alone.
        for (std::size_t i = 0; i < c.ips.size(); ++i)
            devices.push_back(Device(static_cast<int>(i + 1), c.ips[i]));
        // FindConflicts takes the array and its count and gives one result per device in input
        // order; the element-wise comparison of mark texts below depends on that order.
        const std::vector<DeviceConflicts> found =
            FindConflicts(devices.data(), static_cast<int>(devices.size()), c.adapter);
        std::vector<std::string> marks;
        for (const DeviceConflicts& m : found)
            marks.push_back(Marks(m));
        EXPECT_EQ(c.marks, marks);
    }
}

TEST(Conflicts, TextsAndNames) {
    // ConflictTexts gives one sentence per set mark, in the fixed order shared, host, outside,
    // naming the adapter's interface or subnet where it applies. ConflictNames gives the matching
    // short names in the same order. "device" is singular only for a count of 1.
    struct Case {
        const char* name;
        std::uint32_t ip;
        // Initialised as {SharedWith, HostAddress, OutsideSubnet}, as the "all three in order"
        // case shows.
        DeviceConflicts marks;
        std::vector<std::string> texts;
        std::vector<std::string> names;
    } cases[] = {
        {"none", Ip(10, 0, 0, 5), {}, {}, {}},
        {"one other device",
         Ip(10, 0, 0, 100),
         {1, false, false},
         {"10.0.0.100 is also used by 1 other device in this list."},
         {"shared-address"}},
        {"nine other devices",
         Ip(10, 0, 0, 100),
         {9, false, false},
         {"10.0.0.100 is also used by 9 other devices in this list."},
         {"shared-address"}},
        {"this computer's address",
         Ip(10, 0, 0, 1),
         {0, true, false},
         {"10.0.0.1 is this computer's own address on vnet0."},
         {"host-address"}},
        {"outside",
         Ip(192, 168, 1, 20),
         {0, false, true},
         {"192.168.1.20 is outside this adapter's subnet (10.0.0.0/24); its web page cannot be "
          "opened from here."},
         {"outside-subnet"}},
        {"all three in order",
         Ip(10, 0, 0, 1),
         {2, true, true},
         {"10.0.0.1 is also used by 2 other devices in this list.",
          "10.0.0.1 is this computer's own address on vnet0.",
          "10.0.0.1 is outside this adapter's subnet (10.0.0.0/24); its web page cannot be "
          "opened from here."},
         {"shared-address", "host-address", "outside-subnet"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.texts, ConflictTexts(c.ip, c.marks, kVnet0));
        EXPECT_EQ(c.names, ConflictNames(c.marks));
        // Any() agrees with whether ConflictNames is empty, so it is true exactly when some mark
        // is set.
        EXPECT_EQ(!c.names.empty(), c.marks.Any());
    }
    // The summary is empty for a count of 0 and otherwise begins with a space.
    EXPECT_EQ("", SharedAddressesText(0));
    EXPECT_EQ(" 10 devices share an address.", SharedAddressesText(10));
    const std::vector<DeviceConflicts> list = {
        {1, false, false}, {0, true, false}, {1, false, true}};
    // Two records with SharedWith 1 give 2; the host and outside marks on the other records add
    // nothing.
    EXPECT_EQ(2, DevicesSharingAnAddress(list));
}

TEST(Conflicts, AdapterAddressesFromTheAdapterList) {
    // AdapterAddressesFrom takes the interface name, the shown address and the adapter's CIDR
    // texts. It lists the shown address first, with the prefix found for it, or 32 when no text
    // gives one. Texts with a prefix above 32, no address or an empty prefix are dropped, and an
    // empty shown address gives an empty list.
    struct Case {
        const char* name;
        std::string ipText;
        std::vector<std::string> ipv4;
        std::vector<std::pair<std::uint32_t, int>> expected;
    } cases[] = {
        {"one address", "10.42.0.1", {"10.42.0.1/24"}, {{Ip(10, 42, 0, 1), 24}}},
        {"the shown address first",
         "10.42.0.1",
         {"172.16.0.1/12", "10.42.0.1/24"},
         {{Ip(10, 42, 0, 1), 24}, {Ip(172, 16, 0, 1), 12}}},
        {"no prefix known", "10.42.0.1", {}, {{Ip(10, 42, 0, 1), 32}}},
        {"texts that are no address are left out",
         "10.42.0.1",
         {"10.42.0.1/33", "x/8", "10.42.0.1/24", "10.1.0.1/"},
         {{Ip(10, 42, 0, 1), 24}}},
        {"no address", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AdapterAddresses a = AdapterAddressesFrom("eth0", c.ipText, c.ipv4);
        EXPECT_EQ("eth0", a.Interface);
        std::vector<std::pair<std::uint32_t, int>> got;
        for (const InterfaceAddress& i : a.Ipv4)
            got.emplace_back(i.Address, i.Prefix);
        EXPECT_EQ(c.expected, got);
    }
}

// Addresses no device should take: asked about in the window, refused by the command line
// without --force.
TEST(Conflicts, UnusableAddresses) {
    struct Case {
        const char* name;
        std::uint32_t ip;
        std::vector<std::string> slips;
    } cases[] = {
        {"ordinary", Ip(10, 0, 0, 9), {}},
        {"this computer's own",
         Ip(10, 0, 0, 1),
         {"10.0.0.1 is this computer's own address on vnet0."}},
        {"loopback",
         Ip(127, 0, 0, 1),
         {"127.0.0.1 is a loopback address: it never leaves the device."}},
        {"loopback, last",
         Ip(127, 255, 255, 254),
         {"127.255.255.254 is a loopback address: it never leaves the device."}},
        {"multicast, first",
         Ip(224, 0, 0, 1),
         {"224.0.0.1 is a multicast address: it names a group, not a device."}},
        {"multicast, last",
         Ip(239, 255, 255, 255),
         {"239.255.255.255 is a multicast address: it names a group, not a device."}},
        {"just outside multicast", Ip(240, 0, 0, 1), {}},
        {"just below multicast", Ip(223, 255, 255, 255), {}},
        {"unspecified", 0, {"0.0.0.0 is the unspecified address: it names no device."}},
        {"limited broadcast",
         0xFFFFFFFFu,
         {"255.255.255.255 is the limited broadcast address: it names no device."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.slips, UnusableAddressSlips(c.ip, kVnet0));
    }
    // AddressInUseText takes the other host's MAC as ready text. AddressInUseQuestion takes six
    // bytes, writes them as lower-case hex joined by hyphens and appends the question.
    EXPECT_EQ("10.0.0.9 is in use by another host (02-00-5e-00-00-09).",
              AddressInUseText(Ip(10, 0, 0, 9), "02-00-5e-00-00-09"));
    const std::uint8_t mac[6] = {0x00, 0x40, 0x8c, 0x00, 0x00, 0x03};
    EXPECT_EQ("10.0.0.9 is in use by another host (00-40-8c-00-00-03). Send the settings anyway?",
              AddressInUseQuestion(Ip(10, 0, 0, 9), mac));
}

// The network is asked only about a fixed address that is new to the device, on the adapter's
// subnet and not the adapter's own.
TEST(Conflicts, WhichAddressesAreAskedOfTheNetwork) {
    const DEVICE_INFO device = Device(0x21, Ip(10, 0, 0, 21));
    struct Case {
        const char* name;
        std::uint8_t mode;
        std::uint32_t ip;
        bool asked;
    } cases[] = {
        {"a new address on the subnet", IPV4_STATIC, Ip(10, 0, 0, 60), true},
        {"the device's own address", IPV4_STATIC, Ip(10, 0, 0, 21), false},
        {"outside the subnet", IPV4_STATIC, Ip(10, 0, 1, 60), false},
        {"this computer's address", IPV4_STATIC, Ip(10, 0, 0, 1), false},
        {"the subnet's broadcast address", IPV4_STATIC, Ip(10, 0, 0, 255), true},
        {"DHCP", IPV4_DHCP, Ip(10, 0, 0, 60), false},
        {"Auto", IPV4_AUTO, Ip(10, 0, 0, 60), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IP_SETTINGS s;
        s.Ipv4Mode = c.mode;
        UnpackIpv4(c.ip, s.IpAddress);
        EXPECT_EQ(c.asked, NeedsNeighbourCheck(device, s, kVnet0));
    }
    IP_SETTINGS s;
    s.Ipv4Mode = IPV4_STATIC;
    UnpackIpv4(Ip(10, 0, 0, 60), s.IpAddress);
    // With no adapter addresses there is no subnet to test against, so even a new fixed address is
    // not checked.
    EXPECT_FALSE(NeedsNeighbourCheck(device, s, AdapterAddresses{}));  // no subnet known
}

// The window asks these after the questions that were there before them.
TEST(Conflicts, UnusableAddressesComeLastAmongTheSlips) {
    const DEVICE_INFO target = Device(0x21, Ip(10, 0, 0, 21));
    IP_SETTINGS s;
    s.Ipv4Mode = IPV4_STATIC;
    UnpackIpv4(Ip(10, 0, 0, 1), s.IpAddress);
    UnpackIpv4(Ip(255, 255, 255, 0), s.SubnetMask);
    UnpackIpv4(Ip(10, 1, 0, 254), s.Gateway);
    std::vector<ListedDevice> listed(1);
    listed[0].Label = "gateway box";
    listed[0].Mac[5] = 0x99;
    UnpackIpv4(Ip(10, 0, 0, 1), listed[0].IpAddress);
    // SettingsWarnings turns each slip into a question ending "Send the settings anyway?". The
    // listed-device clash and the gateway question come first, and the adapter-based slip for this
    // computer's own address comes last.
    EXPECT_EQ((std::vector<std::string>{
                  "gateway box already uses 10.0.0.1. Send the settings anyway?",
                  "The gateway 10.1.0.254 is not in the subnet of 10.0.0.1. Send the settings "
                  "anyway?",
                  "10.0.0.1 is this computer's own address on vnet0. Send the settings anyway?"}),
              SettingsWarnings(target, s, "", listed, kVnet0));
    // Without the adapter only what needs none is asked.
    UnpackIpv4(Ip(127, 0, 0, 2), s.IpAddress);
    // A zero gateway and a loopback address leave one slip. This SettingsSlips call passes no
    // adapter, yet the loopback slip, which needs none, is still given, and without the question
    // ending.
    UnpackIpv4(0, s.Gateway);
    EXPECT_EQ(
        (std::vector<std::string>{"127.0.0.2 is a loopback address: it never leaves the device."}),
        SettingsSlips(target, s, "", {}));
    // Not in DHCP mode.
    s.Ipv4Mode = IPV4_DHCP;
    // In DHCP mode no slip is given, even with the adapter passed.
    EXPECT_TRUE(SettingsSlips(target, s, "", {}, kVnet0).empty());
}

}  // namespace
}  // namespace netvane
