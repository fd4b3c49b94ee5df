// Addresses from a pool: which listed device gets which address, which are left out and why, and
// the settings each device is sent for its address.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/AddressPool.h"
#include "engine/SettingsCheck.h"
#include "engine/Text.h"

namespace netvane {
namespace {

// Packs four octets into a host-order value with the first octet in the top byte, so Ip(10, 0, 0,
// 100) is 0x0A000064; each argument is expected in 0-255.
std::uint32_t Ip(int a, int b, int c, int d) {
    return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) |
           std::uint32_t(d);
}

// Builds a zeroed device so that fields not set here (DhcpEnabled, Flags, the IPv6 address) start
// at 0; the MAC differs only in its last byte, so two devices made with the same macLast are
// identical.
DEVICE_INFO Device(int macLast, std::uint32_t ip, bool locked = false) {
    DEVICE_INFO d;
    std::memset(&d, 0, sizeof d);
    const std::uint8_t mac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(macLast)};
    std::memcpy(d.Mac, mac, 6);
    UnpackIpv4(ip, d.IpAddress);
    UnpackIpv4(Ip(255, 255, 255, 0), d.SubnetMask);
    d.Kind = KIND_B6;
    d.Locked = locked ? 1 : 0;
    return d;
}

// Lists the indices 0 to n-1, which chooses every device in list order; All(0) is empty.
std::vector<int> All(std::size_t n) {
    std::vector<int> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = int(i);
    return v;
}

// Each choice as the address it gets, or "-" and the text of why it is left out.
std::vector<std::string> Texts(const std::vector<PoolChoice>& plan, const PoolSettings& pool) {
    std::vector<std::string> out;
    for (const PoolChoice& c : plan)
        out.push_back(c.Reason == LeftOut::No ? DottedQuad(c.Address)
                                              : "- " + LeftOutText(c.Reason, pool));
    return out;
}

std::vector<std::string> Range(int from, int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i)
        v.push_back(DottedQuad(Ip(10, 0, 0, from + i)));
    return v;
}

const AdapterAddresses kVnet0 = AdapterAddressesFrom("vnet0", "10.0.0.1", {"10.0.0.1/24"});
const PoolSettings kPool100{Ip(10, 0, 0, 100), Ip(255, 255, 255, 0), 0, 0, 0};

TEST(AddressPool, GivesEachChosenDeviceAnAddress) {
    const std::uint32_t factory = Ip(192, 168, 0, 10);
    struct Case {
        const char* name;
        std::vector<DEVICE_INFO> devices;
        // Indices into devices in the order the choices are made; they need not be sorted or cover
        // every device, so {2, 0} gives device 2 the first free address.
        std::vector<int> chosen;
        PoolSettings pool;
        // Addresses found in use elsewhere: the planner skips them, and a device whose own address
        // is listed here does not keep it.
        std::set<std::uint32_t> inUse;
        std::vector<std::string> expected;
    } cases[] = {
        {"ten devices on one factory address",
         std::vector<DEVICE_INFO>(10, Device(1, factory)),
         All(10),
         kPool100,
         {},
         Range(100, 10)},
        {"skips other listed devices, the adapter and addresses in use",
         {Device(1, factory), Device(2, factory), Device(3, Ip(10, 0, 0, 3)),
          Device(4, Ip(10, 0, 0, 5))},
         {0, 1},
         {Ip(10, 0, 0, 1), Ip(255, 255, 255, 0), 0, 0, 0},
         {Ip(10, 0, 0, 2), Ip(10, 0, 0, 4)},
         {"10.0.0.6", "10.0.0.7"}},
        {"the chosen ones in the order given",
         {Device(1, factory), Device(2, factory), Device(3, factory)},
         {2, 0},
         kPool100,
         {},
         {"10.0.0.100", "10.0.0.101"}},
        {"a device keeps its own address when no other shows it",
         {Device(1, Ip(10, 0, 0, 101)), Device(2, Ip(10, 0, 0, 100)), Device(3, factory)},
         All(3),
         kPool100,
         {},
         {"10.0.0.101", "10.0.0.100", "10.0.0.102"}},
        {"a device keeps its own address above free ones",
         {Device(1, factory), Device(2, Ip(10, 0, 0, 103)), Device(3, factory)},
         All(3),
         kPool100,
         {},
         {"10.0.0.100", "10.0.0.103", "10.0.0.101"}},
        {"an address two listed devices show goes to neither",
         {Device(1, Ip(10, 0, 0, 100)), Device(2, Ip(10, 0, 0, 100))},
         All(2),
         kPool100,
         {},
         {"10.0.0.101", "10.0.0.102"}},
        {"a device's own address found in use is not kept",
         {Device(1, Ip(10, 0, 0, 100))},
         All(1),
         kPool100,
         {Ip(10, 0, 0, 100)},
         {"10.0.0.101"}},
        {"network address skipped, broadcast address ends the pool",
         std::vector<DEVICE_INFO>(3, Device(1, factory)),
         All(3),
         {Ip(10, 0, 1, 0), Ip(255, 255, 255, 252), 0, 0, 0},
         {},
         {"10.0.1.1", "10.0.1.2", "- no free address left in 10.0.1.0/30"}},
        {"locked left out, the others go on",
         {Device(1, factory, true), Device(2, factory), Device(3, factory, true)},
         All(3),
         kPool100,
         {},
         {"- locked", "10.0.0.100", "- locked"}},
        {"a gateway no device takes",
         {Device(1, factory), Device(2, factory)},
         All(2),
         {Ip(10, 0, 0, 100), Ip(255, 255, 255, 0), Ip(255, 255, 255, 255), 0, 0},
         {},
         {"- cannot take a fixed address", "- cannot take a fixed address"}},
        {"when the pool runs out a later device still keeps its own address",
         {Device(1, factory), Device(2, factory), Device(3, factory), Device(4, Ip(10, 0, 0, 253)),
          Device(5, factory)},
         All(5),
         {Ip(10, 0, 0, 252), Ip(255, 255, 255, 0), 0, 0, 0},
         {},
         {"10.0.0.252", "10.0.0.254", "- no free address left in 10.0.0.0/24", "10.0.0.253",
          "- no free address left in 10.0.0.0/24"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PoolChoice> plan = PlanPoolAddresses(
            c.devices.data(), int(c.devices.size()), c.chosen, c.pool, kVnet0, c.inUse);
        // Checked first so that plan[i] and c.chosen[i] below stay in range.
        ASSERT_EQ(plan.size(), c.chosen.size());
        for (std::size_t i = 0; i < plan.size(); ++i)
            EXPECT_EQ(plan[i].Index, c.chosen[i]);
        EXPECT_EQ(Texts(plan, c.pool), c.expected);
    }
}

// Once the devices have their addresses, the same pool in any list order gives the same plan,
// also before the address that a host held has been asked about again.
TEST(AddressPool, SecondRunGivesTheSamePlan) {
    std::vector<DEVICE_INFO> devices(10, Device(1, Ip(192, 168, 0, 10)));
    // Distinct last MAC bytes 0-9 keep the devices apart once the list is reversed.
    for (int i = 0; i < 10; ++i)
        devices[std::size_t(i)].Mac[5] = std::uint8_t(i);
    const std::vector<PoolChoice> first =
        PlanPoolAddresses(devices.data(), 10, All(10), kPool100, kVnet0, {Ip(10, 0, 0, 102)});
    EXPECT_EQ(Ip(10, 0, 0, 110), first.back().Address);
    // Writes each planned address into its device, as though every device had accepted it.
    for (const PoolChoice& c : first)
        UnpackIpv4(c.Address, devices[std::size_t(c.Index)].IpAddress);
    // After reversing, the indices in the second plan refer to the reversed list, so each address
    // is checked against the device at c.Index.
    std::reverse(devices.begin(), devices.end());
    const std::vector<PoolChoice> second =
        PlanPoolAddresses(devices.data(), 10, All(10), kPool100, kVnet0, {});
    for (const PoolChoice& c : second) {
        SCOPED_TRACE(c.Index);
        EXPECT_EQ(c.Reason, LeftOut::No);
        EXPECT_EQ(c.Address, PackIpv4(devices[std::size_t(c.Index)].IpAddress));
    }
}

// The settings are what the panel sends after "Use the following IP address:" with the pool's
// values typed in; the device, listed again with them, shows them.
TEST(AddressPool, DeviceSettingsAreThePanels) {
    const PoolSettings pool{Ip(10, 0, 0, 100), Ip(255, 255, 0, 0), Ip(10, 0, 0, 1),
                            Ip(10, 0, 0, 53), 0};
    DEVICE_INFO b4 = Device(1, Ip(192, 168, 0, 10));
    b4.Kind = KIND_B4;
    b4.DhcpEnabled = 1;
    DEVICE_INFO dhcpEverywhere = Device(2, Ip(192, 168, 0, 10));
    dhcpEverywhere.DhcpEnabled = 1;
    // Every automatic setting is on; the expected flags keep IPv6 by DHCP and automatic IPv6 DNS,
    // while IPv4 DNS becomes the pool's fixed server.
    dhcpEverywhere.Flags = FLAG_IPV4_DNS_AUTO | FLAG_IPV6 | FLAG_IPV6_DHCP | FLAG_IPV6_DNS_AUTO;
    DEVICE_INFO ipv6Fixed = Device(3, Ip(192, 168, 0, 10));
    ipv6Fixed.Kind = KIND_A;
    ipv6Fixed.Flags = FLAG_IPV6;
    // A second DNS server is set so that the expected Dns2 of 0 shows it is dropped.
    UnpackIpv4(Ip(8, 8, 8, 8), ipv6Fixed.Dns2);
    ipv6Fixed.Ipv6Address[0] = 0xfd;
    ipv6Fixed.Ipv6Address[15] = 7;
    ipv6Fixed.Ipv6PrefixLength = 64;
    struct Case {
        const char* name;
        DEVICE_INFO device;
        std::uint8_t flags;
        // Whether Dns1 is expected to be the pool's server; the KIND_B4 device gets 0 although the
        // pool has one.
        bool dns;
    } cases[] = {
        {"IPv4 settings only", b4, 0, false},
        {"DHCP for everything: manual DNS, IPv6 by DHCP stays", dhcpEverywhere,
         CFG_IPV6_DHCP | CFG_IPV6_DNS_AUTO, true},
        {"a fixed IPv6 address stays, the alternate DNS server goes", ipv6Fixed, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IP_SETTINGS s = PoolDeviceSettings(c.device, Ip(10, 0, 0, 107), pool);
        EXPECT_EQ(s.Ipv4Mode, IPV4_STATIC);
        EXPECT_EQ(s.ConfigFlags, c.flags);
        EXPECT_EQ(PackIpv4(s.IpAddress), Ip(10, 0, 0, 107));
        EXPECT_EQ(PackIpv4(s.SubnetMask), pool.Mask);
        EXPECT_EQ(PackIpv4(s.Gateway), pool.Gateway);
        EXPECT_EQ(PackIpv4(s.Dns1), c.dns ? pool.Dns1 : 0u);
        EXPECT_EQ(PackIpv4(s.Dns2), 0u);
        EXPECT_EQ(std::memcmp(s.Ipv6Address, c.device.Ipv6Address, 16), 0);
        EXPECT_EQ(s.Ipv6PrefixLength, c.device.Ipv6PrefixLength);
        const DEVICE_INFO after = DeviceWithSettings(c.device, s);
        EXPECT_TRUE(DeviceShowsSettings(after, s));
        EXPECT_FALSE(DeviceShowsSettings(c.device, s));
    }
}

}  // namespace
}  // namespace netvane
