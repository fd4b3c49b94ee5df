// Figures of the runs over a real (namespaced) network: CPU time while waiting, lateness of a
// timer on the window thread, 256 devices answering at once, and the sweep's wall time.
// Not a test: it prints what it measures.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>

#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/NetworkWindow.h"
#include "tests/support/NetNs.h"

using namespace netvane;
using namespace netvane::testing;
using Clock = std::chrono::steady_clock;

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A 10 ms timer on the window thread that records how late each firing is.
class LatenessProbe {
public:
    LatenessProbe() {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            lateness.push_back(std::max(
                0.0, -std::chrono::duration<double, std::milli>(m_due - Clock::now()).count()));
            Arm();
        });
    }
    void Start() { Arm(); }
    void Stop() { m_timer.stop(); }
    double P99() {
        if (lateness.empty())
            return 0;
        std::sort(lateness.begin(), lateness.end());
        return lateness[static_cast<std::size_t>(lateness.size() * 0.99)];
    }
    double Max() {
        return lateness.empty() ? 0 : *std::max_element(lateness.begin(), lateness.end());
    }
    std::vector<double> lateness;

private:
    void Arm() {
        m_due = Clock::now() + std::chrono::milliseconds(10);
        m_timer.start(10);
    }
    QTimer m_timer;
    Clock::time_point m_due;
};

// The window as the program shows it, its start-up discovery run to its end.
void openWindow(NetworkWindow& w, bool shown = true) {
    w.open(shown);
    w.waitIdle();
}

std::string devicesIni(int n, const char* ack) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        char buf[256];
        std::snprintf(
            buf, sizeof buf,
            "[device]\nkind = b6\nmac = 02:4e:99:00:00:%02x\nip = 10.66.0.%d\nmodel = BENCH\n"
            "ack = %s\nrestart_delay_ms = 500\n",
            i + 1, 10 + i, ack);
        s += buf;
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    EnterPrivateNetworkNamespace();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(netvane);  // the icons, from the window's static library
    // Settings of the bench's own, never the user's.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // With arguments, only the named parts run: idle, config, many, sweep.
    const QStringList args = QCoreApplication::arguments();
    auto want = [&](const char* part) {
        return args.size() < 2 || args.mid(1).contains(QLatin1String(part));
    };

    std::printf("%-62s %s\n", "figure", "value");
    if (want("idle")) {
        // Discovery that nobody answers: 0.9 s of passes and the 4 s closing wait.
        PeerNetwork net("10.66.0.1/24", "10.66.0.2/24");
        NetworkWindow w;
        openWindow(w);
        LatenessProbe probe;
        probe.Start();
        const double c0 = cpuSeconds();
        const auto t0 = Clock::now();
        w.clickAndWait("enumerateButton");
        const double wall = msSince(t0);
        probe.Stop();
        std::printf("%-62s %.3f s CPU over %.0f ms\n", "discovery nobody answers: CPU time",
                    cpuSeconds() - c0, wall);
        std::printf("%-62s p99 %.1f ms, max %.1f ms (%zu firings)\n",
                    "  10 ms timer lateness during it", probe.P99(), probe.Max(),
                    probe.lateness.size());
    }
    if (want("config")) {
        // A configuration that succeeds: 12 s of progress, then the rediscovery. Measured twice:
        // CPU time alone, then the timer lateness (the probe's own firings cost CPU too).
        PeerNetwork net("10.66.0.1/24", "10.66.0.2/24");
        SimProcess sim(net, devicesIni(1, "accept"));
        NetworkWindow w;
        openWindow(w);
        for (int pass = 0; pass < 2; ++pass) {
            const std::uint32_t address = pass == 0 ? 0x0A420063 : 0x0A420064;  // 10.66.0.99, .100
            w.setAddress("ipv4AddressEdit", address);
            LatenessProbe probe;
            if (pass == 1)
                probe.Start();
            const double c0 = cpuSeconds();
            const auto t0 = Clock::now();
            w.clickAndWait("setIpButton");
            const double wall = msSince(t0);
            probe.Stop();
            const bool ok =
                w.count() == 1 && w.table().m_Devices[0].IpAddress[3] == (address & 0xFF);
            if (pass == 0)
                std::printf("%-62s %.3f s CPU over %.0f ms (%s)\n",
                            "configuration incl. 12 s progress and rediscovery: CPU time",
                            cpuSeconds() - c0, wall, ok ? "configured" : "FAILED");
            else
                std::printf("%-62s p99 %.1f ms, max %.1f ms (%zu firings, %s)\n",
                            "  10 ms timer lateness during another one", probe.P99(), probe.Max(),
                            probe.lateness.size(), ok ? "configured" : "FAILED");
        }
    }
    if (want("many")) {
        // 256 devices answer at once, 20 broadcast runs.
        PeerNetwork net("10.66.0.1/24", "10.66.0.2/24");
        // Family A answers the first pass, so the first request is also the one answered.
        SimProcess sim(net, "", "--a 256 --first-ip 10.66.1.1");
        NetworkWindow w;
        openWindow(w, getenv("BENCH_HIDDEN") == nullptr);
        // When the first and the 256th record arrive.
        bool full = false, first = false;
        Clock::time_point fullAt, firstAt;
        QObject::connect(&w.dlg.runs(), &ui::RunController::recordAdded, [&](int) {
            if (w.count() == 1 && !first) {
                first = true;
                firstAt = Clock::now();
            }
            if (w.count() == 256 && !full) {
                full = true;
                fullAt = Clock::now();
            }
        });
        int complete = 0;
        std::vector<double> toFull, toFirst;
        for (int run = 0; run < 20; ++run) {
            full = first = false;
            const auto t0 = Clock::now();
            w.clickAndWait("enumerateButton");
            if (w.count() == 256)
                ++complete;
            if (full)
                toFull.push_back(std::chrono::duration<double, std::milli>(fullAt - t0).count());
            if (first)
                toFirst.push_back(std::chrono::duration<double, std::milli>(firstAt - t0).count());
        }
        std::sort(toFull.begin(), toFull.end());
        std::sort(toFirst.begin(), toFirst.end());
        std::printf("%-62s %d of 20\n", "256 devices at once: runs with all 256 listed", complete);
        std::printf("%-62s %.1f ms\n", "  first request to 256th row, median",
                    toFull.empty() ? -1.0 : toFull[toFull.size() / 2]);
        std::printf("%-62s %.1f ms\n", "  first request to first row, median",
                    toFirst.empty() ? -1.0 : toFirst[toFirst.size() / 2]);
    }
    if (want("sweep")) {
        // A sweep of a /24 with devices answering: wall time over the 12.75 s it waits.
        PeerNetwork net("10.66.0.1/24", "10.66.0.2/24");
        Run("ip route add 10.67.0.0/24 dev " + net.LocalInterface());
        net.PeerCommand("route add local 10.67.0.0/24 dev lo");
        SimProcess sim(net, "", "--b6 3 --a 2 --first-ip 10.67.0.20");
        NetworkWindow w;
        openWindow(w);
        w.setAddress("ipv4AddressEdit", 0x0A430000);  // 10.67.0.0
        w.setAddress("subnetMaskEdit", 0);
        const double c0 = cpuSeconds();
        const auto t0 = Clock::now();
        w.clickAndWait("enumerateButton");
        const double wall = msSince(t0);
        std::printf("%-62s %.4f (%.0f ms, %d devices, %.2f s CPU)\n", "sweep wall time / 12.75 s",
                    wall / 12750.0, wall, w.count(), cpuSeconds() - c0);
    }
    return 0;
}
