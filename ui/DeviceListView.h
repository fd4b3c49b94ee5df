// The device list: the rows of a DeviceTableModel under clickable column headers.
#pragma once

#include <QList>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QTreeView>

class QAbstractProxyModel;

namespace netvane::ui {

class DeviceTableModel;

// A report view whose rows can be selected together (Ctrl- and Shift-click, Ctrl+A); the
// settings panel follows the current row. Rows are painted in the model's colours, and the record
// the settings panel shows is told by its highlight colour: while a single row is selected the
// view's own selection, focus and hover are not painted; while several are, the other selected
// rows are painted as highlighted too (framed when they keep a colour of their own). The view
// sorts nothing itself; it reports what the user does and shows the model's last sort as the
// header's arrow (an ascending sort points up).
class DeviceListView : public QTreeView {
    Q_OBJECT

public:
    explicit DeviceListView(QWidget* parent = nullptr);

    // Any model may be set; a DeviceTableModel, directly or behind a proxy model (a filter),
    // also gives the row the keyboard's menu acts on, the sort arrow and the column widths.
    void setModel(QAbstractItemModel* model) override;

    // The record (the DeviceTableModel's row) shown in view row `viewRow`, and back; -1 when
    // there is none (a row the filter hides). Without a proxy both are the same row.
    int recordRow(int viewRow) const;
    int viewRow(int recordRow) const;
    // Makes the row of `recordRow` the view's current one; none when the row is hidden.
    void setCurrentRecord(int recordRow);
    // The records of the selected rows, in the list's order.
    QList<int> selectedRecords() const;

    // The model's column widths, scaled from their size at a six-pixel letter to this view's
    // font, and all alike further where a MAC address would not show whole. Done when the
    // model is set and when the font changes.
    void resetColumnWidths();
    // A cell's tooltip: its whole text when the column shows it cut short, then on a line of
    // its own what the row's colour means; "" when there is neither.
    QString toolTipFor(const QModelIndex& index) const;

signals:
    // A left click on a row, or the current row moved to a row (keyboard, right click) or
    // became selected. A click on the row already selected is reported as well; selecting
    // more rows (Ctrl+A) is not. Rows here and below are records (recordRow), not view rows.
    void rowClicked(int row);
    // The set of selected rows changed.
    void selectedRecordsChanged();
    // A click on a column's header; the view does not sort. The column is the
    // DeviceTableModel's, whichever columns a DeviceFilterModel between them passes.
    void headerClicked(int column);
    // A right click on the header, or an assistive tool's request for the header's menu.
    void headerMenuRequested(QPoint globalPos);
    // A right click on a row (at the pointer), or the Menu key or Shift+F10 (below the row the
    // settings panel shows). Nothing is reported outside the rows or with no record shown.
    void rowMenuRequested(int row, QPoint globalPos);
    // Ctrl+C (the platform's copy key) in the list.
    void copyRequested();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void onSelectionChanged(const QItemSelection& selected);
    void onCurrentChanged(const QModelIndex& current);
    void reportCurrent();
    void syncSortArrow();
    // The DeviceTableModel column shown as view column `column`, and back; -1 for none.
    int sourceColumn(int column) const;
    int viewColumn(int sourceColumn) const;
    void resizeColumns(int first, int last);
    // Scrolls the list sideways so that view columns first..last show, as far as they fit.
    void scrollToColumns(int first, int last);
    void requestMenuByKeyboard();
    bool isCutShort(const QModelIndex& index) const;
    int cellTextMargin() const;

    DeviceTableModel* m_devices = nullptr;
    QAbstractProxyModel* m_proxy = nullptr;  // between the view and m_devices, or none
    QList<QMetaObject::Connection> m_connections;
    double m_widthScale = 1.0;  // of the model's nominal column widths, for this view's font
    bool m_pressing = false;
    QPersistentModelIndex m_reported;  // the current row last reported by rowClicked
    bool m_menuKeyAnswered = false;
};

}  // namespace netvane::ui
