// The device list's rows narrowed by a filter text, and its columns narrowed to those chosen,
// in front of a DeviceTableModel.
#pragma once

#include <QList>
#include <QSortFilterProxyModel>
#include <QString>

namespace netvane::ui {

// Keeps the source's order (the table sorts itself) and shows the rows whose name, model, MAC or
// IP cell contains the filter text, in any case. A MAC matches written with colons, dashes or
// no separators ("02:00:5e", "02-00-5E", "02005e"). An empty filter shows every row.
// Of the source's columns it passes only those shown, in the source's order: a column left out
// is gone from the view, its header and what assistive tools read, not merely hidden.
class DeviceFilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit DeviceFilterModel(QObject* parent = nullptr);

    void setFilterText(const QString& text);
    QString filterText() const { return m_text; }
    bool isFiltering() const { return !m_text.isEmpty(); }
    // The DeviceTableModel columns shown, ascending; at first the default four. A choice is
    // kept to the source's columns, and at least one of the default four stays: a choice
    // without any of them shows the name as well; an empty one, the default four.
    QList<int> shownColumns() const { return m_columns; }
    void setShownColumns(const QList<int>& columns);
    bool isColumnShown(int column) const { return m_columns.contains(column); }
    // The source column of view column `column` and back; -1 for none (a column not shown).
    int sourceColumn(int column) const;
    int viewColumn(int sourceColumn) const;

    // Whether a row with these cells passes `filter`.
    static bool matches(const QString& filter, const QString& name, const QString& model,
                        const QString& mac, const QString& ip);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const override;

private:
    QString m_text;
    QList<int> m_columns;
};

}  // namespace netvane::ui
