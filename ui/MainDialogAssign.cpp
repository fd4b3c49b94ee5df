// "Assi&gn...": addresses from a pool for the selected devices, asked of the network in the
// dialog, then sent to all of them at once with the engine's batch; one restart wait and one
// rediscovery follow.
#include <QProgressBar>
#include <QPushButton>
#include <cstring>

#include "engine/AssignText.h"
#include "engine/ConfigRun.h"
#include "ui/AssignDialog.h"
#include "ui/DeviceListView.h"
#include "ui/DeviceTableModel.h"
#include "ui/MainDialog.h"
#include "ui/SettingsPanelWidget.h"
#include "ui/StatusLine.h"

namespace netvane::ui {

// The selected rows; with none (the list keeps no selection after a sort), the row shown.
QList<int> MainDialog::assignRows() const {
    QList<int> rows = m_list->selectedRecords();
    if (rows.isEmpty() && m_table.m_nSelected >= 0 && m_table.m_nSelected < m_table.m_nDeviceCount)
        rows << m_table.m_nSelected;
    return rows;
}

void MainDialog::updateAssignButton() {
    m_assign->setEnabled(m_list->isEnabled() && !busy() && !assignRows().isEmpty());
}

void MainDialog::assign() {
    if (busy() || m_assignDialog)
        return;
    const QList<int> rows = assignRows();
    if (rows.isEmpty())
        return;
    std::vector<DEVICE_INFO> devices(m_table.m_Devices, m_table.m_Devices + m_table.m_nDeviceCount);
    auto* dialog = new AssignDialog(std::move(devices), std::vector<int>(rows.begin(), rows.end()),
                                    adapterAddresses(), m_probe, m_runs.interfaceName(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_assignDialog = dialog;
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { sendPlan(dialog->plan(), dialog->pool()); });
    dialog->open();
}

void MainDialog::sendPlan(const std::vector<PoolChoice>& plan, const PoolSettings& pool) {
    if (busy())
        return;
    std::vector<std::pair<DEVICE_INFO, IP_SETTINGS>> jobs;
    m_batchMacs.clear();
    for (const PoolChoice& choice : plan) {
        if (choice.Address == 0 || choice.Index < 0 || choice.Index >= m_table.m_nDeviceCount)
            continue;
        const DEVICE_INFO& device = m_table.m_Devices[choice.Index];
        jobs.emplace_back(device, PoolDeviceSettings(device, choice.Address, pool));
        std::array<std::uint8_t, 6> mac;
        std::memcpy(mac.data(), device.Mac, 6);
        m_batchMacs.push_back(mac);
    }
    if (jobs.empty())
        return;
    enableControls(false);
    setStatus(BatchSendingText(static_cast<int>(jobs.size())));
    m_runs.configureBatch(jobs);
}

// Each device's row takes its outcome's colour as soon as it is known.
void MainDialog::onBatchJobFinished(int job, ConfigResult result) {
    if (job < 0 || job >= static_cast<int>(m_batchMacs.size()))
        return;
    const std::uint8_t status =
        result.Outcome == ConfigOutcome::Accepted ? STATUS_CONFIGURED : STATUS_FAILED;
    for (int i = 0; i < m_table.m_nDeviceCount; ++i) {
        DEVICE_INFO& device = m_table.m_Devices[i];
        if (std::memcmp(device.Mac, m_batchMacs[job].data(), 6) == 0) {
            device.Status = static_cast<std::uint8_t>((device.Status & STATUS_SELECTED) | status);
            break;
        }
    }
    m_model->recordsChanged();
}

// The first device of the batch, in the list's order, that accepted its address.
std::array<std::uint8_t, 6> MainDialog::firstAccepted() const {
    for (const auto& mac : m_batchMacs) {
        for (int i = 0; i < m_table.m_nDeviceCount; ++i) {
            const DEVICE_INFO& device = m_table.m_Devices[i];
            if (std::memcmp(device.Mac, mac.data(), 6) == 0 &&
                (device.Status & STATUS_CONFIGURED) != 0)
                return mac;
        }
    }
    return {};
}

void MainDialog::onBatchFinished(int accepted, int total) {
    const std::string outcome = BatchOutcomeText(accepted, total);
    m_model->recordsChanged();
    if (accepted == 0) {
        // Nothing restarts: the window is as before, the rows show the failures.
        setStatus(outcome);
        enableControls(true);
        m_panel->setRunning(false);
        m_setIp->setEnabled(m_panel->state().setIpEnabled);
        return;
    }
    // The devices that accepted restart their network settings; one rediscovery follows, after
    // which the first of them is the shown one.
    Rediscovery next;
    next.mac = firstAccepted();
    next.outcome = outcome;
    m_rediscovery = next;
    setStatus(BatchRestartingText(accepted, RESTART_STEPS * RESTART_STEP_MS / 1000));
    m_progress->setRange(0, RESTART_STEPS);
    m_progress->setValue(0);
}

}  // namespace netvane::ui
