/*
 * Mirrors one device record in a Win32-style dialog and keeps the dialog's controls consistent as
 * the user works it. Show derives booleans from the record's lock, DHCP and auto-mode fields, its
 * kind and its flag bits, and from them sets each radio's check and each label's and field's
 * enabled state, filling the fields with the record's values. The radio handlers then change only
 * the fields their button governs, asking the table just whether the selected record is of kind
 * B4. Clear empties the IPv4 part for a discovery, and OnPrefixLengthChanged keeps the prefix
 * length within 0..128. The dialog and the table's selected index, which Show sets, are the state
 * all of these share.
 */
#include "ui/SettingsPanel.h"

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "engine/Ipv6Text.h"
#include "res/ResourceIds.h"

namespace netvane::ui {

namespace {

std::string ipv6Text(const std::uint8_t bytes[16]) {
    std::string text;
    if (!Ipv6ToText(bytes, text))
        text = "???";
    return text;
}

UINT checkState(bool checked) {
    return checked ? BST_CHECKED : BST_UNCHECKED;
}

// This overload takes braced lists of ids; the template below takes the fixed arrays.
void enableAll(CDialog& dlg, std::initializer_list<int> ids, BOOL on) {
    for (int id : ids)
        dlg.GetDlgItem(id)->EnableWindow(on);
}

// The fields that the radio buttons of each group govern, labels with them.
constexpr int kIpv4Fields[] = {IDC_IPV4_ADDRESS_LABEL, IDC_IPV4_ADDRESS,
                               IDC_SUBNET_MASK_LABEL,  IDC_SUBNET_MASK,
                               IDC_IPV4_GATEWAY_LABEL, IDC_IPV4_GATEWAY};
constexpr int kIpv4DnsFields[] = {IDC_IPV4_DNS1_LABEL, IDC_IPV4_DNS1, IDC_IPV4_DNS2_LABEL,
                                  IDC_IPV4_DNS2};
constexpr int kIpv6Fields[] = {IDC_IPV6_ADDRESS_LABEL,  IDC_IPV6_ADDRESS,
                               IDC_PREFIX_LENGTH_LABEL, IDC_PREFIX_LENGTH,
                               IDC_IPV6_GATEWAY_LABEL,  IDC_IPV6_GATEWAY};
constexpr int kIpv6DnsFields[] = {IDC_IPV6_DNS1_LABEL, IDC_IPV6_DNS1, IDC_IPV6_DNS2_LABEL,
                                  IDC_IPV6_DNS2};

template <std::size_t N>
void enableAll(CDialog& dlg, const int (&ids)[N], BOOL on) {
    for (int id : ids)
        dlg.GetDlgItem(id)->EnableWindow(on);
}

}  // namespace

void CSettingsPanel::Show(int nIndex) {
    // Checked before Select, so an index out of range leaves the selection unchanged.
    if (nIndex < 0 || nIndex >= m_table.m_nDeviceCount)
        return;
    m_table.Select(nIndex);
    const DEVICE_INFO& r = m_table.m_Devices[nIndex];

    const bool editable = r.Locked == 0;
    const bool dhcp = r.DhcpEnabled != 0;
    // Only both bits together count as on: a record with AUTO_ON but without AUTO_OFFERED is
    // treated as auto off.
    const bool autoOn = r.AutoMode == (AUTO_OFFERED | AUTO_ON);
    // The fixed IPv4 fields are editable only on an unlocked record that uses neither DHCP nor
    // auto.
    const bool static4 = editable && !dhcp && !autoOn;
    // Every kind except KIND_B4 has DNS settings and may have IPv6.
    const bool extended = r.Kind != KIND_B4;
    const bool dnsAuto4 = extended && dhcp && (r.Flags & FLAG_IPV4_DNS_AUTO) != 0;
    const bool ipv6 = extended && (r.Flags & FLAG_IPV6) != 0;
    const bool ipv6Dhcp = (r.Flags & FLAG_IPV6_DHCP) != 0;
    // IPv6 DHCP counts only when IPv6 is present; static6 also needs the record unlocked.
    const bool dhcp6 = ipv6 && ipv6Dhcp;
    const bool static6 = editable && ipv6 && !ipv6Dhcp;
    const bool dnsAuto6 = dhcp6 && (r.Flags & FLAG_IPV6_DNS_AUTO) != 0;

    CDialog& dlg = m_dlg;
    auto enable = [&dlg](int id, bool on) { dlg.GetDlgItem(id)->EnableWindow(on ? TRUE : FALSE); };
    auto setEdit = [&dlg](int id, const std::string& text, int limit) {
        dlg.GetDlgItem(id)->SetWindowText(text);
        dlg.LimitText(id, limit);
    };

    // A locked record is shown but never configurable: "&Set IP" follows `editable`.
    enable(IDC_SET_IP, editable);
    enable(IDC_IPV4_GROUP, editable);

    // Auto is shown only when the device offers it; when hidden its check state is left as it was.
    if (r.AutoMode & AUTO_OFFERED) {
        dlg.GetDlgItem(IDC_IPV4_AUTO)->ShowWindow(SW_SHOWNORMAL);
        dlg.CheckDlgButton(IDC_IPV4_AUTO, checkState((r.AutoMode & AUTO_ON) != 0));
        enable(IDC_IPV4_AUTO, editable);
    } else {
        dlg.GetDlgItem(IDC_IPV4_AUTO)->ShowWindow(SW_HIDE);
    }
    // When auto is on, neither DHCP nor fixed address is checked.
    dlg.CheckDlgButton(IDC_IPV4_DHCP, checkState(dhcp && !autoOn));
    enable(IDC_IPV4_DHCP, editable);
    dlg.CheckDlgButton(IDC_IPV4_STATIC, checkState(!dhcp && !autoOn));
    enable(IDC_IPV4_STATIC, editable);

    enable(IDC_IPV4_ADDRESS_LABEL, static4);
    // The values are filled in whether or not the fields are enabled, so a locked or DHCP record
    // still shows its addresses.
    dlg.SetAddress(IDC_IPV4_ADDRESS, netvane::PackIpv4(r.IpAddress));
    enable(IDC_IPV4_ADDRESS, static4);
    enable(IDC_SUBNET_MASK_LABEL, static4);
    dlg.SetAddress(IDC_SUBNET_MASK, netvane::PackIpv4(r.SubnetMask));
    enable(IDC_SUBNET_MASK, static4);
    enable(IDC_IPV4_GATEWAY_LABEL, static4);
    dlg.SetAddress(IDC_IPV4_GATEWAY, netvane::PackIpv4(r.Gateway));
    enable(IDC_IPV4_GATEWAY, static4);

    dlg.CheckDlgButton(IDC_IPV4_DNS_AUTO, checkState(dnsAuto4));
    enable(IDC_IPV4_DNS_AUTO, editable && extended && dhcp);
    // Read back from the button just set, so manual4 is the negation of dnsAuto4.
    const bool manual4 = dlg.IsDlgButtonChecked(IDC_IPV4_DNS_AUTO) == BST_UNCHECKED;
    dlg.CheckDlgButton(IDC_IPV4_DNS_MANUAL, checkState(extended && manual4));
    enable(IDC_IPV4_DNS_MANUAL, editable && extended);
    const bool dnsFields4 = editable && extended && manual4;
    enable(IDC_IPV4_DNS1_LABEL, dnsFields4);
    // A B4 record has no DNS settings: its DNS fields are blanked rather than filled.
    if (extended)
        dlg.SetAddress(IDC_IPV4_DNS1, netvane::PackIpv4(r.Dns1));
    else
        dlg.ClearAddress(IDC_IPV4_DNS1);
    enable(IDC_IPV4_DNS1, dnsFields4);
    enable(IDC_IPV4_DNS2_LABEL, dnsFields4);
    if (extended)
        dlg.SetAddress(IDC_IPV4_DNS2, netvane::PackIpv4(r.Dns2));
    else
        dlg.ClearAddress(IDC_IPV4_DNS2);
    enable(IDC_IPV4_DNS2, dnsFields4);

    enable(IDC_IPV6_GROUP, editable && ipv6);
    dlg.CheckDlgButton(IDC_IPV6_DHCP, checkState(dhcp6));
    enable(IDC_IPV6_DHCP, editable && ipv6);
    dlg.CheckDlgButton(IDC_IPV6_STATIC, checkState(ipv6 && !ipv6Dhcp));
    enable(IDC_IPV6_STATIC, editable && ipv6);

    enable(IDC_IPV6_ADDRESS_LABEL, static6);
    // 39 characters is the longest IPv6 address text: eight groups of four hex digits and seven
    // colons.
    setEdit(IDC_IPV6_ADDRESS, ipv6 ? ipv6Text(r.Ipv6Address) : std::string(), 39);
    enable(IDC_IPV6_ADDRESS, static6);
    enable(IDC_PREFIX_LENGTH_LABEL, static6);
    // Setting the text raises EN_CHANGE, so a length above 128 from the device is clamped here.
    char prefix[8] = "";
    if (ipv6)
        std::snprintf(prefix, sizeof prefix, "%d", r.Ipv6PrefixLength);
    setEdit(IDC_PREFIX_LENGTH, prefix, 3);
    enable(IDC_PREFIX_LENGTH, static6);
    enable(IDC_IPV6_GATEWAY_LABEL, static6);
    setEdit(IDC_IPV6_GATEWAY, ipv6 ? ipv6Text(r.Ipv6Gateway) : std::string(), 39);
    enable(IDC_IPV6_GATEWAY, static6);

    dlg.CheckDlgButton(IDC_IPV6_DNS_AUTO, checkState(dnsAuto6));
    enable(IDC_IPV6_DNS_AUTO, editable && dhcp6);
    // False without IPv6, so then both IPv6 DNS buttons are unchecked.
    const bool manual6 = ipv6 && dlg.IsDlgButtonChecked(IDC_IPV6_DNS_AUTO) == BST_UNCHECKED;
    dlg.CheckDlgButton(IDC_IPV6_DNS_MANUAL, checkState(manual6));
    enable(IDC_IPV6_DNS_MANUAL, editable && ipv6);
    const bool dnsFields6 = editable && manual6;
    enable(IDC_IPV6_DNS1_LABEL, dnsFields6);
    setEdit(IDC_IPV6_DNS1, ipv6 ? ipv6Text(r.Ipv6Dns1) : std::string(), 39);
    enable(IDC_IPV6_DNS1, dnsFields6);
    enable(IDC_IPV6_DNS2_LABEL, dnsFields6);
    setEdit(IDC_IPV6_DNS2, ipv6 ? ipv6Text(r.Ipv6Dns2) : std::string(), 39);
    enable(IDC_IPV6_DNS2, dnsFields6);
}

void CSettingsPanel::Clear() {
    // Clear touches neither the radio buttons' check states nor the IPv6 groups' radio buttons.
    for (int id : {IDC_IPV4_ADDRESS_LABEL, IDC_SUBNET_MASK_LABEL, IDC_IPV4_GATEWAY_LABEL})
        m_dlg.GetDlgItem(id)->EnableWindow(FALSE);
    for (int id : {IDC_IPV4_ADDRESS, IDC_SUBNET_MASK, IDC_IPV4_GATEWAY}) {
        m_dlg.GetDlgItem(id)->EnableWindow(FALSE);
        m_dlg.SetAddress(id, 0);
    }
    for (int id : {IDC_IPV4_DNS1_LABEL, IDC_IPV4_DNS2_LABEL})
        m_dlg.GetDlgItem(id)->EnableWindow(FALSE);
    for (int id : {IDC_IPV4_DNS1, IDC_IPV4_DNS2}) {
        m_dlg.GetDlgItem(id)->EnableWindow(FALSE);
        m_dlg.ClearAddress(id);
    }
    m_dlg.GetDlgItem(IDC_IPV6_GROUP)->EnableWindow(FALSE);
    for (int id : {IDC_IPV6_ADDRESS_LABEL, IDC_PREFIX_LENGTH_LABEL, IDC_IPV6_GATEWAY_LABEL,
                   IDC_IPV6_DNS1_LABEL, IDC_IPV6_DNS2_LABEL})
        m_dlg.GetDlgItem(id)->EnableWindow(FALSE);
    for (int id :
         {IDC_IPV6_ADDRESS, IDC_PREFIX_LENGTH, IDC_IPV6_GATEWAY, IDC_IPV6_DNS1, IDC_IPV6_DNS2})
        m_dlg.GetDlgItem(id)->EnableWindow(FALSE);
}

// No record shown (the buttons are disabled then) is treated as a device without DNS settings.
bool CSettingsPanel::SelectedIsB4OrNone() const {
    // With no selection m_nSelected is negative and the array is not indexed.
    return m_table.m_nSelected < 0 || m_table.m_Devices[m_table.m_nSelected].Kind == KIND_B4;
}

// The DHCP and fixed-address buttons leave the DNS part alone for a device whose kind has no
// DNS settings.
void CSettingsPanel::OnIpv4Dhcp() {
    // The fixed fields go off; the DNS part keeps manual with its fields when manual was chosen,
    // and otherwise falls to automatic DNS.
    enableAll(m_dlg, kIpv4Fields, FALSE);
    if (SelectedIsB4OrNone())
        return;
    enableAll(m_dlg, {IDC_IPV4_DNS_AUTO, IDC_IPV4_DNS_MANUAL}, TRUE);
    if (m_dlg.IsDlgButtonChecked(IDC_IPV4_DNS_MANUAL) == BST_CHECKED)
        enableAll(m_dlg, kIpv4DnsFields, TRUE);
    else
        m_dlg.CheckDlgButton(IDC_IPV4_DNS_AUTO, BST_CHECKED);
}

void CSettingsPanel::OnIpv4Static() {
    enableAll(m_dlg, kIpv4Fields, TRUE);
    if (SelectedIsB4OrNone())
        return;
    // A fixed address cannot take its DNS servers automatically, so automatic DNS is unchecked and
    // disabled and manual is forced with its fields enabled.
    m_dlg.CheckDlgButton(IDC_IPV4_DNS_AUTO, BST_UNCHECKED);
    m_dlg.GetDlgItem(IDC_IPV4_DNS_AUTO)->EnableWindow(FALSE);
    m_dlg.CheckDlgButton(IDC_IPV4_DNS_MANUAL, BST_CHECKED);
    m_dlg.GetDlgItem(IDC_IPV4_DNS_MANUAL)->EnableWindow(TRUE);
    enableAll(m_dlg, kIpv4DnsFields, TRUE);
}

// Auto gets the same DNS handling as a fixed address, but with the fixed fields disabled; this
// handler does not look at the record's kind.
void CSettingsPanel::OnIpv4Auto() {
    enableAll(m_dlg, kIpv4Fields, FALSE);
    m_dlg.GetDlgItem(IDC_IPV4_DNS_AUTO)->EnableWindow(FALSE);
    m_dlg.CheckDlgButton(IDC_IPV4_DNS_AUTO, BST_UNCHECKED);
    m_dlg.GetDlgItem(IDC_IPV4_DNS_MANUAL)->EnableWindow(TRUE);
    m_dlg.CheckDlgButton(IDC_IPV4_DNS_MANUAL, BST_CHECKED);
    enableAll(m_dlg, kIpv4DnsFields, TRUE);
}

void CSettingsPanel::OnIpv4DnsAuto() {
    enableAll(m_dlg, kIpv4DnsFields, FALSE);
}

void CSettingsPanel::OnIpv4DnsManual() {
    enableAll(m_dlg, kIpv4DnsFields, TRUE);
}

void CSettingsPanel::OnIpv6Dhcp() {
    // Automatic DNS is made available again only when manual DNS is both enabled and checked;
    // which DNS button is checked does not change.
    enableAll(m_dlg, kIpv6Fields, FALSE);
    if (m_dlg.GetDlgItem(IDC_IPV6_DNS_MANUAL)->IsWindowEnabled() &&
        m_dlg.IsDlgButtonChecked(IDC_IPV6_DNS_MANUAL) == BST_CHECKED)
        m_dlg.GetDlgItem(IDC_IPV6_DNS_AUTO)->EnableWindow(TRUE);
}

void CSettingsPanel::OnIpv6Static() {
    enableAll(m_dlg, kIpv6Fields, TRUE);
    // When automatic DNS was the live choice, manual is checked and its fields enabled; in every
    // case automatic DNS ends unchecked and disabled.
    if (m_dlg.GetDlgItem(IDC_IPV6_DNS_AUTO)->IsWindowEnabled() &&
        m_dlg.IsDlgButtonChecked(IDC_IPV6_DNS_AUTO) == BST_CHECKED) {
        m_dlg.CheckDlgButton(IDC_IPV6_DNS_MANUAL, BST_CHECKED);
        enableAll(m_dlg, kIpv6DnsFields, TRUE);
    }
    m_dlg.CheckDlgButton(IDC_IPV6_DNS_AUTO, BST_UNCHECKED);
    m_dlg.GetDlgItem(IDC_IPV6_DNS_AUTO)->EnableWindow(FALSE);
}

void CSettingsPanel::OnIpv6DnsAuto() {
    enableAll(m_dlg, kIpv6DnsFields, FALSE);
}

void CSettingsPanel::OnIpv6DnsManual() {
    enableAll(m_dlg, kIpv6DnsFields, TRUE);
}

// Any value outside 0..128, typed or received from a device, is pulled to the nearer bound at
// once; writing it back raises EN_CHANGE again, which then finds it in range.
void CSettingsPanel::OnPrefixLengthChanged() {
    // Read as signed, so a typed minus sign gives a negative value. 200 is written back as 128 and
    // -5 as 0; the write raises EN_CHANGE once more, that pass finds the value in range and writes
    // nothing, so it stops there.
    const int value = static_cast<int>(m_dlg.GetDlgItemInt(IDC_PREFIX_LENGTH, nullptr, TRUE));
    if (value < 0)
        m_dlg.SetDlgItemInt(IDC_PREFIX_LENGTH, 0, FALSE);
    else if (value > 128)
        m_dlg.SetDlgItemInt(IDC_PREFIX_LENGTH, 128, FALSE);
}

}  // namespace netvane::ui
