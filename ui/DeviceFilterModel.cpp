/*
 * Sits between DeviceTableModel and the view, hiding rows by a filter text and columns by a
 * shown-column list. m_columns holds the shown source columns in ascending order; sourceColumn and
 * viewColumn translate through it. Dynamic filtering is off, so rows and columns change only when
 * the setters call their invalidate functions, and only when the value really changed. matches is
 * static and holds the row rule, so it can run without a model.
 */
#include "ui/DeviceFilterModel.h"

#include <algorithm>

#include "ui/DeviceTableModel.h"

namespace netvane::ui {
namespace {

// A MAC text without separators, lower case: "02-00-5E" and "02:00:5e" become "02005e".
QString bareHex(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c != QLatin1Char(':') && c != QLatin1Char('-'))
            out += c.toLower();
    }
    return out;
}

}  // namespace

DeviceFilterModel::DeviceFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {
    setDynamicSortFilter(false);
    // Starts with the default columns, 0 up to DefaultColumnCount - 1.
    for (int column = 0; column < DeviceTableModel::DefaultColumnCount; ++column)
        m_columns << column;
}

void DeviceFilterModel::setShownColumns(const QList<int>& columns) {
    QList<int> shown;
    bool anyDefault = false;
    for (const int column : columns) {
        // Out-of-range and repeated columns are dropped. An empty result falls back to the
        // defaults, and a list of only extra columns gains the Name column.
        if (column >= 0 && column < DeviceTableModel::ColumnCount && !shown.contains(column)) {
            shown << column;
            anyDefault = anyDefault || column < DeviceTableModel::DefaultColumnCount;
        }
    }
    if (shown.isEmpty()) {
        for (int column = 0; column < DeviceTableModel::DefaultColumnCount; ++column)
            shown << column;
    } else if (!anyDefault) {
        shown << DeviceTableModel::NameColumn;
    }
    // Sorting keeps the source's column order whatever order the list came in, and makes the
    // equality test independent of it.
    std::sort(shown.begin(), shown.end());
    if (shown == m_columns)
        return;
    m_columns = shown;
    invalidateColumnsFilter();
}

int DeviceFilterModel::sourceColumn(int column) const {
    return column >= 0 && column < m_columns.size() ? m_columns[column] : -1;
}

int DeviceFilterModel::viewColumn(int sourceColumn) const {
    // QList::indexOf gives -1 for a source column that is hidden.
    return static_cast<int>(m_columns.indexOf(sourceColumn));
}

void DeviceFilterModel::setFilterText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed == m_text)
        return;
    m_text = trimmed;
    invalidateRowsFilter();
}

bool DeviceFilterModel::matches(const QString& filter, const QString& name, const QString& model,
                                const QString& mac, const QString& ip) {
    if (filter.isEmpty())
        return true;
    // Name, model and IP are matched as plain case-insensitive substrings.
    for (const QString* cell : {&name, &model, &ip}) {
        if (cell->contains(filter, Qt::CaseInsensitive))
            return true;
    }
    // The MAC is compared with separators stripped on both sides, so "02:00:5E" finds
    // "02-00-5e-01-02-03". A filter made only of separators strips to "" and matches no MAC.
    const QString hex = bareHex(filter);
    return !hex.isEmpty() && bareHex(mac).contains(hex);
}

bool DeviceFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    // An empty filter accepts every row without reading any cells.
    if (m_text.isEmpty())
        return true;
    const QAbstractItemModel* source = sourceModel();
    auto cell = [&](int column) {
        return source->index(sourceRow, column, sourceParent).data(Qt::DisplayRole).toString();
    };
    return matches(m_text, cell(DeviceTableModel::NameColumn), cell(DeviceTableModel::ModelColumn),
                   cell(DeviceTableModel::MacColumn), cell(DeviceTableModel::IpColumn));
}

bool DeviceFilterModel::filterAcceptsColumn(int sourceColumn, const QModelIndex&) const {
    return m_columns.contains(sourceColumn);
}

}  // namespace netvane::ui
