// Around the device list: the adapter box and the adapter chosen last, the list's columns, the
// row menu, copying, the web page and the About box.
#include "ui/MainDialog.h"

#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/DeviceText.h"
#include "engine/Text.h"
#include "ui/AboutDialog.h"
#include "ui/DeviceFilterModel.h"
#include "ui/DeviceListView.h"
#include "ui/DeviceTableModel.h"
#include "ui/Prompt.h"

namespace netvane::ui {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Where the adapter chosen last is kept.
const QString kInterfaceKey = QStringLiteral("adapter/interface");
const QString kAddressKey = QStringLiteral("adapter/address");
// The list's columns chosen last, by DeviceTableModel::columnKey.
const QString kColumnsKey = QStringLiteral("list/columns");

// Each call builds a new QSettings on the user-scoped native store under one organisation and
// application name, so every reader and writer here shares the same keys; a copy's changes are
// written out when that copy is destroyed.
QSettings settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("netvane"),
                     QStringLiteral("netvane"));
}

}  // namespace

// ---- Adapters ---------------------------------------------------------------------------------

std::string MainDialog::chosenInterface() const {
    // An index of -1 (empty box) or one past the end of m_adapters yields an empty string rather
    // than reading outside the vector.
    const int i = m_adapter->currentIndex();
    return i >= 0 && i < static_cast<int>(m_adapters.size()) ? m_adapters[i].name : std::string();
}

std::string MainDialog::chosenAddress() const {
    const int i = m_adapter->currentIndex();
    return i >= 0 && i < static_cast<int>(m_adapters.size()) ? m_adapters[i].ipText : std::string();
}

// Another adapter: its devices are listed at once, so that the list and the runs agree.
void MainDialog::adapterChosen(int index) {
    // An index outside the adapter list, such as -1, is ignored; otherwise the choice is stored
    // even when it is the adapter already listed.
    if (index < 0 || index >= static_cast<int>(m_adapters.size()))
        return;
    rememberAdapter();
    // The list is rebuilt only when the choice differs from m_adapterIndex, the adapter the
    // current rows came from, so choosing the same adapter again keeps its rows.
    if (index != m_adapterIndex)
        enumerate();
}

// The interface chosen last wins; when it is gone, an adapter with the address chosen last;
// else the first adapter, as always.
void MainDialog::selectRememberedAdapter() {
    const QSettings s = settings();
    const std::string name = s.value(kInterfaceKey).toString().toStdString();
    const std::string address = s.value(kAddressKey).toString().toStdString();
    // Each keeps its first match only, and an empty stored value matches nothing. Example: stored
    // name "eth1" is gone but adapter 2 has the stored address, so byName stays -1 and index 2 is
    // chosen.
    int byName = -1, byAddress = -1;
    for (int i = 0; i < static_cast<int>(m_adapters.size()); ++i) {
        if (byName < 0 && !name.empty() && m_adapters[i].name == name)
            byName = i;
        if (byAddress < 0 && !address.empty() && m_adapters[i].ipText == address)
            byAddress = i;
    }
    m_adapter->setCurrentIndex(byName >= 0 ? byName : (byAddress >= 0 ? byAddress : 0));
    updateAdapterToolTip();
}

// Both name and address are stored so that selectRememberedAdapter can fall back to the address
// when the interface name no longer exists.
void MainDialog::rememberAdapter() {
    const int i = m_adapter->currentIndex();
    if (i >= 0 && i < static_cast<int>(m_adapters.size())) {
        QSettings s = settings();
        s.setValue(kInterfaceKey, qs(m_adapters[i].name));
        s.setValue(kAddressKey, qs(m_adapters[i].ipText));
    }
    updateAdapterToolTip();
}

void MainDialog::updateAdapterToolTip() {
    const int i = m_adapter->currentIndex();
    if (i < 0 || i >= static_cast<int>(m_adapters.size())) {
        m_adapter->setToolTip(QString());
        return;
    }
    const AdapterRecord& a = m_adapters[i];
    QString tip =
        QStringLiteral("Interface ") + (a.name.empty() ? QStringLiteral("?") : qs(a.name));
    std::vector<std::string> addresses = a.ipv4;
    if (addresses.empty())
        addresses.push_back(a.ipText);
    tip += addresses.size() == 1 ? QStringLiteral(", IPv4 address ")
                                 : QStringLiteral(", IPv4 addresses ");
    for (std::size_t k = 0; k < addresses.size(); ++k)
        tip += (k ? QStringLiteral(", ") : QString()) + qs(addresses[k]);
    m_adapter->setToolTip(tip);
}

// ---- The list's columns ----------------------------------------------------------------------

// No choice kept, or one that names no column: the default columns.
void MainDialog::restoreColumns() {
    // The header length is measured before and after the columns are set, so
    // m_restoredColumnsWidth holds only the width the restored extra columns add; keys with no
    // column (columnOfKey < 0) are dropped.
    const int before = m_list->header()->length();
    QList<int> columns;
    for (const QString& key : settings().value(kColumnsKey).toStringList()) {
        const int column = DeviceTableModel::columnOfKey(key);
        if (column >= 0)
            columns << column;
    }
    m_filterModel->setShownColumns(columns);
    m_restoredColumnsWidth = m_list->header()->length() - before;
}

void MainDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows the program asks for, not spontaneous ones from the window system, apply the
    // width, and the exchange zeroes it, so the restored width widens the window once.
    if (!event->spontaneous())
        widenBy(std::exchange(m_restoredColumnsWidth, 0));
}

void MainDialog::widenBy(int width) {
    const QScreen* screen = this->screen();
    if (width <= 0 || screen == nullptr || isMaximized() || isFullScreen())
        return;
    const QRect room = screen->availableGeometry();
    const QRect frame = frameGeometry();
    // Growth is capped by the screen's free width. Example: room 1920, frame 1500, asked 600 gives
    // grow 420.
    const int grow = std::min(width, room.width() - frame.width());
    if (grow <= 0)
        return;
    resize(this->width() + grow, height());
    // Moved left where the wider window would leave the screen.
    const int over = frame.right() + grow - room.right();
    if (over > 0)
        move(pos().x() - over, pos().y());
}

void MainDialog::chooseColumn(int column, bool shown) {
    // Hiding a column makes the width difference negative, which widenBy ignores, so the window
    // never shrinks. The keys are saved from the filter model's own list after the change, not
    // from the local list.
    QList<int> columns = m_filterModel->shownColumns();
    if (shown)
        columns << column;
    else
        columns.removeAll(column);
    const int before = m_list->header()->length();
    m_filterModel->setShownColumns(columns);
    widenBy(m_list->header()->length() - before);
    QStringList keys;
    for (const int c : m_filterModel->shownColumns())
        keys << DeviceTableModel::columnKey(c);
    QSettings s = settings();
    s.setValue(kColumnsKey, keys);
}

// A checkable item per column. The last of the default columns shown cannot be hidden.
void MainDialog::showHeaderMenu(const QPoint& globalPos) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("headerMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The default columns shown are counted first, so the item of the only one left can be
    // disabled and the list always keeps at least one default column.
    int defaultsShown = 0;
    for (int column = 0; column < DeviceTableModel::DefaultColumnCount; ++column)
        defaultsShown += m_filterModel->isColumnShown(column) ? 1 : 0;
    // A new menu is built on every request and deletes itself on close, so each item's checked
    // state reflects the columns at that moment.
    for (int column = 0; column < DeviceTableModel::ColumnCount; ++column) {
        if (column == DeviceTableModel::DefaultColumnCount)
            menu->addSeparator();
        QAction* item = menu->addAction(
            m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        const bool shown = m_filterModel->isColumnShown(column);
        item->setCheckable(true);
        item->setChecked(shown);
        item->setEnabled(
            !(shown && column < DeviceTableModel::DefaultColumnCount && defaultsShown == 1));
        connect(item, &QAction::toggled, this,
                [this, column](bool on) { chooseColumn(column, on); });
    }
    menu->popup(globalPos);
}

// ---- Row menu, copying, About -----------------------------------------------------------------

std::string MainDialog::rowText(int row) const {
    // The row indexes m_Devices directly with no range check; callers check row against
    // m_nDeviceCount.
    const DEVICE_INFO& d = m_table.m_Devices[row];
    return NameCellText(d) + '\t' + ModelCellText(d) + '\t' + MacCellText(d) + '\t' + IpCellText(d);
}

void MainDialog::copyRow(int row) {
    QGuiApplication::clipboard()->setText(qs(rowText(row)));
}

void MainDialog::openWebPage(int row) {
    // The page address is built from the device's IP as plain http; when no handler opens it, the
    // message names the address that failed.
    const QString url = qs("http://" + DottedQuad(m_table.m_Devices[row].IpAddress) + "/");
    if (!QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode)))
        showMessage(this, QStringLiteral("No web browser could be started to open ") + url +
                              QStringLiteral("."));
}

void MainDialog::showRowMenu(int row, const QPoint& globalPos) {
    if (row < 0 || row >= m_table.m_nDeviceCount)
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The record is copied into the two copy actions, so they put the values from when the menu
    // opened on the clipboard. The row-based actions instead check row against m_nDeviceCount
    // again when chosen, since the table can hold fewer records by then.
    const DEVICE_INFO device = m_table.m_Devices[row];
    menu->addAction(QStringLiteral("Copy IP address"), this, [device] {
        QGuiApplication::clipboard()->setText(qs(DottedQuad(device.IpAddress)));
    });
    menu->addAction(QStringLiteral("Copy MAC address"), this,
                    [device] { QGuiApplication::clipboard()->setText(qs(MacCellText(device))); });
    menu->addAction(QStringLiteral("Copy row"), this, [this, row] {
        if (row < m_table.m_nDeviceCount)
            copyRow(row);
    });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Open web page"), this, [this, row] {
        if (row < m_table.m_nDeviceCount)
            openWebPage(row);
    });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Save list..."), this, &MainDialog::saveList);
    menu->popup(globalPos);
}

void MainDialog::about() {
    // open() shows the box window-modal without waiting, and WA_DeleteOnClose frees it when
    // closed, so repeated calls leave no boxes behind.
    auto* box = new AboutDialog(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

}  // namespace netvane::ui
