// What diagnose reads: --interface values (what can name an interface; a name cannot lead a path
// elsewhere) and the nftables ruleset, whose names reach the terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/Diagnose.h"
#include "engine/InterfaceName.h"

using namespace netvane;

// An empty problem text means the name is taken. The limit is 15 bytes, so the 16-byte case is
// refused. "." and ".." are refused, as is any name holding a slash, colon, blank or control
// character, including ESC and an embedded NUL. The NUL case is built with an explicit length of 2
// so the NUL is not cut off as a C string end.
TEST(InterfaceName, WhatTheKernelTakes) {
    struct Case {
        const char* name;
        std::string value;
        const char* problem;
    } cases[] = {
        {"plain", "eth0", ""},
        {"veth with dashes", "nv-veth0.12", ""},
        {"fifteen bytes", "abcdefghijklmno", ""},
        {"empty", "", "an interface name is not empty"},
        {"sixteen bytes", "abcdefghijklmnop", "an interface name has at most 15 bytes"},
        {"dot", ".", "an interface name is not . or .."},
        {"dot dot", "..", "an interface name is not . or .."},
        {"path", "../../etc", "an interface name has no /, :, blank or control character"},
        {"alias", "eth0:1", "an interface name has no /, :, blank or control character"},
        {"blank", "eth 0", "an interface name has no /, :, blank or control character"},
        {"escape", "e\x1b[2J", "an interface name has no /, :, blank or control character"},
        {"nul", std::string("e\0", 2), "an interface name has no /, :, blank or control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.problem, InterfaceNameProblem(c.value));
    }
}

// A fake root holds conf/all and conf/nv0 with the value 1. A sibling directory x outside conf
// holds 2. "../x" would reach that sibling, so -1 shows the name is refused rather than read.
TEST(InterfaceName, RpFilterStaysInsideConf) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(::testing::TempDir()) / "nv-rp-root";
    // Clearing first removes anything left by an earlier run.
    fs::remove_all(root);
    const fs::path conf = root / "sys/net/ipv4/conf";
    for (const char* dir : {"all", "nv0"}) {
        fs::create_directories(conf / dir);
        std::ofstream(conf / dir / "rp_filter") << "1\n";
    }
    fs::create_directories(root / "sys/net/ipv4/x");
    std::ofstream(root / "sys/net/ipv4/x/rp_filter") << "2\n";
    EXPECT_EQ(1, cli::ReadRpFilter("nv0", root.string()));
    EXPECT_EQ(-1, cli::ReadRpFilter("../x", root.string()));
    fs::remove_all(root);
}

TEST(Firewall, RulesetNamesReachTheTerminalEscaped) {
    const std::string ruleset =
        R"({"nftables": [{"chain": {"family": "inet", "table": "t\u001b[2J", "name": "in",)"
        R"( "hook": "input", "policy": "drop"}}]})";
    const cli::FirewallReport r = cli::ReadFirewallJson(ruleset);
    ASSERT_TRUE(r.Readable);
    ASSERT_EQ(1u, r.Drops.size());
    EXPECT_EQ("chain inet t\\x1b[2J in (hook input): policy drop", r.Drops[0]);
}
