// The status line along the bottom of the main dialog, and the sweep button that asks for a
// /24 before it sweeps.
#include "app/NetvaneDlg.h"
#include "app/SweepDlg.h"
#include "engine/StatusText.h"
#include "engine/SweepSubnet.h"
#include "net/Host.h"
#include "res/ResourceIds.h"

using namespace netvane;

namespace {

// The dotted address of the adapter the combo box has chosen; "" when none is listed.
std::string chosenAdapterAddress(const CDialog& dlg) {
    const int i = dlg.ComboGetCurSel(IDC_ADAPTER);
    return i >= 0 && i < g_nAdapterCount ? g_AdapterAddress[i] : "";
}

}  // namespace

void CNetvaneDlg::SetStatus(const std::string& text) {
    SetDlgItemText(IDC_STATUS, text);
}

std::string CNetvaneDlg::DeviceStatusName(int nIndex) const {
    return netvane::DeviceStatusName(ListGetItemText(IDC_DEVICE_LIST, nIndex, 0),
                                     ListGetItemText(IDC_DEVICE_LIST, nIndex, 2));
}

void CNetvaneDlg::ShowDiscoveryStatus() {
    const std::string address = chosenAdapterAddress(*this);
    std::string iface = InterfaceForAddress(address);
    if (iface.empty())
        iface = address;  // the adapter has gone since it was listed
    SetStatus(DiscoveryDoneText(m_nDeviceCount, m_nRepliesRefusedFull, iface, address));
}

void CNetvaneDlg::OnBnClickedSweep() {
    if (g_nAdapterCount == 0)
        return;
    CSweepDlg dlg(this);
    dlg.m_strSubnet = SweepSubnetOf(chosenAdapterAddress(*this));
    if (dlg.DoModal() != IDOK)
        return;
    DiscoveryPlan plan;
    plan.Sweep = true;
    plan.Subnet = dlg.m_nSubnet;
    Discover(&plan);
}
