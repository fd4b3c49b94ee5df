// "Assign...": consecutive addresses from a pool for the selected devices. The user gives the
// first address, the mask, the gateway and the DNS servers; the preview shows each device's
// current and new address, or why it is left out, and follows every edit. Meanwhile the network
// is asked whether a host holds the planned addresses (all at once where the probe can); an
// address held by a host that is not its device is skipped and the plan made again. OK waits for
// the answers still due, then closes; the window sends the plan. Cancel sends nothing.
#pragma once

#include <QDialog>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/AddressPool.h"
#include "engine/Conflicts.h"
#include "net/NeighbourCheck.h"
#include "protocol/DeviceInfo.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace netvane::ui {

class IpAddressEdit;
class NeighbourProbe;

class AssignDialog : public QDialog {
    Q_OBJECT
public:
    // `devices`: the listed records; `chosen`: the selected ones (indexes into `devices`) in
    // the list's order; `adapter`: the adapter the list came from. The fields start from the
    // adapter and the first chosen device. Planned addresses are asked about with `probe` on
    // `interfaceName` (nullptr: every address counts as free); its answers come back through
    // neighbourAnswered (the probe's owner forwards them). The probe outlives the dialog.
    AssignDialog(std::vector<DEVICE_INFO> devices, std::vector<int> chosen,
                 AdapterAddresses adapter, NeighbourProbe* probe, const std::string& interfaceName,
                 QWidget* parent = nullptr);
    ~AssignDialog() override;

    void neighbourAnswered(const NeighbourEntry& answer);

    // The pool as the fields give it (blank fields read 0).
    PoolSettings pool() const;
    // The plan the preview shows; once accepted, the one to send.
    const std::vector<PoolChoice>& plan() const { return m_plan; }
    // Addresses skipped because a host that is not their device holds them.
    const std::set<std::uint32_t>& inUse() const { return m_inUse; }
    // An answer is still awaited.
    bool asking() const { return !m_asking.empty(); }

    // OK: with answers still due, the dialog waits for them (its fields and OK disabled), then
    // closes accepted.
    void accept() override;
    void reject() override;

private:
    void prefill();
    void recompute();
    void ask(const std::vector<std::uint32_t>& addresses);
    void stopAsking();
    void showPlan();
    QString poolProblem(const PoolSettings& pool) const;

    std::vector<DEVICE_INFO> m_devices;
    std::vector<int> m_chosen;
    AdapterAddresses m_adapter;
    NeighbourProbe* m_probe = nullptr;
    std::string m_interface;

    IpAddressEdit* m_first = nullptr;
    IpAddressEdit* m_mask = nullptr;
    IpAddressEdit* m_gateway = nullptr;
    IpAddressEdit* m_dns1 = nullptr;
    IpAddressEdit* m_dns2 = nullptr;
    QTreeWidget* m_preview = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_ok = nullptr;

    std::vector<PoolChoice> m_plan;
    std::set<std::uint32_t> m_inUse;
    std::map<std::uint32_t, NeighbourEntry> m_answers;  // what the network said, by address
    std::set<std::uint32_t> m_asking;                   // the addresses asked about now
    QString m_problem;                                  // why the fields make no pool
    bool m_closing = false;                             // OK was pressed: close once answered
};

}  // namespace netvane::ui
