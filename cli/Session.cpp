#include "cli/Session.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "engine/ConfigRun.h"
#include "engine/DiscoveryRun.h"
#include "engine/Intake.h"
#include "net/Host.h"
#include "protocol/Framing.h"

namespace netvane::cli {

namespace {

std::int32_t since(std::uint32_t now, std::uint32_t then) {
    return static_cast<std::int32_t>(now - then);
}

}  // namespace

bool Session::Open(const std::string& interfaceName, std::string& error) {
    return m_endpoint.Open(interfaceName, error);
}

std::uint32_t Session::TickMs() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Session::Send(const std::uint8_t* bytes, int length, std::uint32_t address,
                   std::uint16_t port) {
    if (m_endpoint.SendTo(bytes, length, address, port) < 0) {
        ++m_sendFailures;
        m_lastSendError = errno;
    }
}

bool Session::TakeOne(std::uint32_t deadline, CBatchConfig* batch, bool* finishedJob) {
    const std::int32_t left = since(deadline, TickMs());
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
        m_table, buffer, length, [] { return HostHasFullFunction(); }, [](int, const auto&) {});
    if (outcome.What == IntakeOutcome::Ignored) {
        const DropReason why = ClassifyDatagram(m_table, buffer, length, HostHasFullFunction());
        m_drops[static_cast<std::size_t>(why)] += 1;
    }
    return true;
}

void Session::Pump(std::uint32_t ms) {
    const std::uint32_t deadline = TickMs() + ms;
    while (since(deadline, TickMs()) > 0)
        TakeOne(deadline, nullptr, nullptr);
}

void Session::Discover(std::uint32_t sweepBase) {
    m_table.Clear();
    DiscoveryPlan plan;
    plan.Sweep = sweepBase != 0;
    plan.Subnet = sweepBase & 0xFFFFFF00u;
    RunDiscovery(plan, *this, *this, m_table, *this);
    EndProgress();
}

bool Session::WaitForAcknowledgement(std::uint32_t ms, int& result) {
    Pump(ms);
    result = -1;
    return false;
}

void Session::OnSweepHost(DiscoveryPass pass, int host, int hosts) {
    if (m_progress)
        Progress(std::string("sweep pass ") + (pass == DiscoveryPass::A ? "A" : "B") + ": host " +
                 std::to_string(host) + " of " + std::to_string(hosts));
}

void Session::OnRestartStep(int step, int steps) {
    if (m_progress && step % 25 == 0)
        Progress("waiting for the devices to restart: " +
                 std::to_string((steps - step) * RESTART_STEP_MS / 1000) + " s");
}

void Session::WaitForBatch(CBatchConfig& batch, std::uint32_t ms) {
    const std::uint32_t deadline = TickMs() + ms;
    bool finished = false;
    while (!finished && since(deadline, TickMs()) > 0)
        TakeOne(deadline, &batch, &finished);
}

void Session::Configure(CBatchConfig& batch) {
    RunBatchConfig(batch, *this, *this, *this, [this](int done, int total) {
        if (m_progress)
            Progress("configured " + std::to_string(done) + " of " + std::to_string(total) +
                     " devices");
    });
    EndProgress();
}

void Session::RestartWait() {
    RunRestartWait(*this, *this);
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
