// The real interface list and the real IPv6 probe, inside a private network namespace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/Host.h"
#include "tests/support/NetNs.h"

namespace netvane {
namespace {

// EXPECT_EQ is used instead of ASSERT_EQ because the assert macros only work in void functions; on
// failure the test goes on with whatever was listed.
std::vector<AdapterRecord> Listed() {
    std::vector<AdapterRecord> listed;
    EXPECT_EQ(ListAdapters(listed), AdapterEnumResult::Ok);
    return listed;
}

// Inside a fresh namespace EnumerateAdapters reports loopback, while ListAdapters leaves it out
// and so returns nothing.
TEST(SystemAdaptersTest, OnlyLoopbackListsNothing) {
    ASSERT_TRUE(netvane::testing::InPrivateNetworkNamespace());
    std::vector<AdapterRecord> adapters;
    ASSERT_EQ(EnumerateAdapters(adapters), AdapterEnumResult::Ok);
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(adapters[0].name, "lo");
    EXPECT_EQ(adapters[0].ipText, "127.0.0.1");

    EXPECT_TRUE(Listed().empty());
}

TEST(SystemAdaptersTest, VethWithAnAddressIsListedWithItsMac) {
    netvane::testing::PeerNetwork net("10.77.1.1/24", "10.77.1.2/24");
    ASSERT_TRUE(net.Ok());
    // A second address on the same interface is not the one listed.
    ASSERT_EQ(netvane::testing::Run("ip addr add 10.77.9.1/24 dev " + net.LocalInterface()), 0);

    ASSERT_EQ(netvane::testing::Run("ip link set dev " + net.LocalInterface() +
                                    " address 02:1A:2B:3C:4D:5E"),
              0);

    const std::vector<AdapterRecord> listed = Listed();
    ASSERT_EQ(listed.size(), 1u);
    // The MAC is set with uppercase hex and colons, but it is expected back in lowercase with
    // dashes.
    EXPECT_EQ(FormatAdapterItem(listed[0].mac, listed[0].ipText),
              "MAC: 02-1a-2b-3c-4d-5e,   IP: 10.77.1.1");
    EXPECT_EQ(listed[0].name, net.LocalInterface());
}

TEST(SystemAdaptersTest, InterfacesComeInIndexOrderWithTheirLabelledAddresses) {
    netvane::testing::PeerNetwork first("10.77.2.1/24", "10.77.2.2/24");
    netvane::testing::PeerNetwork second("10.77.3.1/24", "10.77.3.2/24");
    ASSERT_TRUE(first.Ok());
    ASSERT_TRUE(second.Ok());
    // An address with a label shows up under the label's name in getifaddrs.
    ASSERT_EQ(netvane::testing::Run("ip addr flush dev " + first.LocalInterface() +
                                    " && ip addr add 10.77.2.1/24 dev " + first.LocalInterface() +
                                    " label " + first.LocalInterface() + ":7"),
              0);

    std::vector<AdapterRecord> adapters;
    ASSERT_EQ(EnumerateAdapters(adapters), AdapterEnumResult::Ok);
    std::vector<std::string> names, addresses;
    for (const AdapterRecord& a : adapters) {
        names.push_back(a.name);
        addresses.push_back(a.ipText);
    }
    // Expected in interface index order: loopback first, then the two veths in the order they were
    // made.
    EXPECT_EQ(names,
              (std::vector<std::string>{"lo", first.LocalInterface(), second.LocalInterface()}));
    EXPECT_EQ(addresses, (std::vector<std::string>{"127.0.0.1", "10.77.2.1", "10.77.3.1"}));
}

// No override is set here, so the real probe runs in the private namespace.
TEST(SystemAdaptersTest, Ipv6UnspecifiedAddressResolves) {
    EXPECT_TRUE(ProbeIPv6());
}

}  // namespace
}  // namespace netvane
