// The operating-system test and the IPv6 probe's override.
#include <gtest/gtest.h>

#include <string>

#include "net/Host.h"

namespace netvane {
namespace {

class HostTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetOsReleaseSource(nullptr);
        SetIpv6ProbeOverride(-1);
    }
};

TEST_F(HostTest, KernelReleaseDecidesTheOperatingSystemTest) {
    struct Case {
        const char* name;
        bool queryOk;
        const char* release;
        BOOL expected;
    };
    const Case cases[] = {
        {"5.6 cannot bind to a device unprivileged", true, "5.6.0", FALSE},
        {"5.7 can", true, "5.7.0", TRUE},
        {"later minor", true, "5.15.0-91-generic", TRUE},
        {"distribution suffix", true, "6.1.0-13-amd64", TRUE},
        {"later major, minor below 7", true, "6.0", TRUE},
        {"older major, larger minor", true, "4.19", FALSE},
        {"old two-digit minor", true, "3.10.0-1160.el7.x86_64", FALSE},
        {"query failed", false, "6.1.0", FALSE},
        {"empty text", true, "", FALSE},
        {"no minor", true, "6", FALSE},
        {"not a number", true, "linux-6.1", FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetOsReleaseSource([&c](std::string& release) {
            release = c.release;
            return c.queryOk;
        });
        EXPECT_EQ(IsXPOrLater(), c.expected);
    }
}

TEST_F(HostTest, OperatingSystemIsQueriedOnEveryCall) {
    int queries = 0;
    SetOsReleaseSource([&queries](std::string& release) {
        release = ++queries == 1 ? "6.1.0" : "5.4.0";
        return true;
    });
    EXPECT_EQ(IsXPOrLater(), TRUE);
    EXPECT_EQ(IsXPOrLater(), FALSE);
    EXPECT_EQ(queries, 2);
}

TEST_F(HostTest, Ipv6ProbeOverride) {
    SetIpv6ProbeOverride(0);
    EXPECT_EQ(ProbeIPv6(), FALSE);
    SetIpv6ProbeOverride(1);
    EXPECT_EQ(ProbeIPv6(), TRUE);
}

}  // namespace
}  // namespace netvane
