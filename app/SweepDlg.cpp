/*
 * Shows the subnet text it was given with the field focused, and on OK closes with IDOK only when
 * ParseSweepSubnet reads the text, keeping both the text and the subnet.
 */
#include "app/SweepDlg.h"

#include "engine/SweepSubnet.h"
#include "platform/MessageBox.h"
#include "res/ResourceIds.h"

CSweepDlg::CSweepDlg(CDialog* pParent) : CDialog(IDD_SWEEP, pParent) {}

// clang-format off
MESSAGE_MAP_BEGIN(CSweepDlg)
MESSAGE_MAP_END()
// clang-format on

BOOL CSweepDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_SWEEP_SUBNET, m_strSubnet);
    GetDlgItem(IDC_SWEEP_SUBNET)->SetFocus();
    // FALSE keeps the framework from moving the focus set just above.
    return FALSE;  // the focus is on the field
}

void CSweepDlg::OnOK() {
    const std::string text = GetDlgItemText(IDC_SWEEP_SUBNET);
    std::uint32_t subnet = 0;
    if (!netvane::ParseSweepSubnet(text, subnet)) {
        AfxMessageBox(netvane::kSweepSubnetRefused);
        GetDlgItem(IDC_SWEEP_SUBNET)->SetFocus();
        return;
    }
    m_strSubnet = text;
    m_nSubnet = subnet;
    EndDialog(IDOK);
}
