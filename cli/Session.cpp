/*
 * Runs the engine's discovery, batch configuration and verification schedules over one UDP
 * endpoint, acting as their transport, clock, progress sink and waits. Its tick is milliseconds
 * since construction, truncated to 32 bits. Schedules call back into Send and the wait methods.
 * Waiting datagrams go either to a caller's handler or, through intake, to the device table, where
 * ignored ones are counted by drop reason. DiscoverTogether and IdleTogether drive several
 * sessions from one ppoll() loop using the stepwise Begin/Advance/Deadline calls and TakeArrived.
 * Progress text is drawn on one stderr line and erased when a run ends.
 */
#include "cli/Session.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "engine/DiscoveryRun.h"
#include "engine/Intake.h"
#include "net/Host.h"
#include "protocol/Framing.h"

namespace netvane::cli {

DiscoveryPlan DiscoveryPlanFor(std::uint32_t sweepBase) {
    DiscoveryPlan plan;
    plan.Sweep = sweepBase != 0;
    plan.Subnet = sweepBase & 0xFFFFFF00u;
    return plan;
}

// The table holds at most kMaxListedDevices records. m_origin fixes tick zero for TickMs and the
// deadline arithmetic.
Session::Session(bool showProgress)
    : m_table(kMaxListedDevices),
      m_origin(std::chrono::steady_clock::now()),
      m_progress(showProgress) {}

bool Session::Open(const std::string& interfaceName, std::string& error) {
    return m_endpoint.Open(interfaceName, error);
}

std::uint32_t Session::TickMs() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the tick wraps after 2^32 ms, about 49.7 days; deadlines
    // are compared as signed differences to survive that.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now() - m_origin).count());
}

void Session::Send(const std::uint8_t* bytes, int length, std::uint32_t address,
                   std::uint16_t port) {
    // A failed send is only counted and its errno kept; the schedule carries on as if it had been
    // sent.
    if (m_endpoint.SendTo(bytes, length, address, port) < 0) {
        ++m_sendFailures;
        m_lastSendError = errno;
    }
}

void Session::waitUntil(std::uint32_t deadline, const Take& take) {
    using namespace std::chrono;
    for (;;) {
        // The tick `deadline` begins at m_origin + deadline ms; found from the present tick so
        // that it holds across the tick's wrap-around.
        const auto now = steady_clock::now();
        const auto elapsed = duration_cast<milliseconds>(now - m_origin).count();
        // Example: deadline 5 with the elapsed tick at 0xFFFFFFFE gives 5 - 0xFFFFFFFE = 7 modulo
        // 2^32, so 7 ms are left, not a past deadline.
        const auto left = static_cast<std::int32_t>(deadline - static_cast<std::uint32_t>(elapsed));
        if (left <= 0)
            return;
        std::uint8_t buffer[RECEIVE_BUFFER_SIZE];
        // The receive is bounded by an absolute steady_clock time, rebuilt as origin plus elapsed
        // plus left milliseconds.
        const int length =
            m_endpoint.ReceiveUntil(buffer, sizeof buffer, m_origin + milliseconds(elapsed + left));
        if (length == UdpEndpoint::kTimedOut)
            return;
        ++m_received;
        // Without a handler every datagram goes to the device table.
        if (!take)
            intake(buffer, length);
        else if (take(buffer, length))
            return;
    }
}

void Session::intake(const std::uint8_t* data, int length) {
    // The second lambda discards IntakeDatagram's per-record callback; the first answers the
    // full-function question at each call.
    const IntakeOutcome outcome = IntakeDatagram(
        m_table, data, length, [] { return HostHasFullFunction(); }, [](int, const auto&) {});
    if (outcome.What == IntakeOutcome::Ignored) {
        // Only ignored datagrams are classified again, to count why; the reason's enum value
        // indexes m_drops.
        const DropReason why = ClassifyDatagram(m_table, data, length, HostHasFullFunction());
        m_drops[static_cast<std::size_t>(why)] += 1;
    }
}

void Session::Discover(std::uint32_t sweepBase) {
    BeginDiscovery(sweepBase);
    // Each pass performs what is due, then takes in datagrams until the schedule's next deadline.
    while (!AdvanceDiscovery())
        waitUntil(m_discovery->deadline(), nullptr);
}

void Session::BeginDiscovery(std::uint32_t sweepBase) {
    // Emptied first so the table shows only devices answering this run.
    m_table.Clear();
    m_discovery.emplace(DiscoveryPlanFor(sweepBase), TickMs());
}

bool Session::AdvanceDiscovery() {
    if (!m_discovery)
        return true;
    // Handed to the schedule as its test of whether any device has been listed so far.
    const std::function<bool()> found = [this] { return m_table.m_nDeviceCount != 0; };
    m_discovery->advance(TickMs(), *this, *this, found);
    if (!m_discovery->finished())
        return false;
    // Dropping the schedule makes later AdvanceDiscovery calls report the run as over at once, and
    // DiscoveryDeadline return the present.
    m_discovery.reset();
    EndProgress();
    return true;
}

std::chrono::steady_clock::time_point Session::DiscoveryDeadline() const {
    using namespace std::chrono;
    if (!m_discovery)
        return steady_clock::now();
    // As in waitUntil: the deadline found from the present tick, across the tick's wrap-around.
    const auto now = steady_clock::now();
    const auto elapsed = duration_cast<milliseconds>(now - m_origin).count();
    const auto left =
        static_cast<std::int32_t>(m_discovery->deadline() - static_cast<std::uint32_t>(elapsed));
    return m_origin + milliseconds(elapsed + left);
}

void Session::TakeArrived() {
    for (;;) {
        std::uint8_t buffer[RECEIVE_BUFFER_SIZE];
        // A default time_point is the clock's epoch, already past, so each receive only takes what
        // is queued and the loop stops at the first timeout.
        const int length =
            m_endpoint.ReceiveUntil(buffer, sizeof buffer, std::chrono::steady_clock::time_point{});
        if (length == UdpEndpoint::kTimedOut)
            return;
        ++m_received;
        intake(buffer, length);
    }
}

namespace {

// Waits in ppoll() on every session's socket until one is readable or `until`; takes in what
// arrived. False when a signal ended the wait.
bool waitTogether(const std::vector<Session*>& sessions,
                  std::chrono::steady_clock::time_point until, const WaitSignals& stopWith) {
    using namespace std::chrono;
    // fds[i] belongs to sessions[i]; the readiness loop below relies on that order.
    std::vector<pollfd> fds;
    for (Session* s : sessions)
        fds.push_back({s->Descriptor(), POLLIN, 0});
    // A stop raised before the wait returns at once rather than blocking until `until`.
    if (stopWith.stopped())
        return false;
    const auto left = duration_cast<nanoseconds>(until - steady_clock::now()).count();
    timespec timeout{};
    // A past `until` leaves a zero timeout, so ppoll() only checks readiness. Example: 1500000000
    // ns left gives 1 s and 500000000 ns.
    if (left > 0) {
        timeout.tv_sec = static_cast<time_t>(left / 1000000000);
        timeout.tv_nsec = static_cast<long>(left % 1000000000);
    }
    const int ready = ::ppoll(fds.data(), fds.size(), &timeout, stopWith.Mask);
    // On EINTR no revents are read. Other errors leave `ready` negative and skip the loop below.
    if (ready < 0 && errno == EINTR)
        return !stopWith.stopped();
    for (std::size_t i = 0; ready > 0 && i < fds.size(); ++i) {
        if (fds[i].revents != 0)
            sessions[i]->TakeArrived();
    }
    return !stopWith.stopped();
}

}  // namespace

bool DiscoverTogether(const std::vector<Session*>& sessions, std::uint32_t sweepBase,
                      const WaitSignals& stopWith) {
    // Every session begins before any waiting, so all schedules start from the same moment.
    for (Session* s : sessions)
        s->BeginDiscovery(sweepBase);
    std::vector<Session*> running = sessions;
    for (;;) {
        // AdvanceDiscovery runs once per running session each round; those reporting the run over
        // leave `running`.
        running.erase(std::remove_if(running.begin(), running.end(),
                                     [](Session* s) { return s->AdvanceDiscovery(); }),
                      running.end());
        if (running.empty())
            return true;
        // The loop wakes for the earliest deadline among the sessions still running.
        auto next = running.front()->DiscoveryDeadline();
        for (Session* s : running)
            next = std::min(next, s->DiscoveryDeadline());
        // All sessions are polled, finished ones included, so their sockets keep feeding their
        // tables.
        if (!waitTogether(sessions, next, stopWith))
            return false;
    }
}

bool IdleTogether(const std::vector<Session*>& sessions,
                  std::chrono::steady_clock::time_point until, const WaitSignals& stopWith) {
    // waitTogether returns after any readable socket, so it is called again until `until` has
    // passed.
    while (std::chrono::steady_clock::now() < until) {
        if (!waitTogether(sessions, until, stopWith))
            return false;
    }
    return !stopWith.stopped();
}

void Session::OnSweepHost(DiscoveryPass pass, int host, int hosts) {
    if (m_progress)
        Progress(std::string("sweep pass ") + (pass == DiscoveryPass::A ? "A" : "B") + ": host " +
                 std::to_string(host) + " of " + std::to_string(hosts));
}

void Session::WaitForBatch(CBatchConfig& batch, std::uint32_t ms) {
    waitUntil(TickMs() + ms, [&](const std::uint8_t* data, int length) {
        // Datagrams the batch takes end the wait early. The rest still reach the device table.
        if (batch.OnDatagram(data, length))
            return true;
        intake(data, length);
        return false;
    });
}

void Session::Configure(CBatchConfig& batch) {
    RunBatchConfig(batch, *this, *this, *this, [this](int done, int total) {
        if (m_progress)
            Progress("configured " + std::to_string(done) + " of " + std::to_string(total) +
                     " devices");
    });
    EndProgress();
}

void Session::WaitForReplies(VerificationSchedule& schedule, std::uint32_t deadline) {
    waitUntil(deadline, [&](const std::uint8_t* data, int length) {
        // m_fullFunction is the answer taken once in Verify. A finished schedule returns true and
        // ends the wait.
        schedule.onDatagram(data, length, m_fullFunction, TickMs());
        return schedule.finished();
    });
}

void Session::Verify(VerificationSchedule& schedule) {
    m_fullFunction = HostHasFullFunction();
    RunVerification(schedule, *this, *this, *this, *this, [this](const VerificationSchedule& s) {
        if (!m_progress || s.finished())
            return;
        const int total = static_cast<int>(s.devices().size());
        const int missing = total - s.confirmedCount();
        std::string text;
        if (s.inFullDiscovery()) {
            text = "verifying: a last discovery for " + std::to_string(missing) + " of " +
                   std::to_string(total) + " devices";
        } else {
            // Remaining time is rounded up to whole seconds: 1001 ms shows as 2 s, and a passed
            // deadline as 0.
            const auto left = static_cast<std::int32_t>(s.restartDeadline() - TickMs());
            text = "verifying: " + std::to_string(s.confirmedCount()) + " of " +
                   std::to_string(total) + " devices back with their new settings, " +
                   std::to_string(left > 0 ? (left + 999) / 1000 : 0) + " s to wait at most";
        }
        // Redrawn only when the text changes, so repeated calls do not rewrite stderr.
        if (text != m_lastProgress)
            Progress(text);
    });
    EndProgress();
}

void Session::Progress(const std::string& text) {
    // "\r" returns to the start of the line and "\033[K" erases it, so each message replaces the
    // last.
    std::fprintf(stderr, "\r\033[K%s", text.c_str());
    std::fflush(stderr);
    m_progressShown = true;
    m_lastProgress = text;
}

void Session::EndProgress() {
    if (m_progressShown) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        m_progressShown = false;
    }
    // Cleared even when nothing was shown, so the next run's first message is always drawn.
    m_lastProgress.clear();
}

}  // namespace netvane::cli
