// The settings panel: Show fills it from a record, Clear empties it for a discovery run, the
// radio buttons enable and disable the fields that depend on them, and the prefix-length edit
// stays within 0..128.
#pragma once

#include "engine/DeviceTable.h"
#include "platform/Dialog.h"

namespace netvane::ui {

class CSettingsPanel {
public:
    CSettingsPanel(CDialog& dlg, CDeviceTable& table) : m_dlg(dlg), m_table(table) {}

    // Selects record `nIndex` and shows it; out of range: nothing happens.
    void Show(int nIndex);
    // Disables the labels and fields, sets the IPv4 fields to 0.0.0.0 and blanks the IPv4 DNS
    // fields; the IPv6 edits keep their text.
    void Clear();

    void OnIpv4Dhcp();
    void OnIpv4Auto();
    void OnIpv4Static();
    void OnIpv4DnsAuto();
    void OnIpv4DnsManual();
    void OnIpv6Dhcp();
    void OnIpv6Static();
    void OnIpv6DnsAuto();
    void OnIpv6DnsManual();
    void OnPrefixLengthChanged();

private:
    bool SelectedIsB4OrNone() const;

    CDialog& m_dlg;
    CDeviceTable& m_table;
};

}  // namespace netvane::ui
