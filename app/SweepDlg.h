// The sweep dialog: asks for the /24 whose 255 host addresses a discovery asks one by one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Dialog.h"

class CSweepDlg : public CDialog {
public:
    explicit CSweepDlg(CDialog* pParent = nullptr);

    // In: the text the field offers first. Out, after IDOK: the subnet (host order, last octet
    // 0) and the text it was read from.
    std::string m_strSubnet;
    std::uint32_t m_nSubnet = 0;

protected:
    BOOL OnInitDialog() override;
    // Refuses anything but "A.B.C.0/24" or "A.B.C.0" with a message; the dialog stays open.
    void OnOK() override;
    DECLARE_MESSAGE_MAP()
};
