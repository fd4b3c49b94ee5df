// The discovery run: "&Enumerate", "S&weep...", the dialog's start-up, and the end of a
// configuration.
#include "engine/DiscoveryRun.h"
#include "app/NetvaneDlg.h"
#include "app/RunHost.h"
#include "engine/StatusText.h"
#include "res/ResourceIds.h"

using namespace netvane;

void CNetvaneDlg::OnBnClickedEnumerate() {
    Discover(nullptr);
}

void CNetvaneDlg::Discover(const DiscoveryPlan* sweep) {
    // The closing wait gives "&Enumerate" and "S&weep..." back. A click then ends that wait
    // early, and the new run starts once the current one has finished: runs never nest.
    if (m_bDiscovering) {
        m_bEnumerateAgain = TRUE;
        m_bPendingSweep = sweep != nullptr;
        if (sweep != nullptr)
            m_PendingSweep = *sweep;
        return;
    }
    m_bDiscovering = TRUE;
    m_bPendingSweep = sweep != nullptr;
    if (sweep != nullptr)
        m_PendingSweep = *sweep;
    do {
        m_bEnumerateAgain = FALSE;
        if (!OpenSocket())
            break;
        const DiscoveryPlan plan = m_PendingSweep;
        const bool swept = m_bPendingSweep != FALSE;
        m_bPendingSweep = FALSE;
        BeginRun();
        EnumerateOnce(swept ? &plan : nullptr);
        EndRun();
    } while (m_bEnumerateAgain);
    m_bDiscovering = FALSE;
}

void CNetvaneDlg::EnumerateOnce(const DiscoveryPlan* sweep) {
    m_nSelected = -1;
    EnableControls(FALSE);
    SetStatus(DiscoveringText());

    DiscoveryPlan plan;
    if (sweep != nullptr) {
        plan = *sweep;
    } else {
        const DWORD address = GetAddress(IDC_IPV4_ADDRESS);
        const DWORD mask = GetAddress(IDC_SUBNET_MASK);
        DumpDeviceToken(address, mask);
        // 192.168.1.0 with mask 0.0.0.0 asks for a sweep of 192.168.1.1 to 192.168.1.255.
        plan = PlanDiscovery(address, mask);
    }

    m_Panel.Clear();
    GetDlgItem(IDC_ENUMERATE)->EnableWindow(FALSE);
    GetDlgItem(IDC_SWEEP)->EnableWindow(FALSE);

    m_Table.Clear();
    m_nRepliesRefusedFull = 0;
    ListDeleteAllItems(IDC_DEVICE_LIST);

    // Pass A, pass B, "&Enumerate" back, then the closing wait.
    CDialogRunHost host(*this, plan.Subnet);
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
    ShowDiscoveryStatus();
}
