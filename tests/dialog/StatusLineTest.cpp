// The status line and the sweep button on a virtual LAN with a test clock: every text at the
// moment it is due, the sweep's progress, and the sweep dialog's input rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "app/NetvaneDlg.h"
#include "protocol/Framing.h"
#include "tests/dialog/VirtualLan.h"

using namespace netvane;
using namespace netvane::testing;
namespace pt = platform::testing;

namespace {

constexpr int kStatus = 1147;
constexpr int kSweep = 1146;
constexpr int kSubnetField = 1000;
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
    c.name = "dev" + std::to_string(n);
    return c;
}

// What the dialog shows at one moment of virtual time.
struct Moment {
    std::string status;
    // The map's operator[] default-constructs a Moment, so a sample that never fired reads as an
    // empty status with progress -1.
    int progress = -1;
    bool enumerate = false, sweep = false;
};

class StatusLine : public ::testing::Test {
protected:
    // A handler left set by a failed test would otherwise catch the next test's modal dialogs.
    ~StatusLine() override { pt::SetModalHandler(nullptr); }

    void Start() { ASSERT_TRUE(dlg.CreateModeless()); }

    // Records the dialog at `offsetMs` after now, while whatever runs next is under way.
    void SampleIn(std::uint64_t offsetMs) {
        const std::uint64_t at = lan.clock.NowMs() + offsetMs;
        lan.clock.ScheduleAt(at, [this, offsetMs] {
            Moment m;
            m.status = dlg.GetDlgItemText(kStatus);
            m.progress = dlg.ProgressGetPos(1129);
            m.enumerate = dlg.GetDlgItem(1125)->IsWindowEnabled() != 0;
            m.sweep = dlg.GetDlgItem(kSweep)->IsWindowEnabled() != 0;
            moments[offsetMs] = m;
        });
    }

    // Clicks "S&weep...", types `text` into the sweep dialog and presses OK; returns the text
    // the dialog offered first. `ended` tells whether the dialog took the text.
    std::string SweepWith(const std::string& text, bool* ended = nullptr) {
        std::string offered;
        pt::SetModalHandler([&](CDialog& sweep) {
            offered = sweep.GetDlgItemText(kSubnetField);
            EXPECT_EQ("Sweep Subnet", sweep.GetWindowText());
            EXPECT_TRUE(pt::TypeText(sweep, kSubnetField, text));
            EXPECT_TRUE(pt::Click(sweep, IDOK));
            int result = IDCANCEL;
            const bool done = pt::DialogEnded(sweep, &result);
            if (ended)
                *ended = done;
            return done ? result : IDCANCEL;
        });
        lan.net.ClearSent();
        t0 = lan.clock.NowMs();
        EXPECT_TRUE(pt::Click(dlg, kSweep));
        pt::SetModalHandler(nullptr);
        return offered;
    }

    // Sets only the address, so the other fields keep what discovery showed.
    void SetIpStatic(std::uint32_t address) {
        dlg.SetAddress(1128, address);
        lan.net.ClearSent();
        t0 = lan.clock.NowMs();
        dlg.OnBnClickedSetIp();
    }

    VirtualLan lan;
    CNetvaneDlg dlg;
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
    // Each case builds its own LAN and dialog, so device counts do not carry over. Counts above
    // 256 are listed as 256 with a different message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualLan lan;
        for (int i = 0; i < c.devices; ++i)
            lan.devices.Add(Device(KIND_B6, 300 + i));
        CNetvaneDlg dlg;
        ASSERT_TRUE(dlg.CreateModeless());
        EXPECT_EQ(std::min(c.devices, 256), dlg.m_nDeviceCount);
        EXPECT_EQ(c.expected, dlg.GetDlgItemText(kStatus));
    }
}

// The "list full" text must not stick: after the set is replaced by one device, a new Enumerate
// reports just that one.
TEST_F(StatusLine, ACountOfTheFullListStartsAfreshWithTheNextDiscovery) {
    for (int i = 0; i < 257; ++i)
        lan.devices.Add(Device(KIND_B6, 300 + i));
    Start();
    EXPECT_EQ("256 devices listed; more devices answered than the list can hold.",
              dlg.GetDlgItemText(kStatus));
    lan.devices = sim::DeviceSet();
    lan.devices.Add(Device(KIND_B6, 5));
    dlg.OnBnClickedEnumerate();
    EXPECT_EQ("1 device found on vnet0 (10.0.0.1).", dlg.GetDlgItemText(kStatus));
}

// Both samples are scheduled before Start, because Start runs the discovery that advances the
// clock.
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
    EXPECT_EQ(kNobody, dlg.GetDlgItemText(kStatus));
}

TEST_F(StatusLine, TheHiddenSweepShowsEachHostAndItsProgress) {
    lan.devices.Add(Device(KIND_B6, 77));
    Start();
    dlg.SetAddress(1128, Ip(10, 0, 0, 0));
    dlg.SetAddress(1131, 0);
    // Pass A asks each host twice, 10 ms apart; pass B three times, from 5100 ms.
    SampleIn(5);                  // host 1 of pass A
    SampleIn(9 * 20 + 5);         // host 10 of pass A
    SampleIn(5100 + 4 * 30 + 5);  // host 5 of pass B
    SampleIn(12745);              // host 255 of pass B
    lan.net.ClearSent();
    t0 = lan.clock.NowMs();
    dlg.OnBnClickedEnumerate();
    // 255 hosts × 2 requests plus 255 × 3.
    EXPECT_EQ(510u + 765u, lan.net.Sent().size());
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
    // After the sweep, progress returns to 0 and the status reports the discovery.
    EXPECT_EQ(0, dlg.ProgressGetPos(1129));
    EXPECT_EQ("1 device found on vnet0 (10.0.0.1).", dlg.GetDlgItemText(kStatus));
}

// Without an adapter, the click fails and even a direct call opens no dialog, sends nothing and
// leaves the status empty.
TEST(SweepButton, DisabledWithoutAnAdapter) {
    VirtualLan lan(/*withAdapter=*/false);
    CNetvaneDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_FALSE(dlg.GetDlgItem(1125)->IsWindowEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(kSweep)->IsWindowEnabled());
    EXPECT_FALSE(pt::Click(dlg, kSweep));
    dlg.OnBnClickedSweep();  // even when reached some other way: no dialog, nothing sent
    EXPECT_TRUE(lan.net.Sent().empty());
    EXPECT_EQ("", dlg.GetDlgItemText(kStatus));
}

TEST_F(StatusLine, SweepButtonFollowsEnumerate) {
    lan.devices.Add(Device(KIND_B6, 5));
    Start();
    EXPECT_TRUE(dlg.GetDlgItem(kSweep)->IsWindowEnabled());
    for (BOOL on : {FALSE, TRUE}) {
        dlg.EnableControls(on);
        EXPECT_EQ(dlg.GetDlgItem(1125)->IsWindowEnabled(),
                  dlg.GetDlgItem(kSweep)->IsWindowEnabled());
    }
    // During a configuration's waits both are off; both come back with its end.
    SampleIn(100);
    SetIpStatic(Ip(10, 0, 0, 6));
    EXPECT_FALSE(moments[100].enumerate);
    EXPECT_FALSE(moments[100].sweep);
    EXPECT_TRUE(dlg.GetDlgItem(1125)->IsWindowEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(kSweep)->IsWindowEnabled());
}

TEST_F(StatusLine, SweepDialogInputTable) {
    Start();
    struct Case {
        const char* text;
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
        lan.boxes.clear();
        bool ended = false;
        EXPECT_EQ("10.0.0.0/24", SweepWith(c.text, &ended));
        const auto& sent = lan.net.Sent();
        if (c.firstHost == 0) {
            EXPECT_FALSE(ended) << "the dialog stays open";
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
        EXPECT_EQ(c.firstHost, sent[0].to.address);
        EXPECT_EQ(PORT_A, sent[0].to.port);
        // Ip yields an integer whose low byte is the last octet, so first host + 254 is .255, the
        // 510th and last datagram of pass A. Datagram 510 opens pass B.
        EXPECT_EQ(c.firstHost + 254, sent[509].to.address);
        EXPECT_EQ(c.firstHost, sent[510].to.address);
        EXPECT_EQ(PORT_B, sent[510].to.port);
        // 12750 = 5100 + 255 × 30 ends pass B, and with no answer the closing wait adds 4000.
        EXPECT_EQ(t0 + 12750 + 4000, lan.clock.NowMs()) << "nobody answered: closing wait";
        EXPECT_EQ(kNobody, dlg.GetDlgItemText(kStatus));
    }
}

TEST_F(StatusLine, SweepButtonFindsADeviceBroadcastsMiss) {
    Start();
    EXPECT_EQ(kNobody, dlg.GetDlgItemText(kStatus));
    // A device on another /24 of the same wire.
    sim::DeviceConfig far = Device(KIND_B6, 0x0709);  // 10.0.7.9
    lan.devices.Add(far);
    lan.net.ClearSent();
    SampleIn(9 * 20 + 5);
    bool ended = false;
    SweepWith("10.0.7.0/24", &ended);
    ASSERT_TRUE(ended);
    EXPECT_EQ("Sweeping 10.0.7.10 (10 of 255)\u2026", moments[185].status);
    EXPECT_EQ(10, moments[185].progress);
    ASSERT_EQ(1, dlg.m_nDeviceCount);
    EXPECT_EQ("1 device found on vnet0 (10.0.0.1).", dlg.GetDlgItemText(kStatus));
    EXPECT_EQ(0, dlg.ProgressGetPos(1129));
    // Cancel leaves everything as it was.
    pt::SetModalHandler([](CDialog& sweep) {
        EXPECT_TRUE(pt::Click(sweep, IDCANCEL));
        int result = 0;
        EXPECT_TRUE(pt::DialogEnded(sweep, &result));
        return result;
    });
    lan.net.ClearSent();
    EXPECT_TRUE(pt::Click(dlg, kSweep));
    EXPECT_TRUE(lan.net.Sent().empty());
    EXPECT_EQ(1, dlg.m_nDeviceCount);
}

// The 200 ms ack delay keeps the "Sending" text on screen when the clock reaches 100. Every
// outcome here leaves the device marked failed and selected.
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
        VirtualLan lan;
        sim::DeviceConfig d = Device(c.kind, 50);
        d.ack = c.ack;
        d.ackDelayMs = 200;
        lan.devices.Add(d);
        CNetvaneDlg dlg;
        ASSERT_TRUE(dlg.CreateModeless());
        dlg.SetAddress(1128, Ip(10, 0, 0, 51));
        std::string during;
        lan.clock.ScheduleIn(100, [&] { during = dlg.GetDlgItemText(kStatus); });
        dlg.OnBnClickedSetIp();
        EXPECT_EQ(c.sending, during);
        EXPECT_EQ(c.outcome, dlg.GetDlgItemText(kStatus));
        EXPECT_EQ(STATUS_FAILED | STATUS_SELECTED, dlg.m_Devices[0].Status);
    }
}

// The device acknowledges at once, the dialog waits 12 s for the restart, and then rediscovers.
// Samples at 100 and 11900 fall inside the wait and 12100 inside the rediscovery. The device is
// listed again with its new last octet, 51.
TEST_F(StatusLine, AcceptedSettingsThroughTheRestartAndTheRediscovery) {
    lan.devices.Add(Device(KIND_B6, 50));
    Start();
    SampleIn(100);          // the device acknowledges at once: the restart wait runs
    SampleIn(11900);        // still restarting
    SampleIn(12000 + 100);  // the rediscovery
    SetIpStatic(Ip(10, 0, 0, 51));
    EXPECT_EQ("dev50 accepted the settings; it restarts (12 s)\u2026", moments[100].status);
    EXPECT_EQ("dev50 accepted the settings; it restarts (12 s)\u2026", moments[11900].status);
    EXPECT_EQ("Discovering\u2026", moments[12100].status);
    EXPECT_EQ("dev50 accepted the settings.", dlg.GetDlgItemText(kStatus));
    ASSERT_EQ(1, dlg.m_nDeviceCount);
    EXPECT_EQ(51, dlg.m_Devices[0].IpAddress[3]);
}

// Pictures for a person to look at: NETVANE_STATUS_SHOTS=<dir> saves the dialog after a
// discovery, during a sweep, and the sweep dialog.
TEST_F(StatusLine, Screenshots) {
    // Skipped unless the variable names a directory. The three images are written there.
    const char* dir = std::getenv("NETVANE_STATUS_SHOTS");
    if (dir == nullptr)
        GTEST_SKIP() << "NETVANE_STATUS_SHOTS not set";
    const std::string base = dir;
    for (int i = 0; i < 4; ++i)
        lan.devices.Add(Device(i % 2 ? KIND_B4 : KIND_B6, 20 + i));
    ASSERT_TRUE(dlg.CreateModeless(TRUE));
    EXPECT_TRUE(pt::SaveScreenshot(dlg, base + "/after-discovery.png"));
    dlg.SetAddress(1128, Ip(10, 0, 0, 0));
    dlg.SetAddress(1131, 0);
    // The time 5100 + 120 × 30 + 5 falls within host 121 of the hidden sweep's pass B.
    lan.clock.ScheduleIn(5100 + 120 * 30 + 5,
                         [&] { pt::SaveScreenshot(dlg, base + "/during-sweep.png"); });
    dlg.OnBnClickedEnumerate();
    // The sweep dialog is only captured and cancelled. The destructor clears this handler.
    pt::SetModalHandler([&](CDialog& sweep) {
        pt::SaveScreenshot(sweep, base + "/sweep-dialog.png");
        return IDCANCEL;
    });
    pt::Click(dlg, kSweep);
}

}  // namespace
