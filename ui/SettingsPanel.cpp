// The settings panel: ShowDevice fills it from a record, the radio buttons enable and disable
// the fields that depend on them, and the prefix-length edit stays within 0..128.
#include <cstdio>
#include <initializer_list>
#include <string>

#include "app/NetvaneDlg.h"
#include "engine/Ipv6Text.h"

namespace {

// The IP address control takes the first dotted field in the most significant byte.
DWORD packedAddress(const std::uint8_t bytes[4]) {
    return (static_cast<DWORD>(bytes[0]) << 24) | (static_cast<DWORD>(bytes[1]) << 16) |
           (static_cast<DWORD>(bytes[2]) << 8) | static_cast<DWORD>(bytes[3]);
}

std::string ipv6Text(const std::uint8_t bytes[16]) {
    std::string text;
    if (!netvane::Ipv6ToText(bytes, text))
        text = "???";
    return text;
}

UINT checkState(bool checked) {
    return checked ? BST_CHECKED : BST_UNCHECKED;
}

}  // namespace

void CNetvaneDlg::ShowDevice(int nIndex) {
    if (nIndex < 0 || nIndex >= m_nDeviceCount)
        return;
    m_Table.Select(nIndex);
    const DEVICE_INFO& r = m_Devices[nIndex];

    const bool editable = r.Locked == 0;
    const bool dhcp = r.DhcpEnabled != 0;
    const bool autoOn = r.AutoMode == (netvane::AUTO_OFFERED | netvane::AUTO_ON);
    const bool static4 = editable && !dhcp && !autoOn;
    const bool extended = r.Kind != netvane::KIND_B4;
    const bool dnsAuto4 = extended && dhcp && (r.Flags & netvane::FLAG_IPV4_DNS_AUTO) != 0;
    const bool ipv6 = extended && (r.Flags & netvane::FLAG_IPV6) != 0;
    const bool ipv6Dhcp = (r.Flags & netvane::FLAG_IPV6_DHCP) != 0;
    const bool dhcp6 = ipv6 && ipv6Dhcp;
    const bool static6 = editable && ipv6 && !ipv6Dhcp;
    const bool dnsAuto6 = dhcp6 && (r.Flags & netvane::FLAG_IPV6_DNS_AUTO) != 0;

    auto enable = [this](int id, bool on) { GetDlgItem(id)->EnableWindow(on ? TRUE : FALSE); };
    auto setEdit = [this](int id, const std::string& text, int limit) {
        GetDlgItem(id)->SetWindowText(text);
        LimitText(id, limit);
    };

    // A locked record is shown but never configurable: "&Set IP" follows `editable`.
    enable(1126, editable);
    enable(1033, editable);

    if (r.AutoMode & netvane::AUTO_OFFERED) {
        GetDlgItem(1134)->ShowWindow(SW_SHOWNORMAL);
        CheckDlgButton(1134, checkState((r.AutoMode & netvane::AUTO_ON) != 0));
        enable(1134, editable);
    } else {
        GetDlgItem(1134)->ShowWindow(SW_HIDE);
    }
    CheckDlgButton(1132, checkState(dhcp && !autoOn));
    enable(1132, editable);
    CheckDlgButton(1133, checkState(!dhcp && !autoOn));
    enable(1133, editable);

    enable(1021, static4);
    SetAddress(1128, packedAddress(r.IpAddress));
    enable(1128, static4);
    enable(1023, static4);
    SetAddress(1131, packedAddress(r.SubnetMask));
    enable(1131, static4);
    enable(1025, static4);
    SetAddress(1130, packedAddress(r.Gateway));
    enable(1130, static4);

    CheckDlgButton(1135, checkState(dnsAuto4));
    enable(1135, editable && extended && dhcp);
    const bool manual4 = IsDlgButtonChecked(1135) == BST_UNCHECKED;
    CheckDlgButton(1136, checkState(extended && manual4));
    enable(1136, editable && extended);
    const bool dnsFields4 = editable && extended && manual4;
    enable(1027, dnsFields4);
    if (extended)
        SetAddress(1137, packedAddress(r.Dns1));
    else
        ClearAddress(1137);
    enable(1137, dnsFields4);
    enable(1029, dnsFields4);
    if (extended)
        SetAddress(1138, packedAddress(r.Dns2));
    else
        ClearAddress(1138);
    enable(1138, dnsFields4);

    enable(1032, editable && ipv6);
    CheckDlgButton(1139, checkState(dhcp6));
    enable(1139, editable && ipv6);
    CheckDlgButton(1140, checkState(ipv6 && !ipv6Dhcp));
    enable(1140, editable && ipv6);

    enable(1022, static6);
    setEdit(1016, ipv6 ? ipv6Text(r.Ipv6Address) : std::string(), 39);
    enable(1016, static6);
    enable(1024, static6);
    // Setting the text raises EN_CHANGE, so a length above 128 from the device is clamped here.
    char prefix[8] = "";
    if (ipv6)
        std::snprintf(prefix, sizeof prefix, "%d", r.Ipv6PrefixLength);
    setEdit(1017, prefix, 3);
    enable(1017, static6);
    enable(1026, static6);
    setEdit(1020, ipv6 ? ipv6Text(r.Ipv6Gateway) : std::string(), 39);
    enable(1020, static6);

    CheckDlgButton(1144, checkState(dnsAuto6));
    enable(1144, editable && dhcp6);
    const bool manual6 = ipv6 && IsDlgButtonChecked(1144) == BST_UNCHECKED;
    CheckDlgButton(1145, checkState(manual6));
    enable(1145, editable && ipv6);
    const bool dnsFields6 = editable && manual6;
    enable(1028, dnsFields6);
    setEdit(1018, ipv6 ? ipv6Text(r.Ipv6Dns1) : std::string(), 39);
    enable(1018, dnsFields6);
    enable(1030, dnsFields6);
    setEdit(1019, ipv6 ? ipv6Text(r.Ipv6Dns2) : std::string(), 39);
    enable(1019, dnsFields6);
}

namespace {

void enableAll(CDialog& dlg, std::initializer_list<int> ids, BOOL on) {
    for (int id : ids)
        dlg.GetDlgItem(id)->EnableWindow(on);
}

}  // namespace

// The DHCP and fixed-address buttons leave the DNS part alone for a device whose kind has no
// DNS settings. No record shown (the buttons are disabled then) is treated the same way.
void CNetvaneDlg::OnBnClickedIpv4Dhcp() {
    enableAll(*this, {1021, 1128, 1023, 1131, 1025, 1130}, FALSE);
    if (m_nSelected < 0 || m_Devices[m_nSelected].Kind == netvane::KIND_B4)
        return;
    enableAll(*this, {1135, 1136}, TRUE);
    if (IsDlgButtonChecked(1136) == BST_CHECKED)
        enableAll(*this, {1027, 1137, 1029, 1138}, TRUE);
    else
        CheckDlgButton(1135, BST_CHECKED);
}

void CNetvaneDlg::OnBnClickedIpv4Static() {
    enableAll(*this, {1021, 1128, 1023, 1131, 1025, 1130}, TRUE);
    if (m_nSelected < 0 || m_Devices[m_nSelected].Kind == netvane::KIND_B4)
        return;
    CheckDlgButton(1135, BST_UNCHECKED);
    GetDlgItem(1135)->EnableWindow(FALSE);
    CheckDlgButton(1136, BST_CHECKED);
    GetDlgItem(1136)->EnableWindow(TRUE);
    enableAll(*this, {1027, 1137, 1029, 1138}, TRUE);
}

void CNetvaneDlg::OnBnClickedIpv4Auto() {
    enableAll(*this, {1021, 1128, 1023, 1131, 1025, 1130}, FALSE);
    GetDlgItem(1135)->EnableWindow(FALSE);
    CheckDlgButton(1135, BST_UNCHECKED);
    GetDlgItem(1136)->EnableWindow(TRUE);
    CheckDlgButton(1136, BST_CHECKED);
    enableAll(*this, {1027, 1137, 1029, 1138}, TRUE);
}

void CNetvaneDlg::OnBnClickedIpv4DnsAuto() {
    enableAll(*this, {1027, 1137, 1029, 1138}, FALSE);
}

void CNetvaneDlg::OnBnClickedIpv4DnsManual() {
    enableAll(*this, {1027, 1137, 1029, 1138}, TRUE);
}

void CNetvaneDlg::OnBnClickedIpv6Dhcp() {
    enableAll(*this, {1022, 1016, 1024, 1017, 1026, 1020}, FALSE);
    if (GetDlgItem(1145)->IsWindowEnabled() && IsDlgButtonChecked(1145) == BST_CHECKED)
        GetDlgItem(1144)->EnableWindow(TRUE);
}

void CNetvaneDlg::OnBnClickedIpv6Static() {
    enableAll(*this, {1022, 1016, 1024, 1017, 1026, 1020}, TRUE);
    if (GetDlgItem(1144)->IsWindowEnabled() && IsDlgButtonChecked(1144) == BST_CHECKED) {
        CheckDlgButton(1145, BST_CHECKED);
        enableAll(*this, {1028, 1018, 1030, 1019}, TRUE);
    }
    CheckDlgButton(1144, BST_UNCHECKED);
    GetDlgItem(1144)->EnableWindow(FALSE);
}

void CNetvaneDlg::OnBnClickedIpv6DnsAuto() {
    enableAll(*this, {1028, 1018, 1030, 1019}, FALSE);
}

void CNetvaneDlg::OnBnClickedIpv6DnsManual() {
    enableAll(*this, {1028, 1018, 1030, 1019}, TRUE);
}

// Any value outside 0..128, typed or received from a device, is pulled to the nearer bound at
// once; writing it back raises EN_CHANGE again, which then finds it in range.
void CNetvaneDlg::OnEnChangePrefixLength() {
    const int value = static_cast<int>(GetDlgItemInt(1017, nullptr, TRUE));
    if (value < 0)
        SetDlgItemInt(1017, 0, FALSE);
    else if (value > 128)
        SetDlgItemInt(1017, 128, FALSE);
}
