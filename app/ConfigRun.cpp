// The configuration run: "&Set IP".
#include <cstring>
#include <string>
#include <vector>

#include "app/NetvaneDlg.h"
#include "app/RunHost.h"
#include "engine/ConfigRun.h"
#include "engine/SettingsCheck.h"
#include "engine/SettingsWarnings.h"
#include "engine/StatusText.h"
#include "platform/MessageBox.h"
#include "protocol/SetIp.h"
#include "res/ResourceIds.h"
#include "engine/DeviceText.h"

using namespace netvane;

SettingsForm CNetvaneDlg::ReadSettingsForm() const {
    auto address = [this](int id) -> std::optional<std::uint32_t> {
        if (IsAddressBlank(id))
            return std::nullopt;
        return GetAddress(id);
    };
    SettingsForm form;
    // Neither of the first two IPv4 buttons checked is "Auto", whether or not it shows.
    if (IsDlgButtonChecked(IDC_IPV4_DHCP))
        form.Ipv4Mode = SettingsForm::Ipv4::Dhcp;
    else if (IsDlgButtonChecked(IDC_IPV4_STATIC))
        form.Ipv4Mode = SettingsForm::Ipv4::Static;
    else
        form.Ipv4Mode = SettingsForm::Ipv4::Auto;
    form.Address = address(IDC_IPV4_ADDRESS);
    form.Gateway = GetAddress(IDC_IPV4_GATEWAY);  // a blank gateway reads as 0.0.0.0
    form.Mask = address(IDC_SUBNET_MASK);
    form.DnsAuto = IsDlgButtonChecked(IDC_IPV4_DNS_AUTO) != 0;
    form.Dns1 = address(IDC_IPV4_DNS1);
    form.Dns2 = address(IDC_IPV4_DNS2);
    form.Ipv6Dhcp = IsDlgButtonChecked(IDC_IPV6_DHCP) != 0;
    form.Ipv6Address = GetDlgItemText(IDC_IPV6_ADDRESS);
    form.Ipv6Prefix = GetDlgItemInt(IDC_PREFIX_LENGTH, nullptr, FALSE);
    form.Ipv6Gateway = GetDlgItemText(IDC_IPV6_GATEWAY);
    form.Ipv6DnsAuto = IsDlgButtonChecked(IDC_IPV6_DNS_AUTO) != 0;
    form.Ipv6Dns1 = GetDlgItemText(IDC_IPV6_DNS1);
    form.Ipv6Dns2 = GetDlgItemText(IDC_IPV6_DNS2);
    return form;
}

void CNetvaneDlg::OnBnClickedSetIp() {
    // 1-3. The checks, in their order, each failure with its own message: the IPv4 part first,
    // then a device must be selected, then what the device's kind carries.
    const SettingsForm form = ReadSettingsForm();
    IP_SETTINGS settings;
    std::string message = CheckIpv4Settings(form, settings);
    if (!message.empty()) {
        AfxMessageBox(message);
        return;
    }
    if (m_nSelected == -1) {
        AfxMessageBox("Please select device first.");
        EnableControls(TRUE);
        return;
    }
    DEVICE_INFO& device = m_Devices[m_nSelected];

    // A locked device's settings may not be changed from here: nothing is sent.
    if (device.Locked != 0)
        return;

    message = CheckSettings(device, form, settings);
    if (!message.empty()) {
        AfxMessageBox(message);
        return;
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
    const std::string name = DeviceStatusName(m_nSelected);
    SetStatus(SendingSettingsText(name));
    CDialogRunHost host(*this);
    CConfigSchedule schedule(request, PackIpv4(device.IpAddress));
    const ConfigResult result = RunConfiguration(schedule, host, host, host);
    const bool success = result.Outcome == ConfigOutcome::Accepted;

    // 8-9. The outcome shows as the row's colour.
    device.Status = success ? STATUS_CONFIGURED : STATUS_FAILED;
    const std::string outcome = ConfigOutcomeText(name, result, schedule.AttemptsSent());
    if (!success) {
        SetStatus(outcome);
        EnableControls(TRUE);
        // The panel's states follow the record again, and its row stays the selected one.
        ShowAndSelectDevice(m_nSelected);
        EndRun();
        return;
    }

    // 10. Give the device time to restart its network settings, then discover again.
    std::uint8_t configured[6];
    std::memcpy(configured, device.Mac, sizeof configured);
    SetStatus(RestartingText(name, RESTART_STEPS * RESTART_STEP_MS / 1000));
    RunRestartWait(host, host);
    RebuildDeviceList();
    ListInvalidate(IDC_DEVICE_LIST, FALSE);
    ProgressSetPos(IDC_PROGRESS, 0);
    OnBnClickedEnumerate();
    SetStatus(outcome);  // what the user asked for outweighs the count of the rediscovery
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
    const std::vector<std::string> questions =
        SettingsWarnings(m_Devices[m_nSelected], settings, GetDlgItemText(IDC_PREFIX_LENGTH),
                         ListedDevices(m_Table));
    for (const std::string& question : questions) {
        if (AfxMessageBox(question, MB_YESNO | MB_DEFBUTTON2) != IDYES)
            return FALSE;
    }
    return TRUE;
}
