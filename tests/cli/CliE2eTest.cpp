// netvane-cli against netvane-sim over a veth pair: the test's own private namespace is the
// tool's side, the simulator runs in a peer namespace. What went out is counted with tcpdump.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/SettingsCheck.h"
#include "engine/SettingsPanelModel.h"
#include "protocol/SetIp.h"
#include "tests/cli/CliRun.h"
#include "tests/e2e/E2eSupport.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

// Sorts the lines of an output whose row order follows the order of replies, so it can be compared
// with a fixed text; each line gets its newline back, so a last line without one gains it. Sorting
// is by byte value, which is why a CSV header, beginning with a letter, ends up after the rows
// beginning with 02.
std::string Sorted(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line + "\n");
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines)
        out += l;
    return out;
}

// A pcap filter for UDP datagrams whose payload is exactly `payload`.
std::string PayloadIs(const std::vector<std::uint8_t>& payload) {
    // udp[4:2] is the UDP length field, which counts the 8-byte header too; the payload is then
    // matched four bytes at a time from offset 8, the remainder byte by byte. A 13-byte payload
    // gives length 21, words at 8, 12 and 16, and one byte at 20.
    char term[64];
    std::snprintf(term, sizeof term, "udp[4:2] = %zu", payload.size() + 8);
    std::string filter = term;
    std::size_t i = 0;
    for (; i + 4 <= payload.size(); i += 4) {
        std::snprintf(term, sizeof term, " and udp[%zu:4] = 0x%02x%02x%02x%02x", i + 8, payload[i],
                      payload[i + 1], payload[i + 2], payload[i + 3]);
        filter += term;
    }
    for (; i < payload.size(); ++i) {
        std::snprintf(term, sizeof term, " and udp[%zu] = 0x%02x", i + 8, payload[i]);
        filter += term;
    }
    return filter;
}

// One simulated device of each kind: the B6 has a name with a comma, which CSV output must quote,
// and IPv6 with automatic DNS; the A device is locked and has a name that is not ASCII.
const char* kThreeKinds = R"(
[device]
kind = b4
mac = 02:00:00:00:00:01
ip = 10.42.0.21
gateway = 10.42.0.254
model = NV-B4

[device]
kind = b6
mac = 02:00:00:00:00:02
ip = 10.42.0.22
model = NV-CAM6
name = Dock, east
has_ipv6 = yes
ipv6 = fe80::22
dns_auto = yes

[device]
kind = a
mac = 02:00:00:00:00:03
ip = 10.42.0.23
model = NV-A1
name = Pförtner
locked = yes
)";

// Each test gets a fresh veth pair through the net member; the tool runs on the local end and the
// simulators on the peer.
class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the pair nothing in the test would mean anything, so the test stops here.
        ASSERT_TRUE(net.Ok());
        // A fixed adapter MAC address, for the golden outputs.
        ASSERT_EQ(0, netvane::testing::Run("ip link set dev " + net.LocalInterface() +
                                           " address 02:42:00:00:00:01"));
    }
    // Appended to most commands so the tool uses the local veth end instead of choosing an adapter
    // itself.
    std::string If() const { return " --interface " + net.LocalInterface(); }

    // The first address is the tool's side and shows as the adapter's ipv4 in JSON output; the
    // second is the simulator's side.
    PeerNetwork net{"10.42.0.1/24", "10.42.0.2/24"};
};

}  // namespace

TEST_F(Cli, DiscoverPrintsEveryKindInEachFormat) {
    SimProcess sim(net, kThreeKinds);
    ASSERT_TRUE(sim.Started());
    // The order of the devices is the order of their replies: sort for the comparison.
    const CliResult table = RunCli("discover" + If());
    // The header stays on top after sorting only because "Device" precedes the first letters of
    // every row by byte value.
    EXPECT_EQ(0, table.Code);
    EXPECT_EQ(
        "Device Name  Model Name  MAC Address        IP Address             Kind\n"
        "Dock, east   NV-CAM6     02-00-00-00-00-02  10.42.0.22 (fe80::22)  B6\n"
        "N/A          NV-B4       02-00-00-00-00-01  10.42.0.21             B4\n"
        "Pförtner     NV-A1       02-00-00-00-00-03  10.42.0.23             A\n",
        Sorted(table.Out));
    // A device without a name has an empty name cell; the B4 has no DNS or IPv6 cells, the A
    // device no IPv6 cells, and the B6 fills them all.
    const CliResult csv = RunCli("discover --csv" + If());
    EXPECT_EQ(
        "02:00:00:00:00:01,B4,,NV-B4,10.42.0.21,255.255.255.0,10.42.0.254,no,no,,,,,,\n"
        "02:00:00:00:00:02,B6,\"Dock, east\",NV-CAM6,10.42.0.22,255.255.255.0,0.0.0.0,no,no,"
        "0.0.0.0,0.0.0.0,fe80::22,64,::,\n"
        "02:00:00:00:00:03,A,Pförtner,NV-A1,10.42.0.23,255.255.255.0,0.0.0.0,no,yes,0.0.0.0,"
        "0.0.0.0,,,,\n"
        "mac,kind,name,model,ip,mask,gateway,dhcp,locked,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway,"
        "conflicts\n",
        Sorted(csv.Out));
    // JSON: one document; the devices are put in MAC order with jq-free means: compare each
    // device object as it stands in the document.
    const CliResult json = RunCli("discover --json" + If());
    ASSERT_EQ(0, json.Code) << json.Err;
    // The adapter block is matched as text, indentation included; its MAC is the one SetUp fixed.
    EXPECT_NE(std::string::npos, json.Out.find(R"("adapter": {
        "interface": ")" + net.LocalInterface() +
                                               R"(",
        "ipv4": "10.42.0.1",
        "mac": "02:42:00:00:00:01"
    },)"));
    // Each device object is searched for as one block, so its key order, nesting and indentation
    // are checked along with its values; the B4 has no dns object and the A device has no auto
    // fields.
    const char* golden[] = {
        R"({
            "auto": false,
            "auto_offered": false,
            "conflicts": [
            ],
            "dhcp": false,
            "gateway": "10.42.0.254",
            "ip": "10.42.0.21",
            "kind": "B4",
            "locked": false,
            "mac": "02:00:00:00:00:01",
            "mask": "255.255.255.0",
            "model": "NV-B4",
            "name": null
        })",
        R"({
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
            "gateway": "0.0.0.0",
            "ip": "10.42.0.22",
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
        })",
        R"({
            "conflicts": [
            ],
            "dhcp": false,
            "dns": {
                "auto": false,
                "servers": [
                    "0.0.0.0",
                    "0.0.0.0"
                ]
            },
            "gateway": "0.0.0.0",
            "ip": "10.42.0.23",
            "kind": "A",
            "locked": true,
            "mac": "02:00:00:00:00:03",
            "mask": "255.255.255.0",
            "model": "NV-A1",
            "name": "Pförtner"
        })",
    };
    for (const char* device : golden)
        EXPECT_NE(std::string::npos, json.Out.find(device)) << device << "\nin\n" << json.Out;
    // Counts the device MACs, which begin 02:00; the adapter's begins 02:42, so exactly the three
    // devices count.
    EXPECT_EQ(3u, [&] {
        std::size_t n = 0;
        for (std::size_t p = json.Out.find("\"mac\": \"02:00"); p != std::string::npos;
             p = json.Out.find("\"mac\": \"02:00", p + 1))
            ++n;
        return n;
    }());
}

// The exit code follows the outcome: 0 accepted, 3 refused or locked, 4 no answer, 5 damaged
// acknowledgement, 1 no such device, 2 arguments refused before sending. A locked or absent device
// and refused arguments get no output line and no configuration datagram.
TEST_F(Cli, SetEndsWithTheExitCodeOfItsOutcome) {
    SimProcess sim(net, R"(
[device]
kind = b4
mac = 02:00:00:00:00:11
ip = 10.42.0.31
[device]
kind = b6
mac = 02:00:00:00:00:12
ip = 10.42.0.32
ack = refuse
refuse_code = 7
[device]
kind = b4
mac = 02:00:00:00:00:13
ip = 10.42.0.33
ack = silent
[device]
kind = a
mac = 02:00:00:00:00:14
ip = 10.42.0.34
model = NV-A1
ack = damaged
[device]
kind = b4
mac = 02:00:00:00:00:15
ip = 10.42.0.35
locked = yes
)");
    ASSERT_TRUE(sim.Started());
    // Without an owner of that address on the peer, the unicast attempt would wait for ARP in the
    // kernel and never reach the capture, and the count of three would fail.
    net.AddPeerAddress("10.42.0.33/32");  // the silent device's third attempt goes to it
    struct Case {
        const char* name;
        std::string args;
        int code;
        int configDatagrams;
        const char* out;
    } cases[] = {
        {"accepted and verified",
         "set 02:00:00:00:00:11 --ip 10.42.0.41 --mask 255.255.255.0 --gateway 10.42.0.254", 0, 1,
         "02:00:00:00:00:11: ok\n"},
        {"refused", "set 02:00:00:00:00:12 --dhcp --dns-auto", 3, 1,
         "02:00:00:00:00:12: refused (code 7)\n"},
        {"no answer", "set 02:00:00:00:00:13 --dhcp", 4, 3, "02:00:00:00:00:13: no answer\n"},
        {"damaged acknowledgement", "set 02:00:00:00:00:14 --dhcp", 5, 1,
         "02:00:00:00:00:14: damaged acknowledgement\n"},
        {"locked", "set 02:00:00:00:00:15 --dhcp", 3, 0, ""},
        {"not found", "set 02:00:00:00:00:99 --dhcp", 1, 0, ""},
        {"B4 with DNS", "set 02:00:00:00:00:11 --dhcp --dns 10.0.0.53", 2, 0, ""},
        {"bad mask", "set 02:00:00:00:00:11 --ip 10.42.0.41 --mask 0.0.0.0", 2, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture per case, started before the run, so each count covers that run alone.
        Capture capture(net.LocalInterface());
        const CliResult r = RunCli(c.args + If());
        EXPECT_EQ(c.code, r.Code) << r.Err;
        EXPECT_EQ(c.out, r.Out);
        // The silent device's three datagrams are the two broadcasts and the unicast of the batch
        // schedule.
        EXPECT_EQ(c.configDatagrams, capture.Count(kConfigFilter));
    }
}

// Every diagnostic on standard error begins with "netvane-cli: "; a message of the window's checks
// is its own text.
TEST_F(Cli, BadArgumentsSendNothing) {
    // Every case is refused before the network is used: exit 2, or 6 for an absent adapter,
    // nothing on standard output and not one UDP datagram, discovery included. Messages of the
    // window's checks stand alone, while a command's argument errors are followed by the hint to
    // its help.
    SimProcess sim(net, kThreeKinds);
    ASSERT_TRUE(sim.Started());
    const std::string seeSet = "netvane-cli: see 'netvane-cli set --help'\n";
    const std::string seeDiscover = "netvane-cli: see 'netvane-cli discover --help'\n";
    struct Case {
        const char* name;
        std::string args;
        int code;
        std::string err;  // "" when not compared
    } cases[] = {
        {"address 0.0.0.0", "set 02:00:00:00:00:01 --ip 0.0.0.0 --mask 255.0.0.0", 2,
         "netvane-cli: IPv4 address is invalid.\n"},
        {"no mask", "set 02:00:00:00:00:01 --ip 10.42.0.9", 2,
         "netvane-cli: IPv4 subnet mask is required.\n"},
        {"gateway",
         "set 02:00:00:00:00:01 --ip 10.42.0.9 --mask 255.0.0.0 --gateway 255.255.255.255", 2,
         "netvane-cli: IPv4 gateway address is invalid.\n"},
        {"IPv6 gateway", "set 02:00:00:00:00:02 --dhcp --ipv6 fe80::5/64 --ipv6-gateway x", 2,
         "netvane-cli: IPv6 gateway address is invalid.\n"},
        {"automatic DNS with a fixed address",
         "set 02:00:00:00:00:02 --ip 10.42.0.9 --mask 255.0.0.0 --dns-auto", 2,
         "netvane-cli: DNS servers are obtained automatically only with an IPv4 address by "
         "DHCP\n"},
        {"two modes", "set 02:00:00:00:00:01 --dhcp --auto", 2,
         "netvane-cli: set: give one of --dhcp, --auto or --ip A --mask M\n" + seeSet},
        {"bad MAC", "set 02:00:00:00:01 --dhcp", 2,
         "netvane-cli: set: '02:00:00:00:01' is not a MAC address\n" + seeSet},
        {"bad sweep", "discover --sweep 10.42.0.5/24", 2,
         "netvane-cli: --sweep 10.42.0.5/24: Enter the subnet to sweep as A.B.C.0/24 or "
         "A.B.C.0, for example 192.168.1.0/24.\n" +
             seeDiscover},
        {"broadcast sweep", "discover --sweep 255.255.255.0/24", 2,
         "netvane-cli: --sweep 255.255.255.0/24: 255.255.255.0/24 lies in the reserved range "
         "240.0.0.0/4, which holds the broadcast address 255.255.255.255: no device has an "
         "address there.\n" +
             seeDiscover},
        {"multicast sweep", "set 02:00:00:00:00:01 --dhcp --sweep 224.0.0.0/24", 2,
         "netvane-cli: --sweep 224.0.0.0/24: 224.0.0.0/24 is a multicast network: its addresses "
         "name groups, not devices.\n" +
             seeSet},
        {"loopback sweep", "apply /dev/null --sweep 127.0.0.0/24", 2,
         "netvane-cli: --sweep 127.0.0.0/24: 127.0.0.0/24 is a loopback network: its addresses "
         "never leave this computer.\n"
         "netvane-cli: see 'netvane-cli apply --help'\n"},
        {"restart wait not a number", "set 02:00:00:00:00:01 --dhcp --restart-wait soon", 2,
         "netvane-cli: --restart-wait: 'soon' is not a number of seconds from 0 to 3600\n" +
             seeSet},
        {"restart wait too long", "apply /dev/null --restart-wait 3601", 2,
         "netvane-cli: --restart-wait: '3601' is not a number of seconds from 0 to 3600\n"
         "netvane-cli: see 'netvane-cli apply --help'\n"},
        {"restart wait without verification",
         "set 02:00:00:00:00:01 --dhcp --no-verify --restart-wait 3", 2,
         "netvane-cli: set: --no-verify and --restart-wait exclude each other\n" + seeSet},
        {"unknown option", "discover --colour", 2,
         "netvane-cli: discover: Unknown option 'colour'.\n" + seeDiscover},
        {"no such adapter", "discover --interface nothere0", 6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Capture capture(net.LocalInterface());
        // The absent-adapter case names its own --interface, so If() is left off.
        const CliResult r = RunCli(c.args + (c.code == 6 ? "" : If()));
        EXPECT_EQ(c.code, r.Code);
        // An empty err means the text is not compared.
        if (!c.err.empty()) {
            EXPECT_EQ(c.err, r.Err);
        }
        EXPECT_EQ("", r.Out);
        // "udp" matches any UDP datagram, so even a discovery would fail the case.
        EXPECT_EQ(0, capture.Count("udp"));
    }
}

// Twenty devices, odd ones B4 and even ones B6: the fifth refuses, the sixth is silent, the
// seventh locked. Each plan row moves device i to 10.42.0.(150 + i) with a gateway, and one more
// row names a MAC no device has. The run still configures the rest and exits 1.
TEST_F(Cli, ApplyConfiguresTwentyDevicesAndReportsEach) {
    std::string ini;
    std::string plan = "mac,mode,ip,mask,gateway,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway\n";
    for (int i = 1; i <= 20; ++i) {
        char mac[18];
        // Eighteen bytes hold the seventeen characters of a colon-form MAC and the terminating
        // zero.
        std::snprintf(mac, sizeof mac, "02:00:00:00:01:%02x", i);
        ini += std::string("[device]\nkind = ") + (i % 2 ? "b4" : "b6") + "\nmac = " + mac +
               "\nip = 10.42.0." + std::to_string(100 + i) + "\n";
        if (i == 5)
            ini += "ack = refuse\n";
        if (i == 6)
            ini += "ack = silent\n";
        if (i == 7)
            ini += "locked = yes\n";
        plan += std::string(mac) + ",static,10.42.0." + std::to_string(150 + i) +
                ",255.255.255.0,10.42.0.254,,,,,\n";
    }
    plan += "02:00:00:00:01:99,dhcp,,,,,,,,\n";
    SimProcess sim(net, ini);
    ASSERT_TRUE(sim.Started());
    net.AddPeerAddress("10.42.0.106/32");  // the silent device's third attempt goes to it
    // The process id keeps the file apart from that of another test run at the same time.
    const std::string path = "/tmp/nvcli-plan-" + std::to_string(getpid()) + ".csv";
    std::ofstream(path) << plan;
    Capture capture(net.LocalInterface());
    const CliResult r = RunCli("apply " + path + If());
    // Removed as soon as the tool has run, before any check can end the test.
    std::remove(path.c_str());
    EXPECT_EQ(1, r.Code) << r.Err;
    std::string expected;
    // The report lists the plan's rows in plan order, each MAC followed by two spaces and its
    // result; the unknown MAC comes last as "not found".
    for (int i = 1; i <= 20; ++i) {
        char mac[18];
        std::snprintf(mac, sizeof mac, "02:00:00:00:01:%02x", i);
        expected += std::string(mac) + "  " +
                    (i == 5   ? "refused (code 5)"
                     : i == 6 ? "no answer"
                     : i == 7 ? "locked"
                              : "ok") +
                    "\n";
    }
    expected += "02:00:00:00:01:99  not found\n";
    EXPECT_EQ(expected, r.Out);
    // 17 accepted at once, the refusal once, the silent device three times, the locked never.
    EXPECT_EQ(17 + 1 + 3, capture.Count(kConfigFilter));
}

TEST_F(Cli, APlanWithBadRowsSendsNothing) {
    SimProcess sim(net, kThreeKinds);
    ASSERT_TRUE(sim.Started());
    const std::string path = "/tmp/nvcli-bad-" + std::to_string(getpid()) + ".csv";
    std::ofstream(path) << "mac,mode,ip,mask,gateway,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway\n"
                           "02:00:00:00:00:01,static,10.42.0.60,255.255.255.0,,,,,,\n"
                           "02:00:00:00:00:02,dhcp,10.42.0.61,,,,,,,\n"
                           "02:00:00:00:00:03,sometimes,,,,,,,,\n";
    Capture capture(net.LocalInterface());
    const CliResult r = RunCli("apply " + path + If());
    EXPECT_EQ(2, r.Code);
    // An address in a dhcp row is an error, not dropped; an empty mask of a static row would keep
    // the device's (PlanTest covers that).
    EXPECT_EQ("netvane-cli: " + path +
                  ":3: ip: '10.42.0.61' goes only with mode static\nnetvane-cli: " + path +
                  ":4: mode: 'sometimes' is not dhcp, static or auto\n",
              r.Err);
    EXPECT_EQ(0, capture.Count("udp"));
    std::remove(path.c_str());
}

// Three causes of an empty discovery, one after another in the same namespace: replies with a bad
// token, a firewall that drops them, and the interface down; each time diagnose exits 1 and names
// the cause.
TEST_F(Cli, DiagnoseExplainsAnEmptyResult) {
    SimProcess sim(net, R"(
[device]
kind = a
mac = 02:00:00:00:00:21
ip = 10.42.0.70
model = NV-A1
token = invalid
)");
    ASSERT_TRUE(sim.Started());
    // Junk: the only device's replies carry a bad token.
    CliResult r = RunCli("diagnose" + If());
    // The device's three replies all arrive and all are rejected for their token, so no device is
    // listed.
    EXPECT_EQ(1, r.Code) << r.Out;
    EXPECT_NE(std::string::npos, r.Out.find("0 devices, 3 datagrams received, 3 rejected "
                                            "(device token 3)"))
        << r.Out;
    EXPECT_NE(std::string::npos, r.Out.find("- 3 datagrams arrived but were rejected")) << r.Out;

    // A firewall in the tool's namespace that drops the replies.
    ASSERT_EQ(0, netvane::testing::Run(
                     "nft add table inet nvtest && nft add chain inet nvtest in '{ type filter "
                     "hook input priority 0; }' && nft add rule inet nvtest in udp sport "
                     "{ 18768, 22848 } drop"));
    // With the nft rule in the tool's namespace dropping input from both device ports, diagnose
    // quotes the rule with its chain and hook, and no datagram counts as received.
    r = RunCli("diagnose" + If());
    EXPECT_EQ(1, r.Code);
    EXPECT_NE(std::string::npos, r.Out.find("chain inet nvtest in (hook input): udp sport"))
        << r.Out;
    EXPECT_NE(std::string::npos, r.Out.find("- the firewall drops incoming datagrams")) << r.Out;
    EXPECT_NE(std::string::npos, r.Out.find("0 datagrams received")) << r.Out;
    // Deleted so the last step finds only the interface down; its result is not checked.
    netvane::testing::Run("nft delete table inet nvtest");

    // The interface down.
    ASSERT_EQ(0, netvane::testing::Run("ip link set " + net.LocalInterface() + " down"));
    // The link stays down for the rest of the test.
    r = RunCli("diagnose" + If());
    EXPECT_EQ(1, r.Code);
    EXPECT_NE(std::string::npos, r.Out.find("link: down")) << r.Out;
    EXPECT_NE(std::string::npos, r.Out.find("- the interface " + net.LocalInterface() + " is down"))
        << r.Out;
}

// Settings that pass every check but look like a slip are not sent unless --force says so.
TEST_F(Cli, SlipsAreNotSentUnlessForced) {
    // Three settings that pass the checks but are held back: one address for two devices in a
    // plan, the address of another discovered device, and the network address of the subnet.
    SimProcess sim(net, kThreeKinds);
    ASSERT_TRUE(sim.Started());
    // Before any device has moved: a plan that gives one address to two devices.
    const std::string path = "/tmp/nvcli-slip-" + std::to_string(getpid()) + ".csv";
    std::ofstream(path) << "mac,mode,ip,mask,gateway,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway\n"
                           "02:00:00:00:00:01,static,10.42.0.70,255.255.255.0,,,,,,\n"
                           "02:00:00:00:00:02,static,10.42.0.70,255.255.255.0,,,,,,\n";
    {
        Capture capture(net.LocalInterface());
        const CliResult r = RunCli("apply " + path + If());
        std::remove(path.c_str());
        EXPECT_EQ(2, r.Code);
        EXPECT_EQ("netvane-cli: " + path +
                      ":3: line 2 gives the same IPv4 address to another device (--force sends "
                      "it anyway)\n",
                  r.Err);
        // Only configuration datagrams are counted, so other traffic of the run does not fail the
        // case.
        EXPECT_EQ(0, capture.Count(kConfigFilter));
    }

    struct Case {
        const char* name;
        std::string args;
        int code;
        const char* err;  // the first line on standard error
        int configDatagrams;
    } cases[] = {
        {"address of another device",
         "set 02:00:00:00:00:02 --ip 10.42.0.21 --mask 255.255.255.0 --no-verify", 2,
         "netvane-cli: 02:00:00:00:00:02: 02-00-00-00-00-01 already uses 10.42.0.21.\n", 0},
        {"network address", "set 02:00:00:00:00:02 --ip 10.42.0.0 --mask 255.255.255.0 --no-verify",
         2, "netvane-cli: 02:00:00:00:00:02: 10.42.0.0 is the network address of its subnet.\n", 0},
        {"forced", "set 02:00:00:00:00:02 --ip 10.42.0.0 --mask 255.255.255.0 --no-verify --force",
         0, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Capture capture(net.LocalInterface());
        const CliResult r = RunCli(c.args + If());
        EXPECT_EQ(c.code, r.Code);
        // Only the first line of standard error is compared, up to and including its newline. With
        // nothing on standard error find gives npos, npos + 1 wraps to 0, and the empty prefix
        // matches the forced case's "".
        EXPECT_EQ(c.err, r.Err.substr(0, r.Err.find('\n') + 1));
        EXPECT_EQ(c.configDatagrams, capture.Count(kConfigFilter));
    }
}

// A sweep asks hosts .1 to .255 at the window's pace (two passes of 255 hosts, 10 ms after each
// request: 12.75 s) and finds a device at the end of the range, although the requests to hosts
// that do not answer ARP wait in the kernel meanwhile. It used to take 19.9 s, each send waiting
// for room in the send queue.
TEST_F(Cli, SweepAsksEveryHostAtTheWindowsPace) {
    // One device at the last host address of the /24, so the sweep finds it only after going
    // through the whole range.
    SimProcess sim(net, R"(
[device]
kind = b4
mac = 02:00:00:00:00:31
ip = 10.42.0.254
)");
    ASSERT_TRUE(sim.Started());
    // Gives the peer the device's address so the unicast to .254 gets an ARP answer and reaches
    // the simulator; the other hosts of the range stay unresolved.
    net.AddPeerAddress("10.42.0.254/32");
    const auto start = std::chrono::steady_clock::now();
    const CliResult r = RunCli("discover --csv --sweep 10.42.0.0/24" + If());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(0, r.Code) << r.Err;
    EXPECT_NE(std::string::npos, r.Out.find("02:00:00:00:00:31,B4,")) << r.Out;
    EXPECT_EQ("", r.Err);
    // The lower bound lies just below the 12.75 s the pace takes; the upper one leaves room for a
    // loaded machine.
    EXPECT_GT(seconds, 12.7);
    EXPECT_LT(seconds, 17.5);
}

// The window lists 256 devices; the command line lists every device that answers, and so finds
// each of them for a plan.
TEST_F(Cli, ThreeHundredDevicesAreAllListedAndFound) {
    // The simulator is started with counts on its command line instead of device sections: 300
    // devices, a hundred of each kind.
    SimProcess sim(net, "", "--b4 100 --b6 100 --a 100 --first-ip 10.42.0.3");
    ASSERT_TRUE(sim.Started());
    const CliResult csv = RunCli("discover --csv" + If());
    EXPECT_EQ(0, csv.Code);
    EXPECT_EQ("", csv.Err);
    std::stringstream lines(csv.Out);
    std::string plan = "mac,mode,ip,mask,gateway,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway\n";
    // Starts at -1 so the header line brings the count to 0 and only device rows count after it.
    int devices = -1;  // the header
    for (std::string line; std::getline(lines, line); ++devices) {
        // The first 17 characters of a row are the MAC in colon form; each device gets a DHCP row
        // of its own.
        if (devices >= 0)
            plan += line.substr(0, 17) + ",dhcp,,,,,,,,\n";
    }
    EXPECT_EQ(300, devices);

    const std::string path = "/tmp/nvcli-300-" + std::to_string(getpid()) + ".csv";
    std::ofstream(path) << plan;
    // A dry run still looks up every device of the plan, so a device missing from discovery would
    // show as "not found".
    const CliResult dry = RunCli("apply --dry-run " + path + If());
    std::remove(path.c_str());
    EXPECT_EQ(0, dry.Code) << dry.Err;
    EXPECT_EQ(std::string::npos, dry.Out.find("not found")) << dry.Out;
}

// `set` sends nothing where the window could send nothing (Auto to a device that does not offer
// it, or to family A) and otherwise exactly the window's bytes for the same panel choices: the
// device's automatic DNS flags count only with DHCP, as the window's panel shows them.
TEST_F(Cli, SetSendsTheWindowsBytesOrNothing) {
    // Device 41 is family A, 42 does not offer Auto, 43 has a fixed address with the automatic DNS
    // flags of both families set, and 44 offers Auto while on DHCP with automatic DNS.
    SimProcess sim(net, R"(
[device]
kind = a
mac = 02:00:00:00:00:41
ip = 10.42.0.41
model = NV-A1
[device]
kind = b4
mac = 02:00:00:00:00:42
ip = 10.42.0.42
auto = 1
[device]
kind = b6
mac = 02:00:00:00:00:43
ip = 10.42.0.43
mask = 255.255.0.0
gateway = 10.42.0.254
dns1 = 10.42.0.53
dns_auto = yes
ipv6 = 2001:db8::43
prefix = 64
ipv6_dns1 = 2001:db8::53
ipv6_dns_auto = yes
[device]
kind = b6
mac = 02:00:00:00:00:44
ip = 10.42.0.44
mask = 255.255.255.0
auto = 2
dhcp = yes
dns_auto = yes
)");
    ASSERT_TRUE(sim.Started());

    // The records as discovery lists them.
    DEVICE_INFO b6{};
    // The record is built to match device 43 of the simulator, field for field as discovery lists
    // it.
    const std::uint8_t mac43[6] = {2, 0, 0, 0, 0, 0x43};
    std::memcpy(b6.Mac, mac43, 6);
    b6.Kind = KIND_B6;
    b6.Flags = FLAG_IPV4_DNS_AUTO | FLAG_IPV6 | FLAG_IPV6_DNS_AUTO;
    // The hex values are device 43's address, mask, gateway and first DNS server from the
    // simulator's configuration.
    UnpackIpv4(0x0A2A002Bu, b6.IpAddress);
    UnpackIpv4(0xFFFF0000u, b6.SubnetMask);
    UnpackIpv4(0x0A2A00FEu, b6.Gateway);
    UnpackIpv4(0x0A2A0035u, b6.Dns1);
    // 2001:db8::43; its copy with the last byte set to 0x53 is the IPv6 DNS server 2001:db8::53.
    const std::uint8_t v6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x43};
    std::memcpy(b6.Ipv6Address, v6, 16);
    b6.Ipv6PrefixLength = 64;
    std::memcpy(b6.Ipv6Dns1, v6, 16);
    b6.Ipv6Dns1[15] = 0x53;
    // Matches device 44: Auto offered, DHCP on, automatic IPv4 DNS.
    DEVICE_INFO b6Auto{};
    const std::uint8_t mac44[6] = {2, 0, 0, 0, 0, 0x44};
    std::memcpy(b6Auto.Mac, mac44, 6);
    b6Auto.Kind = KIND_B6;
    b6Auto.AutoMode = AUTO_OFFERED;
    b6Auto.DhcpEnabled = 1;
    b6Auto.Flags = FLAG_IPV4_DNS_AUTO;

    // The window: the panel shows the record, one button is clicked, "Set IP".
    auto window = [](const DEVICE_INFO& record, SettingsPanelModel::Button b) {
        // Does what the window does with a record: shows it in the panel, clicks one button, runs
        // the checks on the form and builds the request; the bytes returned are those the window
        // would send.
        SettingsPanelModel panel(record);
        EXPECT_TRUE(panel.Click(b));
        IP_SETTINGS settings;
        EXPECT_EQ("", CheckSettings(record, panel.Form(), settings));
        const SetIpRequest r = BuildSetIpRequest(record, settings);
        return std::vector<std::uint8_t>(r.Bytes, r.Bytes + r.Length);
    };
    const auto dhcpBytes = window(b6, SettingsPanelModel::Button::Ipv4Dhcp);
    EXPECT_EQ(CFG_DHCP, dhcpBytes[30]);  // neither automatic DNS flag: the device is not on DHCP
    const auto autoBytes = window(b6Auto, SettingsPanelModel::Button::Ipv4Auto);
    EXPECT_EQ(CFG_AUTO, autoBytes[30]);  // Auto drops the automatic DNS of DHCP

    // Each case either sends no configuration at all or exactly one datagram carrying exactly the
    // window's bytes.
    struct Case {
        const char* name;
        std::string args;
        int code;
        std::string err;
        std::vector<std::uint8_t> bytes;  // empty: nothing sent
    } cases[] = {
        {"Auto to family A",
         "set 02:00:00:00:00:41 --auto --no-verify",
         2,
         "netvane-cli: 02:00:00:00:00:41: family-A devices have no Auto mode\n",
         {}},
        {"Auto to a device that does not offer it",
         "set 02:00:00:00:00:42 --auto --no-verify",
         2,
         "netvane-cli: 02:00:00:00:00:42: the device does not offer the Auto mode\n",
         {}},
        {"DHCP to a device with automatic DNS flags but a fixed address",
         "set 02:00:00:00:00:43 --dhcp --no-verify", 0, "", dhcpBytes},
        {"Auto to a device that offers it", "set 02:00:00:00:00:44 --auto --no-verify", 0, "",
         autoBytes},
        {"automatic DNS with Auto",
         "set 02:00:00:00:00:44 --auto --dns-auto --no-verify",
         2,
         "netvane-cli: DNS servers are obtained automatically only with an IPv4 address by "
         "DHCP\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Capture capture(net.LocalInterface());
        const CliResult r = RunCli(c.args + If());
        EXPECT_EQ(c.code, r.Code);
        EXPECT_EQ(c.err, r.Err);
        if (c.bytes.empty()) {
            EXPECT_EQ(0, capture.Count(kConfigFilter));
        } else {
            // One datagram, and it is the window's.
            EXPECT_EQ(1, capture.Count(PayloadIs(c.bytes)));
            // The matching datagram must also be the only configuration datagram of the run.
            EXPECT_EQ(1, capture.Count(kConfigFilter));
        }
    }
}

// A device whose acknowledgements are lost but which took its settings shows them in the
// rediscovery: that decides, and the device counts as changed.
TEST_F(Cli, TheRediscoveryDecidesWhenAcknowledgementsAreLost) {
    // Devices 51 and 52 take their settings and 53 stays silent; with every acknowledgement
    // dropped on the tool's side, only the rediscovery tells the first two apart from the third.
    SimProcess sim(net, R"(
[device]
kind = b6
mac = 02:00:00:00:00:51
ip = 10.42.0.51
[device]
kind = a
mac = 02:00:00:00:00:52
ip = 10.42.0.52
model = NV-A1
[device]
kind = b4
mac = 02:00:00:00:00:53
ip = 10.42.0.53
ack = silent
)");
    ASSERT_TRUE(sim.Started());
    // Every acknowledgement (12 bytes) is dropped on the tool's side.
    ASSERT_EQ(0, netvane::testing::Run(
                     "nft add table inet nvack && nft add chain inet nvack in '{ type filter "
                     "hook input priority 0; }' && nft add rule inet nvack in udp sport "
                     "{ 18768, 22848 } udp length 20 drop"));
    // udp length 20 is the 8-byte UDP header plus the 12-byte acknowledgement; datagrams of any
    // other length pass, so the rediscovery still sees the new settings.
    const CliResult set =
        RunCli("set 02:00:00:00:00:51 --ip 10.42.0.61 --mask 255.255.255.0" + If());
    EXPECT_EQ(0, set.Code) << set.Err;
    EXPECT_EQ("02:00:00:00:00:51: ok (not acknowledged; the device shows the new settings)\n",
              set.Out);

    const std::string path = "/tmp/nvcli-lost-" + std::to_string(getpid()) + ".csv";
    // A plan may carry only its first five columns.
    std::ofstream(path) << "mac,mode,ip,mask,gateway\n"
                           "02:00:00:00:00:52,static,10.42.0.62,255.255.255.0,\n";
    const CliResult apply = RunCli("apply --json " + path + If());
    EXPECT_EQ(0, apply.Code) << apply.Err;
    // The JSON report says both that no acknowledgement came and that the device changed, and its
    // result is still ok.
    EXPECT_NE(std::string::npos, apply.Out.find(R"("acknowledged": false,)")) << apply.Out;
    EXPECT_NE(std::string::npos, apply.Out.find(R"("outcome": "changed",)")) << apply.Out;
    EXPECT_NE(std::string::npos, apply.Out.find(R"("result": "ok")")) << apply.Out;

    // A device that did not take its settings stays "no answer".
    std::ofstream(path) << "mac,mode,ip,mask,gateway\n"
                           "02:00:00:00:00:53,static,10.42.0.63,255.255.255.0,\n";
    // The plan file now holds the silent device's row alone; with neither an acknowledgement nor
    // new settings in the rediscovery it stays "no answer", exit 1.
    const CliResult silent = RunCli("apply " + path + If());
    std::remove(path.c_str());
    netvane::testing::Run("nft delete table inet nvack");
    EXPECT_EQ(1, silent.Code) << silent.Err;
    EXPECT_EQ("02:00:00:00:00:53  no answer\n", silent.Out);
}

namespace {

// Wall-clock seconds since start by the steady clock, which a change of the system time does not
// move.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Discovery requests (5 bytes) to each family's port.
const char* kDiscoveryA = "udp and dst port 22848 and udp[4:2] = 13";
// UDP length 13 is the 8-byte header plus the 5-byte discovery request; the two filters differ
// only in the destination port.
const char* kDiscoveryB = "udp and dst port 18768 and udp[4:2] = 13";

}  // namespace

// Devices are silent while they restart; the verification rediscovers every 500 ms and ends as
// soon as every device answers with its new settings, not after a fixed 12 s.
TEST_F(Cli, TheVerificationEndsAsSoonAsTheDevicesAreBack) {
    // Each device is silent for its own time after it is configured: 3 s, 1.5 s and 2.5 s.
    SimProcess sim(net, R"(
[device]
kind = b4
mac = 02:00:00:00:00:61
ip = 10.42.0.61
restart_delay_ms = 3000
[device]
kind = b6
mac = 02:00:00:00:00:62
ip = 10.42.0.62
restart_delay_ms = 1500
[device]
kind = a
mac = 02:00:00:00:00:63
ip = 10.42.0.63
model = NV-A1
restart_delay_ms = 2500
)");
    ASSERT_TRUE(sim.Started());
    auto start = std::chrono::steady_clock::now();
    const CliResult set =
        RunCli("set 02:00:00:00:00:61 --ip 10.42.0.71 --mask 255.255.255.0" + If());
    // The set can end only after device 61, silent for 3 s, answers again.
    double seconds = SecondsSince(start);
    EXPECT_EQ(0, set.Code) << set.Err;
    EXPECT_EQ("02:00:00:00:00:61: ok\n", set.Out);
    // Not before the device is back; long before a fixed wait of 12 s would have ended.
    EXPECT_GT(seconds, 3.0);
    EXPECT_LT(seconds, 10.0);

    const std::string path = "/tmp/nvcli-back-" + std::to_string(getpid()) + ".csv";
    std::ofstream(path) << "mac,mode,ip,mask,gateway\n"
                           "02:00:00:00:00:61,static,10.42.0.81,255.255.255.0,\n"
                           "02:00:00:00:00:62,static,10.42.0.82,255.255.255.0,\n"
                           "02:00:00:00:00:63,static,10.42.0.83,255.255.255.0,\n";
    start = std::chrono::steady_clock::now();
    // The apply waits for all three; device 61, the slowest, keeps it above 3 s.
    const CliResult apply = RunCli("apply " + path + If());
    seconds = SecondsSince(start);
    std::remove(path.c_str());
    EXPECT_EQ(0, apply.Code) << apply.Err;
    EXPECT_EQ("02:00:00:00:00:61  ok\n02:00:00:00:00:62  ok\n02:00:00:00:00:63  ok\n", apply.Out);
    EXPECT_GT(seconds, 3.0);
    EXPECT_LT(seconds, 10.0);
}

// A device that is not back by the restart deadline (--restart-wait) gets one full discovery,
// then it is reported "not confirmed"; the others are verified meanwhile as usual.
TEST_F(Cli, ADeviceThatDoesNotComeBackIsNotConfirmed) {
    // Devices 64 and 66 stay silent for an hour after their configuration, far past any restart
    // wait here; 65 is back within a second.
    SimProcess sim(net, R"(
[device]
kind = b4
mac = 02:00:00:00:00:64
ip = 10.42.0.64
restart_delay_ms = 3600000
[device]
kind = b4
mac = 02:00:00:00:00:65
ip = 10.42.0.65
restart_delay_ms = 1000
[device]
kind = b6
mac = 02:00:00:00:00:66
ip = 10.42.0.66
restart_delay_ms = 3600000
)");
    ASSERT_TRUE(sim.Started());
    {
        Capture capture(net.LocalInterface());
        const auto start = std::chrono::steady_clock::now();
        // With a restart wait of 2 s the run cannot end before it, and the device that never
        // returns ends with exit 1 and "not confirmed".
        const CliResult r = RunCli(
            "set 02:00:00:00:00:64 --ip 10.42.0.74 --mask 255.255.255.0 --restart-wait 2" + If());
        EXPECT_GT(SecondsSince(start), 2.0);
        EXPECT_EQ(1, r.Code) << r.Err;
        EXPECT_EQ("02:00:00:00:00:64: not confirmed\n", r.Out);
        // The discovery before (both passes), rounds at 0, 0.5, 1 and 1.5 s to family B alone,
        // then the full discovery (both passes).
        EXPECT_EQ(3 + 3, capture.Count(kDiscoveryA));
        EXPECT_EQ(3 + 4 + 3, capture.Count(kDiscoveryB));
    }

    const std::string path = "/tmp/nvcli-gone-" + std::to_string(getpid()) + ".csv";
    std::ofstream(path) << "mac,mode,ip,mask,gateway\n"
                           "02:00:00:00:00:65,static,10.42.0.75,255.255.255.0,\n"
                           "02:00:00:00:00:66,static,10.42.0.76,255.255.255.0,\n";
    // The restart wait may be fractional; device 65 is verified as changed while device 66 ends
    // not confirmed, and the run exits 1 for it.
    const CliResult apply = RunCli("apply --json --restart-wait 2.5 " + path + If());
    EXPECT_EQ(1, apply.Code) << apply.Err;
    EXPECT_NE(std::string::npos, apply.Out.find(R"("mac": "02:00:00:00:00:65",
            "name": null,
            "outcome": "changed",)"))
        << apply.Out;
    EXPECT_NE(std::string::npos, apply.Out.find(R"("mac": "02:00:00:00:00:66",
            "name": "device",
            "outcome": "not-confirmed",
            "result": "not confirmed")"))
        << apply.Out;
    std::remove(path.c_str());
}

// The adapter's link down, or no peer, is a problem of the adapter (exit 6), said as such.
TEST_F(Cli, ALinkThatIsDownIsSaidToBe) {
    // Two ways the adapter cannot reach a device, both exit 6 with nothing sent: the peer end
    // down, which leaves the local link without carrier, and the local link itself down.
    SimProcess sim(net, kThreeKinds);
    ASSERT_TRUE(sim.Started());
    const std::string local = net.LocalInterface();
    net.PeerCommand("link set " + net.PeerInterface() + " down");
    CliResult r = RunCli("discover" + If());
    EXPECT_EQ(6, r.Code);
    EXPECT_EQ(
        "netvane-cli: " + local + " has no carrier (its cable or peer is missing); nothing sent\n",
        r.Err);
    // The peer comes back up so the second half tests a local link that is down, not one without
    // carrier.
    net.PeerCommand("link set " + net.PeerInterface() + " up");

    ASSERT_EQ(0, netvane::testing::Run("ip link set " + local + " down"));
    Capture capture(local);
    r = RunCli("set 02:00:00:00:00:01 --dhcp" + If());
    EXPECT_EQ(6, r.Code);
    EXPECT_EQ("netvane-cli: the link of " + local + " is down; nothing sent ('ip link set " +
                  local + " up' brings it up)\n",
              r.Err);
    EXPECT_EQ("", r.Out);
    // Not one UDP datagram, so nothing went out before the link was checked.
    EXPECT_EQ(0, capture.Count("udp"));
    // Brought up again so the interface is back as SetUp left it.
    ASSERT_EQ(0, netvane::testing::Run("ip link set " + local + " up"));
}

// Output that cannot be written is a failure, said on standard error.
TEST_F(Cli, OutputThatCannotBeWrittenFails) {
    // RunCli applies the shell redirection to standard output: /dev/full fails every write and
    // ">&-" closes the descriptor. Help output counts too, and an argument error keeps its own
    // exit code 2; its message is not compared.
    SimProcess sim(net, kThreeKinds);
    ASSERT_TRUE(sim.Started());
    struct Case {
        const char* name;
        std::string args;
        std::string stdoutTo;
        int code;
        const char* err;
    } cases[] = {
        {"full", "discover", ">/dev/full", 1,
         "netvane-cli: cannot write to standard output: No space left on device\n"},
        {"closed", "discover --json", ">&-", 1,
         "netvane-cli: cannot write to standard output: Bad file descriptor\n"},
        {"help to a full disk", "set --help", ">/dev/full", 1,
         "netvane-cli: cannot write to standard output: No space left on device\n"},
        {"a failure stays itself", "discover --sweep 10.0.0.1", ">/dev/full", 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = RunCli(c.args + If(), c.stdoutTo);
        EXPECT_EQ(c.code, r.Code);
        if (c.err != nullptr) {
            EXPECT_EQ(c.err, r.Err);
        }
    }
}

// COMMAND --help (or -h, or help COMMAND) prints that command's help on standard output.
TEST_F(Cli, EachCommandHasItsHelp) {
    // rfind(first, 0) is 0 only when the output begins with first, so the usage line must come
    // first; the option may appear anywhere. Help is printed even when a MAC precedes --help.
    struct Case {
        const char* args;
        const char* first;  // the first line
        const char* option;
    } cases[] = {
        {"set --help",
         "Usage: netvane-cli set MAC (--dhcp | --auto | --ip A --mask M [--gateway G])",
         "  --dns-auto"},
        {"apply -h", "Usage: netvane-cli apply PLAN.csv", "  --dry-run"},
        {"assign --help", "Usage: netvane-cli assign FIRST [--mask M]", "  --only-shared"},
        {"help discover", "Usage: netvane-cli discover [--interface IF]", "  --sweep A.B.C.0/24"},
        {"diagnose 02:00:00:00:00:01 --help", "Usage: netvane-cli diagnose", "  --interface IF"},
        {"adapters --help", "Usage: netvane-cli adapters", "  --json"},
        {"--help", "Usage: netvane-cli COMMAND [OPTIONS]", "  apply PLAN.csv"},
        {"help assign", "Usage: netvane-cli assign FIRST", "  --plan-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(0, r.Code);
        EXPECT_EQ("", r.Err);
        EXPECT_EQ(0u, r.Out.rfind(c.first, 0)) << r.Out;
        EXPECT_NE(std::string::npos, r.Out.find(c.option)) << r.Out;
    }
}

namespace {

// "" when `document` is valid for the schema of docs/schemas, otherwise the validator's errors.
std::string SchemaErrors(const std::string& schema, const std::string& document) {
    // Writes the document to a file named after the process, runs the validator script from the
    // source tree with its error output into a second file, and returns that output when the
    // validator fails.
    const std::string path = "/tmp/nvcli-doc-" + std::to_string(getpid()) + ".json";
    const std::string err = path + ".err";
    std::ofstream(path) << document;
    // NETVANE_SOURCE_DIR is a string literal joined to the literals around it at compile time;
    // std::system runs the line through the shell, which carries out the 2> redirection.
    const int rc =
        std::system(("/usr/bin/python3 " NETVANE_SOURCE_DIR "/scripts/validate-json.py " + schema +
                     " " + path + " 2>" + err)
                        .c_str());
    std::string errors = Slurp(err);
    std::remove(path.c_str());
    std::remove(err.c_str());
    // A failure that wrote nothing gets a message of its own, so a failing check never shows an
    // empty error.
    if (rc != 0 && errors.empty())
        errors = "the validator could not be run (python3-jsonschema installed?)";
    return rc == 0 ? "" : errors;
}

}  // namespace

// A plan describes the state wanted: a device that is in it already is left alone, --dry-run
// says what would change, and a second apply of the same plan sends nothing. Every JSON document
// printed on the way is valid for its schema.
TEST_F(Cli, ASecondApplyOfTheSamePlanSendsNothing) {
    // Each device is silent for 500 ms after a change, and device 72 has an IPv6 address.
    SimProcess sim(net, R"(
[device]
kind = b4
mac = 02:00:00:00:00:71
ip = 10.42.0.71
restart_delay_ms = 500
[device]
kind = b6
mac = 02:00:00:00:00:72
ip = 10.42.0.72
has_ipv6 = yes
ipv6 = 2001:db8::72
prefix = 64
restart_delay_ms = 500
[device]
kind = a
mac = 02:00:00:00:00:73
ip = 10.42.0.73
model = NV-A1
restart_delay_ms = 500
)");
    ASSERT_TRUE(sim.Started());
    const CliResult discover = RunCli("discover --json" + If());
    ASSERT_EQ(0, discover.Code) << discover.Err;
    EXPECT_EQ("", SchemaErrors("discover.schema.json", discover.Out)) << discover.Out;
    const CliResult adapters = RunCli("adapters --json");
    ASSERT_EQ(0, adapters.Code) << adapters.Err;
    EXPECT_EQ("", SchemaErrors("adapters.schema.json", adapters.Out)) << adapters.Out;

    const std::string path = "/tmp/nvcli-state-" + std::to_string(getpid()) + ".csv";
    // Device 71 moves and gains a gateway, 72 switches to DHCP, and 73 already has exactly the
    // address, mask and empty gateway of its row.
    std::ofstream(path) << "mac,mode,ip,mask,gateway\n"
                           "02:00:00:00:00:71,static,10.42.0.81,255.255.255.0,10.42.0.254\n"
                           "02:00:00:00:00:72,dhcp,,,\n"
                           "02:00:00:00:00:73,static,10.42.0.73,255.255.255.0,\n";
    // The cases run in order on the same devices: the dry runs change nothing, the first real
    // apply sends to 71 and 72 only, and from then on every row is unchanged and nothing is sent.
    struct Case {
        const char* name;
        std::string args;
        std::string out;  // "" for JSON: checked against its schema and `json`
        std::vector<std::string> json;
        int configurations;
    } cases[] = {
        {"dry run",
         "apply --dry-run " + path,
         "02:00:00:00:00:71  ip 10.42.0.71 -> 10.42.0.81, gateway 0.0.0.0 -> 10.42.0.254\n"
         "02:00:00:00:00:72  dhcp false -> true\n"
         "02:00:00:00:00:73  unchanged\n",
         {},
         0},
        {"dry run as JSON",
         "apply --dry-run --json " + path,
         "",
         {R"("changed": true,)", R"("dry_run": true)", R"("outcome": "unchanged",)",
          R"("ip": "10.42.0.81")"},
         0},
        {"the device in the plan already is left alone",
         "apply --json " + path,
         "",
         {R"("changed": true,)", R"("dry_run": false)", R"("outcome": "unchanged",)",
          R"("acknowledged": true,)"},
         2},
        {"the second apply",
         "apply " + path,
         "02:00:00:00:00:71  unchanged\n02:00:00:00:00:72  unchanged\n02:00:00:00:00:73  "
         "unchanged\n",
         {},
         0},
        {"the second apply as JSON", "apply --json " + path, "", {R"("changed": false,)"}, 0},
        {"set of what the device has",
         "set 02:00:00:00:00:73 --ip 10.42.0.73 --mask 255.255.255.0 --json",
         "",
         {R"("changed": false,)", R"("outcome": "unchanged",)"},
         0},
        {"set, dry",
         "set 02:00:00:00:00:73 --ip 10.42.0.93 --mask 255.255.255.0 --dry-run",
         "02:00:00:00:00:73: ip 10.42.0.73 -> 10.42.0.93\n",
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Capture capture(net.LocalInterface());
        const CliResult r = RunCli(c.args + If());
        EXPECT_EQ(0, r.Code) << r.Err;
        // An empty out marks a JSON case: the output is validated and must contain each part of
        // json.
        if (c.out.empty()) {
            EXPECT_EQ("", SchemaErrors("configure.schema.json", r.Out)) << r.Out;
            for (const std::string& part : c.json)
                EXPECT_NE(std::string::npos, r.Out.find(part)) << part << "\nin\n" << r.Out;
        } else {
            EXPECT_EQ(c.out, r.Out);
        }
        // Configuration datagrams only; each run's discovery and verification traffic is not
        // counted.
        EXPECT_EQ(c.configurations, capture.Count(kConfigFilter));
    }
    std::remove(path.c_str());
}

// Conflicts in every format of `discover`: two devices on one address, one on this computer's
// address, one outside the adapter's subnet.
TEST_F(Cli, DiscoverMarksConflicts) {
    SimProcess sim(net, R"(
[device]
kind = b4
mac = 02:00:00:00:00:61
ip = 10.42.0.50
[device]
kind = b4
mac = 02:00:00:00:00:62
ip = 10.42.0.50
[device]
kind = b4
mac = 02:00:00:00:00:63
ip = 10.42.0.1
[device]
kind = b4
mac = 02:00:00:00:00:64
ip = 192.168.9.9
[device]
kind = b4
mac = 02:00:00:00:00:65
ip = 10.42.0.65
)");
    ASSERT_TRUE(sim.Started());
    const CliResult table = RunCli("discover" + If());
    EXPECT_EQ(0, table.Code) << table.Err;
    // The header first, then the rows in MAC order.
    const std::size_t header = table.Out.find('\n') + 1;
    // Unlike the table of devices without conflicts, this one has a Conflicts column, and device
    // 65's cell in it is empty.
    EXPECT_EQ(
        "Device Name  Model Name  MAC Address        IP Address   Kind  Conflicts\n"
        "N/A          NV-100      02-00-00-00-00-61  10.42.0.50   B4    shared-address\n"
        "N/A          NV-100      02-00-00-00-00-62  10.42.0.50   B4    shared-address\n"
        "N/A          NV-100      02-00-00-00-00-63  10.42.0.1    B4    host-address\n"
        "N/A          NV-100      02-00-00-00-00-64  192.168.9.9  B4    outside-subnet\n"
        "N/A          NV-100      02-00-00-00-00-65  10.42.0.65   B4\n",
        table.Out.substr(0, header) + Sorted(table.Out.substr(header)));
    const CliResult csv = RunCli("discover --csv" + If());
    EXPECT_EQ(0, csv.Code) << csv.Err;
    for (const char* row :
         {"02:00:00:00:00:61,B4,,NV-100,10.42.0.50,", "02:00:00:00:00:63,B4,,NV-100,10.42.0.1,",
          "02:00:00:00:00:64,B4,,NV-100,192.168.9.9,", "02:00:00:00:00:65,B4,,NV-100,10.42.0.65,"})
        EXPECT_NE(std::string::npos, csv.Out.find(row)) << row;
    // The conflict is the last CSV column, after the empty columns a B4 device leaves.
    EXPECT_NE(std::string::npos, csv.Out.find(",,,,,,shared-address\n")) << csv.Out;
    EXPECT_NE(std::string::npos, csv.Out.find(",,,,,,host-address\n")) << csv.Out;
    EXPECT_NE(std::string::npos, csv.Out.find(",,,,,,outside-subnet\n")) << csv.Out;
    const CliResult json = RunCli("discover --json" + If());
    EXPECT_EQ(0, json.Code) << json.Err;
    const auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t p = json.Out.find(what); p != std::string::npos;
             p = json.Out.find(what, p + 1))
            ++n;
        return n;
    };
    // Each conflict list is matched with its exact indentation, so whole arrays are counted.
    EXPECT_EQ(2u, count("\"conflicts\": [\n                \"shared-address\"\n            ]"));
    EXPECT_EQ(1u, count("\"conflicts\": [\n                \"host-address\"\n            ]"));
    EXPECT_EQ(1u, count("\"conflicts\": [\n                \"outside-subnet\"\n            ]"));
    // The one empty array is device 65's.
    EXPECT_EQ(1u, count("\"conflicts\": [\n            ]"));
}

// Before a fixed address on the adapter's subnet is sent, the network is asked whether a host
// owns it: a second address on the devices' side answers ARP, so it is in use; without --force
// nothing is sent. Addresses that no device should take are refused the same way. Each case that
// sends has a device of its own: a configured device restarts and does not answer meanwhile.
TEST_F(Cli, AnAddressInUseIsNotSentUnlessForced) {
    std::string ini;
    for (int i = 1; i <= 7; ++i)
        ini += "[device]\nkind = b4\nmac = 02:00:00:00:00:7" + std::to_string(i) +
               "\nip = 10.42.0.7" + std::to_string(i) + "\n";
    SimProcess sim(net, ini);
    ASSERT_TRUE(sim.Started());
    // The peer's MAC is fixed so the in-use message names a known address.
    net.PeerCommand("link set dev " + net.PeerInterface() + " address 02:42:00:00:00:02");
    net.AddPeerAddress("10.42.0.60/24");  // a host that does not speak the protocol
    net.AddPeerAddress("10.42.0.77/24");  // the address of a device, answered by the link

    const std::string inUse = "10.42.0.60 is in use by another host (02:42:00:00:00:02).";
    const std::string nothingSent =
        "netvane-cli: nothing sent; --force sends these settings anyway\n";
    // The datagram to the discard port of an owned address goes out once the address is
    // resolved; that of a free one waits in the kernel and is dropped, but leaves the address's
    // neighbour entry behind.
    const char* toDiscard = "udp and dst port 9";
    // Asks the kernel for the neighbour entry of an address on the local interface; any line of
    // output, whatever its state, means the address was asked about.
    const auto neighbourKnown = [this](const std::string& address) {
        FILE* p =
            popen(("ip neigh show to " + address + " dev " + net.LocalInterface()).c_str(), "r");
        char line[256] = {};
        const bool known = p != nullptr && std::fgets(line, sizeof line, p) != nullptr;
        if (p != nullptr)
            pclose(p);
        return known;
    };
    struct Case {
        const char* name;
        std::string args;
        int code;
        std::string err;
        int configDatagrams;
        int discardDatagrams;
    } cases[] = {
        {"in use", "set 02:00:00:00:00:71 --ip 10.42.0.60 --mask 255.255.255.0 --no-verify", 2,
         "netvane-cli: 02:00:00:00:00:71: " + inUse + "\n" + nothingSent, 0, 1},
        {"in use, forced",
         "set 02:00:00:00:00:71 --ip 10.42.0.60 --mask 255.255.255.0 --no-verify --force", 0, "", 1,
         0},
        {"free", "set 02:00:00:00:00:72 --ip 10.42.0.61 --mask 255.255.255.0 --no-verify", 0, "", 1,
         0},
        {"a device keeps its address: not asked",
         "set 02:00:00:00:00:77 --ip 10.42.0.77 --mask 255.255.255.0 --gateway 10.42.0.254 "
         "--no-verify",
         0, "", 1, 0},
        {"outside the subnet: not asked",
         "set 02:00:00:00:00:73 --ip 10.43.0.61 --mask 255.255.255.0 --no-verify", 0, "", 1, 0},
        {"this computer's address",
         "set 02:00:00:00:00:74 --ip 10.42.0.1 --mask 255.255.255.0 --no-verify", 2,
         "netvane-cli: 02:00:00:00:00:74: 10.42.0.1 is this computer's own address on " +
             net.LocalInterface() + ".\n" + nothingSent,
         0, 0},
        {"loopback", "set 02:00:00:00:00:74 --ip 127.0.0.5 --mask 255.0.0.0 --no-verify", 2,
         "netvane-cli: 02:00:00:00:00:74: 127.0.0.5 is a loopback address: it never leaves the "
         "device.\n" +
             nothingSent,
         0, 0},
        {"multicast", "set 02:00:00:00:00:74 --ip 224.0.0.5 --mask 255.255.255.0 --no-verify", 2,
         "netvane-cli: 02:00:00:00:00:74: 224.0.0.5 is a multicast address: it names a group, "
         "not a device.\n" +
             nothingSent,
         0, 0},
        {"multicast, forced",
         "set 02:00:00:00:00:74 --ip 224.0.0.5 --mask 255.255.255.0 --no-verify --force", 0, "", 1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Capture capture(net.LocalInterface());
        const CliResult r = RunCli(c.args + If());
        EXPECT_EQ(c.code, r.Code) << r.Err;
        EXPECT_EQ(c.err, r.Err);
        EXPECT_EQ(c.configDatagrams, capture.Count(kConfigFilter));
        EXPECT_EQ(c.discardDatagrams, capture.Count(toDiscard));
    }
    EXPECT_TRUE(neighbourKnown("10.42.0.61"));  // the free address was asked about too

    // A plan: the row whose address is in use is named, and nothing is sent to any device. Both
    // addresses are asked about, at once.
    net.AddPeerAddress("10.42.0.62/24");
    const std::string path = "/tmp/nvcli-inuse-" + std::to_string(getpid()) + ".csv";
    std::ofstream(path) << "mac,mode,ip,mask,gateway,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway\n"
                           "02:00:00:00:00:75,static,10.42.0.81,255.255.255.0,,,,,,\n"
                           "02:00:00:00:00:76,static,10.42.0.62,255.255.255.0,,,,,,\n";
    Capture capture(net.LocalInterface());
    const CliResult r = RunCli("apply " + path + If());
    EXPECT_EQ(2, r.Code);
    EXPECT_EQ("netvane-cli: " + path +
                  ":3: 10.42.0.62 is in use by another host (02:42:00:00:00:02). (--force sends "
                  "it anyway)\n",
              r.Err);
    EXPECT_EQ(0, capture.Count(kConfigFilter));
    EXPECT_EQ(1, capture.Count(toDiscard));
    EXPECT_TRUE(neighbourKnown("10.42.0.81"));
    std::remove(path.c_str());
}

namespace {

// netvane-cli running in the background, its standard output and error going to files.
class CliProcess {
public:
    // "exec" makes the shell replace itself with the tool, so m_pid is the tool's own process and
    // Stop's signal reaches it directly; standard input comes from /dev/null and both outputs go
    // to files named after the test process.
    explicit CliProcess(const std::string& args)
        : m_out("/tmp/nvcli-bg-out-" + std::to_string(getpid())),
          m_err("/tmp/nvcli-bg-err-" + std::to_string(getpid())) {
        const std::string command = "exec " + std::string(NETVANE_CLI_PATH) + " " + args + " >" +
                                    m_out + " 2>" + m_err + " </dev/null";
        m_pid = fork();
        if (m_pid == 0) {
            // execl returns only on failure; the child then ends at once with 127, without running
            // any of the parent's cleanup.
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // A process still running (m_pid > 0) is killed and reaped; after a successful Stop m_pid is
    // -1 and only the files are removed.
    ~CliProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        std::remove(m_out.c_str());
        std::remove(m_err.c_str());
    }
    // Reads the whole file anew on each call, so it sees everything written so far.
    std::string Out() const { return Slurp(m_out); }
    std::string Err() const { return Slurp(m_err); }

    // Waits (generously: the machine may be loaded) until standard output holds `text`.
    bool WaitFor(const std::string& text, int seconds = 60) {
        // Polls standard output every 100 ms until text appears or the time is up.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (Out().find(text) != std::string::npos)
                return true;
            usleep(100 * 1000);
        }
        return false;
    }

    // Sends `signal` and returns the exit status (-1 when it did not end by itself in 30 s, or
    // ended by a signal).
    int Stop(int signal) {
        // Polls every 20 ms with WNOHANG for up to 30 s; wait4 also returns the child's resource
        // use, from which the CPU time is taken.
        kill(m_pid, signal);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            rusage usage{};
            if (wait4(m_pid, &status, WNOHANG, &usage) == m_pid) {
                m_pid = -1;
                // User and system time added, whole seconds and microseconds apart; a microsecond
                // sum above a million still comes out right after the division.
                m_cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
                // A process ended by a signal gives -1, as a timeout does.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(20 * 1000);
        }
        // On a timeout m_pid stays set, so the destructor kills the process.
        return -1;
    }

    // The CPU time the program used, once it has ended.
    double CpuSeconds() const { return m_cpuSeconds; }

private:
    pid_t m_pid = -1;
    // -1 until Stop has reaped the process.
    double m_cpuSeconds = -1;
    std::string m_out, m_err;
};

// Device 21 is silent for 200 ms after a change; device 22 is never changed.
const char* kWatched = R"(
[device]
kind = b6
mac = 02:00:00:00:00:21
ip = 10.42.0.21
model = NV-CAM6
name = Gate
restart_delay_ms = 200
[device]
kind = b4
mac = 02:00:00:00:00:22
ip = 10.42.0.22
model = NV-B4
)";

}  // namespace

// A device that starts answering appears, a change of its settings shows its old and new fields,
// and one that stops answering leaves after three rounds; SIGTERM ends the watch with exit 0.
// Between its requests the watch waits without spinning.
TEST_F(Cli, WatchSeesDevicesAppearChangeAndLeave) {
    const std::string local = net.LocalInterface();
    const auto started = std::chrono::steady_clock::now();
    // The watch starts before the simulator, so both devices come up while it runs and must be
    // reported as appeared.
    CliProcess watch("discover --watch --interval 1" + If());
    auto sim = std::make_unique<SimProcess>(net, kWatched);
    ASSERT_TRUE(sim->Started());
    ASSERT_TRUE(
        watch.WaitFor(" appeared " + local + " 02:00:00:00:00:21 10.42.0.21 NV-CAM6 Gate\n"))
        << watch.Out() << watch.Err();
    ASSERT_TRUE(watch.WaitFor(" appeared " + local + " 02:00:00:00:00:22 10.42.0.22 NV-B4\n"))
        << watch.Out();

    const CliResult set = RunCli(
        "set 02:00:00:00:00:21 --ip 10.42.0.51 --mask 255.255.255.0 --gateway 10.42.0.254" + If());
    ASSERT_EQ(0, set.Code) << set.Err;
    ASSERT_TRUE(watch.WaitFor(" changed " + local +
                              " 02:00:00:00:00:21 ip 10.42.0.21 -> 10.42.0.51, gateway 0.0.0.0 "
                              "-> 10.42.0.254\n"))
        << watch.Out();

    // Destroying the simulator silences both devices at once; each must then be reported as left.
    sim.reset();
    ASSERT_TRUE(watch.WaitFor(" left " + local + " 02:00:00:00:00:21 10.42.0.51 NV-CAM6 Gate\n"))
        << watch.Out();
    ASSERT_TRUE(watch.WaitFor(" left " + local + " 02:00:00:00:00:22 10.42.0.22 NV-B4\n"))
        << watch.Out();

    EXPECT_EQ(0, watch.Stop(SIGTERM));
    const double wall = SecondsSince(started);
    // A loop that polled without waiting would use about as much CPU as time passed.
    EXPECT_LT(watch.CpuSeconds(), 0.25 * wall)
        << watch.CpuSeconds() << " s of CPU in " << wall << " s";
    std::printf("watch: %.3f s of CPU in %.1f s\n", watch.CpuSeconds(), wall);
    const std::string out = watch.Out();
    // The output ends with a newline, so the last event line is complete.
    EXPECT_EQ('\n', out.back());
    const auto lines = Lines(out);
    // Two appeared, one changed and two left: five lines, none repeated.
    EXPECT_EQ(5u, lines.size()) << out;  // each event once
    for (const std::string& line : lines)
        EXPECT_TRUE(IsIsoTime(line.substr(0, 20))) << line;
    EXPECT_EQ("", watch.Err());
}

// With --json each event is one object on its own line; SIGINT ends the watch with exit 0, also
// while it waits between rounds.
TEST_F(Cli, WatchPrintsOneJsonObjectPerEvent) {
    SimProcess sim(net, kWatched);
    ASSERT_TRUE(sim.Started());
    // With a 30 s interval the watch sleeps long after its first round, and SIGINT must end it
    // within 10 s.
    CliProcess watch("discover --watch --json --interval 30" + If());
    ASSERT_TRUE(watch.WaitFor("02:00:00:00:00:22")) << watch.Out() << watch.Err();
    ASSERT_TRUE(watch.WaitFor("02:00:00:00:00:21")) << watch.Out();
    usleep(300 * 1000);  // the watch is now waiting for its next round, 30 s away
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(0, watch.Stop(SIGINT));
    EXPECT_LT(SecondsSince(stopped), 10.0);
    const auto lines = Lines(watch.Out());
    ASSERT_EQ(2u, lines.size()) << watch.Out();
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        // The keys come in alphabetical order, adapter, changes, device, event, time, and an
        // appearance has empty changes.
        EXPECT_EQ(0u, line.find("{\"adapter\":\"" + net.LocalInterface() +
                                "\",\"changes\":{},\"device\":{"));
        EXPECT_NE(std::string::npos, line.find("},\"event\":\"appeared\",\"time\":\""));
        // The time is the 20 characters before its closing quote and the closing brace.
        EXPECT_TRUE(IsIsoTime(line.substr(line.size() - 22, 20)));
        EXPECT_EQ("\"}", line.substr(line.size() - 2));
        EXPECT_EQ("", SchemaErrors("watch-event.schema.json", line));
    }
    EXPECT_NE(std::string::npos, watch.Out().find("\"mac\":\"02:00:00:00:00:21\",\"mask\":"
                                                  "\"255.255.255.0\",\"model\":\"NV-CAM6\","
                                                  "\"name\":\"Gate\"}"));
}

TEST_F(Cli, WatchAndAllAdaptersRefuseWhatDoesNotGoWithThem) {
    // Combinations the watch or --all-adapters exclude are refused as discover's own argument
    // errors, with exit 2 and nothing on standard output.
    for (const char* args :
         {"discover --watch --csv", "discover --interval 2", "discover --watch --interval 0",
          "discover --watch --interval x", "discover --all-adapters --interface lo",
          "discover --all-adapters --sweep 10.42.0.0/24"}) {
        SCOPED_TRACE(args);
        const CliResult r = RunCli(args);
        EXPECT_EQ(2, r.Code);
        EXPECT_EQ("", r.Out);
        EXPECT_EQ(0u, r.Err.find("netvane-cli: discover: ")) << r.Err;
    }
}

// Two adapters, each facing its own simulator: --all-adapters lists the devices of both, each
// with the adapter it answered on.
TEST_F(Cli, AllAdaptersDiscoversOnEveryAdapter) {
    PeerNetwork second{"10.43.0.1/24", "10.43.0.2/24"};
    ASSERT_TRUE(second.Ok());
    SimProcess simA(net, "[device]\nkind = b4\nmac = 02:00:00:00:00:31\nip = 10.42.0.31\n");
    SimProcess simB(second, "[device]\nkind = b4\nmac = 02:00:00:00:00:32\nip = 10.43.0.32\n");
    ASSERT_TRUE(simA.Started());
    ASSERT_TRUE(simB.Started());
    const std::string a = net.LocalInterface(), b = second.LocalInterface();

    const CliResult csv = RunCli("discover --all-adapters --csv");
    ASSERT_EQ(0, csv.Code) << csv.Err;
    // With --all-adapters the CSV gains an adapter column before the conflicts, and the header
    // still sorts last.
    EXPECT_EQ("02:00:00:00:00:31,B4,,NV-100,10.42.0.31,255.255.255.0,0.0.0.0,no,no,,,,,," + a +
                  ",\n" +
                  "02:00:00:00:00:32,B4,,NV-100,10.43.0.32,255.255.255.0,0.0.0.0,no,no,,,,,," + b +
                  ",\n" +
                  "mac,kind,name,model,ip,mask,gateway,dhcp,locked,dns1,dns2,ipv6,ipv6_prefix,"
                  "ipv6_gateway,adapter,conflicts\n",
              Sorted(csv.Out));
    const CliResult json = RunCli("discover --all-adapters --json");
    ASSERT_EQ(0, json.Code) << json.Err;
    // In JSON each device's adapter precedes its auto field, and the second adapter has an
    // interface block of its own.
    EXPECT_NE(std::string::npos, json.Out.find("\"adapter\": \"" + a + "\",\n            \"auto\""))
        << json.Out;
    EXPECT_NE(std::string::npos,
              json.Out.find("\"adapter\": \"" + b + "\",\n            \"auto\""));
    EXPECT_NE(std::string::npos, json.Out.find("\"interface\": \"" + b + "\""));
    EXPECT_EQ("", SchemaErrors("discover.schema.json", json.Out)) << json.Out;

    const CliResult table = RunCli("discover --all-adapters");
    ASSERT_EQ(0, table.Code);
    EXPECT_EQ(0u, table.Out.find("Device Name")) << table.Out;
    EXPECT_NE(std::string::npos, table.Out.find("Kind  Adapter\n"));
    EXPECT_NE(std::string::npos, table.Out.find("B4    " + b + "\n"));

    // The watch follows both adapters.
    CliProcess watch("discover --watch --all-adapters --interval 1");
    EXPECT_TRUE(watch.WaitFor(" appeared " + a + " 02:00:00:00:00:31")) << watch.Out();
    EXPECT_TRUE(watch.WaitFor(" appeared " + b + " 02:00:00:00:00:32")) << watch.Out();
    EXPECT_EQ(0, watch.Stop(SIGTERM));
}

// Without --interface, set and apply find each device on the adapter it answers on and configure
// it through that one; a MAC that answers on two adapters is refused, nothing sent.
TEST_F(Cli, SetAndApplyConfigureEachDeviceThroughItsAdapter) {
    // Device 41 is on the first network only, 42 on the second only, and 43 on both with the same
    // MAC.
    PeerNetwork second{"10.43.0.1/24", "10.43.0.2/24"};
    ASSERT_TRUE(second.Ok());
    // Appended to the sections of 41 and 42, so those two are silent for only 200 ms after a
    // change.
    const char* fast = "restart_delay_ms = 200\n";
    SimProcess simA(net, std::string("[device]\nkind = b4\nmac = 02:00:00:00:00:41\nip = "
                                     "10.42.0.41\n") +
                             fast +
                             "[device]\nkind = b4\nmac = 02:00:00:00:00:43\nip = 10.42.0.43\n");
    SimProcess simB(second, std::string("[device]\nkind = b6\nmac = 02:00:00:00:00:42\nip = "
                                        "10.43.0.42\n") +
                                fast +
                                "[device]\nkind = b4\nmac = 02:00:00:00:00:43\nip = 10.43.0.43\n");
    ASSERT_TRUE(simA.Started());
    ASSERT_TRUE(simB.Started());
    const std::string a = net.LocalInterface(), b = second.LocalInterface();
    const std::string path = "/tmp/nvcli-plan-" + std::to_string(getpid()) + ".csv";
    const std::string header = "mac,mode,ip,mask,gateway,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway\n";
    struct Case {
        const char* name;
        std::string args;
        std::string plan;  // written to `path` first when given
        int code;
        std::string out;
        std::string err;  // a part of standard error
        int sentOnA, sentOnB;
    } cases[] = {
        {"set through the second adapter",
         "set 02:00:00:00:00:42 --ip 10.43.0.52 --mask 255.255.255.0", "", 0,
         "02:00:00:00:00:42: ok\n", "", 0, 1},
        {"set of an ambiguous device", "set 02:00:00:00:00:43 --dhcp", "", 2, "",
         "netvane-cli: 02:00:00:00:00:43 answered on " + a + " and " + b +
             ": the device is ambiguous; nothing sent (--interface chooses the adapter)\n",
         0, 0},
        {"set of one nobody has", "set 02:00:00:00:00:49 --dhcp", "", 1, "",
         "netvane-cli: no device 02:00:00:00:00:49 answered on " + a + " and " + b + "\n", 0, 0},
        {"--interface chooses", "set 02:00:00:00:00:43 --dhcp --interface " + a, "", 0,
         "02:00:00:00:00:43: ok\n", "", 1, 0},
        {"apply over both adapters", "apply " + path,
         header + "02:00:00:00:00:41,static,10.42.0.61,255.255.255.0,,,,,,\n" +
             "02:00:00:00:00:42,static,10.43.0.62,255.255.255.0,,,,,,\n",
         0, "02:00:00:00:00:41  ok\n02:00:00:00:00:42  ok\n", "", 1, 1},
        {"apply with an ambiguous device", "apply " + path,
         header + "02:00:00:00:00:41,dhcp,,,,,,,,\n02:00:00:00:00:43,dhcp,,,,,,,,\n", 2, "",
         path + ":3: 02:00:00:00:00:43 answered on " + a + " and " + b +
             ": the device is ambiguous (--interface chooses the adapter)",
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases without a plan leave the file as the previous case wrote it.
        if (!c.plan.empty())
            std::ofstream(path) << c.plan;
        // One capture per adapter shows which adapter each configuration went out on.
        Capture onA(a), onB(b);
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(c.code, r.Code) << r.Err;
        EXPECT_EQ(c.out, r.Out);
        // find("") is 0, so a case with an empty err passes this check whatever standard error
        // holds.
        EXPECT_NE(std::string::npos, r.Err.find(c.err)) << r.Err;
        EXPECT_EQ(c.sentOnA, onA.Count(kConfigFilter));
        EXPECT_EQ(c.sentOnB, onB.Count(kConfigFilter));
    }
    std::remove(path.c_str());
}

namespace {

// The value of `column` (0-based) of the `discover --csv` line of each MAC, by MAC.
std::map<std::string, std::string> CsvColumn(const std::string& csv, std::size_t column) {
    // Cells are split at every comma; lines with too few cells are skipped, the header line is
    // kept under the key "mac", and a MAC that appears twice keeps its last value.
    std::map<std::string, std::string> byMac;
    std::stringstream in(csv);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');)
            cells.push_back(cell);
        if (cells.size() > column)
            byMac[cells[0]] = cells[column];
    }
    return byMac;
}

// The search restarts one character after each match, so overlapping matches count: "aa" occurs
// twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

// Ten devices on one factory address get ten consecutive free addresses in one step, skipping
// the address of another listed device and one that a host answers for; each is confirmed by the
// rediscovery, and the same assign again sends nothing. --plan-only prints a plan for apply and
// sends no configuration.
TEST_F(Cli, AssignGivesTenDevicesOnOneAddressTheirOwn) {
    std::string ini;
    std::vector<std::string> macs;
    const char* kinds[] = {"b4", "b6", "a"};
    for (int i = 0; i < 10; ++i) {
        char mac[18];
        std::snprintf(mac, sizeof mac, "02:00:00:00:02:%02x", i);
        macs.push_back(mac);
        ini += std::string("[device]\nkind = ") + kinds[i % 3] + "\nmac = " + mac +
               "\nip = 192.168.1.10\nmodel = NV-BOX\nrestart_delay_ms = 100\n";
    }
    ini += "[device]\nkind = b6\nmac = 02:00:00:00:02:20\nip = 10.42.0.103\nmodel = NV-OLD\n";
    SimProcess sim(net, ini);
    ASSERT_TRUE(sim.Started());
    net.PeerCommand("link set dev " + net.PeerInterface() + " address 02:42:00:00:00:02");
    net.AddPeerAddress("10.42.0.105/24");  // a host that does not speak the protocol
    const std::string inUse =
        "netvane-cli: 10.42.0.105 is in use by another host (02:42:00:00:00:02). Skipped.\n";
    const std::vector<std::string> given = {
        "10.42.0.100", "10.42.0.101", "10.42.0.102", "10.42.0.104", "10.42.0.106",
        "10.42.0.107", "10.42.0.108", "10.42.0.109", "10.42.0.110", "10.42.0.111"};

    // The plan alone: read back by apply, it would give each device its address.
    {
        Capture capture(net.LocalInterface());
        // The plan alone exits 0, reports the skipped address on standard error and sends no
        // configuration.
        const CliResult plan = RunCli("assign 10.42.0.100 --only-shared --plan-only" + If());
        EXPECT_EQ(0, plan.Code) << plan.Err;
        EXPECT_EQ(inUse, plan.Err);
        EXPECT_EQ(0, capture.Count(kConfigFilter));
        EXPECT_EQ(0u, plan.Out.rfind(
                          "mac,mode,ip,mask,gateway,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway\n", 0))
            << plan.Out;
        std::vector<std::string> planned;
        // Column 2 is the ip; the header's entry, under "mac", is dropped.
        for (const auto& [mac, ip] : CsvColumn(plan.Out, 2)) {
            if (mac != "mac")
                planned.push_back(ip);
        }
        std::sort(planned.begin(), planned.end());
        EXPECT_EQ(given, planned) << plan.Out;
        EXPECT_EQ(10u, Occurrences(plan.Out, ",static,"));
        // Every row gets the adapter's /24 mask and empty gateway, DNS and IPv6 cells.
        EXPECT_EQ(10u, Occurrences(plan.Out, ",255.255.255.0,,,,,,\n"));

        const std::string path = "/tmp/nvcli-assign-" + std::to_string(getpid()) + ".csv";
        std::ofstream(path) << plan.Out;
        const CliResult dry = RunCli("apply --dry-run " + path + If());
        std::remove(path.c_str());
        EXPECT_EQ(0, dry.Code) << dry.Err;
        EXPECT_EQ(10u, Occurrences(dry.Out, "  ip 192.168.1.10 -> 10.42.0.1")) << dry.Out;
    }

    // Assigned and confirmed, with a report of it.
    const std::string report = "/tmp/nvcli-assigned-" + std::to_string(getpid()) + ".csv";
    {
        // The same selection, this time sent and verified within a 2 s restart wait, with a CSV
        // report written alongside.
        Capture capture(net.LocalInterface());
        const auto start = std::chrono::steady_clock::now();
        const CliResult r = RunCli("assign 10.42.0.100 --only-shared --json --restart-wait 2" +
                                   If() + " --report " + report);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        std::printf("assign of ten devices: %lld ms\n", static_cast<long long>(ms));
        EXPECT_EQ(0, r.Code) << r.Err;
        EXPECT_EQ(inUse, r.Err);
        EXPECT_EQ("", SchemaErrors("configure.schema.json", r.Out)) << r.Out;
        EXPECT_EQ(10u, Occurrences(r.Out, R"("outcome": "changed",)")) << r.Out;
        EXPECT_EQ(10u, Occurrences(r.Out, R"("result": "ok")")) << r.Out;
        EXPECT_EQ(10, capture.Count(kConfigFilter));
        std::ifstream in(report);
        const std::string rows((std::istreambuf_iterator<char>(in)), {});
        // Each report row carries the device's new address and is marked changed, which lets the
        // report serve as a plan below.
        EXPECT_EQ(10u, Occurrences(rows, ",changed,yes,")) << rows;
        for (const std::string& ip : given)
            EXPECT_EQ(1u, Occurrences(rows, ",static," + ip + ",255.255.255.0,")) << rows;
    }
    const CliResult after = RunCli("discover --csv" + If());
    // Column 4 of discover's CSV is the ip.
    const std::map<std::string, std::string> ips = CsvColumn(after.Out, 4);
    std::vector<std::string> now;
    for (const std::string& mac : macs) {
        ASSERT_EQ(1u, ips.count(mac)) << after.Out;
        now.push_back(ips.at(mac));
    }
    std::sort(now.begin(), now.end());
    EXPECT_EQ(given, now);
    // Device 20 keeps its address; it was never selected.
    EXPECT_EQ("10.42.0.103", ips.at("02:00:00:00:02:20"));

    // Again: nobody shares an address any more; and named by their MACs, each keeps its own.
    // The MACs in the three forms a MAC may take: 02:00:.., 02-00-.., 0200..
    std::string named;
    // i % 3 picks the spelling: 0 keeps the colons, 1 turns them into dashes, 2 removes them.
    for (std::size_t i = 0; i < macs.size(); ++i) {
        std::string mac = macs[i];
        for (char& ch : mac)
            ch = ch == ':' && i % 3 == 1 ? '-' : ch;
        if (i % 3 == 2)
            mac.erase(std::remove(mac.begin(), mac.end(), ':'), mac.end());
        named += " " + mac;
    }
    struct Case {
        const char* name;
        std::string args;
        std::string err;
        std::size_t unchanged;
    } cases[] = {
        {"the same assign", "assign 10.42.0.100 --only-shared --json",
         "netvane-cli: no listed device shares its address; nothing sent\n", 0},
        {"the ten by their MACs", "assign 10.42.0.100 --json" + named, "", 10},
        {"the report as a plan", "apply --json " + report, "", 10},
    };
    // All three exit 0, print a valid report in which nothing changed, and send no configuration;
    // the first finds no shared address and says so, while the others list the ten as unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Capture capture(net.LocalInterface());
        const CliResult r = RunCli(c.args + If());
        EXPECT_EQ(0, r.Code) << r.Err;
        EXPECT_EQ(c.err, r.Err);
        EXPECT_EQ("", SchemaErrors("configure.schema.json", r.Out)) << r.Out;
        EXPECT_NE(std::string::npos, r.Out.find(R"("changed": false,)")) << r.Out;
        EXPECT_EQ(c.unchanged, Occurrences(r.Out, R"("outcome": "unchanged",)")) << r.Out;
        EXPECT_EQ(0, capture.Count(kConfigFilter));
    }
    std::remove(report.c_str());

    // Devices left out are named with the reason, and the status says not all got an address.
    const CliResult tail = RunCli("assign 10.42.0.253 --model nv-box --plan-only" + If());
    EXPECT_EQ(1, tail.Code);
    EXPECT_EQ(2u, Occurrences(tail.Out, ",static,10.42.0.25")) << tail.Out;
    EXPECT_EQ(8u, Occurrences(tail.Err, "): left out: no free address left in 10.42.0.0/24\n"))
        << tail.Err;
    const CliResult unknown =
        RunCli("assign 10.42.0.103 02:00:00:00:02:20 02:00:00:00:02:30 --plan-only" + If());
    EXPECT_EQ(1, unknown.Code);
    EXPECT_EQ(
        "mac,mode,ip,mask,gateway,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway\n"
        "02:00:00:00:02:20,static,10.42.0.103,255.255.255.0,,,,,,\n",
        unknown.Out);
    EXPECT_EQ("netvane-cli: 02:00:00:00:02:30: no such device answered on " + net.LocalInterface() +
                  "; left out\n",
              unknown.Err);
}
