// netvane-cli against netvane-sim: plans written by `discover --plan` and reports written by
// `set`/`apply --report`, each read back by `apply`.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/CliRun.h"
#include "tests/e2e/E2eSupport.h"

using namespace netvane::testing;

namespace {

// The cells of a CSV line; a quoted cell may hold commas and "" for a quote.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"')
            cells.back() += line[++i];
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            cells.emplace_back();
        else
            cells.back() += c;
    }
    return cells;
}

// The report's cell in `column` of the row of `mac`.
std::string ReportCell(const std::string& report, const std::string& mac,
                       const std::string& column) {
    const std::vector<std::string> lines = Lines(report);
    if (lines.empty())
        return "<no header>";
    const std::vector<std::string> header = Cells(lines.front());
    const auto at = std::find(header.begin(), header.end(), column) - header.begin();
    for (const std::string& line : lines) {
        const std::vector<std::string> cells = Cells(line);
        if (!cells.empty() && cells.front() == mac && static_cast<std::size_t>(at) < cells.size())
            return cells[static_cast<std::size_t>(at)];
    }
    return "<no row>";
}

// One device of each kind and mode: fixed with a gateway, by DHCP with automatic DNS and IPv6,
// fixed IPv4 and IPv6 with DNS by hand, the Auto mode, family A.
const char* kMixed = R"(
[device]
kind = b4
mac = 02:00:00:00:00:31
ip = 10.42.0.31
gateway = 10.42.0.254
restart_delay_ms = 300
[device]
kind = b6
mac = 02:00:00:00:00:32
ip = 10.42.0.32
dhcp = yes
dns_auto = yes
has_ipv6 = yes
ipv6_dhcp = yes
ipv6_dns_auto = yes
name = =SUM(A1)
restart_delay_ms = 300
[device]
kind = b6
mac = 02:00:00:00:00:33
ip = 10.42.0.33
dns1 = 10.42.0.53
has_ipv6 = yes
ipv6 = 2001:db8::33
prefix = 64
ipv6_gateway = 2001:db8::1
name = Dock, east
restart_delay_ms = 300
[device]
kind = b6
mac = 02:00:00:00:00:34
ip = 10.42.0.34
auto = 3
restart_delay_ms = 300
[device]
kind = a
mac = 02:00:00:00:00:35
ip = 10.42.0.35
model = NV-A1
restart_delay_ms = 300
)";

class CliPlans : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(net.Ok()); }
    void TearDown() override {
        for (const std::string& f : files)
            std::remove(f.c_str());
    }
    std::string If() const { return " --interface " + net.LocalInterface(); }
    std::string File(const std::string& name) {
        files.push_back("/tmp/nvplan-" + std::to_string(getpid()) + "-" + name);
        std::remove(files.back().c_str());
        return files.back();
    }

    PeerNetwork net{"10.42.0.1/24", "10.42.0.2/24"};
    std::vector<std::string> files;
};

const char* kUnchanged =
    "02:00:00:00:00:31  unchanged\n02:00:00:00:00:32  unchanged\n02:00:00:00:00:33  unchanged\n"
    "02:00:00:00:00:34  unchanged\n02:00:00:00:00:35  unchanged\n";

}  // namespace

// The plan of what the devices have is applied without sending anything, also when a report of
// it is written; that report, applied in turn, changes nothing either.
TEST_F(CliPlans, ThePlanOfTheDevicesAsTheyAreChangesNothing) {
    SimProcess sim(net, kMixed);
    ASSERT_TRUE(sim.Started());
    const CliResult discover = RunCli("discover --plan" + If());
    ASSERT_EQ(0, discover.Code) << discover.Err;
    std::vector<std::string> rows = Lines(discover.Out);
    ASSERT_EQ(6u, rows.size()) << discover.Out;
    EXPECT_EQ("mac,mode,ip,mask,gateway,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway", rows.front());
    std::sort(rows.begin() + 1, rows.end());
    EXPECT_EQ("02:00:00:00:00:31,static,10.42.0.31,255.255.255.0,10.42.0.254,,,,,", rows[1]);
    EXPECT_EQ("02:00:00:00:00:32,dhcp,,,,,,,,", rows[2]);
    EXPECT_EQ(
        "02:00:00:00:00:33,static,10.42.0.33,255.255.255.0,,10.42.0.53,,2001:db8::33,64,"
        "2001:db8::1",
        rows[3]);
    EXPECT_EQ("02:00:00:00:00:34,auto,,,,,,,,", rows[4]);
    EXPECT_EQ("02:00:00:00:00:35,static,10.42.0.35,255.255.255.0,,,,,,", rows[5]);

    const std::string plan = File("plan.csv");
    std::ofstream(plan) << discover.Out;
    const std::string report = File("report.csv");
    {
        Capture capture(net.LocalInterface());
        const CliResult apply = RunCli("apply " + plan + " --report " + report + If());
        EXPECT_EQ(0, apply.Code) << apply.Err;
        std::vector<std::string> out = Lines(apply.Out);
        std::sort(out.begin(), out.end());
        std::string sorted;
        for (const std::string& l : out)
            sorted += l + "\n";
        EXPECT_EQ(kUnchanged, sorted);
        EXPECT_EQ(0, capture.Count(kConfigFilter));
    }
    const std::string written = Slurp(report);
    ASSERT_EQ(6u, Lines(written).size()) << written;
    EXPECT_EQ("unchanged", ReportCell(written, "02:00:00:00:00:33", "outcome"));
    EXPECT_EQ("", ReportCell(written, "02:00:00:00:00:33", "confirmed"));
    EXPECT_EQ("2001:db8::33", ReportCell(written, "02:00:00:00:00:33", "before_ipv6"));
    EXPECT_EQ("2001:db8::33", ReportCell(written, "02:00:00:00:00:33", "ipv6"));
    // A name a spreadsheet would run as a formula is guarded.
    EXPECT_EQ("'=SUM(A1)", ReportCell(written, "02:00:00:00:00:32", "name"));
    EXPECT_TRUE(IsIsoTime(ReportCell(written, "02:00:00:00:00:31", "time")))
        << ReportCell(written, "02:00:00:00:00:31", "time");

    Capture capture(net.LocalInterface());
    const CliResult again = RunCli("apply " + report + If());
    EXPECT_EQ(0, again.Code) << again.Err;
    EXPECT_EQ(5u, Lines(again.Out).size()) << again.Out;
    EXPECT_EQ(std::string::npos, again.Out.find("  ok")) << again.Out;
    EXPECT_EQ(0, capture.Count(kConfigFilter));
}

// set and apply write one row per device: before, what it should have, the outcome and whether
// the rediscovery confirmed it. Applied again, the report of a run that went through changes
// nothing; a device that refused is still a row of what it should have, and is asked again.
TEST_F(CliPlans, TheReportIsThePlanOfWhatEachDeviceShouldHave) {
    SimProcess sim(net, R"(
[device]
kind = b4
mac = 02:00:00:00:00:41
ip = 10.42.0.41
restart_delay_ms = 300
[device]
kind = b6
mac = 02:00:00:00:00:42
ip = 10.42.0.42
restart_delay_ms = 300
[device]
kind = b6
mac = 02:00:00:00:00:43
ip = 10.42.0.43
ack = refuse
)");
    ASSERT_TRUE(sim.Started());
    const std::string plan = File("plan.csv");
    std::ofstream(plan) << "mac,mode,ip,mask,gateway\n"
                           "02:00:00:00:00:41,static,10.42.0.141,255.255.255.0,10.42.0.254\n"
                           "02:00:00:00:00:42,dhcp,,,\n"
                           "02:00:00:00:00:49,dhcp,,,\n";
    const std::string report = File("apply.csv");
    const CliResult apply = RunCli("apply " + plan + " --report " + report + If());
    EXPECT_EQ(1, apply.Code) << apply.Err;  // one device was not found
    const std::string written = Slurp(report);
    ASSERT_EQ(4u, Lines(written).size()) << written;
    struct Row {
        const char* mac;
        const char* column;
        const char* value;
    } rows[] = {
        {"02:00:00:00:00:41", "before_ip", "10.42.0.41"},
        {"02:00:00:00:00:41", "before_gateway", ""},
        {"02:00:00:00:00:41", "mode", "static"},
        {"02:00:00:00:00:41", "ip", "10.42.0.141"},
        {"02:00:00:00:00:41", "gateway", "10.42.0.254"},
        {"02:00:00:00:00:41", "outcome", "changed"},
        {"02:00:00:00:00:41", "confirmed", "yes"},
        {"02:00:00:00:00:42", "before_mode", "static"},
        {"02:00:00:00:00:42", "mode", "dhcp"},
        {"02:00:00:00:00:42", "outcome", "changed"},
        {"02:00:00:00:00:42", "confirmed", "yes"},
        {"02:00:00:00:00:49", "mode", "dhcp"},
        {"02:00:00:00:00:49", "outcome", "not-found"},
        {"02:00:00:00:00:49", "before_mode", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.mac) + " " + r.column);
        EXPECT_EQ(r.value, ReportCell(written, r.mac, r.column)) << written;
    }

    // Without the row of the device that is not there, the report applies as it stands.
    std::string found;
    for (const std::string& line : Lines(written)) {
        if (line.rfind("02:00:00:00:00:49", 0) != 0)
            found += line + "\n";
    }
    const std::string report2 = File("found.csv");
    std::ofstream(report2) << found;
    {
        Capture capture(net.LocalInterface());
        const CliResult again = RunCli("apply " + report2 + If());
        EXPECT_EQ(0, again.Code) << again.Err;
        EXPECT_EQ("02:00:00:00:00:41  unchanged\n02:00:00:00:00:42  unchanged\n", again.Out);
        EXPECT_EQ(0, capture.Count(kConfigFilter));
    }

    // set: the device refuses; its row still holds what it should have.
    const std::string setReport = File("set.csv");
    const CliResult set = RunCli("set 02:00:00:00:00:43 --ip 10.42.0.143 --mask 255.255.255.0" +
                                 std::string(" --report ") + setReport + If());
    EXPECT_EQ(3, set.Code) << set.Err;
    const std::string refused = Slurp(setReport);
    ASSERT_EQ(2u, Lines(refused).size()) << refused;
    EXPECT_EQ("refused", ReportCell(refused, "02:00:00:00:00:43", "outcome"));
    EXPECT_EQ("no", ReportCell(refused, "02:00:00:00:00:43", "confirmed"));
    EXPECT_EQ("10.42.0.43", ReportCell(refused, "02:00:00:00:00:43", "before_ip"));
    EXPECT_EQ("10.42.0.143", ReportCell(refused, "02:00:00:00:00:43", "ip"));
    Capture capture(net.LocalInterface());
    const CliResult retry = RunCli("apply " + setReport + If());
    EXPECT_EQ(1, retry.Code);
    EXPECT_EQ("02:00:00:00:00:43  refused (code 5)\n", retry.Out);
    EXPECT_EQ(1, capture.Count(kConfigFilter));
}

// A report that cannot be written is said before anything is sent, discovery included; the exit
// status is that of output that cannot be written.
TEST_F(CliPlans, AReportThatCannotBeWrittenStopsBeforeAnythingIsSent) {
    SimProcess sim(net, kMixed);
    ASSERT_TRUE(sim.Started());
    const std::string plan = File("plan.csv");
    std::ofstream(plan) << "mac,mode\n02:00:00:00:00:31,dhcp\n";
    const std::string missingDir = "/tmp/nvplan-no-such-dir-" + std::to_string(getpid());
    struct Case {
        const char* name;
        std::string args;
        std::string err;
    } cases[] = {
        {"set", "set 02:00:00:00:00:31 --dhcp --report " + missingDir + "/r.csv",
         "netvane-cli: cannot write the report " + missingDir + "/r.csv: "},
        {"apply", "apply " + plan + " --report " + missingDir + "/r.csv",
         "netvane-cli: cannot write the report " + missingDir + "/r.csv: "},
        {"a directory", "apply " + plan + " --report /tmp",
         "netvane-cli: cannot write the report /tmp: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Capture capture(net.LocalInterface());
        const CliResult r = RunCli(c.args + If());
        EXPECT_EQ(1, r.Code);
        EXPECT_EQ(0u, r.Err.rfind(c.err, 0)) << r.Err;
        EXPECT_NE(std::string::npos, r.Err.find("; nothing sent\n")) << r.Err;
        EXPECT_EQ("", r.Out);
        EXPECT_EQ(0, capture.Count("udp"));
    }
    const CliResult dry = RunCli("apply --dry-run --report " + File("dry.csv") + " " + plan + If());
    EXPECT_EQ(2, dry.Code);
    EXPECT_EQ(0u, dry.Err.find("netvane-cli: apply: --report and --dry-run exclude each other\n"))
        << dry.Err;
}
