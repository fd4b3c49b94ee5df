// The status line and the sweep button on a virtual LAN with a test clock: every text at the
// moment it is due, the sweep's progress, and the sweep prompt's input rules.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <cstdlib>
#include <map>

#include "protocol/Framing.h"
#include "tests/support/WindowLan.h"
#include "tests/window/WindowInput.h"
#include "ui/IpAddressEdit.h"
#include "ui/MainDialog.h"
#include "ui/SweepDialog.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

// The status text a discovery ends with when no device answered; several tests expect it after an
// empty LAN, an unanswered sweep, or the first discovery before a device is added.
const std::string kNobody =
    "No device answered on vnet0. Check the adapter and the firewall, or sweep the subnet.";

sim::DeviceConfig Device(std::uint8_t kind, int n) {
    sim::DeviceConfig c;
    c.kind = kind;
    const std::uint8_t mac[6] = {
        0x00, 0x1a, 0x2b, static_cast<std::uint8_t>(n >> 8), 0x4d, static_cast<std::uint8_t>(n)};
    std::copy(mac, mac + 6, c.mac);
    const std::uint8_t ip[4] = {10, 0, static_cast<std::uint8_t>(n >> 8),
                                static_cast<std::uint8_t>(n)};
    std::copy(ip, ip + 4, c.ip);
    c.model = "NV-B2";
    // Status texts quote this name, e.g. "dev50 refused the settings"; the B4 case of
    // ConfigurationOutcomes shows the MAC there instead.
    c.name = "dev" + std::to_string(n);
    return c;
}

std::string StatusOf(ui::MainDialog& dlg) {
    return child<QLabel>(dlg, "statusLine")->text().toStdString();
}

int ProgressOf(ui::MainDialog& dlg) {
    return child<QProgressBar>(dlg, "progressBar")->value();
}

// Advances the virtual clock while the dialog reports busy and returns runWhile's result, which
// every caller asserts.
bool RunToEnd(WindowLan& lan, ui::MainDialog& dlg) {
    return lan.time.runWhile([&] { return dlg.busy(); });
}

// ASSERT_TRUE in a void helper ends only this helper on failure, so the calling test carries on
// with a half-run dialog.
void Start(WindowLan& lan, ui::MainDialog& dlg) {
    showWindow(dlg);
    dlg.start();
    ASSERT_TRUE(RunToEnd(lan, dlg));
}

// What the window shows at one moment of virtual time.
struct Moment {
    std::string status;
    // -1 marks a Moment that was never recorded: moments[offset] default-constructs one when a
    // sample never fired, leaving an empty status and this progress.
    int progress = -1;
    bool enumerate = false, sweep = false;
};

class StatusLine : public ::testing::Test {
protected:
    void Start() { ::Start(lan, dlg); }
    void RunToEnd() { ASSERT_TRUE(::RunToEnd(lan, dlg)); }

    // Records the window at `offsetMs` after now, while whatever runs next is under way.
    void SampleIn(std::uint64_t offsetMs) {
        // Must be called before the action it observes, because the callback only fires while a
        // later RunToEnd drives the clock past `at`.
        const std::uint64_t at = lan.time.nowMs() + offsetMs;
        lan.time.scheduleAt(at, [this, offsetMs] {
            Moment m;
            m.status = StatusOf(dlg);
            m.progress = ProgressOf(dlg);
            m.enumerate = isEnabled(dlg, "enumerateButton");
            m.sweep = isEnabled(dlg, "sweepButton");
            // Keyed by the offset rather than the absolute time, so tests read moments[100]
            // without knowing when the action began.
            moments[offsetMs] = m;
        });
    }

    ui::SweepDialog* SweepPrompt() {
        return dlg.findChild<ui::SweepDialog*>(QStringLiteral("sweepDialog"));
    }

    // Clicks "S&weep...", types `text` into the prompt and presses OK, then lets the sweep run;
    // returns the text the prompt offered first. `ended` tells whether the prompt took the text
    // (one that stays open is cancelled afterwards).
    std::string SweepWith(const std::string& text, bool* ended = nullptr) {
        // Dropping earlier traffic lets callers index sent() from this sweep's first request, and
        // t0 is the base for the timing check in SweepDialogInputTable.
        lan.link.clearSent();
        t0 = lan.time.nowMs();
        EXPECT_TRUE(clickButton(dlg, "sweepButton"));
        ui::SweepDialog* sweep = SweepPrompt();
        if (sweep == nullptr) {
            ADD_FAILURE() << "no sweep prompt";
            return "";
        }
        // Read before typing, so the caller sees what the prompt proposed rather than the typed
        // text.
        const std::string offered = child<QLineEdit>(*sweep, "subnetEdit")->text().toStdString();
        EXPECT_EQ("Sweep Subnet", sweep->windowTitle().toStdString());
        typeInto(child<QLineEdit>(*sweep, "subnetEdit"), QString::fromStdString(text));
        EXPECT_TRUE(clickButton(*sweep, "okButton"));
        // A prompt that accepted its text is hidden; a refused text leaves it visible.
        const bool done = !sweep->isVisible();
        if (ended)
            *ended = done;
        // Cancelling the refused prompt keeps it from lingering into the next case.
        if (!done) {
            EXPECT_TRUE(clickButton(*sweep, "cancelButton"));
        }
        // Flushes deferred deletions so the closed prompt is destroyed; the next line then expects
        // SweepPrompt to find none.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(nullptr, SweepPrompt());
        RunToEnd();
        return offered;
    }

    void SetIpStatic(std::uint32_t address) {
        child<ui::IpAddressEdit>(dlg, "ipv4AddressEdit")->setAddress(address);
        lan.link.clearSent();
        t0 = lan.time.nowMs();
        ASSERT_TRUE(clickButton(dlg, "setIpButton"));
        RunToEnd();
    }

    WindowLan lan;
    // Declared after lan, so lan is built first and its link and clock exist when the dialog binds
    // to them.
    ui::MainDialog dlg{lan.link, lan.time};
    std::uint64_t t0 = 0;
    std::map<std::uint64_t, Moment> moments;
};

TEST_F(StatusLine, AfterADiscovery) {
    struct Case {
        const char* name;
        int devices;
        std::string expected;
    };
    const Case cases[] = {
        {"nobody", 0, kNobody},
        {"one", 1, "1 device found on vnet0 (10.0.0.1)."},
        {"three", 3, "3 devices found on vnet0 (10.0.0.1)."},
        {"as many as the list holds", 256, "256 devices found on vnet0 (10.0.0.1)."},
        {"more than the list holds", 260,
         "256 devices listed; more devices answered than the list can hold."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own lan and dialog, shadowing the fixture's, so devices never carry
        // over between cases.
        WindowLan lan;
        for (int i = 0; i < c.devices; ++i)
            lan.devices.Add(Device(KIND_B6, 300 + i));
        ui::MainDialog dlg(lan.link, lan.time);
        ::Start(lan, dlg);
        // The list holds 256 records: 260 answering devices still yield a count of 256.
        EXPECT_EQ(std::min(c.devices, 256), dlg.table().m_nDeviceCount);
        EXPECT_EQ(c.expected, StatusOf(dlg));
    }
}

TEST_F(StatusLine, ACountOfTheFullListStartsAfreshWithTheNextDiscovery) {
    for (int i = 0; i < 257; ++i)
        lan.devices.Add(Device(KIND_B6, 300 + i));
    Start();
    EXPECT_EQ("256 devices listed; more devices answered than the list can hold.", StatusOf(dlg));
    // Replacing the whole set drops all 257 devices; the next discovery must report its own count,
    // not the overflow text.
    lan.devices = sim::DeviceSet();
    lan.devices.Add(Device(KIND_B6, 5));
    ASSERT_TRUE(clickButton(dlg, "enumerateButton"));
    RunToEnd();
    EXPECT_EQ("1 device found on vnet0 (10.0.0.1).", StatusOf(dlg));
}

TEST_F(StatusLine, DiscoveringWhileTheBroadcastsGo) {
    SampleIn(100);   // pass A
    SampleIn(2000);  // the closing wait
    Start();
    EXPECT_EQ("Discovering\u2026", moments[100].status);
    EXPECT_EQ("Discovering\u2026", moments[2000].status);
    EXPECT_FALSE(moments[100].enumerate);
    EXPECT_FALSE(moments[100].sweep);
    // Both come back when the passes are sent, before the closing wait.
    EXPECT_TRUE(moments[2000].enumerate);
    EXPECT_TRUE(moments[2000].sweep);
    EXPECT_EQ(kNobody, StatusOf(dlg));
}

TEST_F(StatusLine, TheHiddenSweepShowsEachHostAndItsProgress) {
    lan.devices.Add(Device(KIND_B6, 77));
    Start();
    child<ui::IpAddressEdit>(dlg, "ipv4AddressEdit")->setAddress(Ip(10, 0, 0, 0));
    child<ui::IpAddressEdit>(dlg, "subnetMaskEdit")->setAddress(0);
    // Pass A asks each host twice, 10 ms apart; pass B three times, from 5100 ms.
    SampleIn(5);                  // host 1 of pass A
    SampleIn(9 * 20 + 5);         // host 10 of pass A
    // Pass B gives each host 30 ms: host 5 starts at 5100 + 4·30 = 5220, and host 255 spans
    // 12720–12750, which 12745 falls in.
    SampleIn(5100 + 4 * 30 + 5);  // host 5 of pass B
    SampleIn(12745);              // host 255 of pass B
    lan.link.clearSent();
    t0 = lan.time.nowMs();
    ASSERT_TRUE(clickButton(dlg, "enumerateButton"));
    RunToEnd();
    // 255 hosts × 2 requests in pass A plus 255 × 3 in pass B.
    EXPECT_EQ(510u + 765u, lan.link.sent().size());
    const struct {
        std::uint64_t at;
        const char* status;
        int progress;
    } expected[] = {
        {5, "Sweeping 10.0.0.1 (1 of 255)\u2026", 1},
        {185, "Sweeping 10.0.0.10 (10 of 255)\u2026", 10},
        {5225, "Sweeping 10.0.0.5 (5 of 255)\u2026", 260},
        {12745, "Sweeping 10.0.0.255 (255 of 255)\u2026", 510},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.at);
        EXPECT_EQ(e.status, moments[e.at].status);
        EXPECT_EQ(e.progress, moments[e.at].progress);
        EXPECT_FALSE(moments[e.at].sweep);
    }
    // The bar returns to 0 once the sweep ends.
    EXPECT_EQ(0, ProgressOf(dlg));
    EXPECT_EQ("1 device found on vnet0 (10.0.0.1).", StatusOf(dlg));
}

TEST(SweepButton, DisabledWithoutAnAdapter) {
    WindowLan lan(/*withAdapter=*/false);
    ui::MainDialog dlg(lan.link, lan.time);
    Start(lan, dlg);
    EXPECT_FALSE(isEnabled(dlg, "enumerateButton"));
    EXPECT_FALSE(isEnabled(dlg, "sweepButton"));
    // clickButton returns false here because the button is disabled.
    EXPECT_FALSE(clickButton(dlg, "sweepButton"));
    // Called directly to reach the sweep without the disabled button.
    dlg.sweep();  // even when reached some other way: no prompt, nothing sent
    EXPECT_EQ(nullptr, dlg.findChild<ui::SweepDialog*>());
    EXPECT_TRUE(lan.link.sent().empty());
    EXPECT_EQ("", StatusOf(dlg));
}

// At every moment of a configuration and of a discovery, "S&weep..." is enabled exactly when
// "&Enumerate" is: both off during a configuration's waits, both back with its end.
TEST_F(StatusLine, SweepButtonFollowsEnumerate) {
    lan.devices.Add(Device(KIND_B6, 5));
    Start();
    EXPECT_TRUE(isEnabled(dlg, "sweepButton"));
    // 64 samples, every 250 ms from 50 to 15800.
    for (std::uint64_t at = 50; at < 16000; at += 250)
        SampleIn(at);
    SetIpStatic(Ip(10, 0, 0, 6));  // accepted: the restart wait, then the rediscovery
    // At least 50 must have fired, so the clock ran to at least 12300 ms, past the restart wait
    // and into the rediscovery.
    ASSERT_GE(moments.size(), 50u);
    for (const auto& [at, m] : moments)
        EXPECT_EQ(m.enumerate, m.sweep) << "at +" << at;
    EXPECT_FALSE(moments[100].enumerate);
    EXPECT_FALSE(moments[100].sweep);
    EXPECT_TRUE(isEnabled(dlg, "enumerateButton"));
    EXPECT_TRUE(isEnabled(dlg, "sweepButton"));
}

TEST_F(StatusLine, SweepDialogInputTable) {
    Start();
    struct Case {
        const char* text;
        // Refused texts expect the error box and no packets; accepted ones expect a sweep starting
        // at host .1.
        std::uint32_t firstHost;  // 0: refused
    };
    const Case cases[] = {
        {"10.42.0.0/24", Ip(10, 42, 0, 1)},
        {"192.168.7.0", Ip(192, 168, 7, 1)},
        {"10.42.0.0/16", 0},
        {"10.42.0.9", 0},
        {"10.42.0", 0},
        {"300.1.1.0", 0},
        {"0.0.0.0", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared per case so each case sees only its own message box.
        lan.boxes.clear();
        bool ended = false;
        // Every case, whether earlier ones swept or were refused, expects the prompt to offer the
        // same text.
        EXPECT_EQ("10.0.0.0/24", SweepWith(c.text, &ended));
        const auto& sent = lan.link.sent();
        if (c.firstHost == 0) {
            EXPECT_FALSE(ended) << "the prompt stays open";
            EXPECT_EQ(std::vector<std::string>{"Enter the subnet to sweep as A.B.C.0/24 or "
                                               "A.B.C.0, for example 192.168.1.0/24."},
                      lan.boxes);
            EXPECT_TRUE(sent.empty());
            continue;
        }
        EXPECT_TRUE(ended);
        EXPECT_TRUE(lan.boxes.empty());
        // The sweep of the chosen /24: 2 requests per host to port A, then 3 to port B.
        ASSERT_EQ(510u + 765u, sent.size());
        // Each host is asked twice in turn, so sent[509] is host .255's second pass A request and
        // sent[510] opens pass B.
        EXPECT_EQ(c.firstHost, sent[0].address);
        EXPECT_EQ(PORT_A, sent[0].port);
        EXPECT_EQ(c.firstHost + 254, sent[509].address);
        EXPECT_EQ(c.firstHost, sent[510].address);
        EXPECT_EQ(PORT_B, sent[510].port);
        // Sweep length 255·20 + 255·30 = 12750 ms, then a 4000 ms closing wait because nobody
        // answered.
        EXPECT_EQ(t0 + 12750 + 4000, lan.time.nowMs()) << "nobody answered: closing wait";
        EXPECT_EQ(kNobody, StatusOf(dlg));
    }
}

TEST_F(StatusLine, SweepButtonFindsADeviceBroadcastsMiss) {
    Start();
    EXPECT_EQ(kNobody, StatusOf(dlg));
    // A device on another /24 of the same wire.
    sim::DeviceConfig far = Device(KIND_B6, 0x0709);  // 10.0.7.9
    lan.devices.Add(far);
    SampleIn(9 * 20 + 5);
    bool ended = false;
    SweepWith("10.0.7.0/24", &ended);
    ASSERT_TRUE(ended);
    // Sample 185 is host 10 of pass A, so the swept /24 shows as 10.0.7.10.
    EXPECT_EQ("Sweeping 10.0.7.10 (10 of 255)\u2026", moments[185].status);
    EXPECT_EQ(10, moments[185].progress);
    ASSERT_EQ(1, dlg.table().m_nDeviceCount);
    // The parenthesised address is the same as after a broadcast discovery, not the found device's
    // 10.0.7.9.
    EXPECT_EQ("1 device found on vnet0 (10.0.0.1).", StatusOf(dlg));
    EXPECT_EQ(0, ProgressOf(dlg));
    // Cancel leaves everything as it was.
    lan.link.clearSent();
    ASSERT_TRUE(clickButton(dlg, "sweepButton"));
    ui::SweepDialog* sweep = SweepPrompt();
    ASSERT_NE(nullptr, sweep);
    EXPECT_TRUE(clickButton(*sweep, "cancelButton"));
    EXPECT_FALSE(sweep->isVisible());
    EXPECT_EQ(QDialog::Rejected, sweep->result());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Runs any scheduled work to prove cancelling queued no requests.
    lan.time.runUntilIdle();
    EXPECT_TRUE(lan.link.sent().empty());
    EXPECT_EQ(1, dlg.table().m_nDeviceCount);
}

TEST_F(StatusLine, ConfigurationOutcomes) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        sim::AckBehaviour ack;
        const char* sending;
        const char* outcome;
    };
    const Case cases[] = {
        {"refused", KIND_B6, sim::AckBehaviour::Refuse, "Sending settings to dev50\u2026",
         "dev50 refused the settings (code 5)."},
        {"silent", KIND_B6, sim::AckBehaviour::Silent, "Sending settings to dev50\u2026",
         "dev50 did not answer (3 requests sent)."},
        {"damaged", KIND_B6, sim::AckBehaviour::Damaged, "Sending settings to dev50\u2026",
         "dev50 sent a damaged acknowledgement."},
        {"no name: the MAC address", KIND_B4, sim::AckBehaviour::Refuse,
         "Sending settings to 00-1a-2b-00-4d-32\u2026",
         "00-1a-2b-00-4d-32 refused the settings (code 5)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowLan lan;
        sim::DeviceConfig d = Device(c.kind, 50);
        d.ack = c.ack;
        // A 200 ms reply delay keeps the acknowledgement after the sample taken at 100 ms, so that
        // sample sees the "Sending" text.
        d.ackDelayMs = 200;
        lan.devices.Add(d);
        ui::MainDialog dlg(lan.link, lan.time);
        ::Start(lan, dlg);
        child<ui::IpAddressEdit>(dlg, "ipv4AddressEdit")->setAddress(Ip(10, 0, 0, 51));
        std::string during;
        lan.time.scheduleIn(100, [&] { during = StatusOf(dlg); });
        ASSERT_TRUE(clickButton(dlg, "setIpButton"));
        ASSERT_TRUE(::RunToEnd(lan, dlg));
        EXPECT_EQ(c.sending, during);
        EXPECT_EQ(c.outcome, StatusOf(dlg));
        // Any failed outcome (refused, silent or damaged) leaves the row marked failed and still
        // selected.
        EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, dlg.table().m_Devices[0].Status);
    }
}

TEST_F(StatusLine, AcceptedSettingsThroughTheRestartAndTheRediscovery) {
    lan.devices.Add(Device(KIND_B6, 50));
    Start();
    // The acknowledgement comes at once, so by 100 ms the status already shows the restart wait.
    SampleIn(100);          // the device acknowledges at once: the restart wait runs
    SampleIn(11900);        // still restarting
    // The 12 s restart wait ends at 12000 ms; 100 ms later the rediscovery runs.
    SampleIn(12000 + 100);  // the rediscovery
    SetIpStatic(Ip(10, 0, 0, 51));
    EXPECT_EQ("dev50 accepted the settings; it restarts (12 s)\u2026", moments[100].status);
    EXPECT_EQ("dev50 accepted the settings; it restarts (12 s)\u2026", moments[11900].status);
    EXPECT_EQ("Discovering\u2026", moments[12100].status);
    EXPECT_EQ("dev50 accepted the settings.", StatusOf(dlg));
    ASSERT_EQ(1, dlg.table().m_nDeviceCount);
    // The rediscovered device carries the new last octet 51.
    EXPECT_EQ(51, dlg.table().m_Devices[0].IpAddress[3]);
}

// Pictures for a person to look at: NETVANE_STATUS_SHOTS=<dir> saves the window after a
// discovery, during a sweep, and the sweep prompt.
TEST_F(StatusLine, Screenshots) {
    // Skipped unless the variable names a directory for the PNG files.
    const char* dir = std::getenv("NETVANE_STATUS_SHOTS");
    if (dir == nullptr)
        GTEST_SKIP() << "NETVANE_STATUS_SHOTS not set";
    const QString base = QString::fromLocal8Bit(dir);
    for (int i = 0; i < 4; ++i)
        lan.devices.Add(Device(i % 2 ? KIND_B4 : KIND_B6, 20 + i));
    Start();
    EXPECT_TRUE(dlg.grab().save(base + QStringLiteral("/after-discovery.png")));
    child<ui::IpAddressEdit>(dlg, "ipv4AddressEdit")->setAddress(Ip(10, 0, 0, 0));
    child<ui::IpAddressEdit>(dlg, "subnetMaskEdit")->setAddress(0);
    // 5100 + 120·30 + 5 = 8705 ms, inside host 121's slot of pass B.
    lan.time.scheduleIn(5100 + 120 * 30 + 5,
                        [&] { dlg.grab().save(base + QStringLiteral("/during-sweep.png")); });
    ASSERT_TRUE(clickButton(dlg, "enumerateButton"));
    RunToEnd();
    ASSERT_TRUE(clickButton(dlg, "sweepButton"));
    ui::SweepDialog* sweep = SweepPrompt();
    ASSERT_NE(nullptr, sweep);
    EXPECT_TRUE(sweep->grab().save(base + QStringLiteral("/sweep-dialog.png")));
    // The prompt is only pictured, so cancel's result is not checked.
    clickButton(*sweep, "cancelButton");
}

}  // namespace
