// The configuration run: "&Set IP".
#include <cstring>
#include <string>
#include <vector>

#include "app/NetvaneDlg.h"
#include "app/RunHost.h"
#include "engine/ConfigRun.h"
#include "engine/Ipv6Text.h"
#include "engine/SettingsWarnings.h"
#include "platform/MessageBox.h"
#include "protocol/SetIp.h"
#include "res/ResourceIds.h"
#include "ui/DeviceListText.h"

using namespace netvane;

namespace {

void unpack(DWORD value, std::uint8_t out[4]) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

std::uint32_t packed(const std::uint8_t b[4]) {
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           b[3];
}

}  // namespace

void CNetvaneDlg::OnBnClickedSetIp() {
    IP_SETTINGS settings;

    // 1. IPv4 mode.
    if (IsDlgButtonChecked(IDC_IPV4_DHCP)) {
        settings.Ipv4Mode = IPV4_DHCP;
        settings.ConfigFlags = CFG_DHCP;
    } else if (IsDlgButtonChecked(IDC_IPV4_STATIC)) {
        settings.Ipv4Mode = IPV4_STATIC;
        if (IsAddressBlank(IDC_IPV4_ADDRESS)) {
            AfxMessageBox("IPv4 address is required.");
            return;
        }
        const DWORD address = GetAddress(IDC_IPV4_ADDRESS);
        if (address == 0 || address == 0xFFFFFFFFu) {
            AfxMessageBox("IPv4 address is invalid.");
            return;
        }
        unpack(address, settings.IpAddress);
        const DWORD gateway = GetAddress(IDC_IPV4_GATEWAY);
        if (gateway == 0xFFFFFFFFu) {
            AfxMessageBox("IPv4 gateway address is invalid.");
            return;
        }
        unpack(gateway, settings.Gateway);
        if (IsAddressBlank(IDC_SUBNET_MASK) || GetAddress(IDC_SUBNET_MASK) == 0) {
            AfxMessageBox("IPv4 subnet mask is required.");
            return;
        }
        unpack(GetAddress(IDC_SUBNET_MASK), settings.SubnetMask);
    } else {
        settings.Ipv4Mode = IPV4_AUTO;
        settings.ConfigFlags = CFG_AUTO;
    }

    // 2. A device must be selected.
    if (m_nSelected == -1) {
        AfxMessageBox("Please select device first.");
        EnableControls(TRUE);
        return;
    }
    DEVICE_INFO& device = m_Devices[m_nSelected];

    // A locked device's settings may not be changed from here: nothing is sent.
    if (device.Locked != 0)
        return;

    // 3. DNS and IPv6, for the kinds that carry them.
    if (device.Kind != KIND_B4) {
        if (IsDlgButtonChecked(IDC_IPV4_DNS_AUTO)) {
            settings.ConfigFlags |= CFG_DNS_AUTO;
        } else {
            if (!IsAddressBlank(IDC_IPV4_DNS1)) {
                const DWORD dns1 = GetAddress(IDC_IPV4_DNS1);
                if (dns1 == 0xFFFFFFFFu) {
                    AfxMessageBox("Preferred IPv4 DNS address is invalid.");
                    return;
                }
                unpack(dns1, settings.Dns1);
            }
            if (!IsAddressBlank(IDC_IPV4_DNS2)) {
                const DWORD dns2 = GetAddress(IDC_IPV4_DNS2);
                if (dns2 == 0xFFFFFFFFu) {
                    AfxMessageBox("Alternate IPv4 DNS address is invalid.");
                    return;
                }
                unpack(dns2, settings.Dns2);
            }
        }

        if (device.Flags & FLAG_IPV6) {
            if (IsDlgButtonChecked(IDC_IPV6_DHCP)) {
                settings.ConfigFlags |= CFG_IPV6_DHCP;
            } else {
                const std::string address = GetDlgItemText(IDC_IPV6_ADDRESS);
                if (address.empty()) {
                    AfxMessageBox("IPv6 address is required.");
                    return;
                }
                if (!ParseIpv6Text(address, settings.Ipv6Address)) {
                    AfxMessageBox("IPv6 address is invalid.");
                    return;
                }
                settings.Ipv6PrefixLength =
                    static_cast<std::uint8_t>(GetDlgItemInt(IDC_PREFIX_LENGTH, nullptr, FALSE));
                const std::string gateway = GetDlgItemText(IDC_IPV6_GATEWAY);
                if (!gateway.empty() && !ParseIpv6Text(gateway, settings.Ipv6Gateway)) {
                    AfxMessageBox("IPv6 gateway address is invalid.");
                    return;
                }
            }
            if (IsDlgButtonChecked(IDC_IPV6_DNS_AUTO)) {
                settings.ConfigFlags |= CFG_IPV6_DNS_AUTO;
            } else {
                const std::string dns1 = GetDlgItemText(IDC_IPV6_DNS1);
                if (!dns1.empty() && !ParseIpv6Text(dns1, settings.Ipv6Dns1)) {
                    AfxMessageBox("Preferred IPv6 DNS address is invalid.");
                    return;
                }
                const std::string dns2 = GetDlgItemText(IDC_IPV6_DNS2);
                if (!dns2.empty() && !ParseIpv6Text(dns2, settings.Ipv6Dns2)) {
                    AfxMessageBox("Alternate IPv6 DNS address is invalid.");
                    return;
                }
            }
        }
    }

    // Settings that pass every check but are almost certainly a slip: asked, No is the default.
    if (!ConfirmUnusualSettings(settings))
        return;

    // 4-6. Busy from here on; the request for the device's kind.
    BeginRun();
    EnableControls(FALSE);
    const SetIpRequest request = BuildSetIpRequest(device, settings);
    device.Status = STATUS_CONFIGURED;

    // 7. Twice to the broadcast address, then once to the address the device reported.
    CDialogRunHost host(*this);
    CConfigSchedule schedule(request, packed(device.IpAddress));
    const ConfigResult result = RunConfiguration(schedule, host, host, host);
    const bool success = result.Outcome == ConfigOutcome::Accepted;

    // 8-9. The outcome shows as the row's colour.
    device.Status = success ? STATUS_CONFIGURED : STATUS_FAILED;
    if (!success) {
        EnableControls(TRUE);
        // The panel's states follow the record again, and its row stays the selected one.
        ShowAndSelectDevice(m_nSelected);
        EndRun();
        return;
    }

    // 10. Give the device time to restart its network settings, then discover again.
    std::uint8_t configured[6];
    std::memcpy(configured, device.Mac, sizeof configured);
    RunRestartWait(host, host);
    RebuildDeviceList();
    ListInvalidate(IDC_DEVICE_LIST, FALSE);
    ProgressSetPos(IDC_PROGRESS, 0);
    OnBnClickedEnumerate();
    EnableControls(TRUE);
    // The configured device stays the shown one when it is listed again; record 0 otherwise.
    for (int i = 0; i < m_nDeviceCount; ++i) {
        if (std::memcmp(m_Devices[i].Mac, configured, sizeof configured) == 0) {
            ShowAndSelectDevice(i);
            break;
        }
    }
    ApplyLockedRecordRule(m_nSelected);
    EndRun();
}

BOOL CNetvaneDlg::ConfirmUnusualSettings(const IP_SETTINGS& settings) {
    std::vector<ListedDevice> listed;
    listed.reserve(static_cast<std::size_t>(m_nDeviceCount));
    for (int i = 0; i < m_nDeviceCount; ++i) {
        const DEVICE_INFO& d = m_Devices[i];
        ListedDevice l;
        l.Label = NameCellText(d);
        if (l.Label.empty())
            l.Label = MacCellText(d);
        std::memcpy(l.Mac, d.Mac, sizeof l.Mac);
        std::memcpy(l.IpAddress, d.IpAddress, sizeof l.IpAddress);
        listed.push_back(std::move(l));
    }
    const std::vector<std::string> questions = SettingsWarnings(
        m_Devices[m_nSelected], settings, GetDlgItemText(IDC_PREFIX_LENGTH), listed);
    for (const std::string& question : questions) {
        if (AfxMessageBox(question, MB_YESNO | MB_DEFBUTTON2) != IDYES)
            return FALSE;
    }
    return TRUE;
}
