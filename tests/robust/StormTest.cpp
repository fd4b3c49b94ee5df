// Datagram storms: 100,000 junk datagrams from the devices' side, as fast as the link takes
// them, during a discovery run and while the tool sits idle. The window must keep serving its
// timers, the real devices must still be listed, memory must stay flat and the CPU must go
// back to idle. The figures are printed; the assertions keep the generous bounds only.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <QTimer>

#include "protocol/Framing.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/NetworkWindow.h"
#include "tests/robust/RobustSupport.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowDriver.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStormSize = 100000;
constexpr int kDevices = 10;

// A 10 ms timer on the window thread that notes how late each tick runs.
class Ticker {
public:
    Ticker() {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double late =
                std::chrono::duration<double, std::milli>(Clock::now() - m_due).count();
            m_maxLateMs = std::max(m_maxLateMs, late);
            ++m_ticks;
            arm();
        });
        arm();
    }
    double MaxLateMs() const { return m_maxLateMs; }
    int Ticks() const { return m_ticks; }

private:
    void arm() {
        m_due = Clock::now() + std::chrono::milliseconds(10);
        m_timer.start(10);
    }
    QTimer m_timer;
    Clock::time_point m_due;
    double m_maxLateMs = 0;
    int m_ticks = 0;
};

// Junk of the three kinds: wrong marker, unknown code, reply with a bad checksum.
Bytes Junk(int i) {
    Bytes b(40, static_cast<std::uint8_t>(i));
    b[0] = 0xFF;
    b[1] = 0xFF;
    switch (i % 3) {
        case 0:
            b[1] = 0xFE;
            break;
        case 1:
            b[2] = 0xC9;
            b[3] = 0xC1;
            break;
        default:
            b[2] = 0xC5;
            b[3] = 0xCE;
            b[39] = static_cast<std::uint8_t>(PacketChecksum(b.data(), 39) + 1);
            break;
    }
    return b;
}

class Storm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(net.Ok());
        ASSERT_TRUE(sim.Started());
        ASSERT_TRUE(peer.Ok());
        w.open();
        ASSERT_TRUE(w.waitIdle());
        ASSERT_EQ(kDevices, w.count());
        port = w.port();
        for (int k = 0; k < 3; ++k)
            junk[k] = Junk(k);
    }
    void TearDown() override {
        if (sender.joinable())
            sender.join();
    }

    // Starts sending `count` junk datagrams on a thread of its own.
    void StartStorm(int count) {
        done = false;
        sender = std::thread([this, count] {
            for (int i = 0; i < count; ++i)
                peer.SendBlocking(junk[i % 3], "10.77.0.1", port);
            done = true;
        });
    }
    void HandleEventsUntilStormEnds() {
        processEventsUntil([this] { return done.load(); }, 120000);
        if (sender.joinable())
            sender.join();
    }

    PeerNetwork net{"10.77.0.1/24", "10.77.0.2/24"};
    SimProcess sim{net, "", "--b6 5 --a 5 --first-ip 10.77.0.101"};
    PeerSocket peer{net};
    NetworkWindow w;
    unsigned port = 0;
    Bytes junk[3];
    std::thread sender;
    std::atomic<bool> done{false};
};

TEST_F(Storm, DuringDiscoveryTheWindowKeepsUpAndEveryDeviceIsListed) {
    // A smaller storm first, so that what the storm itself costs is paid before measuring.
    StartStorm(kStormSize / 10);
    HandleEventsUntilStormEnds();
    processEventsFor(200);
    const long before = ResidentKb();

    Ticker ticker;
    const Clock::time_point start = Clock::now();
    // The run opens a new socket as it starts: the storm is aimed at its port.
    ASSERT_TRUE(clickButton(w.dlg, "enumerateButton"));
    port = w.port();
    StartStorm(kStormSize);
    ASSERT_TRUE(w.waitIdle());
    const bool stormOutlastedRun = !done;
    HandleEventsUntilStormEnds();
    const double stormMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    processEventsFor(200);
    const long after = ResidentKb();

    std::printf(
        "[ figures  ] storm during discovery: %.0f ms, %ld datagrams taken, timer at most "
        "%.1f ms late over %d ticks, VmRSS %ld kB -> %ld kB, storm outlasted run: %s\n",
        stormMs, w.taken(), ticker.MaxLateMs(), ticker.Ticks(), before, after,
        stormOutlastedRun ? "yes" : "no");
    EXPECT_EQ(kDevices, w.count());
    EXPECT_EQ(kDevices, w.rowCount());
    EXPECT_LE(ticker.MaxLateMs(), 100.0);
#if !defined(__SANITIZE_ADDRESS__)
    // (AddressSanitizer holds freed blocks back in its quarantine, so RSS grows there anyway.)
    EXPECT_LT(after - before, 8 * 1024) << "memory grew with the datagrams";
#endif
}

TEST_F(Storm, WhileIdleTheCpuGoesBackToIdleWithinASecond) {
    Ticker ticker;
    const long before = ResidentKb();
    StartStorm(kStormSize);
    const double cpuStart = ThreadCpuMs();
    HandleEventsUntilStormEnds();
    const double cpuStorm = ThreadCpuMs() - cpuStart;
    processEventsFor(1000);
    const double cpuAtOneSecond = ThreadCpuMs();
    processEventsFor(1000);
    const double cpuIdle = ThreadCpuMs() - cpuAtOneSecond;
    const long after = ResidentKb();
    std::printf(
        "[ figures  ] idle storm: window thread used %.0f ms CPU during it, %.1f ms in "
        "the second from 1 s after it, timer at most %.1f ms late, VmRSS %ld kB -> "
        "%ld kB, %ld datagrams taken\n",
        cpuStorm, cpuIdle, ticker.MaxLateMs(), before, after, w.taken());
    EXPECT_LT(cpuIdle, 100.0);  // idle: a tenth of a core at most, timers included
    EXPECT_LE(ticker.MaxLateMs(), 100.0);
    EXPECT_EQ(kDevices, w.count());
}

}  // namespace
