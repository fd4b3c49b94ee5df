// Plans written from the devices (discover --plan) and reports of set and apply: both read back
// by the plan reader as the settings each device should have.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cli/Plan.h"
#include "cli/Report.h"
#include "engine/Ipv6Text.h"
#include "engine/SettingsCheck.h"

using namespace netvane;
using namespace netvane::cli;

namespace {

// The address 0x0A2A0000 + last is 10.42.0.last, with a /24 mask.
DEVICE_INFO device(std::uint8_t kind, std::uint8_t last) {
    DEVICE_INFO d{};
    const std::uint8_t mac[6] = {0x02, 0, 0, 0, 0, last};
    std::memcpy(d.Mac, mac, 6);
    UnpackIpv4(0x0A2A0000u + last, d.IpAddress);
    UnpackIpv4(0xFFFFFF00u, d.SubnetMask);
    d.Kind = kind;
    return d;
}

// No terminator is copied; the zeroed record ends the text.
void name(DEVICE_INFO& d, const char* text) {
    std::memcpy(d.Name, text, std::strlen(text));
}

// One device for each kind of plan row: static with a gateway, DHCP with automatic DNS, static
// with IPv6 and manual DNS, Auto on, A with only a second DNS, locked A on DHCP, and DHCP with a
// manual first DNS. The plan below shows that the seventh device keeps its dns1 cell while the
// second, with automatic DNS, writes none.
std::vector<DEVICE_INFO> everyKind() {
    std::vector<DEVICE_INFO> all;
    DEVICE_INFO b4 = device(KIND_B4, 1);  // fixed, with a gateway
    UnpackIpv4(0x0A2A00FEu, b4.Gateway);
    b4.AutoMode = AUTO_OFFERED;
    all.push_back(b4);
    DEVICE_INFO dhcpDnsAuto = device(KIND_B6, 2);
    dhcpDnsAuto.DhcpEnabled = 1;
    dhcpDnsAuto.Flags = FLAG_IPV4_DNS_AUTO | FLAG_IPV6 | FLAG_IPV6_DHCP | FLAG_IPV6_DNS_AUTO;
    all.push_back(dhcpDnsAuto);
    DEVICE_INFO fixedV6 = device(KIND_B6, 3);  // fixed IPv4 and IPv6, DNS by hand
    UnpackIpv4(0x01010101u, fixedV6.Dns1);
    fixedV6.Flags = FLAG_IPV6;
    ParseIpv6Text("2001:db8::3", fixedV6.Ipv6Address);
    ParseIpv6Text("2001:db8::1", fixedV6.Ipv6Gateway);
    fixedV6.Ipv6PrefixLength = 64;
    // The plan has no name column; this formula-like name matters for the report, where it must be
    // guarded.
    name(fixedV6, "=cmd|' /C calc'!A0");
    all.push_back(fixedV6);
    DEVICE_INFO autoMode = device(KIND_B6, 4);
    // With AUTO_ON set, the plan row reads "auto" with no address cells.
    autoMode.AutoMode = AUTO_OFFERED | AUTO_ON;
    name(autoMode, "Dock, east");
    all.push_back(autoMode);
    DEVICE_INFO a = device(KIND_A, 5);
    UnpackIpv4(0x08080808u, a.Dns2);
    all.push_back(a);
    DEVICE_INFO aDhcp = device(KIND_A, 6);
    aDhcp.DhcpEnabled = 1;
    aDhcp.Locked = 1;
    all.push_back(aDhcp);
    DEVICE_INFO dhcpDnsManual = device(KIND_B6, 7);
    dhcpDnsManual.DhcpEnabled = 1;
    UnpackIpv4(0x09090909u, dhcpDnsManual.Dns1);
    all.push_back(dhcpDnsManual);
    return all;
}

// Each row read back asks its device for what it shows: nothing would be sent (a locked device
// is left alone before its row is made on its panel).
void expectUnchanged(const std::vector<PlanRow>& rows, const std::vector<DEVICE_INFO>& devices) {
    // Rows must come back in the devices' order, one per device, with the same MAC.
    ASSERT_EQ(devices.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(MacText(devices[i].Mac));
        EXPECT_EQ(0, std::memcmp(rows[i].Mac, devices[i].Mac, 6));
        if (devices[i].Locked != 0)
            continue;
        IP_SETTINGS settings;
        ASSERT_EQ("", SettingsFor(devices[i], rows[i].Request, settings));
        // Showing the settings already means that applying the row would send nothing.
        EXPECT_TRUE(DeviceShowsSettings(devices[i], settings));
    }
}

}  // namespace

TEST(PlanOfDevices, AsksEveryDeviceForWhatItShows) {
    const std::vector<DEVICE_INFO> devices = everyKind();
    // Empty cells ask for nothing. The third row leaves the gateway empty because that device's
    // gateway is zero.
    const std::string plan = PlanCsv(devices);
    EXPECT_EQ(
        "mac,mode,ip,mask,gateway,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway\n"
        "02:00:00:00:00:01,static,10.42.0.1,255.255.255.0,10.42.0.254,,,,,\n"
        "02:00:00:00:00:02,dhcp,,,,,,,,\n"
        "02:00:00:00:00:03,static,10.42.0.3,255.255.255.0,,1.1.1.1,,2001:db8::3,64,2001:db8::1\n"
        "02:00:00:00:00:04,auto,,,,,,,,\n"
        "02:00:00:00:00:05,static,10.42.0.5,255.255.255.0,,,8.8.8.8,,,\n"
        "02:00:00:00:00:06,dhcp,,,,,,,,\n"
        "02:00:00:00:00:07,dhcp,,,,9.9.9.9,,,,\n",
        plan);
    std::vector<std::string> errors;
    const std::vector<PlanRow> rows = ReadPlan(plan, "plan.csv", errors);
    // gtest evaluates the streamed message only when the expectation fails, so errors.front() is
    // never read from an empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    expectUnchanged(rows, devices);
}

// A report is a plan of what each device should have: its other columns are skipped, a cell a
// spreadsheet would run is guarded, and a device that was not changed is still a row.
TEST(ReportOfConfiguration, ReadsBackAsThePlanOfWhatEachDeviceShouldHave) {
    const std::vector<DEVICE_INFO> devices = everyKind();
    // The cases pair by index with the seven devices of everyKind. A confirmed value of nullopt
    // writes an empty cell, and true or false write yes or no.
    struct Case {
        const char* outcome;
        std::optional<bool> confirmed;
        const char* confirmedCell;
    } cases[] = {{"changed", true, "yes"},       {"unchanged", std::nullopt, ""},
                 {"not-confirmed", false, "no"}, {"refused", false, "no"},
                 {"locked", std::nullopt, ""},   {"no-answer", false, "no"},
                 {"changed", true, "yes"}};
    std::vector<ConfigureReport> reports;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        ConfigureReport r;
        r.Mac = MacText(devices[i].Mac);
        r.Outcome = cases[i].outcome;
        r.Confirmed = cases[i].confirmed;
        r.Before = devices[i];
        // Wanted holds what the device already shows, so the report row reads back as a request
        // for no change.
        r.Wanted = PlanCellsOf(devices[i]);
        reports.push_back(r);
    }
    ConfigureReport missing;  // not found: the row as it was asked
    missing.Mac = "02:00:00:00:00:99";
    missing.Outcome = "not-found";
    SettingsRequest asked;
    asked.Ipv4Mode = SettingsForm::Ipv4::Static;
    asked.Address = 0x0A2A0063u;
    asked.KeepUnsetAddressAndMask = true;
    missing.Wanted = PlanCellsOf(asked);
    reports.push_back(missing);

    // A fixed time string lets the rows be compared literally.
    const std::string report = ReportCsv(reports, "2026-12-16T16:00:00Z");
    const std::string header =
        "mac,name,model,before_mode,before_ip,before_mask,before_gateway,before_dns1,"
        "before_dns2,before_ipv6,before_ipv6_prefix,before_ipv6_gateway,mode,ip,mask,gateway,"
        "dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway,outcome,confirmed,time\n";
    // An rfind at position 0 returning 0 means the report starts with the header.
    ASSERT_EQ(0u, report.rfind(header, 0)) << report;
    // The formula-like name gains a leading quote mark, and the model cell is empty because the
    // device has no model.
    EXPECT_NE(std::string::npos,
              report.find("\n02:00:00:00:00:03,'=cmd|' /C calc'!A0,,static,10.42.0.3,"))
        << report;
    EXPECT_NE(std::string::npos, report.find("\n02:00:00:00:00:04,\"Dock, east\",")) << report;
    // For a device that was not found, the name, model and every before_ cell are empty.
    EXPECT_NE(std::string::npos,
              report.find("\n02:00:00:00:00:99,,,,,,,,,,,,static,10.42.0.99,,,,,,,,not-found,,"
                          "2026-12-16T16:00:00Z\n"))
        << report;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string tail = std::string(",") + cases[i].outcome + "," +
                                 cases[i].confirmedCell + ",2026-12-16T16:00:00Z\n";
        const std::size_t row = report.find("\n" + MacText(devices[i].Mac));
        ASSERT_NE(std::string::npos, row);
        // row points at the newline before the MAC, so searching from row + 1 finds that row's own
        // end. The tail (outcome, confirmed and time) must end exactly there.
        EXPECT_EQ(report.find(tail, row) + tail.size(), report.find('\n', row + 1) + 1);
    }

    std::vector<std::string> errors;
    // The reader skips name, model, the before_ columns, outcome, confirmed and time, keeping only
    // the wanted columns.
    std::vector<PlanRow> rows = ReadPlan(report, "report.csv", errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(devices.size() + 1, rows.size());
    EXPECT_EQ(asked.Address, rows.back().Request.Address);
    // The empty mask cell asks for no mask.
    EXPECT_FALSE(rows.back().Request.Mask);
    // Dropping the not-found row lines the remaining rows up with the devices.
    rows.pop_back();
    expectUnchanged(rows, devices);
}

// Only the columns of a report are skipped: a misspelt column is still an error.
TEST(ReportOfConfiguration, OnlyItsOwnColumnsAreSkipped) {
    std::vector<std::string> errors;
    ReadPlan("mac,mode,Outcome,nmae\n02:00:00:00:00:01,dhcp,changed,x\n", "p.csv", errors);
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ("p.csv:1: unknown column 'nmae'", errors.front());
}
