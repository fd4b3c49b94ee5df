// The device list (control 1127): row i always shows record i of the device table.
#include "app/NetvaneDlg.h"
#include "ui/DeviceListText.h"

void CNetvaneDlg::InitListColumns(int nListId, int nColumns, const COLUMN_INFO* pColumns) {
    for (int i = 0; i < nColumns; ++i)
        ListInsertColumn(nListId, i, pColumns[i].Text, pColumns[i].Width);
}

void CNetvaneDlg::AddDeviceRow(int nIndex, const DEVICE_INFO& device) {
    const int row = ListInsertItem(1127, nIndex, netvane::NameCellText(device));
    ListSetItemText(1127, row, 1, netvane::ModelCellText(device));
    ListSetItemText(1127, row, 2, netvane::MacCellText(device));
    ListSetItemText(1127, row, 3, netvane::IpCellText(device));
}

void CNetvaneDlg::RebuildDeviceList() {
    ListDeleteAllItems(1127);
    for (int i = 0; i < m_nDeviceCount; ++i)
        AddDeviceRow(i, m_Devices[i]);
}

// Row colours come from the record, not from the list's own selection, so the record shown in
// the settings panel stays highlighted after a sort or a click on empty space.
void CNetvaneDlg::OnNMCustomdrawDeviceList(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* pDraw = static_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    if (pDraw->dwDrawStage == CDDS_PREPAINT) {
        *pResult = CDRF_NOTIFYITEMDRAW;
        return;
    }
    if (pDraw->dwDrawStage != CDDS_ITEMPREPAINT)
        return;

    const std::uintptr_t row = pDraw->dwItemSpec;
    if (row >= static_cast<std::uintptr_t>(m_nDeviceCount))
        return;
    switch (netvane::RowPaintFor(m_Devices[row])) {
        case netvane::RowPaint::Highlight:
            pDraw->clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
            pDraw->clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
            break;
        case netvane::RowPaint::Grey:
            pDraw->clrTextBk = RGB(208, 208, 208);
            break;
        case netvane::RowPaint::Green:
            pDraw->clrTextBk = RGB(0, 255, 0);
            break;
        case netvane::RowPaint::Red:
            pDraw->clrTextBk = RGB(255, 0, 0);
            break;
        case netvane::RowPaint::Default:
            break;
    }
}

void CNetvaneDlg::OnLvnItemchangedDeviceList(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* pList = static_cast<NMLISTVIEW*>(pNMHDR);
    if (pList->uNewState & LVIS_SELECTED) {
        ShowDevice(pList->iItem);
        ListInvalidate(1127, TRUE);
    }
    *pResult = 0;
}

void CNetvaneDlg::OnNMClickDeviceList(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* pItem = static_cast<NMITEMACTIVATE*>(pNMHDR);
    if (pItem->iItem == -1)
        return;  // below the last row
    ShowDevice(pItem->iItem);
    ListInvalidate(1127, TRUE);
    *pResult = 0;
}

void CNetvaneDlg::OnHdnItemclickDeviceList(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* pHeader = static_cast<NMHEADER*>(pNMHDR);
    *pResult = 0;
    const int column = pHeader->iItem;
    if (column < 0 || column > 3)
        return;

    netvane::SortDevices(m_Devices, m_nDeviceCount, column, m_bSortAscending[column] != 0);
    m_bSortAscending[column] = m_bSortAscending[column] ? 0 : 1;
    RebuildDeviceList();
    ListInvalidate(1127, FALSE);
    ShowDevice(0);  // the record now in the first row becomes the shown one
}
