// The device list's rows narrowed by a filter text, in front of a DeviceTableModel.
#pragma once

#include <QSortFilterProxyModel>
#include <QString>

namespace netvane::ui {

// Keeps the source's order (the table sorts itself) and shows the rows whose name, model, MAC or
// IP cell contains the filter text, in any case. A MAC matches written with colons, dashes or
// no separators ("02:00:5e", "02-00-5E", "02005e"). An empty filter shows every row.
class DeviceFilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit DeviceFilterModel(QObject* parent = nullptr);

    void setFilterText(const QString& text);
    QString filterText() const { return m_text; }
    bool isFiltering() const { return !m_text.isEmpty(); }
    // Whether a row with these cells passes `filter`.
    static bool matches(const QString& filter, const QString& name, const QString& model,
                        const QString& mac, const QString& ip);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_text;
};

}  // namespace netvane::ui
