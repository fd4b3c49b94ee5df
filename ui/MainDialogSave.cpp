// "Save list...": the listed devices as CSV or JSON, as `netvane-cli discover` prints them.
#include <QSaveFile>

#include "engine/AddressText.h"
#include "engine/Conflicts.h"
#include "records/DeviceRecords.h"
#include "ui/DeviceListView.h"
#include "ui/FileChooser.h"
#include "ui/MainDialog.h"
#include "ui/Prompt.h"

namespace netvane::ui {

// A name that already ends in .csv or .json, in any letter case, is kept as chosen; any other name
// gets .csv appended, so "devices" becomes "devices.csv" while "list.JSON" stays as it is.
QString MainDialog::listFileName(const QString& chosen) {
    const QString lower = chosen.toLower();
    if (lower.endsWith(QStringLiteral(".csv")) || lower.endsWith(QStringLiteral(".json")))
        return chosen;
    return chosen + QStringLiteral(".csv");
}

std::string MainDialog::listedDevicesText(bool json) const {
    // Conflicts are found over every record, so that a listed device's conflicts count devices the
    // filter hides; the loop below keeps only the shown rows, in the list's order, indexing this
    // vector by record.
    const std::vector<DeviceConflicts> all =
        FindConflicts(m_table.m_Devices, m_table.m_nDeviceCount, adapterAddresses());
    std::vector<DEVICE_INFO> devices;
    std::vector<DeviceConflicts> conflicts;
    for (int row = 0; row < m_list->model()->rowCount(); ++row) {
        const int i = m_list->recordRow(row);
        // A row that maps to no record is skipped, which keeps devices and conflicts the same
        // length and aligned.
        if (i < 0 || i >= m_table.m_nDeviceCount)
            continue;
        devices.push_back(m_table.m_Devices[i]);
        conflicts.push_back(all[static_cast<std::size_t>(i)]);
    }
    if (!json)
        return DevicesCsv(devices, conflicts);
    // With no adapter chosen the JSON carries a default-constructed AdapterInfo.
    AdapterInfo adapter;
    if (m_adapterIndex >= 0 && m_adapterIndex < static_cast<int>(m_adapters.size())) {
        const AdapterRecord& a = m_adapters[m_adapterIndex];
        adapter = AdapterInfo{a.name, MacText(a.mac), a.ipText};
    }
    return DevicesJson(adapter, devices, conflicts);
}

void MainDialog::saveList() {
    chooseSaveFile(this, QStringLiteral("Save list"),
                   QStringLiteral("CSV files (*.csv);;JSON files (*.json)"),
                   [this](const QString& path) { writeList(listFileName(path)); });
}

void MainDialog::writeList(const QString& path) {
    // The format follows the final name: ".json" in any case gives JSON, and anything else gives
    // CSV.
    const std::string text = listedDevicesText(path.toLower().endsWith(QStringLiteral(".json")));
    QSaveFile file(path);
    const qint64 size = static_cast<qint64>(text.size());
    // QSaveFile replaces the target only on commit, so a failed open, a short write or a failed
    // commit leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), size) != size || !file.commit())
        showMessage(this, QStringLiteral("The list could not be saved to ") + path +
                              QStringLiteral(": ") + file.errorString());
}

}  // namespace netvane::ui
