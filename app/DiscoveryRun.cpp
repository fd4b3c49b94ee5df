// The discovery run: "&Enumerate", the dialog's start-up, and the end of a configuration.
#include "engine/DiscoveryRun.h"
#include "app/NetvaneDlg.h"
#include "app/RunHost.h"
#include "res/ResourceIds.h"

using namespace netvane;

void CNetvaneDlg::OnBnClickedEnumerate() {
    // The closing wait gives "&Enumerate" back. A click then ends that wait early, and the new
    // run starts once the current one has finished: runs never nest.
    if (m_bDiscovering) {
        m_bEnumerateAgain = TRUE;
        return;
    }
    m_bDiscovering = TRUE;
    do {
        m_bEnumerateAgain = FALSE;
        if (!OpenSocket())
            break;
        BeginRun();
        EnumerateOnce();
        EndRun();
    } while (m_bEnumerateAgain);
    m_bDiscovering = FALSE;
}

void CNetvaneDlg::EnumerateOnce() {
    m_nSelected = -1;
    EnableControls(FALSE);

    const DWORD address = GetAddress(IDC_IPV4_ADDRESS);
    const DWORD mask = GetAddress(IDC_SUBNET_MASK);
    DumpDeviceToken(address, mask);
    // 192.168.1.0 with mask 0.0.0.0 asks for a sweep of 192.168.1.1 to 192.168.1.255.
    const DiscoveryPlan plan = PlanDiscovery(address, mask);

    m_Panel.Clear();
    GetDlgItem(IDC_ENUMERATE)->EnableWindow(FALSE);

    m_Table.Clear();
    ListDeleteAllItems(IDC_DEVICE_LIST);

    // Pass A, pass B, "&Enumerate" back, then the closing wait.
    CDialogRunHost host(*this);
    RunDiscovery(plan, host, host, m_Table, host);

    if (m_nDeviceCount != 0) {
        ListSetSelectionMark(IDC_DEVICE_LIST, 0);
        ShowDevice(0);
        EnableControls(TRUE);
        // "Auto" as well as the other two modes: a locked record's mode cannot be changed.
        ApplyLockedRecordRule(0);
    }
    for (int id : {IDOK, IDC_ABOUT, IDC_ADAPTER, IDC_PROTOCOL})
        GetDlgItem(id)->EnableWindow(TRUE);
}
