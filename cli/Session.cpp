#include "cli/Session.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "engine/Intake.h"
#include "net/Host.h"
#include "protocol/Framing.h"

namespace netvane::cli {

namespace {

constexpr std::uint32_t kBroadcast = 0xFFFFFFFFu;
constexpr int kBroadcastRequests = 3;
constexpr std::uint32_t kBroadcastPumpMs = 150;
constexpr int kSweepHosts = 255;
constexpr int kSweepRequestsA = 2;
constexpr int kSweepRequestsB = 3;
constexpr std::uint32_t kSweepPumpMs = 10;
constexpr int kClosingPeriods = 20;
constexpr std::uint32_t kClosingPeriodMs = 200;
constexpr int kRestartSteps = 300;
constexpr std::uint32_t kRestartStepMs = 40;

std::int32_t since(std::uint32_t now, std::uint32_t then) {
    return static_cast<std::int32_t>(now - then);
}

}  // namespace

bool Session::Open(const std::string& interfaceName, std::string& error) {
    return m_endpoint.Open(interfaceName, error);
}

std::uint32_t Session::Now() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Session::Send(const std::uint8_t* bytes, int length, std::uint32_t addressHostOrder,
                   std::uint16_t port) {
    if (m_endpoint.SendTo(bytes, length, addressHostOrder, port) < 0) {
        ++m_sendFailures;
        m_lastSendError = errno;
    }
}

bool Session::TakeOne(std::uint32_t deadline, BatchConfig* batch, bool* finishedJob) {
    const std::int32_t left = since(deadline, Now());
    std::uint8_t buffer[RECEIVE_BUFFER_SIZE];
    const int length = m_endpoint.Receive(buffer, sizeof buffer, left > 0 ? left : 0);
    if (length == UdpEndpoint::kTimedOut)
        return false;
    ++m_received;
    if (batch != nullptr && batch->OnDatagram(buffer, length)) {
        if (finishedJob != nullptr)
            *finishedJob = true;
        return true;
    }
    const IntakeOutcome outcome = IntakeDatagram(
        m_table, buffer, length, [] { return IsXPOrLater() != FALSE; }, [](int, const auto&) {});
    if (outcome.What == IntakeOutcome::Ignored) {
        const DropReason why = ClassifyDatagram(m_table, buffer, length, IsXPOrLater() != FALSE);
        m_drops[static_cast<std::size_t>(why)] += 1;
    }
    return true;
}

void Session::Pump(std::uint32_t ms) {
    const std::uint32_t deadline = Now() + ms;
    while (since(deadline, Now()) > 0)
        TakeOne(deadline, nullptr, nullptr);
}

void Session::Discover(std::uint32_t sweepBase) {
    m_table.Clear();
    struct Pass {
        std::uint16_t code;
        std::uint16_t port;
        int sweepRequests;
        const char* name;
    };
    for (const Pass& pass : {Pass{CMD_DISCOVER_A, PORT_A, kSweepRequestsA, "A"},
                             Pass{CMD_DISCOVER_B, PORT_B, kSweepRequestsB, "B"}}) {
        std::uint8_t request[DISCOVERY_REQUEST_SIZE];
        BuildDiscoveryRequest(pass.code, request);
        if (sweepBase != 0) {
            for (int h = 1; h <= kSweepHosts; ++h) {
                if (m_progress)
                    Progress(std::string("sweep pass ") + pass.name + ": host " +
                             std::to_string(h) + " of " + std::to_string(kSweepHosts));
                const std::uint32_t host =
                    (sweepBase & 0xFFFFFF00u) | static_cast<std::uint32_t>(h);
                for (int n = 0; n < pass.sweepRequests; ++n) {
                    Send(request, DISCOVERY_REQUEST_SIZE, host, pass.port);
                    Pump(kSweepPumpMs);
                }
            }
        } else {
            for (int n = 0; n < kBroadcastRequests; ++n) {
                Send(request, DISCOVERY_REQUEST_SIZE, kBroadcast, pass.port);
                Pump(kBroadcastPumpMs);
            }
        }
    }
    for (int i = 0; i < kClosingPeriods && m_table.m_nDeviceCount == 0; ++i)
        Pump(kClosingPeriodMs);
    EndProgress();
}

void Session::WaitUntil(BatchConfig& batch, std::uint32_t deadline) {
    bool finished = false;
    while (!finished && since(deadline, Now()) > 0)
        TakeOne(deadline, &batch, &finished);
}

void Session::Configure(BatchConfig& batch) {
    batch.Run(*this, [this](int done, int total) {
        if (m_progress)
            Progress("configured " + std::to_string(done) + " of " + std::to_string(total) +
                     " devices");
    });
    EndProgress();
}

void Session::RestartWait() {
    for (int i = 0; i < kRestartSteps; ++i) {
        if (m_progress && i % 25 == 0)
            Progress("waiting for the devices to restart: " +
                     std::to_string((kRestartSteps - i) * kRestartStepMs / 1000) + " s");
        Pump(kRestartStepMs);
    }
    EndProgress();
}

void Session::Progress(const std::string& text) {
    std::fprintf(stderr, "\r\033[K%s", text.c_str());
    std::fflush(stderr);
    m_progressShown = true;
}

void Session::EndProgress() {
    if (m_progressShown) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        m_progressShown = false;
    }
}

}  // namespace netvane::cli
