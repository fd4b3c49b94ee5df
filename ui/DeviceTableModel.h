// The device list's rows over the engine's device table: row i shows record i.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "engine/Conflicts.h"
#include "engine/DeviceTable.h"
#include "engine/DeviceText.h"

namespace netvane::ui {

// The table stays the engine's: the model copies no record and reads the table whenever a view
// asks. Whoever changes the table tells the model right after (recordAppended, tableCleared,
// recordsChanged); sortByColumn changes the table itself. The rows' conflicts (engine/Conflicts.h)
// are seen from the adapter the list came from: a warning icon in the IP cell, their texts in the
// tooltip and the accessible description.
class DeviceTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The four columns of the default list, then those shown on request (the columns of
    // SortDevices, in its order).
    enum Column {
        NameColumn,
        ModelColumn,
        MacColumn,
        IpColumn,
        KindColumn,
        MaskColumn,
        GatewayColumn,
        DhcpColumn,
        LockedColumn,
        ConflictsColumn,
        ColumnCount
    };
    static constexpr int DefaultColumnCount = 4;
    // The row's colour rule (engine RowPaint, as an int), for a view that paints in its own
    // palette.
    static constexpr int RowPaintRole = Qt::UserRole + 1;
    // True on the row of the record the settings panel shows; a view frames it when the row
    // keeps its own colour (a failed configuration stays red while shown).
    static constexpr int ShownRole = Qt::UserRole + 2;

    DeviceTableModel(CDeviceTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The table just appended record `index` (call it after CDeviceTable::Append with what it
    // returned; -1, a record the table refused, changes nothing). The table is no longer in a
    // sorted order.
    void recordAppended(int index);
    // After CDeviceTable::Clear.
    void tableCleared();
    // Statuses or the selected record changed: every row's colours, tooltips and texts anew.
    void recordsChanged();
    // A click on the header of a column: sorts the table by that column in the direction of the
    // column's flag and flips the flag. False, and nothing changed, for no column.
    bool sortByColumn(int column);
    Qt::SortOrder lastSortOrder() const;
    // The column of the last sort; -1 when the table is in no sorted order (a new record or a
    // clear came since).
    int lastSortColumn() const;

    // The adapter the records come from (the dialog sets it as a discovery starts); the rows'
    // conflicts are marked anew.
    void setAdapter(const AdapterAddresses& adapter);
    const AdapterAddresses& adapter() const { return m_adapter; }
    // The conflicts of a row (none outside the rows), and how many rows share an address.
    DeviceConflicts conflictsOf(int row) const;
    int devicesSharingAnAddress() const;

    // The row of the record the settings panel shows (the table's selected record), -1 if none.
    int shownRow() const;
    // The four cells of a row joined by tabs, as the list copies a row; "" outside the rows.
    QString rowText(int row) const;

    // Column widths in pixels for a font whose average letter is six pixels wide.
    static int nominalColumnWidth(int column);
    // The name a column is remembered by ("name", "model", "mac", "ip", "kind", "mask",
    // "gateway", "dhcp", "locked", "conflicts"), and back; "" and -1 for none.
    static QString columnKey(int column);
    static int columnOfKey(const QString& key);
    // What a record's row colour means, in the colour rule's order: "locked — settings cannot
    // be changed from Netvane", "configured", "configuration failed", or "" for a plain row.
    // The highlight of the shown record is not a state of the device and says nothing.
    static QString rowStateText(const DEVICE_INFO& device);
    // The row's colour rule: the engine's, except that a shown record whose configuration failed
    // stays red, so that the failure is not hidden behind the highlight.
    static RowPaint rowPaint(const DEVICE_INFO& device);

signals:
    // The table was sorted by `column` in `order`; the rows have moved already.
    void sorted(int column, Qt::SortOrder order);

private:
    // The row's state and conflict texts, one a line; "" for none.
    QString rowDescription(int row) const;
    // Marks the rows anew; with `announce`, tells the views of the rows whose marks changed.
    void refreshConflicts(bool announce);

    CDeviceTable& m_table;
    AdapterAddresses m_adapter;
    std::vector<DeviceConflicts> m_conflicts;  // one per row
    int m_rows = 0;  // the rows announced to views, so they follow the signals
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

}  // namespace netvane::ui
