// assign without the network: its arguments, the pool on the adapter, which devices it takes,
// and the plan rows it applies (the panel's bytes, and a plan that reads back the same).
#include <gtest/gtest.h>

#include <QCommandLineParser>

#include <cstring>
#include <string>
#include <vector>

#include "cli/Assign.h"
#include "cli/CommandSupport.h"
#include "cli/Plan.h"
#include "cli/Request.h"
#include "engine/AddressPool.h"

namespace netvane::cli {
namespace {

// Packs four octets into one value with the first octet in the top byte, the form the requests and
// pools are compared in: Ip(10, 0, 0, 100) is 0x0A000064.
std::uint32_t Ip(int a, int b, int c, int d) {
    return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) |
           std::uint32_t(d);
}

DEVICE_INFO Device(int macLast, std::uint32_t ip, const char* model = "NV-B4") {
    DEVICE_INFO d;
    // Zeroing first is what ends the model text, since the copy below writes only its characters;
    // it also leaves gateway, DNS, flags and DHCP at zero for the tests that rely on them.
    std::memset(&d, 0, sizeof d);
    // Only the last MAC byte varies, so the tests and their traces name a device by it, as Mac[5]
    // does in the plan test.
    const std::uint8_t mac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(macLast)};
    std::memcpy(d.Mac, mac, 6);
    UnpackIpv4(ip, d.IpAddress);
    UnpackIpv4(Ip(255, 255, 255, 0), d.SubnetMask);
    std::memcpy(d.Model, model, std::strlen(model));
    d.Kind = KIND_B6;
    return d;
}

// `assign ARGS` read as far as the request: "" or the message that refuses it.
std::string Read(const QStringList& args, AssignRequest& r) {
    // The parser knows only the options of the assign command, so an option of another command
    // fails here as unknown.
    QCommandLineParser p;
    p.addOptions(assignCommand().Options);
    // QCommandLineParser::parse takes the first element as the program name, so one is put in
    // front of the arguments; a parse failure returns the parser's own text as the refusal.
    if (!p.parse(QStringList{"netvane-cli"} + args))
        return p.errorText().toStdString();
    // What the parser accepted is checked by readAssignRequest, which fills r and returns "" or
    // its refusal, so Read gives one string for both kinds of failure.
    return readAssignRequest(p, p.positionalArguments(), r);
}

const AdapterAddresses kVnet0 = AdapterAddressesFrom("vnet0", "10.0.0.1", {"10.0.0.1/24"});

TEST(Assign, ArgumentsThatAreRefused) {
    struct Case {
        QStringList args;
        std::string message;
    } cases[] = {
        {{}, "assign: give the first address of the pool"},
        {{"10.0.0"}, "assign: '10.0.0' is not an IPv4 address"},
        {{"0.0.0.0"}, "assign: 0.0.0.0 is no address for a device"},
        {{"127.0.0.5"}, "assign: 127.0.0.5 is no address for a device"},
        {{"224.0.0.5"}, "assign: 224.0.0.5 is no address for a device"},
        {{"10.0.0.100", "--mask", "255.0.255.0"}, "--mask: '255.0.255.0' is not a subnet mask"},
        {{"10.0.0.100", "--mask", "0.0.0.0"}, "--mask: '0.0.0.0' is not a subnet mask"},
        {{"10.0.0.255", "--mask", "255.255.255.0"},
         "assign: 10.0.0.255 is the broadcast address of 10.0.0.0/24"},
        {{"10.0.4.0", "--mask", "255.255.252.0"},
         "assign: 10.0.4.0 is the network address of 10.0.4.0/22"},
        {{"10.0.0.100", "--gateway", "10.0.0.x"}, "--gateway: '10.0.0.x' is not an IPv4 address"},
        {{"10.0.0.100", "--dns", "10.0.0.53,10.0.0.54,10.0.0.55"},
         "assign: at most two DNS servers (--dns A,B)"},
        {{"10.0.0.100", "--dns", "10.0.0.53,"}, "--dns: '' is not an IPv4 address"},
        {{"10.0.0.100", "--only-shared", "02:00:00:00:00:01"},
         "assign: choose the devices by one of --only-shared, --model or MACs"},
        {{"10.0.0.100", "--only-shared", "--model", "NV-*"},
         "assign: choose the devices by one of --only-shared, --model or MACs"},
        {{"10.0.0.100", "02:00:00:00:00:0g"}, "assign: '02:00:00:00:00:0g' is not a MAC address"},
        {{"10.0.0.100", "02:00:00:00:00:0A", "02-00-00-00-00-0a"},
         "assign: 02:00:00:00:00:0a is given twice"},
        {{"10.0.0.100", "--plan-only", "--json"},
         "assign: --plan-only sends nothing: it goes without --json, --dry-run and "
         "--restart-wait"},
    };
    // Each case starts from a new request so a field set by one case cannot satisfy the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        AssignRequest r;
        EXPECT_EQ(c.message, Read(c.args, r));
    }
}

TEST(Assign, ArgumentsThatAreTaken) {
    AssignRequest r;
    // The three MACs come in the three spellings readAssignRequest accepts, twelve bare hex
    // digits, dashes and colons, and are kept in the order given, so Macs[0] is the one ending in
    // 03.
    ASSERT_EQ("", Read({"10.0.0.100", "--gateway", "10.0.0.254", "--dns", "10.0.0.53,10.0.0.54",
                        "020000000003", "02-00-00-00-00-01", "02:00:00:00:00:02", "--plan-only"},
                       r));
    EXPECT_EQ(Ip(10, 0, 0, 100), r.First);
    // No --mask was given, so Mask reads false here; the subnet is taken from the adapter later,
    // in poolFor.
    EXPECT_FALSE(r.Mask);
    EXPECT_EQ(Ip(10, 0, 0, 254), r.Gateway);
    // Dns records that --dns was given at all, apart from the server values.
    EXPECT_TRUE(r.Dns);
    EXPECT_EQ(Ip(10, 0, 0, 53), r.Dns1);
    EXPECT_EQ(Ip(10, 0, 0, 54), r.Dns2);
    EXPECT_EQ(AssignRequest::Selection::Macs, r.Select);
    ASSERT_EQ(3u, r.Macs.size());
    EXPECT_EQ(3, r.Macs[0][5]);
    EXPECT_EQ(1, r.Macs[1][5]);
    EXPECT_TRUE(r.PlanOnly);

    // --only-shared alone is a selection of its own; with one DNS server Dns2 stays zero.
    AssignRequest shared;
    ASSERT_EQ("", Read({"10.0.0.100", "--only-shared", "--dns", "10.0.0.53"}, shared));
    EXPECT_EQ(AssignRequest::Selection::Shared, shared.Select);
    EXPECT_EQ(Ip(10, 0, 0, 53), shared.Dns1);
    EXPECT_FALSE(shared.Dns2);
}

TEST(Assign, ThePoolOnTheAdapter) {
    struct Case {
        QStringList args;
        std::string message;
        std::uint32_t mask;
    } cases[] = {
        {{"10.0.0.100"}, "", Ip(255, 255, 255, 0)},
        {{"10.0.1.100"},
         "assign: 10.0.1.100 is outside the subnet of vnet0 (10.0.0.0/24); --mask gives the "
         "subnet of the new addresses",
         0},
        {{"10.0.0.255"}, "assign: 10.0.0.255 is the broadcast address of 10.0.0.0/24", 0},
        {{"10.0.1.100", "--mask", "255.255.0.0"}, "", Ip(255, 255, 0, 0)},
        {{"192.168.7.10", "--mask", "255.255.255.0"}, "", Ip(255, 255, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        AssignRequest r;
        // Every case must read cleanly, so each refusal below comes from poolFor alone.
        ASSERT_EQ("", Read(c.args, r));
        PoolSettings pool;
        EXPECT_EQ(c.message, poolFor(r, kVnet0, pool));
        // The pool is compared only when poolFor accepted; after a refusal its contents are not
        // relied on.
        if (c.message.empty()) {
            EXPECT_EQ(r.First, pool.First);
            EXPECT_EQ(c.mask, pool.Mask);
        }
    }
    // An adapter with no IPv4 address gives no subnet to fall back on, so a first address without
    // --mask is refused.
    AssignRequest r;
    ASSERT_EQ("", Read({"10.0.0.100"}, r));
    PoolSettings pool;
    EXPECT_EQ("assign: the adapter has no IPv4 address; --mask gives the subnet",
              poolFor(r, AdapterAddresses{"vnet0", {}}, pool));
}

TEST(Assign, TheDevicesTaken) {
    const std::vector<DEVICE_INFO> devices = {
        Device(1, Ip(192, 168, 0, 10), "NV-CAM6"), Device(2, Ip(10, 0, 0, 7), "NV-B4"),
        Device(3, Ip(192, 168, 0, 10), "nv-cam6 pro"), Device(4, Ip(10, 0, 0, 8), "Other")};
    struct Case {
        QStringList args;
        std::vector<int> chosen;
        std::vector<std::string> missing;
    } cases[] = {
        {{"10.0.0.100"}, {0, 1, 2, 3}, {}},
        {{"10.0.0.100", "--only-shared"}, {0, 2}, {}},
        {{"10.0.0.100", "--model", "nv-cam*"}, {0, 2}, {}},
        {{"10.0.0.100", "--model", "NV-[BC]?"}, {1}, {}},
        {{"10.0.0.100", "--model", "NV"}, {}, {}},
        {{"10.0.0.100", "02-00-00-00-00-04", "02:00:00:00:00:09", "020000000001"},
         {3, 0},
         {"02:00:00:00:00:09"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        AssignRequest r;
        ASSERT_EQ("", Read(c.args, r));
        std::vector<std::string> missing;
        // chooseDevices returns indices into devices, so {3, 0} means the device named Other
        // first, then the NV-CAM6.
        EXPECT_EQ(c.chosen, chooseDevices(devices, r, kVnet0, missing));
        EXPECT_EQ(c.missing, missing);
    }
}

// The row a device is sent is the request of `set --ip A --mask M [--gateway G] --dns ...`:
// with the DNS servers given, what the settings panel sends for the pool (PoolDeviceSettings);
// printed as a plan and read back, the same row.
TEST(Assign, ThePlanRowSendsThePanelsBytes) {
    // Three records whose current state the pool row must override or keep: one on DHCP with the
    // automatic DNS and IPv6 flags set, one of kind B4, and one of kind A with a DNS server of its
    // own.
    DEVICE_INFO dhcp = Device(1, Ip(192, 168, 0, 10));
    dhcp.DhcpEnabled = 1;
    dhcp.Flags = FLAG_IPV4_DNS_AUTO | FLAG_IPV6 | FLAG_IPV6_DHCP | FLAG_IPV6_DNS_AUTO;
    DEVICE_INFO b4 = Device(2, Ip(192, 168, 0, 10));
    b4.Kind = KIND_B4;
    DEVICE_INFO a = Device(3, Ip(192, 168, 0, 10));
    a.Kind = KIND_A;
    UnpackIpv4(Ip(10, 0, 0, 9), a.Dns1);
    // PoolSettings is brace-initialised as first address, mask, gateway, first and second DNS
    // server; a zero leaves a gateway or second server out.
    struct Case {
        const char* name;
        PoolSettings pool;
        bool dns;
    } cases[] = {
        {"gateway and two DNS servers",
         {Ip(10, 0, 0, 100), Ip(255, 255, 255, 0), Ip(10, 0, 0, 254), Ip(10, 0, 0, 53),
          Ip(10, 0, 0, 54)},
         true},
        {"no gateway, one DNS server",
         {Ip(10, 0, 0, 100), Ip(255, 255, 0, 0), 0, Ip(10, 0, 0, 53), 0},
         true},
    };
    for (const Case& c : cases) {
        for (const DEVICE_INFO& device : {dhcp, b4, a}) {
            SCOPED_TRACE(std::string(c.name) + ", device " + std::to_string(device.Mac[5]));
            const std::uint32_t address = Ip(10, 0, 0, 107);
            const PlanRow row = poolRow(device, address, c.pool, c.dns, 2);
            IP_SETTINGS sent;
            // SettingsFor combines the row's request with the device's record into the settings
            // that would be sent, and returns "" when they fit the device.
            ASSERT_EQ("", SettingsFor(device, row.Request, sent));
            // What the settings panel would send for the same device, address and pool: the
            // reference the row has to match.
            const IP_SETTINGS panel = PoolDeviceSettings(device, address, c.pool);
            // Both are compared as built requests, so the two settings need agree only in what
            // goes into the datagram.
            const SetIpRequest s = BuildSetIpRequest(device, sent);
            const SetIpRequest w = BuildSetIpRequest(device, panel);
            // Equal lengths first, so the memcmp below covers the whole of both requests.
            ASSERT_EQ(w.Length, s.Length);
            EXPECT_EQ(0, std::memcmp(w.Bytes, s.Bytes, std::size_t(s.Length)));

            std::vector<std::string> errors;
            // The row is printed as CSV and parsed back; "plan" is the name ReadPlan would put in
            // its messages.
            const std::vector<PlanRow> back = ReadPlan(PlanCsv({row}), "plan", errors);
            EXPECT_TRUE(errors.empty()) << errors.front();
            ASSERT_EQ(1u, back.size());
            EXPECT_EQ(2, back[0].Line);
            EXPECT_EQ(0, std::memcmp(back[0].Mac, device.Mac, 6));
            IP_SETTINGS reread;
            ASSERT_EQ("", SettingsFor(device, back[0].Request, reread));
            const SetIpRequest r = BuildSetIpRequest(device, reread);
            // The row read back must still build the panel's bytes, so nothing of the request is
            // lost in the CSV.
            EXPECT_EQ(0, std::memcmp(w.Bytes, r.Bytes, std::size_t(r.Length)));
        }
    }
}

// With dns false the row leaves DNS unsaid, and device A must keep its own server 10.0.0.9.
TEST(Assign, ThePlanWithoutDnsKeepsTheDevicesServers) {
    DEVICE_INFO a = Device(3, Ip(192, 168, 0, 10));
    a.Kind = KIND_A;
    UnpackIpv4(Ip(10, 0, 0, 9), a.Dns1);
    const PoolSettings pool{Ip(10, 0, 0, 100), Ip(255, 255, 255, 0), 0, 0, 0};
    const PlanRow row = poolRow(a, Ip(10, 0, 0, 100), pool, false, 2);
    // A zero gateway and the unsaid DNS servers print as empty cells, as do the unused IPv6
    // columns.
    EXPECT_EQ(
        "mac,mode,ip,mask,gateway,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway\n"
        "02:00:00:00:00:03,static,10.0.0.100,255.255.255.0,,,,,,\n",
        PlanCsv({row}));
    IP_SETTINGS sent;
    ASSERT_EQ("", SettingsFor(a, row.Request, sent));
    // The empty DNS cells mean the device's own server goes out again, not zero.
    EXPECT_EQ(Ip(10, 0, 0, 9), PackIpv4(sent.Dns1));
    EXPECT_EQ(0u, PackIpv4(sent.Gateway));
}

}  // namespace
}  // namespace netvane::cli
