// Report list views reached by number.
#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>

#include "platform/dialog/DialogImpl.h"
#include "platform/widgets/ReportList.h"

using platform::CtrlKind;
using platform::DialogImpl;
using platform::ListView;

namespace {
ListView* listOf(const DialogImpl& d, int id) {
    return d.Widget<ListView>(id, CtrlKind::ListView);
}
}  // namespace

// Inserts through the model first and only then reads the column count, so the count already
// includes the new column. m_muted is raised around the whole change: Command and Notify return
// early while it is nonzero, so the dialog's handlers hear nothing of changes the program makes
// itself. It is a counter, so nested muted calls work.
void CDialog::ListInsertColumn(int id, int column, const std::string& text, int width) {
    ListView* list = listOf(*m_impl, id);
    if (!list)
        return;
    ++m_impl->m_muted;
    list->listModel()->insertColumnAt(column, QString::fromStdString(text));
    // An out-of-range column number is clamped to a real column. For example, inserting at 10 into
    // a list of 3 columns gives a count of 4 and puts the width at 3. This keeps columnWidths
    // parallel to the header sections.
    const int at = std::clamp(column, 0, list->listModel()->columnCount() - 1);
    list->columnWidths.insert(list->columnWidths.begin() + at, width);
    // The width is kept in the caller's units and turned into pixels by ColumnPixels as width *
    // m_duX / kReferenceUnitX.
    list->header()->resizeSection(at, m_impl->ColumnPixels(width));
    --m_impl->m_muted;
}

void CDialog::ListDeleteAllItems(int id) {
    ListView* list = listOf(*m_impl, id);
    if (!list)
        return;
    ++m_impl->m_muted;
    list->listModel()->removeAll();
    // No rows remain, so the selection mark goes back to -1, the value for no row.
    list->selectionMark = -1;
    --m_impl->m_muted;
}

int CDialog::ListInsertItem(int id, int row, const std::string& text) {
    ListView* list = listOf(*m_impl, id);
    if (!list)
        return -1;
    ++m_impl->m_muted;
    // The return value is the row the model reports for the new item, not the row that was asked
    // for.
    const int at = list->listModel()->insertRowAt(row, QString::fromStdString(text));
    --m_impl->m_muted;
    return at;
}

void CDialog::ListSetItemText(int id, int row, int subItem, const std::string& text) {
    // Unlike the inserts above, this change is made without raising m_muted.
    if (ListView* list = listOf(*m_impl, id))
        list->listModel()->setText(row, subItem, QString::fromStdString(text));
}

int CDialog::ListGetItemCount(int id) const {
    ListView* list = listOf(*m_impl, id);
    return list ? list->listModel()->rowCount() : 0;
}

std::string CDialog::ListGetItemText(int id, int row, int subItem) const {
    ListView* list = listOf(*m_impl, id);
    return list ? list->listModel()->text(row, subItem).toStdString() : std::string();
}

std::string CDialog::ListGetColumnText(int id, int column) const {
    ListView* list = listOf(*m_impl, id);
    return list ? list->listModel()->columnText(column).toStdString() : std::string();
}

int CDialog::ListGetColumnWidth(int id, int column) const {
    ListView* list = listOf(*m_impl, id);
    if (!list || column < 0 || column >= list->listModel()->columnCount())
        return 0;
    // In the units the width was given in; a column the user has resized reads back in them too.
    const int pixels = list->header()->sectionSize(column);
    // This is the width the caller gave for this column, or -1 when columnWidths has no entry for
    // it.
    const int given =
        column < static_cast<int>(list->columnWidths.size()) ? list->columnWidths[column] : -1;
    // While the header still shows exactly the pixels the given width maps to, the given value is
    // returned unchanged, so it reads back without rounding loss. Otherwise the pixels are
    // converted back as pixels * kReferenceUnitX / m_duX.
    if (given >= 0 && m_impl->ColumnPixels(given) == pixels)
        return given;
    return qRound(pixels * DialogImpl::kReferenceUnitX / m_impl->m_duX);
}

int CDialog::ListGetColumnCount(int id) const {
    ListView* list = listOf(*m_impl, id);
    return list ? list->listModel()->columnCount() : 0;
}

void CDialog::ListSetSelectionMark(int id, int row) {
    if (ListView* list = listOf(*m_impl, id))
        list->selectionMark = row;
}

int CDialog::ListGetSelectedItem(int id) const {
    ListView* list = listOf(*m_impl, id);
    if (!list)
        return -1;
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    // Only the first selected row is returned, and -1 when nothing is selected.
    return rows.isEmpty() ? -1 : rows.first().row();
}

// The BOOL argument is ignored, and the whole viewport is repainted.
void CDialog::ListInvalidate(int id, BOOL) {
    if (ListView* list = listOf(*m_impl, id))
        list->viewport()->update();
}

void CDialog::ListSetSortArrow(int id, int column, int arrow) {
    ListView* list = listOf(*m_impl, id);
    if (!list || column < 0 || column >= list->listModel()->columnCount())
        return;
    QHeaderView* header = list->header();
    // HDF_SORTUP is an arrow that points up, as list headers show an ascending sort. The header
    // view draws its ascending order as an arrow that points down, so the orders are swapped.
    if (arrow == HDF_SORTUP || arrow == HDF_SORTDOWN) {
        header->setSortIndicator(column,
                                 arrow == HDF_SORTUP ? Qt::DescendingOrder : Qt::AscendingOrder);
        header->setSortIndicatorShown(true);
    } else if (header->sortIndicatorSection() == column) {
        // Any other arrow value clears the indicator, but only when it sits on this column. The
        // indicator is hidden and then reset to section -1.
        header->setSortIndicatorShown(false);
        header->setSortIndicator(-1, Qt::AscendingOrder);
    }
}

int CDialog::ListGetSortArrow(int id, int column) const {
    ListView* list = listOf(*m_impl, id);
    if (!list)
        return 0;
    const QHeaderView* header = list->header();
    // The result is 0 when no arrow is shown or the arrow is on another column.
    if (!header->isSortIndicatorShown() || header->sortIndicatorSection() != column)
        return 0;
    // This undoes the swap in ListSetSortArrow, so the value set reads back unchanged.
    return header->sortIndicatorOrder() == Qt::DescendingOrder ? HDF_SORTUP : HDF_SORTDOWN;
}
