// Is an address free? The kernel's neighbour table asked on a veth pair whose far side owns two
// addresses (and so answers ARP for them), with entries of the test's own making beside them.
// CTest runs these as the kernel permits, with the fallback forced, and with SO_BINDTODEVICE
// refused.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/neighbour.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTest>

#include "net/NeighbourCheck.h"
#include "tests/support/NetNs.h"
#include "ui/NeighbourProbe.h"

namespace netvane {
namespace {

using netvane::testing::PeerNetwork;

std::uint32_t Ip(const char* text) {
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return ntohl(a.s_addr);
}

std::string Answer(const NeighbourEntry& e) {
    if (e.State == NeighbourState::Pending)
        return "pending";
    if (e.State == NeighbourState::Free)
        return "free";
    char text[40];
    std::snprintf(text, sizeof text, "in use %02x:%02x:%02x:%02x:%02x:%02x", e.Mac[0], e.Mac[1],
                  e.Mac[2], e.Mac[3], e.Mac[4], e.Mac[5]);
    return text;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class NeighbourCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(net.Ok());
        net.PeerCommand("link set dev " + net.PeerInterface() + " address 02:00:5e:78:00:02");
        net.AddPeerAddress("10.78.0.9/24");  // a second host address on the far side
        // Entries the kernel did not learn by ARP: one fixed by hand, one left over from earlier.
        ASSERT_EQ(
            0, netvane::testing::Run("ip neigh replace 10.78.0.77 lladdr 02:00:5e:78:00:77 dev " +
                                     net.LocalInterface() + " nud permanent"));
        ASSERT_EQ(
            0, netvane::testing::Run("ip neigh replace 10.78.0.78 lladdr 02:00:5e:78:00:78 dev " +
                                     net.LocalInterface() + " nud stale"));
    }

    PeerNetwork net{"10.78.0.1/24", "10.78.0.2/24"};
};

TEST_F(NeighbourCheckTest, HostsThatOwnAnAddressAnswerAndAFreeOneStaysFree) {
    const struct Case {
        const char* address;
        const char* answer;
    } cases[] = {
        {"10.78.0.9", "in use 02:00:5e:78:00:02"},   // the second address answers ARP
        {"10.78.0.50", "free"},                      // nobody has it
        {"10.78.0.2", "in use 02:00:5e:78:00:02"},   // the far side's own address
        {"10.78.0.77", "in use 02:00:5e:78:00:77"},  // a permanent entry
        {"10.78.0.78", "in use 02:00:5e:78:00:78"},  // a stale entry: its host was there lately
    };
    std::vector<std::uint32_t> addresses;
    for (const Case& c : cases)
        addresses.push_back(Ip(c.address));
    std::vector<NeighbourEntry> entries;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(CheckNeighbours(net.LocalInterface(), addresses, entries, error)) << error;
    const double seconds = SecondsSince(start);
    ASSERT_EQ(std::size(cases), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(cases[i].address);
        EXPECT_EQ(addresses[i], entries[i].Address);
        EXPECT_EQ(cases[i].answer, Answer(entries[i]));
    }
    // The free address is waited for (a second; the kernel itself gives up after three). The upper
    // bound only catches a wait that never ends: the machine may be loaded.
    EXPECT_GE(seconds, 0.99);
    EXPECT_LT(seconds, 15.0);
}

// An answer ends the wait: no second is spent on addresses that are all owned.
TEST_F(NeighbourCheckTest, TheWaitEndsWithTheLastAnswer) {
    std::vector<NeighbourEntry> entries;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(CheckNeighbours(net.LocalInterface(), {Ip("10.78.0.9"), Ip("10.78.0.77")}, entries,
                                error, 20000))
        << error;
    EXPECT_LT(SecondsSince(start), 19.0);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("in use 02:00:5e:78:00:02", Answer(entries[0]));
    EXPECT_EQ("in use 02:00:5e:78:00:77", Answer(entries[1]));
}

// The check object as an event loop drives it: the descriptor becomes readable when the kernel
// reports the resolved entry.
TEST_F(NeighbourCheckTest, TheKernelsReportWakesTheReader) {
    NeighbourCheck check;
    std::string error;
    ASSERT_TRUE(check.Start(net.LocalInterface(), {Ip("10.78.0.9")}, error)) << error;
    ASSERT_GE(check.Descriptor(), 0);
    for (int i = 0; i < 100 && !check.Done(); ++i) {
        pollfd p{check.Descriptor(), POLLIN, 0};
        if (::poll(&p, 1, 200) > 0)
            check.Read();
    }
    ASSERT_TRUE(check.Done());
    EXPECT_EQ("in use 02:00:5e:78:00:02", Answer(check.Entries()[0]));
    check.Finish();
    EXPECT_EQ(-1, check.Descriptor());
}

TEST_F(NeighbourCheckTest, AnOrdinaryUserCanAsk) {
    const std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups " +
                                std::string(NEIGHBOUR_PROBE_PATH) + " " + net.LocalInterface() +
                                " 10.78.0.9 10.78.0.51 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, p);
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p) != nullptr)
        out += buffer;
    EXPECT_EQ(0, pclose(p)) << out;
    EXPECT_EQ("10.78.0.9 in-use 02:00:5e:78:00:02\n10.78.0.51 free\n", out);
}

// The window's probe, driven by the event loop, asking about several addresses at once: a host
// that answers is told at once, the free address when the wait ends, each once; an answer's
// handler that cancels ends the rest.
TEST_F(NeighbourCheckTest, TheWindowsProbeAsksAboutSeveralAddressesAtOnce) {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "netvane_net_netns_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication* app = new QCoreApplication(argc, argv);
        (void)app;
    }
    ui::SystemNeighbourProbe probe;
    struct Told {
        std::string address, answer;
        double seconds;
    };
    std::vector<Told> told;
    const auto start = std::chrono::steady_clock::now();
    probe.onAnswer = [&](const NeighbourEntry& e) {
        char text[16];
        std::snprintf(text, sizeof text, "10.78.0.%u", e.Address & 0xFF);
        told.push_back({text, Answer(e), SecondsSince(start)});
    };
    ASSERT_TRUE(probe.startAll(net.LocalInterface(),
                               {Ip("10.78.0.51"), Ip("10.78.0.9"), Ip("10.78.0.77")}));
    EXPECT_TRUE(told.empty());  // never from within startAll
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() >= 3; }, 5000));
    QTest::qWait(300);
    ASSERT_EQ(3u, told.size());
    std::map<std::string, std::string> answers;
    for (const Told& t : told)
        answers[t.address] = t.answer;
    EXPECT_EQ("free", answers["10.78.0.51"]);
    EXPECT_EQ("in use 02:00:5e:78:00:02", answers["10.78.0.9"]);
    EXPECT_EQ("in use 02:00:5e:78:00:77", answers["10.78.0.77"]);
    EXPECT_EQ("10.78.0.51", told.back().address);  // the free one last, at the wait's end
    EXPECT_GE(told.back().seconds, NeighbourCheck::kWaitMs / 1000.0 - 0.05);
    EXPECT_LT(told.front().seconds, NeighbourCheck::kWaitMs / 1000.0);

    // Cancelled at the first answer: nothing more follows.
    told.clear();
    probe.onAnswer = [&](const NeighbourEntry& e) {
        told.push_back({"", Answer(e), 0});
        probe.cancel();
    };
    ASSERT_TRUE(probe.startAll(net.LocalInterface(), {Ip("10.78.0.9"), Ip("10.78.0.77")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.empty(); }, 5000));
    QTest::qWait(1300);
    EXPECT_EQ(1u, told.size());
}

TEST(NeighbourCheck, AnInterfaceThatIsNotThereCannotBeAsked) {
    NeighbourCheck check;
    std::string error;
    EXPECT_FALSE(check.Start("nothere0", {0x0A000001}, error));
    EXPECT_EQ("there is no interface nothere0", error);
    EXPECT_EQ(-1, check.Descriptor());
}

TEST(NeighbourCheck, WhatTheEntryStateSays) {
    const struct Case {
        const char* name;
        unsigned state;
        bool mac;
        NeighbourState expected;
    } cases[] = {
        {"reachable", NUD_REACHABLE, true, NeighbourState::InUse},
        {"stale", NUD_STALE, true, NeighbourState::InUse},
        {"delay", NUD_DELAY, true, NeighbourState::InUse},
        {"probe", NUD_PROBE, true, NeighbourState::InUse},
        {"permanent", NUD_PERMANENT, true, NeighbourState::InUse},
        {"reachable without a MAC", NUD_REACHABLE, false, NeighbourState::Pending},
        {"incomplete", NUD_INCOMPLETE, false, NeighbourState::Pending},
        {"none", NUD_NONE, false, NeighbourState::Pending},
        {"failed", NUD_FAILED, false, NeighbourState::Free},
        {"failed with an old MAC", NUD_FAILED, true, NeighbourState::Free},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, NeighbourCheck::StateOf(c.state, c.mac));
    }
}

}  // namespace
}  // namespace netvane
