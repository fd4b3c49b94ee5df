/*
 * Runs one engine schedule at a time for the window: the phase says which of the four optional
 * schedules is live, and discover, configure and configureBatch each start from Idle, build their
 * schedule and call step at once. step is the only place a schedule advances, both after a start
 * and on every timer wake; it either arms the timer for the schedule's next deadline or calls
 * finish. onDatagram feeds replies to the table and acknowledgements to the configuration or batch
 * schedule. finish destroys the ended schedule, emits the window's signal, and after any accepted
 * configuration goes straight into the Restarting phase. The controller itself is the schedules'
 * transport and sink, so their sends go out through the link and their progress becomes signals.
 */
#include "ui/RunController.h"

#include "engine/Intake.h"
#include "net/Host.h"

namespace netvane::ui {

RunController::RunController(CDeviceTable& table, DatagramLink& link, RunTimer& timer,
                             QObject* parent)
    : QObject(parent), m_table(table), m_link(link), m_timer(timer) {
    // The destructor clears both hooks, so neither the link nor the timer calls back into a
    // destroyed controller.
    m_timer.onWake = [this] { onWake(); };
    m_link.onDatagram = [this](const std::uint8_t* bytes, int length) {
        onDatagram(bytes, length);
    };
}

RunController::~RunController() {
    // stop cancels the timer before anything else, so no wake is left pending for a schedule about
    // to be destroyed.
    stop();
    m_timer.onWake = nullptr;
    m_link.onDatagram = nullptr;
}

void RunController::stop() {
    m_timer.cancel();
    m_discovery.reset();
    m_config.reset();
    m_batch.reset();
    m_restart.reset();
    m_phase = Phase::Idle;
}

bool RunController::discover(const std::string& interfaceName, const DiscoveryPlan& plan) {
    if (busy())
        return false;
    std::string error;
    // Closing before opening lets a new discovery move to another interface; a failed open leaves
    // the link closed and the phase Idle.
    m_link.close();
    if (!m_link.open(interfaceName, error)) {
        emit linkFailed(QString::fromStdString(error));
        return false;
    }
    m_interface = interfaceName;
    // The table and counters are reset before the first step, since that step may already send and
    // the replies it draws are added to the table.
    m_table.Clear();
    m_refusedFull = 0;
    m_newRunRequested = false;
    // Kept only for sweepHost's address, which ORs the host number into it: subnet 0xC0A80100 and
    // host 5 give 0xC0A80105.
    m_sweepSubnet = plan.Sweep ? plan.Subnet : 0;
    m_phase = Phase::Passes;
    m_discovery.emplace(plan, m_timer.now());
    emit discoveryStarted(plan.Sweep);
    // The first pass is sent now rather than on a later wake.
    step();
    return true;
}

void RunController::configure(const SetIpRequest& request, std::uint32_t deviceAddress) {
    if (busy())
        return;
    m_phase = Phase::Configuring;
    m_config.emplace(request, deviceAddress);
    step();
}

void RunController::configureBatch(const std::vector<std::pair<DEVICE_INFO, IP_SETTINGS>>& jobs) {
    // An empty list starts nothing, so no batchFinished follows it.
    if (busy() || jobs.empty())
        return;
    m_phase = Phase::ConfiguringBatch;
    m_batch.emplace();
    for (const auto& [device, settings] : jobs)
        m_batch->Add(device, settings);
    // One flag per job, indexed like the batch's jobs, so that reportBatchJobs reports each job
    // once.
    m_batchReported.assign(jobs.size(), false);
    step();
}

void RunController::onWake() {
    step();
}

// Does what is due now and sleeps until the schedule's next deadline.
void RunController::step() {
    // Read once, so every decision in this step works from the same tick.
    const std::uint32_t now = m_timer.now();
    switch (m_phase) {
        case Phase::Idle:
            return;
        case Phase::Passes:
        case Phase::ClosingWait:
            // The schedule is told on every step whether the table holds records and whether
            // endClosingWait was called; it decides from these when the closing wait ends.
            m_discovery->advance(now, *this, *this, m_table.m_nDeviceCount > 0, m_newRunRequested);
            if (m_discovery->finished())
                return finish();
            // Discovery and restart give an absolute deadline; the configuration and batch
            // schedules give the time remaining, added to now below.
            m_timer.wakeAt(m_discovery->deadline());
            return;
        case Phase::Configuring:
            m_config->OnTime(now);
            if (m_config->SendDue()) {
                const OutgoingDatagram d = m_config->TakeSend(now);
                m_link.send(d.Bytes, d.Length, d.Address, d.Port);
            }
            if (m_config->Finished())
                return finish();
            m_timer.wakeAt(now + m_config->WaitRemaining(now));
            return;
        case Phase::ConfiguringBatch:
            m_batch->OnTime(*this, now);
            // Reported before the Done check, so each job's batchJobFinished comes before
            // batchFinished.
            reportBatchJobs();
            if (m_batch->Done())
                return finish();
            m_timer.wakeAt(now + m_batch->WaitRemaining(now));
            return;
        case Phase::Restarting:
            m_restart->advance(now, *this);
            if (m_restart->finished())
                return finish();
            m_timer.wakeAt(m_restart->deadline());
            return;
    }
}

// The run's end: the window learns of it with nothing left armed, so it may start the next.
void RunController::finish() {
    // The timer is cancelled and the phase set to Idle before any signal, so a handler sees busy()
    // false and may start the next run.
    m_timer.cancel();
    const Phase ended = m_phase;
    m_phase = Phase::Idle;
    if (ended == Phase::Passes || ended == Phase::ClosingWait) {
        m_discovery.reset();
        emit discoveryFinished();
    } else if (ended == Phase::Configuring) {
        // Read before the reset, which destroys the schedule that holds them.
        const ConfigResult result = m_config->Result();
        const int attempts = m_config->AttemptsSent();
        m_config.reset();
        if (result.Outcome == ConfigOutcome::Accepted) {
            // The device restarts its network settings; the progress runs meanwhile.
            m_phase = Phase::Restarting;
            // The phase becomes Restarting before configurationFinished is emitted, so the window
            // already sees the controller busy; step after the signal runs the restart's first
            // step, whose progress then follows that signal.
            m_restart.emplace(m_timer.now());
            m_restart->begin(*this);
        }
        emit configurationFinished(result, attempts);
        if (m_phase == Phase::Restarting)
            step();
    } else if (ended == Phase::ConfiguringBatch) {
        int accepted = 0;
        // Only accepted jobs count: with 3 jobs of which 2 were accepted, batchFinished(2, 3) is
        // emitted and the restart wait runs.
        for (const BatchJob& job : m_batch->Jobs())
            accepted += job.Schedule.Result().Outcome == ConfigOutcome::Accepted ? 1 : 0;
        const int total = static_cast<int>(m_batch->Jobs().size());
        m_batch.reset();
        if (accepted > 0) {
            // The devices restart their network settings together: one progress for all.
            m_phase = Phase::Restarting;
            m_restart.emplace(m_timer.now());
            m_restart->begin(*this);
        }
        emit batchFinished(accepted, total);
        if (m_phase == Phase::Restarting)
            step();
    } else if (ended == Phase::Restarting) {
        m_restart.reset();
        emit restartFinished();
    }
}

// Tells of the jobs that have ended since the last report, in the batch's order.
void RunController::reportBatchJobs() {
    // Every job is checked on each call; the flags keep a job that finished earlier from being
    // reported again.
    const std::vector<BatchJob>& jobs = m_batch->Jobs();
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (m_batchReported[i] || !jobs[i].Schedule.Finished())
            continue;
        m_batchReported[i] = true;
        emit batchJobFinished(static_cast<int>(i), jobs[i].Schedule.Result());
    }
}

void RunController::onDatagram(const std::uint8_t* bytes, int length) {
    // An acknowledgement for a device of the batch ends its job.
    if (m_phase == Phase::ConfiguringBatch && m_batch && m_batch->OnDatagram(bytes, length)) {
        reportBatchJobs();
        if (m_batch->Done())
            finish();
        return;
    }
    // The second callback does nothing, so records are added to the table without a per-record
    // hook here.
    const IntakeOutcome outcome = IntakeDatagram(
        m_table, bytes, length, [] { return HostHasFullFunction(); },
        [](int, const DEVICE_INFO&) {});
    if (outcome.What == IntakeOutcome::Added) {
        emit recordAdded(outcome.Index);
    } else if (outcome.What == IntakeOutcome::Ack) {
        // An acknowledgement that arrives outside a single configuration is dropped.
        if (m_phase == Phase::Configuring && m_config) {
            m_config->OnAcknowledgement(outcome.AckResult);
            if (m_config->Finished())
                finish();
        }
    } else if (outcome.RefusedFull) {
        // Counts replies refused because the table was full, reset by discover.
        ++m_refusedFull;
    }
}

void RunController::Send(const std::uint8_t* bytes, int length, std::uint32_t address,
                         std::uint16_t port) {
    m_link.send(bytes, length, address, port);
}

void RunController::OnSweepHost(DiscoveryPass pass, int host, int hosts) {
    // Pass B is reported as 1, any other pass as 0.
    emit sweepHost(m_sweepSubnet | static_cast<std::uint32_t>(host),
                   pass == DiscoveryPass::B ? 1 : 0, host, hosts);
}

void RunController::OnPassesDone() {
    // step treats ClosingWait like Passes, advancing the same discovery schedule.
    m_phase = Phase::ClosingWait;
    emit passesDone();
}

void RunController::OnRestartStep(int step, int steps) {
    emit restartStep(step, steps);
}

}  // namespace netvane::ui
