/*
 * Fills the dialog's device list control from the device table, one row per record with name,
 * model, MAC and IP cells, and colours each row from its record during the list's custom draw. Row
 * i is read as record i, so CustomDraw looks up the record directly by the item index.
 * SortByColumn reorders only the table, so the rows match their records again only after Rebuild.
 */
#include "ui/DeviceList.h"

#include "res/ResourceIds.h"
#include "engine/DeviceText.h"

namespace netvane::ui {

// Columns go in at positions 0..nColumns-1 in array order; pColumns must hold at least nColumns
// entries.
void CDeviceList::InitColumns(int nListId, int nColumns, const COLUMN_INFO* pColumns) {
    for (int i = 0; i < nColumns; ++i)
        m_dlg.ListInsertColumn(nListId, i, pColumns[i].Text, pColumns[i].Width);
}

void CDeviceList::AddRow(int nIndex, const DEVICE_INFO& device) {
    // The sub-item texts go to the row the control reports back, which need not be nIndex; columns
    // 1..3 take model, MAC and IP.
    const int row = m_dlg.ListInsertItem(IDC_DEVICE_LIST, nIndex, NameCellText(device));
    m_dlg.ListSetItemText(IDC_DEVICE_LIST, row, 1, ModelCellText(device));
    m_dlg.ListSetItemText(IDC_DEVICE_LIST, row, 2, MacCellText(device));
    m_dlg.ListSetItemText(IDC_DEVICE_LIST, row, 3, IpCellText(device));
}

void CDeviceList::Rebuild() {
    // Clearing first keeps row i equal to record i; otherwise old rows would stay ahead of the new
    // ones.
    m_dlg.ListDeleteAllItems(IDC_DEVICE_LIST);
    for (int i = 0; i < m_table.m_nDeviceCount; ++i)
        AddRow(i, m_table.m_Devices[i]);
}

// Row colours come from the record, not from the list's own selection, so the record shown in
// the settings panel stays highlighted after a sort or a click on empty space.
void CDeviceList::CustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* pDraw = static_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    // Asking for item notifications at prepaint is what makes the control call back once per row
    // below.
    if (pDraw->dwDrawStage == CDDS_PREPAINT) {
        *pResult = CDRF_NOTIFYITEMDRAW;
        return;
    }
    if (pDraw->dwDrawStage != CDDS_ITEMPREPAINT)
        return;

    const std::uintptr_t row = pDraw->dwItemSpec;
    // A row beyond the table's count keeps the control's default colours instead of reading past
    // the records.
    if (row >= static_cast<std::uintptr_t>(m_table.m_nDeviceCount))
        return;
    switch (RowPaintFor(m_table.m_Devices[row])) {
        case RowPaint::Highlight:
            pDraw->clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
            pDraw->clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
            break;
        case RowPaint::Grey:
            pDraw->clrTextBk = RGB(208, 208, 208);
            break;
        case RowPaint::Green:
            pDraw->clrTextBk = RGB(0, 255, 0);
            break;
        case RowPaint::Red:
            pDraw->clrTextBk = RGB(255, 0, 0);
            break;
        case RowPaint::Default:
            break;
    }
}

bool CDeviceList::SortByColumn(int column) {
    if (column < 0 || column > 3)
        return false;
    // A reference, so the flip writes back into the table: a stored 1 sorts ascending and leaves
    // 0, so the next click on that column sorts descending.
    std::uint8_t& ascending = m_table.m_bSortAscending[column];
    SortDevices(m_table.m_Devices, m_table.m_nDeviceCount, column, ascending != 0);
    ascending = ascending ? 0 : 1;
    return true;
}

}  // namespace netvane::ui
