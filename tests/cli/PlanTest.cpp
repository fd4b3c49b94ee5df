// Reading a plan: every bad row reported as FILE:LINE: message, good rows turned into requests.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "cli/Plan.h"

using namespace netvane;
using namespace netvane::cli;

// Plan text with a comment row and a blank row between the devices. Both are skipped without an
// error, but they are still counted, so each row's Line is its place in the file.
TEST(Plan, GoodRowsBecomeRequests) {
    const std::string text =
        "mac,mode,ip,mask,gateway,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway\n"
        "# a comment\n"
        "02:00:00:00:00:01,static,10.42.0.50,255.255.255.0,10.42.0.254,,,,,\n"
        "\n"
        "02-00-00-00-00-02,dhcp,,,,10.42.0.53,,2001:db8::2,64,2001:db8::1\n"
        "02:00:00:00:00:03,auto,,,,,,,,\n";
    // ReadPlan adds messages to errors instead of stopping at the first one, so an empty vector
    // means every row was read.
    std::vector<std::string> errors;
    const auto rows = ReadPlan(text, "plan.csv", errors);
    // The streamed errors.front() is evaluated only when the assertion fails, and that happens
    // only when errors is not empty.
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(3, rows[0].Line);
    EXPECT_EQ(SettingsForm::Ipv4::Static, rows[0].Request.Ipv4Mode);
    EXPECT_EQ(0x0A2A0032u, *rows[0].Request.Address);
    EXPECT_EQ(0x0A2A00FEu, *rows[0].Request.Gateway);
    // Both DNS cells of this row are empty, so the request asks nothing about DNS.
    EXPECT_FALSE(rows[0].Request.AsksDns());
    EXPECT_EQ(5, rows[1].Line);
    // The MAC was written with dashes, yet its last byte, 02, still lands in Mac[5], as it would
    // with colons.
    EXPECT_EQ(2, rows[1].Mac[5]);
    // Only dns1 is filled, so DNS becomes a manual choice and dns2 stays unset instead of being
    // cleared.
    EXPECT_EQ(SettingsRequest::Choice::Manual, rows[1].Request.Dns);
    EXPECT_FALSE(rows[1].Request.Dns2.has_value());
    EXPECT_EQ(64u, rows[1].Request.Ipv6Prefix);
    EXPECT_EQ("2001:db8::1", rows[1].Request.Ipv6Gateway);
    // A row with mode auto and every other cell empty is accepted as it stands.
    EXPECT_EQ(SettingsForm::Ipv4::Auto, rows[2].Request.Ipv4Mode);
}

// After the header come one good row and eleven bad ones, each with its own problem. The expected
// list shows that reading goes on past each bad row and reports one message per row, in file
// order.
TEST(Plan, EveryBadRowIsReportedWithItsLine) {
    const std::string text =
        "mac,mode,ip,mask,gateway,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway\n"
        "02:00:00:00:00:01,static,10.42.0.50,,,,,,,\n"
        "02:00:00:00:00:02,static,0.0.0.0,255.255.255.0,,,,,,\n"
        "02:00:00:00:00:03,static,10.42.0.3,255.255.255.0,255.255.255.255,,,,,\n"
        "02:00:00:00:00:04,dhcp,,,,255.255.255.255,,,,\n"
        "02:00:00:00:00:05,bootp,,,,,,,,\n"
        "not-a-mac,dhcp,,,,,,,,\n"
        "02:00:00:00:00:01,dhcp,,,,,,,,\n"
        "02:00:00:00:00:08,static,10.42.0.300,255.255.255.0,,,,,,\n"
        "02:00:00:00:00:09,dhcp,,,,,,fe80::9,,\n"
        "02:00:00:00:00:0a,dhcp,,,,,,10.0.0.1,64,\n"
        "02:00:00:00:00:0b,dhcp,,,,,,fe80::b,64,nonsense\n"
        "02:00:00:00:00:0c,dhcp\n";
    std::vector<std::string> errors;
    const auto rows = ReadPlan(text, "p.csv", errors);
    const std::vector<std::string> expected = {
        "p.csv:3: IPv4 address is invalid.",
        "p.csv:4: IPv4 gateway address is invalid.",
        "p.csv:5: Preferred IPv4 DNS address is invalid.",
        "p.csv:6: mode: 'bootp' is not dhcp, static or auto",
        "p.csv:7: mac: 'not-a-mac' is not a MAC address",
        "p.csv:8: mac 02:00:00:00:00:01 is already planned on line 2",
        "p.csv:9: ip: '10.42.0.300' is not an IPv4 address",
        "p.csv:10: ipv6_prefix: a prefix length from 0 to 128 goes with ipv6",
        "p.csv:11: ipv6: '10.0.0.1/64' is not an IPv6 address with a prefix length",
        "p.csv:12: IPv6 gateway address is invalid.",
        "p.csv:13: expected 10 fields, found 2",
    };
    EXPECT_EQ(expected, errors);
    // Line 2 leaves its mask as the device has it.
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(2, rows[0].Line);
}

TEST(Plan, HeaderProblems) {
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    } cases[] = {
        {"empty", "", "x.csv:1: the plan is empty (a header row and one row per device)"},
        {"unknown column", "mac,mode,colour\n", "x.csv:1: unknown column 'colour'"},
        {"no mode", "mac,ip\n", "x.csv:1: the header row needs the columns mac and mode"},
        {"twice", "mac,mode,mac\n", "x.csv:1: column 'mac' given twice"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case name to every failure inside this iteration.
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        ReadPlan(c.text, "x.csv", errors);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(c.error, errors.front());
    }
}

TEST(Plan, ColumnsInAnyOrderAndQuotedFields) {
    std::vector<std::string> errors;
    const auto rows =
        ReadPlan("mode,mac,ip,mask\n\"static\", 02:00:00:00:00:01 ,\"10.42.0.9\",255.255.0.0\n",
                 "q.csv", errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(0x0A2A0009u, *rows[0].Request.Address);
    EXPECT_EQ(0xFFFF0000u, *rows[0].Request.Mask);
}

// What a spreadsheet or another tool may write, and what a plan must not carry: one row each.
TEST(Plan, InputsTable) {
    // With five columns, every data row must split into exactly five fields. A row split by the
    // wrong separator stays one field.
    const std::string header = "mac,mode,ip,mask,gateway\n";
    // The separator is taken from the header row, so a semicolon header splits rows at semicolons.
    // Header names and modes are matched without regard to case. A leading apostrophe is dropped
    // from a cell, so '=1 is read as =1. Control bytes are shown escaped in messages.
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // "" when the row is read
        // The expected packed address of the single row, checked only when error is empty.
        std::uint32_t address = 0;
    } cases[] = {
        {"byte order mark",
         "\xEF\xBB\xBF" + header + "02:00:00:00:00:01,static,10.0.0.1,255.0.0.0,\n", "",
         0x0A000001},
        {"header in capitals",
         "MAC,Mode,IP,Mask,Gateway\n02:00:00:00:00:01,static,10.0.0.2,255.0.0.0,\n", "",
         0x0A000002},
        {"mode in capitals", header + "02:00:00:00:00:01,STATIC,10.0.0.3,255.0.0.0,\n", "",
         0x0A000003},
        {"semicolons", "mac;mode;ip;mask;gateway\n02:00:00:00:00:01;static;10.0.0.4;255.0.0.0;\n",
         "", 0x0A000004},
        {"semicolons with a quoted comma",
         "mac;mode;ip;mask;gateway\n\"02:00:00:00:00:01\";static;10.0.0.5;255.0.0.0;\n", "",
         0x0A000005},
        {"MAC without separators", header + "020000000001,static,10.0.0.6,255.0.0.0,\n", "",
         0x0A000006},
        {"CRLF line ends", header + "02:00:00:00:00:01,static,10.0.0.7,255.0.0.0,\r\n", "",
         0x0A000007},
        {"guarded cell", header + "02:00:00:00:00:01,static,10.0.0.8,255.0.0.0,'=1\n",
         "p.csv:2: gateway: '=1' is not an IPv4 address"},
        {"ip in a dhcp row", header + "02:00:00:00:00:01,dhcp,10.0.0.9,,\n",
         "p.csv:2: ip: '10.0.0.9' goes only with mode static"},
        {"mask in an auto row", header + "02:00:00:00:00:01,auto,,255.0.0.0,\n",
         "p.csv:2: mask: '255.0.0.0' goes only with mode static"},
        {"semicolon in a comma plan", header + "02:00:00:00:00:01;static;10.0.0.1;255.0.0.0;\n",
         "p.csv:2: expected 5 fields, found 1"},
        {"escape sequence in a cell", header + "\x1b[2J,dhcp,,,\n",
         "p.csv:2: mac: '\\x1b[2J' is not a MAC address"},
        {"unclosed quote", header + "\"02:00:00:00:00:01,dhcp,,,\n",
         "p.csv:2: a quoted field is not closed"},
        {"line too long", header + std::string(64 * 1024 + 1, 'x') + "\n",
         "p.csv:2: line longer than the limit of 64 KiB"},
        {"only a byte order mark", "\xEF\xBB\xBF",
         "p.csv:1: the plan is empty (a header row and one row per device)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        const auto rows = ReadPlan(c.text, "p.csv", errors);
        // Each case is a whole plan with at most one data row. Either exactly one request comes
        // back with the expected address, or exactly one message comes back and no rows.
        if (c.error.empty()) {
            ASSERT_TRUE(errors.empty()) << errors.front();
            ASSERT_EQ(1u, rows.size());
            EXPECT_EQ(c.address, *rows[0].Request.Address);
        } else {
            ASSERT_EQ(1u, errors.size());
            EXPECT_EQ(c.error, errors.front());
            EXPECT_TRUE(rows.empty());
        }
    }
}

// What the command line writes in a CSV cell comes back unchanged.
TEST(Plan, GuardPrefixIsTakenOff) {
    // The lone apostrophe in the gateway cell is the guard prefix. Taking it off leaves '-', which
    // the settings check then rejects as an IPv6 gateway.
    std::vector<std::string> errors;
    const auto rows = ReadPlan(
        "mac,mode,ipv6,ipv6_prefix,ipv6_gateway\n"
        "02:00:00:00:00:01,dhcp,fe80::1,64,'-\n",
        "g.csv", errors);
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ("g.csv:2: IPv6 gateway address is invalid.", errors.front());
    EXPECT_TRUE(rows.empty());
}

// Files, pipes and devices are read within 16 MiB and lines of 64 KiB.
TEST(Plan, FilesAreReadWithinLimits) {
    // A file enlarged with resize_file to one byte over 16 MiB. It is removed first so that a
    // leftover from an earlier run does not change the size.
    const std::string large = ::testing::TempDir() + "nv-large-plan.csv";
    std::filesystem::remove(large);
    std::ofstream(large).close();
    std::filesystem::resize_file(large, 16 * 1024 * 1024 + 1);
    // /dev/zero never ends and has no newline, so it hits the 64 KiB line limit before the file
    // limit. Errors about the file itself carry no line number.
    struct Case {
        const char* name;
        std::string path;
        std::string error;
    } cases[] = {
        {"endless device", "/dev/zero", "z.csv:1: line longer than the limit of 64 KiB"},
        {"missing", "/nonexistent/plan.csv", "z.csv: cannot read: No such file or directory"},
        {"directory", "/", "z.csv: is a directory, not a plan"},
        {"empty device", "/dev/null",
         "z.csv:1: the plan is empty (a header row and one row per device)"},
        {"larger than 16 MiB", large, "z.csv: larger than the limit of 16 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        // ReadPlanFile returns no rows whenever it reports one of these errors.
        EXPECT_TRUE(ReadPlanFile(c.path, "z.csv", errors).empty());
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ(c.error, errors.front());
    }
    std::filesystem::remove(large);
}

// Empty cells leave a setting as the device has it; an empty gateway of a static row is none.
TEST(Plan, EmptyCellsKeepTheDevicesSettings) {
    // The first row leaves mask and gateway empty; the second leaves ip empty.
    std::vector<std::string> errors;
    const auto rows = ReadPlan(
        "mac,mode,ip,mask,gateway\n"
        "02:00:00:00:00:01,static,10.42.0.50,,\n"
        "02:00:00:00:00:02,static,,255.255.0.0,10.42.0.254\n",
        "k.csv", errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(2u, rows.size());
    DEVICE_INFO device{};
    device.Kind = KIND_B6;
    const std::uint8_t ip[4] = {10, 42, 0, 7};
    const std::uint8_t mask[4] = {255, 255, 255, 0};
    const std::uint8_t gateway[4] = {10, 42, 0, 1};
    std::memcpy(device.IpAddress, ip, 4);
    std::memcpy(device.SubnetMask, mask, 4);
    std::memcpy(device.Gateway, gateway, 4);

    IP_SETTINGS s{};
    // The empty mask is taken from the device as 0xFFFFFF00, but the empty gateway of a static row
    // becomes 0, not the device's 10.42.0.1.
    ASSERT_EQ("", SettingsFor(device, rows[0].Request, s));
    EXPECT_EQ(0x0A2A0032u, PackIpv4(s.IpAddress));
    EXPECT_EQ(0xFFFFFF00u, PackIpv4(s.SubnetMask));
    EXPECT_EQ(0u, PackIpv4(s.Gateway));

    ASSERT_EQ("", SettingsFor(device, rows[1].Request, s));
    EXPECT_EQ(0x0A2A0007u, PackIpv4(s.IpAddress));
    EXPECT_EQ(0xFFFF0000u, PackIpv4(s.SubnetMask));
    EXPECT_EQ(0x0A2A00FEu, PackIpv4(s.Gateway));

    // A device on DHCP that shows no address gives nothing to keep: the row is refused then.
    DEVICE_INFO empty{};
    empty.Kind = KIND_B6;
    // The refusal comes from SettingsFor, which runs once a device record is known, not from
    // ReadPlan, which accepted this row.
    EXPECT_EQ("IPv4 subnet mask is required.", SettingsFor(empty, rows[0].Request, s));
}
