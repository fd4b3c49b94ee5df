// The configuration run: "&Set IP".
#include <cstring>

#include "app/NetvaneDlg.h"
#include "engine/Ipv6Text.h"
#include "engine/Wait.h"
#include "platform/MessageBox.h"
#include "protocol/SetIp.h"

using namespace netvane;

namespace {

constexpr std::uint32_t BROADCAST_ADDRESS = 0xFFFFFFFFu;
constexpr DWORD FIRST_TIMEOUT_MS = 500;
constexpr DWORD TIMEOUT_STEP_MS = 500;
constexpr DWORD TIMEOUT_LIMIT_MS = 2000;
constexpr int BROADCAST_ATTEMPTS = 2;  // then the device's own address
constexpr int RESTART_STEPS = 300;
constexpr DWORD RESTART_STEP_MS = 40;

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
    if (IsDlgButtonChecked(1132)) {
        settings.Ipv4Mode = IPV4_DHCP;
        settings.ConfigFlags = CFG_DHCP;
    } else if (IsDlgButtonChecked(1133)) {
        settings.Ipv4Mode = IPV4_STATIC;
        if (IsAddressBlank(1128)) {
            AfxMessageBox("IPv4 address is required.");
            return;
        }
        const DWORD address = GetAddress(1128);
        if (address == 0 || address == 0xFFFFFFFFu) {
            AfxMessageBox("IPv4 address is invalid.");
            return;
        }
        unpack(address, settings.IpAddress);
        const DWORD gateway = GetAddress(1130);
        if (gateway == 0xFFFFFFFFu) {
            AfxMessageBox("IPv4 gateway address is invalid.");
            return;
        }
        unpack(gateway, settings.Gateway);
        if (IsAddressBlank(1131) || GetAddress(1131) == 0) {
            AfxMessageBox("IPv4 subnet mask is required.");
            return;
        }
        unpack(GetAddress(1131), settings.SubnetMask);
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
        if (IsDlgButtonChecked(1135)) {
            settings.ConfigFlags |= CFG_DNS_AUTO;
        } else {
            if (!IsAddressBlank(1137)) {
                const DWORD dns1 = GetAddress(1137);
                if (dns1 == 0xFFFFFFFFu) {
                    AfxMessageBox("Preferred IPv4 DNS address is invalid.");
                    return;
                }
                unpack(dns1, settings.Dns1);
            }
            if (!IsAddressBlank(1138)) {
                const DWORD dns2 = GetAddress(1138);
                if (dns2 == 0xFFFFFFFFu) {
                    AfxMessageBox("Alternate IPv4 DNS address is invalid.");
                    return;
                }
                unpack(dns2, settings.Dns2);
            }
        }

        if (device.Flags & FLAG_IPV6) {
            if (IsDlgButtonChecked(1139)) {
                settings.ConfigFlags |= CFG_IPV6_DHCP;
            } else {
                const std::string address = GetDlgItemText(1016);
                if (address.empty()) {
                    AfxMessageBox("IPv6 address is required.");
                    return;
                }
                if (!ParseIpv6Text(address, settings.Ipv6Address)) {
                    AfxMessageBox("IPv6 address is invalid.");
                    return;
                }
                settings.Ipv6PrefixLength =
                    static_cast<std::uint8_t>(GetDlgItemInt(1017, nullptr, FALSE));
                const std::string gateway = GetDlgItemText(1020);
                if (!gateway.empty() && !ParseIpv6Text(gateway, settings.Ipv6Gateway)) {
                    AfxMessageBox("IPv6 gateway address is invalid.");
                    return;
                }
            }
            if (IsDlgButtonChecked(1144)) {
                settings.ConfigFlags |= CFG_IPV6_DNS_AUTO;
            } else {
                const std::string dns1 = GetDlgItemText(1018);
                if (!dns1.empty() && !ParseIpv6Text(dns1, settings.Ipv6Dns1)) {
                    AfxMessageBox("Preferred IPv6 DNS address is invalid.");
                    return;
                }
                const std::string dns2 = GetDlgItemText(1019);
                if (!dns2.empty() && !ParseIpv6Text(dns2, settings.Ipv6Dns2)) {
                    AfxMessageBox("Alternate IPv6 DNS address is invalid.");
                    return;
                }
            }
        }
    }

    // 4-6. Busy from here on; the request for the device's kind.
    m_bBusy = 1;
    EnableControls(FALSE);
    const SetIpRequest request = BuildSetIpRequest(device, settings);
    device.Status = STATUS_CONFIGURED;

    // 7. Twice to the broadcast address, then once to the address the device reported.
    bool success = false;
    std::uint32_t destination = BROADCAST_ADDRESS;
    for (int attempt = 0;; ++attempt) {
        const DWORD timeout = FIRST_TIMEOUT_MS + TIMEOUT_STEP_MS * static_cast<DWORD>(attempt);
        if (timeout >= TIMEOUT_LIMIT_MS)
            break;
        if (attempt >= BROADCAST_ATTEMPTS)
            destination = packed(device.IpAddress);
        ResetEvent(m_hAckEvent);
        SendToAddress(m_Socket, request.Bytes, request.Length, destination, request.Port);
        if (WaitWithPump(m_hAckEvent, timeout) != WAIT_TIMEOUT) {
            success = m_nAckResult == 0;
            break;
        }
    }

    // 8-9. The outcome shows as the row's colour.
    device.Status = success ? STATUS_CONFIGURED : STATUS_FAILED;
    if (!success) {
        EnableControls(TRUE);
        m_bBusy = 0;
        return;
    }

    // 10. Give the device time to restart its network settings, then discover again.
    ProgressSetRange(1129, 0, RESTART_STEPS);
    ProgressSetPos(1129, 0);
    for (int i = 0; i < RESTART_STEPS; ++i) {
        PumpMessages(RESTART_STEP_MS);
        ProgressSetPos(1129, i);
    }
    RebuildDeviceList();
    ListInvalidate(1127, FALSE);
    ProgressSetPos(1129, 0);
    OnBnClickedEnumerate();
    EnableControls(TRUE);
    if (m_nSelected >= 0 && m_nSelected < m_nDeviceCount && m_Devices[m_nSelected].Locked != 0)
        GetDlgItem(1126)->EnableWindow(FALSE);
    m_bBusy = 0;
}
