#include "app/DeviceActions.h"

#include <cstdio>

#include "app/NetvaneDlg.h"
#include "net/Host.h"
#include "platform/Shell.h"
#include "res/ResourceIds.h"
#include "engine/DeviceText.h"

using namespace netvane;

namespace netvane {

std::string RowStateText(const DEVICE_INFO& device) {
    if (device.Locked != 0)
        return "locked \u2014 settings cannot be changed from Netvane";
    if (device.Status & STATUS_CONFIGURED)
        return "configured";
    if (device.Status & STATUS_FAILED)
        return "configuration failed";
    return std::string();
}

std::string Ipv4Text(const DEVICE_INFO& device) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", device.IpAddress[0], device.IpAddress[1],
                  device.IpAddress[2], device.IpAddress[3]);
    return text;
}

std::string WebPageUrl(const DEVICE_INFO& device) {
    return "http://" + Ipv4Text(device) + "/";
}

}  // namespace netvane

namespace {
// Where the adapter chosen last is kept.
constexpr char kSection[] = "adapter";
constexpr char kInterface[] = "interface";
constexpr char kAddress[] = "address";
}  // namespace

// ---- Row menu and copying ---------------------------------------------------------------------

void CNetvaneDlg::OnNMRClickDeviceList(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* pItem = static_cast<NMITEMACTIVATE*>(pNMHDR);
    *pResult = 0;
    // A right click on a row selects it first (LVN_ITEMCHANGED); below the last row there is no
    // device. The menu key acts on the record the panel shows.
    const int row = pItem->byKeyboard ? m_nSelected : pItem->iItem;
    if (row < 0 || row >= m_nDeviceCount)
        return;
    m_nMenuRow = row;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_DEVICE_COPY_IP, "Copy IP address");
    menu.AppendMenu(MF_STRING, ID_DEVICE_COPY_MAC, "Copy MAC address");
    menu.AppendMenu(MF_STRING, ID_DEVICE_COPY_ROW, "Copy row");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_DEVICE_OPEN_WEB, "Open web page");
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pItem->ptAction.x, pItem->ptAction.y,
                        this);
}

std::string CNetvaneDlg::RowText(int nRow) const {
    std::string text;
    for (int column = 0; column < 4; ++column) {
        if (column > 0)
            text += '\t';
        text += ListGetItemText(IDC_DEVICE_LIST, nRow, column);
    }
    return text;
}

void CNetvaneDlg::OnCopyIpAddress() {
    if (m_nMenuRow >= 0 && m_nMenuRow < m_nDeviceCount)
        SetClipboardText(Ipv4Text(m_Devices[m_nMenuRow]));
}

void CNetvaneDlg::OnCopyMacAddress() {
    if (m_nMenuRow >= 0 && m_nMenuRow < m_nDeviceCount)
        SetClipboardText(MacCellText(m_Devices[m_nMenuRow]));
}

void CNetvaneDlg::OnCopyRow() {
    if (m_nMenuRow >= 0 && m_nMenuRow < m_nDeviceCount)
        SetClipboardText(RowText(m_nMenuRow));
}

void CNetvaneDlg::OnOpenWebPage() {
    if (m_nMenuRow >= 0 && m_nMenuRow < m_nDeviceCount)
        ShellOpenUrl(WebPageUrl(m_Devices[m_nMenuRow]));
}

// Ctrl+C in the list: the highlighted row, the one the panel shows.
void CNetvaneDlg::OnEditCopy() {
    if (m_nSelected >= 0 && m_nSelected < m_nDeviceCount)
        SetClipboardText(RowText(m_nSelected));
}

// ---- Tooltips and the sort arrow --------------------------------------------------------------

void CNetvaneDlg::OnLvnGetInfoTipDeviceList(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* pTip = static_cast<NMLVGETINFOTIP*>(pNMHDR);
    *pResult = 0;
    if (pTip->iItem < 0 || pTip->iItem >= m_nDeviceCount)
        return;
    const std::string state = RowStateText(m_Devices[pTip->iItem]);
    if (state.empty())
        return;
    if (!pTip->text.empty())
        pTip->text += '\n';
    pTip->text += state;
}

void CNetvaneDlg::ShowSortArrow(int nColumn) {
    if (nColumn < 0 || nColumn > 3)
        return;
    // The sort just made inverted the column's flag: a flag now false means it sorted ascending.
    ListSetSortArrow(IDC_DEVICE_LIST, nColumn,
                     m_bSortAscending[nColumn] ? HDF_SORTDOWN : HDF_SORTUP);
}

void CNetvaneDlg::ClearSortArrow() {
    for (int column = 0; column < 4; ++column)
        ListSetSortArrow(IDC_DEVICE_LIST, column, 0);
}

// ---- The adapter chosen last ------------------------------------------------------------------

// The interface chosen last wins; when it is gone, an adapter with the address chosen last;
// else the first adapter, as always.
void CNetvaneDlg::SelectRememberedAdapter() {
    const std::string name = GetProfileString(kSection, kInterface);
    const std::string address = GetProfileString(kSection, kAddress);
    int byName = -1, byAddress = -1;
    for (int i = 0; i < g_nAdapterCount; ++i) {
        if (byName < 0 && !name.empty() && InterfaceForAddress(g_AdapterAddress[i]) == name)
            byName = i;
        if (byAddress < 0 && !address.empty() && address == g_AdapterAddress[i])
            byAddress = i;
    }
    ComboSetCurSel(IDC_ADAPTER, byName >= 0 ? byName : (byAddress >= 0 ? byAddress : 0));
    UpdateAdapterToolTip();
}

void CNetvaneDlg::RememberAdapter() {
    const int i = ComboGetCurSel(IDC_ADAPTER);
    if (i >= 0 && i < g_nAdapterCount) {
        WriteProfileString(kSection, kInterface, InterfaceForAddress(g_AdapterAddress[i]));
        WriteProfileString(kSection, kAddress, g_AdapterAddress[i]);
    }
    UpdateAdapterToolTip();
}

void CNetvaneDlg::UpdateAdapterToolTip() {
    const int i = ComboGetCurSel(IDC_ADAPTER);
    if (i < 0 || i >= g_nAdapterCount) {
        SetDlgItemToolTip(IDC_ADAPTER, "");
        return;
    }
    const AdapterDetails details = AdapterDetailsForAddress(g_AdapterAddress[i]);
    std::string tip = "Interface " + (details.name.empty() ? std::string("?") : details.name);
    const auto& addresses = details.addresses.empty()
                                ? std::vector<std::string>{g_AdapterAddress[i]}
                                : details.addresses;
    tip += addresses.size() == 1 ? ", IPv4 address " : ", IPv4 addresses ";
    for (size_t k = 0; k < addresses.size(); ++k)
        tip += (k ? ", " : "") + addresses[k];
    SetDlgItemToolTip(IDC_ADAPTER, tip);
}
