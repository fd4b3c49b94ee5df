// The operating-system test and the IPv6 probe's override.
#include <gtest/gtest.h>

#include <string>

#include "net/Host.h"

namespace netvane {
namespace {

class HostTest : public ::testing::Test {
protected:
    // Resets both hooks after every test, so that a release source or probe answer set by one test
    // cannot reach the later ones; TheRunningKernelPasses runs with these reset values.
    void TearDown() override {
        SetOsReleaseSource(nullptr);
        SetIpv6ProbeOverride(-1);
    }
};

TEST_F(HostTest, EveryKernelThatAnswersPassesTheOperatingSystemTest) {
    struct Case {
        const char* name;
        bool queryOk;
        const char* release;
        bool expected;
    };
    // When the query succeeds, every release text is expected to pass, even an empty or
    // unparseable one; only a failed query gives false, whatever the text.
    const Case cases[] = {
        {"long-term enterprise 4.18", true, "4.18.0-553.el8_10.x86_64", true},
        {"4.19", true, "4.19", true},
        {"5.4", true, "5.4.0-182-generic", true},
        {"5.6", true, "5.6.0", true},
        {"5.7", true, "5.7.0", true},
        {"distribution suffix", true, "6.1.0-13-amd64", true},
        {"old two-digit minor", true, "3.10.0-1160.el7.x86_64", true},
        {"a text that is no version", true, "linux-6.1", true},
        {"empty text", true, "", true},
        {"query failed", false, "6.1.0", false},
        {"query failed on an old release", false, "4.18.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing c by reference is fine here because HostHasFullFunction is called within the
        // same loop pass.
        SetOsReleaseSource([&c](std::string& release) {
            release = c.release;
            return c.queryOk;
        });
        EXPECT_EQ(HostHasFullFunction(), c.expected);
    }
}

TEST_F(HostTest, OperatingSystemIsQueriedOnEveryCall) {
    int queries = 0;
    SetOsReleaseSource([&queries](std::string& release) {
        release = "6.1.0";
        // The first call reports success and the second failure, so a cached result would make the
        // second expectation fail.
        return ++queries == 1;
    });
    EXPECT_TRUE(HostHasFullFunction());
    EXPECT_FALSE(HostHasFullFunction());
    EXPECT_EQ(queries, 2);
}

TEST_F(HostTest, TheRunningKernelPasses) {
    EXPECT_TRUE(HostHasFullFunction());
}

TEST_F(HostTest, Ipv6ProbeOverride) {
    // 0 forces the probe to false and 1 to true; TearDown puts back -1.
    SetIpv6ProbeOverride(0);
    EXPECT_FALSE(ProbeIPv6());
    SetIpv6ProbeOverride(1);
    EXPECT_TRUE(ProbeIPv6());
}

}  // namespace
}  // namespace netvane
