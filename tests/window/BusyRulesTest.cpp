// What the window ignores while a run goes on, phase by phase: the close box, Escape, Return
// and a click on "&Enumerate"; and a window destroyed in the middle of a run.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <memory>

#include "protocol/Framing.h"
#include "tests/support/WindowDriver.h"
#include "tests/support/WindowLan.h"
#include "ui/IpAddressEdit.h"
#include "ui/MainDialog.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

sim::DeviceConfig Device(int lastOctet, bool silent) {
    sim::DeviceConfig c;
    c.kind = KIND_B6;
    const std::uint8_t mac[6] = {0x00, 0x1a, 0x2b,
                                 0x3c, 0x4d, static_cast<std::uint8_t>(lastOctet)};
    std::copy(mac, mac + 6, c.mac);
    const std::uint8_t ip[4] = {10, 0, 0, static_cast<std::uint8_t>(lastOctet)};
    std::copy(ip, ip + 4, c.ip);
    c.model = "NV-B6";
    c.name = "dev" + std::to_string(lastOctet);
    if (silent)
        c.ack = sim::AckBehaviour::Silent;
    return c;
}

enum class Action { Close, Escape, Return, Enumerate };

const char* NameOf(Action a) {
    switch (a) {
        case Action::Close:
            return "close";
        case Action::Escape:
            return "Escape";
        case Action::Return:
            return "Return";
        case Action::Enumerate:
            return "Enumerate";
    }
    return "";
}

// The discovery requests of family A sent so far: three per broadcast discovery.
int DiscoveryRuns(const MemoryLink& link) {
    int requests = 0;
    for (const SentDatagram& d : link.sent())
        requests += d.bytes.size() == DISCOVERY_REQUEST_SIZE && d.port == PORT_A ? 1 : 0;
    return requests / 3;
}

struct Phase {
    const char* name;
    bool devices;      // a device answers (else nobody does)
    bool configure;    // the run is a configuration (started at 0), else a discovery
    bool silent;       // the device never acknowledges
    std::uint64_t at;  // when the action comes, after the run began
    // Discovery runs from the start of the run to its end, without and with a click on
    // Enumerate at `at`.
    int runsAfter, runsAfterEnumerate;
};

const Phase kPhases[] = {
    {"discovery passes", false, false, false, 400, 1, 1},
    {"closing wait", false, false, false, 1000, 1, 2},
    {"configuration attempts", true, true, true, 700, 0, 0},
    {"restart wait", true, true, false, 5000, 1, 1},
    {"rediscovery passes", true, true, false, 12100, 1, 1},
};

void Act(ui::MainDialog& dlg, Action a) {
    switch (a) {
        case Action::Close:
            dlg.close();
            break;
        case Action::Escape:
            pressKey(dlg, Qt::Key_Escape);
            break;
        case Action::Return:
            pressKey(dlg, Qt::Key_Return);
            break;
        case Action::Enumerate:
            clickButton(dlg, "enumerateButton");
            break;
    }
}

TEST(BusyRules, EveryPhaseIgnoresWhatWouldEndOrNestARun) {
    for (const Phase& phase : kPhases) {
        for (Action action : {Action::Close, Action::Escape, Action::Return, Action::Enumerate}) {
            SCOPED_TRACE(std::string(phase.name) + " / " + NameOf(action));
            WindowLan lan;
            if (phase.devices)
                lan.devices.Add(Device(40, phase.silent));
            ui::MainDialog dlg(lan.link, lan.time);
            showWindow(dlg);
            std::uint64_t begin = lan.time.nowMs();
            if (phase.configure) {
                dlg.start();
                ASSERT_TRUE(lan.time.runUntilIdle());
                child<ui::IpAddressEdit>(dlg, "ipv4AddressEdit")->setAddress(Ip(10, 0, 0, 41));
                lan.link.clearSent();
                begin = lan.time.nowMs();
                ASSERT_TRUE(clickButton(dlg, "setIpButton"));
            } else {
                dlg.start();
            }
            bool busyThen = false;
            lan.time.scheduleAt(begin + phase.at, [&] {
                busyThen = dlg.busy();
                Act(dlg, action);
            });
            ASSERT_TRUE(lan.time.runUntilIdle());
            EXPECT_TRUE(busyThen);
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_FALSE(dlg.busy());
            const int expected =
                action == Action::Enumerate ? phase.runsAfterEnumerate : phase.runsAfter;
            EXPECT_EQ(expected, DiscoveryRuns(lan.link));
            // Once idle, the same request does what it says.
            if (action == Action::Close || action == Action::Escape) {
                Act(dlg, action);
                EXPECT_FALSE(dlg.isVisible());
            }
        }
    }
}

// A click on Enumerate in the closing wait ends it at the next 200 ms step; the new run
// starts then, never inside the old one.
TEST(BusyRules, EnumerateInTheClosingWaitRunsAfterItsNextStep) {
    WindowLan lan;
    ui::MainDialog dlg(lan.link, lan.time);
    showWindow(dlg);
    const std::uint64_t t0 = lan.time.nowMs();
    dlg.start();
    lan.time.scheduleAt(t0 + 1000, [&] { ASSERT_TRUE(clickButton(dlg, "enumerateButton")); });
    ASSERT_TRUE(lan.time.runUntilIdle());
    const auto& sent = lan.link.sent();
    ASSERT_EQ(12u, sent.size());
    EXPECT_EQ(t0 + 1100, sent[6].timeMs);
    EXPECT_EQ(t0 + 1100 + 900 + 4000, lan.time.nowMs());
}

// The window goes away while a run waits: nothing is left armed or pointing at it.
TEST(BusyRules, WindowDestroyedInTheMiddleOfARun) {
    for (std::uint64_t at : {100u, 2000u}) {
        SCOPED_TRACE(at);
        WindowLan lan;
        lan.devices.Add(Device(50, false));
        auto dlg = std::make_unique<ui::MainDialog>(lan.link, lan.time);
        showWindow(*dlg);
        const std::uint64_t t0 = lan.time.nowMs();
        dlg->start();
        ASSERT_TRUE(lan.time.runUntilIdle());
        child<ui::IpAddressEdit>(*dlg, "ipv4AddressEdit")->setAddress(Ip(10, 0, 0, 51));
        ASSERT_TRUE(clickButton(*dlg, "setIpButton"));
        lan.time.advanceTo(t0 + 900 + at);
        ASSERT_TRUE(dlg->busy());
        dlg.reset();
        EXPECT_FALSE(lan.time.armed());
        const std::size_t sent = lan.link.sent().size();
        ASSERT_TRUE(lan.time.runUntilIdle());  // late answers reach no window
        EXPECT_EQ(sent, lan.link.sent().size());
    }
}

}  // namespace
