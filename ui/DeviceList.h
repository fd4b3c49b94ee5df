// The device list (IDC_DEVICE_LIST): row i always shows record i of the device table.
#pragma once

#include <string>

#include "engine/DeviceTable.h"
#include "platform/Dialog.h"

struct COLUMN_INFO {
    std::string Text;
    int Width;
};

namespace netvane::ui {

class CDeviceList {
public:
    CDeviceList(CDialog& dlg, CDeviceTable& table) : m_dlg(dlg), m_table(table) {}

    void InitColumns(int nListId, int nColumns, const COLUMN_INFO* pColumns);
    void AddRow(int nIndex, const DEVICE_INFO& device);
    // Deletes every row and adds one per record, in table order.
    void Rebuild();
    // Row colours from the records (custom draw of the list).
    void CustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    // A click on the header of column 0..3 sorts the table by it and flips that column's
    // direction; false (nothing changed) for any other column.
    bool SortByColumn(int column);

private:
    CDialog& m_dlg;
    CDeviceTable& m_table;
};

}  // namespace netvane::ui
