#include "app/AboutDlg.h"

#include <string>
#include <vector>

#include "platform/Version.h"
#include "res/ResourceIds.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

CAboutDlg::~CAboutDlg() = default;

// clang-format off
MESSAGE_MAP_BEGIN(CAboutDlg)
MESSAGE_MAP_END()
// clang-format on

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    const std::string path = GetModuleFileName();
    const DWORD size = GetFileVersionInfoSize(path);
    if (size == 0)
        return TRUE;  // no version table: the fields keep their key names

    std::vector<char> block;
    if (!GetFileVersionInfo(path, size, block))
        return TRUE;

    // 8 points in device units, as a character height.
    m_boldFont.CreateFont(-MulDiv(GetScreenDpiY(), 8, 72), 700);
    GetDlgItem(IDC_LEGAL_TRADEMARKS)->SetFont(&m_boldFont, FALSE);

    for (int id = IDC_COMPANY_NAME; id <= IDC_LEGAL_TRADEMARKS; ++id) {
        const std::string key = GetDlgItemText(id);
        std::string value;
        UINT length = 0;
        if (VerQueryValue(block, "\\StringFileInfo\\040904B0\\" + key, value, length) &&
            length > 0 && !value.empty())
            SetDlgItemText(id, value);
    }
    return TRUE;
}
