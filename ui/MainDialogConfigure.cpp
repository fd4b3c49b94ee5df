// Set IP: the checks and questions before the settings are sent, the question to the network
// whether a host holds the new address, the acknowledgement and the restart that follows.
#include "ui/MainDialog.h"

#include <QProgressBar>
#include <QPushButton>
#include <cstring>

#include "engine/Conflicts.h"
#include "engine/SettingsCheck.h"
#include "engine/SettingsWarnings.h"
#include "engine/StatusText.h"
#include "engine/Text.h"
#include "protocol/SetIp.h"
#include "ui/AssignDialog.h"
#include "ui/DeviceTableModel.h"
#include "ui/NeighbourProbe.h"
#include "ui/Prompt.h"
#include "ui/SettingsPanelWidget.h"

namespace netvane::ui {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

void MainDialog::setIp() {
    if (busy())
        return;
    // The checks, in their order, each failure with its own message: the IPv4 part first, then
    // a device must be selected, then what the device's kind carries.
    const SettingsForm form = m_panel->readForm();
    IP_SETTINGS settings;
    std::string message = CheckIpv4Settings(form, settings);
    if (!message.empty())
        return showMessage(this, qs(message));
    const int selected = m_table.m_nSelected;
    if (selected == -1) {
        showMessage(this, QStringLiteral("Please select device first."));
        enableControls(true);
        return;
    }
    DEVICE_INFO& device = m_table.m_Devices[selected];
    if (device.Locked != 0)
        return;  // a locked device's settings may not be changed from here
    message = CheckSettings(device, form, settings);
    if (!message.empty())
        return showMessage(this, qs(message));
    if (!confirmUnusualSettings(settings))
        return;
    if (askNetworkFirst(selected, settings))
        return;  // the answer sends the settings, or asks about them first
    sendSettings(selected, settings);
}

void MainDialog::sendSettings(int index, const IP_SETTINGS& settings) {
    DEVICE_INFO& device = m_table.m_Devices[index];
    enableControls(false);
    const SetIpRequest request = BuildSetIpRequest(device, settings);
    device.Status = STATUS_CONFIGURED;
    m_configIndex = index;
    m_configName = deviceStatusName(index);
    setStatus(SendingSettingsText(m_configName));
    m_runs.configure(request, PackIpv4(device.IpAddress));
}

// A fixed address on the adapter's subnet is asked of the network before it is sent, without
// blocking the window: true while the answer is awaited (it then sends, or asks first).
bool MainDialog::askNetworkFirst(int index, const IP_SETTINGS& settings) {
    if (!NeedsNeighbourCheck(m_table.m_Devices[index], settings, adapterAddresses()))
        return false;
    // An address that cannot be asked about counts as free, as one that nobody answers for.
    if (!m_probe->start(m_runs.interfaceName(), PackIpv4(settings.IpAddress)))
        return false;
    PendingSend pending{index, {}, settings};
    std::memcpy(pending.mac.data(), m_table.m_Devices[index].Mac, 6);
    m_pendingSend = pending;
    enableControls(false);
    return true;
}

void MainDialog::onNeighbourAnswer(const NeighbourEntry& answer) {
    if (!m_pendingSend) {
        if (m_assignDialog)
            m_assignDialog->neighbourAnswered(answer);
        return;
    }
    const PendingSend pending = *m_pendingSend;
    m_pendingSend.reset();
    bool send = pending.index < m_table.m_nDeviceCount &&
                std::memcmp(m_table.m_Devices[pending.index].Mac, pending.mac.data(), 6) == 0;
    // The device itself answering for its own address is no conflict.
    if (send && answer.State == NeighbourState::InUse &&
        std::memcmp(answer.Mac, pending.mac.data(), 6) != 0)
        send = askYesNo(this, qs(AddressInUseQuestion(answer.Address, answer.Mac)));
    if (send)
        return sendSettings(pending.index, pending.settings);
    // Not sent: the window is as before the click, the panel as the user left it.
    enableControls(true);
    m_panel->setRunning(false);
    m_setIp->setEnabled(m_panel->state().setIpEnabled);
}

AdapterAddresses MainDialog::adapterAddresses() const {
    if (m_adapterIndex < 0 || m_adapterIndex >= static_cast<int>(m_adapters.size()))
        return {};
    const AdapterRecord& a = m_adapters[m_adapterIndex];
    return AdapterAddressesFrom(a.name, a.ipText, a.ipv4);
}

bool MainDialog::confirmUnusualSettings(const IP_SETTINGS& settings) {
    const std::vector<std::string> questions = SettingsWarnings(
        m_table.m_Devices[m_table.m_nSelected], settings, m_panel->prefixLengthText().toStdString(),
        ListedDevices(m_table), adapterAddresses());
    for (const std::string& question : questions) {
        if (!askYesNo(this, qs(question)))
            return false;
    }
    return true;
}

void MainDialog::onConfigurationFinished(ConfigResult result, int attempts) {
    const int index = m_configIndex;
    DEVICE_INFO& device = m_table.m_Devices[index];
    const bool success = result.Outcome == ConfigOutcome::Accepted;
    device.Status = success ? STATUS_CONFIGURED : STATUS_FAILED;
    const std::string outcome = ConfigOutcomeText(m_configName, result, attempts);
    if (!success) {
        setStatus(outcome);
        enableControls(true);
        // The row stays the selected one, and the panel keeps what the user typed and chose, so
        // that a retry is one click; its states follow those choices again.
        selectKeepingPanel(index);
        return;
    }
    // The device restarts its network settings; a fresh discovery follows.
    Rediscovery next;
    std::memcpy(next.mac.data(), device.Mac, 6);
    next.outcome = outcome;
    m_rediscovery = next;
    setStatus(RestartingText(m_configName, RESTART_STEPS * RESTART_STEP_MS / 1000));
    m_progress->setRange(0, RESTART_STEPS);
    m_progress->setValue(0);
    m_model->recordsChanged();
}

void MainDialog::onRestartFinished() {
    m_model->recordsChanged();
    m_progress->setValue(0);
    startDiscovery(std::nullopt);
}

void MainDialog::onLinkFailed() {
    showMessage(this, QStringLiteral("Socket Initialization failure"));
    m_rediscovery.reset();
    done(QDialog::Rejected);
}

}  // namespace netvane::ui
