// The main window: the device list, the adapter choice, the settings panel and the buttons that
// start the runs. It shows what the run controller reports and never waits itself.
#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AddressPool.h"
#include "engine/ConfigRun.h"
#include "engine/Conflicts.h"
#include "engine/DeviceTable.h"
#include "engine/DiscoveryRun.h"
#include "net/Host.h"
#include "net/NeighbourCheck.h"
#include "ui/RunController.h"

class QComboBox;
class QLineEdit;
class QLabel;
class QProgressBar;
class QPushButton;

namespace netvane::ui {

class AssignDialog;
class DeviceFilterModel;
class DeviceListView;
class DeviceTableModel;
class NeighbourProbe;
class SettingsPanelWidget;
class StatusLine;

class MainDialog : public QDialog {
    Q_OBJECT
public:
    // The runs go through `link` and wait on `timer`, which outlive the window.
    MainDialog(DatagramLink& link, RunTimer& timer, QWidget* parent = nullptr);
    ~MainDialog() override;

    // Lists the adapters and, when there is one, starts the discovery on the one chosen last.
    // The host checks' messages come first. Call once the window is shown.
    void start();
    // The host checks: at most one message, before the window is first shown.
    void checkHost();

    const CDeviceTable& table() const { return m_table; }
    const RunController& runs() const { return m_runs; }
    // A run goes on, or the network is being asked whether a new address is free.
    bool busy() const { return m_runs.busy() || m_pendingSend.has_value(); }
    // Where "Set IP" asks whether a fixed address is free; nullptr: the kernel's neighbour table
    // (the default). The probe outlives the window.
    void setNeighbourProbe(NeighbourProbe* probe);
    // The name a chosen file is saved under: as chosen when it ends in .csv or .json (in any
    // case), else with .csv added.
    static QString listFileName(const QString& chosen);
    // The rows the list shows, in its order, as "Save list..." writes them.
    std::string listedDevicesText(bool json) const;

public slots:
    void enumerate();
    void sweep();
    void setIp();
    // "Assi&gn...": addresses from a pool for the selected devices (ui/AssignDialog).
    void assign();
    void about();
    // "Save list..." (Ctrl+S): asks for a file and writes the rows the list shows, in its order,
    // as `netvane-cli discover --csv` (or --json for a name ending in .json) prints them.
    void saveList();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void buildLayout();
    void enableControls(bool enable);
    void showDevice(int index);
    void showAndSelectDevice(int index);
    // Selects record `index` and its row without filling the panel from the record.
    void selectKeepingPanel(int index);
    void setStatus(const std::string& text);
    std::string deviceStatusName(int index) const;
    void showDiscoveryStatus();
    // The filter field changed: the rows, the shown record and the status line follow.
    void filterChanged(const QString& text);
    // Starts a discovery over the address fields' choice, or over `sweepPlan`; during the closing
    // wait, ends that wait and runs after it.
    void discover(std::optional<DiscoveryPlan> sweepPlan);
    void startDiscovery(std::optional<DiscoveryPlan> sweepPlan);
    void dumpDeviceToken(std::uint32_t address, std::uint32_t mask);
    bool confirmUnusualSettings(const IP_SETTINGS& settings);
    AdapterAddresses adapterAddresses() const;
    bool askNetworkFirst(int index, const IP_SETTINGS& settings);
    void onNeighbourAnswer(const NeighbourEntry& answer);
    void sendSettings(int index, const IP_SETTINGS& settings);
    std::string chosenInterface() const;
    std::string chosenAddress() const;
    void adapterChosen(int index);
    void rememberAdapter();
    void updateAdapterToolTip();
    void selectRememberedAdapter();
    // The list's columns: those chosen last, the header's menu, and a choice made there (kept
    // for the next window).
    void restoreColumns();
    void showHeaderMenu(const QPoint& globalPos);
    void chooseColumn(int column, bool shown);
    // The window grows by `width` pixels as far as the screen has room, and moves left where it
    // would leave the screen (not when maximized).
    void widenBy(int width);

    // Run signals.
    void onDiscoveryStarted(bool sweep);
    void onRecordAdded(int index);
    void onSweepHost(std::uint32_t address, int pass, int host, int hosts);
    void onPassesDone();
    void onDiscoveryFinished();
    void onConfigurationFinished(ConfigResult result, int attempts);
    void onRestartFinished();
    void onLinkFailed();

    // Assigning addresses from a pool.
    void updateAssignButton();
    QList<int> assignRows() const;
    void sendPlan(const std::vector<PoolChoice>& plan, const PoolSettings& pool);
    void onBatchJobFinished(int job, ConfigResult result);
    void onBatchFinished(int accepted, int total);
    std::array<std::uint8_t, 6> firstAccepted() const;

    // The row menu and copying.
    void showRowMenu(int row, const QPoint& globalPos);
    void copyRow(int row);
    void openWebPage(int row);
    std::string rowText(int row) const;
    // Writes the listed devices to `path` atomically; a failure is said in a message box.
    void writeList(const QString& path);

    RunTimer& m_timer;
    CDeviceTable m_table;
    RunController m_runs;
    std::vector<AdapterRecord> m_adapters;

    DeviceTableModel* m_model = nullptr;
    DeviceFilterModel* m_filterModel = nullptr;
    QLineEdit* m_filter = nullptr;
    DeviceListView* m_list = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_protocolLabel = nullptr;
    QComboBox* m_protocol = nullptr;
    QLabel* m_adapterLabel = nullptr;
    QComboBox* m_adapter = nullptr;
    SettingsPanelWidget* m_panel = nullptr;
    QPushButton* m_enumerate = nullptr;
    QPushButton* m_sweep = nullptr;
    QPushButton* m_setIp = nullptr;
    QPushButton* m_assign = nullptr;
    QPushButton* m_exit = nullptr;
    QPushButton* m_about = nullptr;
    StatusLine* m_status = nullptr;

    // A discovery asked for during the closing wait, with its sweep when it is one.
    bool m_discoverAgain = false;
    std::optional<DiscoveryPlan> m_againSweep;
    bool m_swept = false;
    // The configuration whose rediscovery is running: the device and what the status line says.
    struct Rediscovery {
        std::array<std::uint8_t, 6> mac;
        std::string outcome;
    };
    std::optional<Rediscovery> m_rediscovery;
    // The configuration under way: its device's status name.
    std::string m_configName;
    int m_configIndex = -1;
    bool m_keepPanel = false;        // a row selected by selectKeepingPanel
    int m_adapterIndex = -1;         // the adapter the list came from
    int m_restoredColumnsWidth = 0;  // of the columns restored beyond the default ones
    // The settings waiting for the network's answer whether their address is free.
    struct PendingSend {
        int index;
        std::array<std::uint8_t, 6> mac;
        IP_SETTINGS settings;
    };
    std::optional<PendingSend> m_pendingSend;
    // The assign dialog while it is open, and the devices of the batch under way, by MAC.
    QPointer<AssignDialog> m_assignDialog;
    std::vector<std::array<std::uint8_t, 6>> m_batchMacs;
    std::unique_ptr<NeighbourProbe> m_systemProbe;
    NeighbourProbe* m_probe = nullptr;
};

}  // namespace netvane::ui
