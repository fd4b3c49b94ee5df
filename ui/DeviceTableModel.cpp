/*
 * Presents the shared CDeviceTable as a Qt table model: one row per record up to m_rows, the
 * columns of kColumns, and for each cell display text, colour brushes, a warning icon, a tooltip
 * and custom roles. m_rows is the model's own count, changed only by recordAppended and
 * tableCleared, so records added to the table stay unseen until one of them is called. Address
 * conflicts are worked out by FindConflicts into m_conflicts after each append, clear, change,
 * sort and adapter change, and are read through conflictsOf. sortByColumn sorts the table in place
 * and moves persistent indexes with their records.
 */
#include "ui/DeviceTableModel.h"

#include <QApplication>
#include <QBrush>
#include <QGuiApplication>
#include <QStyle>
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/DeviceText.h"
#include "ui/RowColours.h"

namespace netvane::ui {
namespace {

struct ColumnInfo {
    const char* text;
    int width;
    const char* key;
};
// Indexed by column number, so its order is the one headerData, nominalColumnWidth, columnKey and
// columnOfKey use.
constexpr ColumnInfo kColumns[DeviceTableModel::ColumnCount] = {
    {"Device Name", 140, "name"},    {"Model Name", 75, "model"}, {"MAC Address", 100, "mac"},
    {"IP Address", 245, "ip"},       {"Kind", 40, "kind"},        {"Subnet mask", 95, "mask"},
    {"Gateway", 95, "gateway"},      {"DHCP", 40, "dhcp"},        {"Locked", 45, "locked"},
    {"Conflicts", 130, "conflicts"},
};
// The table holds one sort direction per column, which sortByColumn flips.
static_assert(DeviceTableModel::ColumnCount == CDeviceTable::SortColumns);

QString cellText(const DEVICE_INFO& device, const DeviceConflicts& conflicts, int column) {
    switch (column) {
        case DeviceTableModel::NameColumn:
            return QString::fromStdString(NameCellText(device));
        case DeviceTableModel::ModelColumn:
            return QString::fromStdString(ModelCellText(device));
        case DeviceTableModel::MacColumn:
            return QString::fromStdString(MacCellText(device));
        case DeviceTableModel::IpColumn:
            return QString::fromStdString(IpCellText(device));
        case DeviceTableModel::KindColumn:
            return QString::fromStdString(KindCellText(device));
        case DeviceTableModel::MaskColumn:
            return QString::fromStdString(MaskCellText(device));
        case DeviceTableModel::GatewayColumn:
            return QString::fromStdString(GatewayCellText(device));
        case DeviceTableModel::DhcpColumn:
            return QString::fromStdString(DhcpCellText(device));
        case DeviceTableModel::LockedColumn:
            return QString::fromStdString(LockedCellText(device));
        case DeviceTableModel::ConflictsColumn:
            return QString::fromStdString(ConflictsCellText(conflicts));
        default:
            // A column outside the model gives empty text.
            return QString();
    }
}

// A record's MAC and IPv4 address: no two records of the table share both.
struct RecordKey {
    std::uint8_t bytes[10];
    explicit RecordKey(const DEVICE_INFO& device) {
        // Six MAC bytes, then four IPv4 bytes; two keys are equal only when all ten bytes match.
        std::memcpy(bytes, device.Mac, 6);
        std::memcpy(bytes + 6, device.IpAddress, 4);
    }
    bool operator==(const RecordKey& other) const {
        return std::memcmp(bytes, other.bytes, sizeof bytes) == 0;
    }
};

}  // namespace

DeviceTableModel::DeviceTableModel(CDeviceTable& table, QObject* parent)
    : QAbstractTableModel(parent),
      m_table(table),
      m_rows(std::clamp(table.m_nDeviceCount, 0, MAX_DEVICES)) {}

int DeviceTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int DeviceTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DeviceTableModel::data(const QModelIndex& index, int role) const {
    // checkIndex turns away indexes of other models and rows or columns out of range.
    if (!index.isValid() ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const DEVICE_INFO& device = m_table.m_Devices[index.row()];
    switch (role) {
        case Qt::DisplayRole:
            return cellText(device, conflictsOf(index.row()), index.column());
        case Qt::BackgroundRole:
        case Qt::ForegroundRole: {
            const RowPaint paint = rowPaint(device);
            if (paint == RowPaint::Default)
                return QVariant();  // the view's own colours
            const RowColours colours =
                rowColours(paint, QGuiApplication::palette(), QPalette::Active);
            return QBrush(role == Qt::BackgroundRole ? colours.background : colours.text);
        }
        case Qt::DecorationRole:
            // The warning icon is shown only in the IP column, and only when the row has any
            // conflict.
            if (index.column() == IpColumn && conflictsOf(index.row()).Any())
                return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
            return QVariant();
        case Qt::ToolTipRole: {
            const QString description = rowDescription(index.row());
            // An empty description gives no tooltip at all, while the accessible description is
            // then an empty string.
            return description.isEmpty() ? QVariant() : QVariant(description);
        }
        case Qt::AccessibleDescriptionRole:
            return rowDescription(index.row());
        case RowPaintRole:
            return static_cast<int>(rowPaint(device));
        case ShownRole:
            // True when the record carries the STATUS_SELECTED bit.
            return (device.Status & STATUS_SELECTED) != 0;
        default:
            return QVariant();
    }
}

QVariant DeviceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal headers within the columns have data; rows have no header.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kColumns[section].text);
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

Qt::ItemFlags DeviceTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid() ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    // Rows are selectable but never editable and never have children.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void DeviceTableModel::recordAppended(int index) {
    // The index is kept to the last record; on an empty table it is negative and nothing happens.
    // Any append forgets the last sort.
    index = std::min(index, m_table.m_nDeviceCount - 1);
    if (index < 0)
        return;
    m_sortColumn = -1;
    // A record already among the rows was replaced in place, so only that row is announced.
    if (index < m_rows) {
        refreshConflicts(true);
        emit dataChanged(this->index(index, 0), this->index(index, ColumnCount - 1));
        return;
    }
    // Rows from m_rows up to the index are added: with m_rows 3 and index 5, rows 3..5 go in and
    // m_rows becomes 6.
    beginInsertRows(QModelIndex(), m_rows, index);
    m_rows = index + 1;
    endInsertRows();
    // The new row's marks, and those of the rows whose address it shares.
    refreshConflicts(true);
}

void DeviceTableModel::tableCleared() {
    beginResetModel();
    // The count is read anew and clamped, as in the constructor.
    m_rows = std::clamp(m_table.m_nDeviceCount, 0, MAX_DEVICES);
    m_sortColumn = -1;
    // No announcement is needed inside a reset, which redraws every row anyway.
    refreshConflicts(false);
    endResetModel();
}

void DeviceTableModel::recordsChanged() {
    // No per-row announcement: the single dataChanged below covers every row.
    refreshConflicts(false);
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, ColumnCount - 1));
}

bool DeviceTableModel::sortByColumn(int column) {
    if (column < 0 || column >= ColumnCount)
        return false;
    std::uint8_t& ascending = m_table.m_bSortAscending[column];
    // The order reported is the direction used now, taken before the flag is flipped.
    const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    // Only the rows that the model shows and the table holds are sorted.
    const int count = std::min(m_rows, m_table.m_nDeviceCount);

    // Views are told before the records move, so they can keep their persistent indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<RecordKey> before;
    before.reserve(static_cast<std::size_t>(std::max(count, 0)));
    // The records' keys in their old order, to find later where each went.
    for (int row = 0; row < count; ++row)
        before.emplace_back(m_table.m_Devices[row]);

    SortDevices(m_table.m_Devices, count, column, ascending != 0, m_adapter);
    // Conflict marks are stored by row, so they are worked out again for the new order.
    refreshConflicts(false);
    ascending = ascending ? 0 : 1;
    m_sortColumn = column;
    m_sortOrder = order;

    // Where each row went, so that persistent indexes (a view's current row) follow their record.
    const QModelIndexList from = persistentIndexList();
    if (!from.isEmpty()) {
        std::vector<int> newRowOf(before.size(), -1);
        for (int row = 0; row < count; ++row) {
            const RecordKey key(m_table.m_Devices[row]);
            for (std::size_t old = 0; old < before.size(); ++old) {
                // Each new row takes the first old row with the same key not yet taken; an old row
                // with no match keeps -1.
                if (newRowOf[old] < 0 && before[old] == key) {
                    newRowOf[old] = row;
                    break;
                }
            }
        }
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& i : from) {
            // An index past the sorted rows, or whose record was not found, stays where it was.
            const bool moved = i.row() < count && newRowOf[i.row()] >= 0;
            to.append(moved ? index(newRowOf[i.row()], i.column()) : i);
        }
        changePersistentIndexList(from, to);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // Emitted after layoutChanged, so listeners such as the view see the final order.
    emit sorted(column, order);
    return true;
}

Qt::SortOrder DeviceTableModel::lastSortOrder() const {
    return m_sortOrder;
}

int DeviceTableModel::lastSortColumn() const {
    return m_sortColumn;
}

void DeviceTableModel::setAdapter(const AdapterAddresses& adapter) {
    m_adapter = adapter;
    // The adapter's addresses take part in the conflicts, so rows whose marks change are
    // announced.
    refreshConflicts(true);
}

DeviceConflicts DeviceTableModel::conflictsOf(int row) const {
    // A row with no stored marks, for example before the first refresh, has none.
    return row >= 0 && static_cast<std::size_t>(row) < m_conflicts.size()
               ? m_conflicts[static_cast<std::size_t>(row)]
               : DeviceConflicts{};
}

int DeviceTableModel::devicesSharingAnAddress() const {
    return DevicesSharingAnAddress(m_conflicts);
}

void DeviceTableModel::refreshConflicts(bool announce) {
    // The count is kept within both the model's rows and the table, and to 0..MAX_DEVICES.
    const int count = std::clamp(std::min(m_rows, m_table.m_nDeviceCount), 0, MAX_DEVICES);
    std::vector<DeviceConflicts> marks = FindConflicts(m_table.m_Devices, count, m_adapter);
    std::vector<int> changed;
    // With announce set, each row's old marks are compared with the new; rows whose marks are
    // unchanged are not announced.
    for (int row = 0; announce && row < count; ++row) {
        if (conflictsOf(row) != marks[static_cast<std::size_t>(row)])
            changed.push_back(row);
    }
    // The new marks are stored before dataChanged goes out, so slots that read the data see them.
    m_conflicts = std::move(marks);
    for (const int row : changed)
        emit dataChanged(
            index(row, 0), index(row, ColumnCount - 1),
            {Qt::DisplayRole, Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

QString DeviceTableModel::rowDescription(int row) const {
    // The row must be a valid record; callers pass a checked index's row.
    const DEVICE_INFO& device = m_table.m_Devices[row];
    QStringList lines;
    const QString state = rowStateText(device);
    if (!state.isEmpty())
        lines << state;
    for (const std::string& text :
         ConflictTexts(PackIpv4(device.IpAddress), conflictsOf(row), m_adapter))
        lines << QString::fromStdString(text);
    // The state text first, then one line per conflict text; empty when there is neither.
    return lines.join(QLatin1Char('\n'));
}

int DeviceTableModel::shownRow() const {
    const int selected = m_table.m_nSelected;
    // A selected record outside the model's rows counts as none shown.
    return selected >= 0 && selected < m_rows ? selected : -1;
}

QString DeviceTableModel::rowText(int row) const {
    if (row < 0 || row >= m_rows)
        return QString();
    QStringList cells;
    // Only the first DefaultColumnCount columns, joined by tabs.
    for (int column = 0; column < DefaultColumnCount; ++column)
        cells << cellText(m_table.m_Devices[row], conflictsOf(row), column);
    return cells.join(QLatin1Char('\t'));
}

int DeviceTableModel::nominalColumnWidth(int column) {
    // 0 for a column outside the model, which the view takes as no width to set.
    return column >= 0 && column < ColumnCount ? kColumns[column].width : 0;
}

QString DeviceTableModel::columnKey(int column) {
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(kColumns[column].key)
                                               : QString();
}

int DeviceTableModel::columnOfKey(const QString& key) {
    for (int column = 0; column < ColumnCount; ++column) {
        // Keys match exactly, case included; an unknown key gives -1.
        if (key == QLatin1String(kColumns[column].key))
            return column;
    }
    return -1;
}

RowPaint DeviceTableModel::rowPaint(const DEVICE_INFO& device) {
    // A shown, failed and unlocked record is painted red ahead of the rule of RowPaintFor.
    if ((device.Status & STATUS_SELECTED) && (device.Status & STATUS_FAILED) && device.Locked == 0)
        return RowPaint::Red;
    return RowPaintFor(device);
}

QString DeviceTableModel::rowStateText(const DEVICE_INFO& device) {
    // Locked wins over configured, and configured over failed, when several hold.
    if (device.Locked != 0)
        return QStringLiteral(u"locked \u2014 settings cannot be changed from Netvane");
    if (device.Status & STATUS_CONFIGURED)
        return QStringLiteral("configured");
    if (device.Status & STATUS_FAILED)
        return QStringLiteral("configuration failed");
    return QString();
}

}  // namespace netvane::ui
