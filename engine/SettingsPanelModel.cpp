#include "engine/SettingsPanelModel.h"

#include <algorithm>
#include <initializer_list>

#include "engine/Ipv6Text.h"

namespace netvane {

namespace {

using Button = SettingsPanelModel::Button;
using Field = SettingsPanelModel::Field;

// The panel shows "???" for 16 bytes that have no text; "Set IP" then calls that text invalid.
std::string ipv6Text(const std::uint8_t address[16]) {
    std::string text;
    return Ipv6ToText(address, text) ? text : "???";
}

// The buttons of a group stand together in Button: [first, end).
struct Group {
    int First, End;
};
Group groupOf(Button b) {
    switch (b) {
        case Button::Ipv4Dhcp:
        case Button::Ipv4Static:
        case Button::Ipv4Auto:
            return {0, 3};
        case Button::DnsAuto:
        case Button::DnsManual:
            return {3, 5};
        case Button::Ipv6Dhcp:
        case Button::Ipv6Static:
            return {5, 7};
        case Button::Ipv6DnsAuto:
        case Button::Ipv6DnsManual:
            break;
    }
    return {7, 9};
}

}  // namespace

SettingsPanelModel::SettingsPanelModel(const DEVICE_INFO& r) {
    const bool editable = r.Locked == 0;
    const bool dhcp = r.DhcpEnabled != 0;
    const bool autoOn = r.AutoMode == (AUTO_OFFERED | AUTO_ON);
    const bool static4 = editable && !dhcp && !autoOn;
    const bool extended = r.Kind != KIND_B4;
    const bool dnsAuto4 = extended && dhcp && (r.Flags & FLAG_IPV4_DNS_AUTO) != 0;
    const bool ipv6 = extended && (r.Flags & FLAG_IPV6) != 0;
    const bool ipv6DhcpFlag = (r.Flags & FLAG_IPV6_DHCP) != 0;
    const bool dhcp6 = ipv6 && ipv6DhcpFlag;
    const bool static6 = editable && ipv6 && !ipv6DhcpFlag;
    const bool dnsAuto6 = dhcp6 && (r.Flags & FLAG_IPV6_DNS_AUTO) != 0;
    const bool manual6 = ipv6 && !dnsAuto6;
    m_ipv4Only = !extended;

    // "Auto" shows only for a device that offers it, checked when its mode is on; hidden, it
    // keeps the state it starts with.
    ButtonState& autoButton = state(Button::Ipv4Auto);
    autoButton.Shown = (r.AutoMode & AUTO_OFFERED) != 0;
    autoButton.Checked = autoButton.Shown && (r.AutoMode & AUTO_ON) != 0;
    autoButton.Enabled = !autoButton.Shown || editable;
    state(Button::Ipv4Dhcp) = {true, dhcp && !autoOn, editable};
    state(Button::Ipv4Static) = {true, !dhcp && !autoOn, editable};
    enableIpv4Fields(static4);
    m_fields.Address = PackIpv4(r.IpAddress);
    m_fields.Mask = PackIpv4(r.SubnetMask);
    m_fields.Gateway = PackIpv4(r.Gateway);

    // Automatic DNS shows only together with an address by DHCP.
    state(Button::DnsAuto) = {true, dnsAuto4, editable && extended && dhcp};
    state(Button::DnsManual) = {true, extended && !dnsAuto4, editable && extended};
    enableDnsFields(editable && extended && !dnsAuto4);
    if (extended) {
        m_fields.Dns1 = PackIpv4(r.Dns1);
        m_fields.Dns2 = PackIpv4(r.Dns2);
    }

    state(Button::Ipv6Dhcp) = {true, dhcp6, editable && ipv6};
    state(Button::Ipv6Static) = {true, ipv6 && !ipv6DhcpFlag, editable && ipv6};
    enableIpv6Fields(static6);
    state(Button::Ipv6DnsAuto) = {true, dnsAuto6, editable && dhcp6};
    state(Button::Ipv6DnsManual) = {true, manual6, editable && ipv6};
    enableIpv6DnsFields(editable && manual6);
    if (ipv6) {
        m_fields.Ipv6Address = ipv6Text(r.Ipv6Address);
        m_fields.Ipv6Prefix = std::min<unsigned>(r.Ipv6PrefixLength, 128);
        m_fields.Ipv6Gateway = ipv6Text(r.Ipv6Gateway);
        m_fields.Ipv6Dns1 = ipv6Text(r.Ipv6Dns1);
        m_fields.Ipv6Dns2 = ipv6Text(r.Ipv6Dns2);
    }
}

void SettingsPanelModel::enableIpv4Fields(bool on) {
    for (Field f : {Field::Address, Field::Mask, Field::Gateway})
        enable(f, on);
}

void SettingsPanelModel::enableDnsFields(bool on) {
    enable(Field::Dns1, on);
    enable(Field::Dns2, on);
}

void SettingsPanelModel::enableIpv6Fields(bool on) {
    for (Field f : {Field::Ipv6Address, Field::Ipv6Prefix, Field::Ipv6Gateway})
        enable(f, on);
}

void SettingsPanelModel::enableIpv6DnsFields(bool on) {
    enable(Field::Ipv6Dns1, on);
    enable(Field::Ipv6Dns2, on);
}

bool SettingsPanelModel::Click(Button b) {
    if (!IsShown(b) || !IsEnabled(b))
        return false;
    const Group group = groupOf(b);
    for (int i = group.First; i < group.End; ++i)
        m_buttons[i].Checked = i == static_cast<int>(b);

    ButtonState& dnsAuto = state(Button::DnsAuto);
    ButtonState& dnsManual = state(Button::DnsManual);
    ButtonState& dnsAuto6 = state(Button::Ipv6DnsAuto);
    ButtonState& dnsManual6 = state(Button::Ipv6DnsManual);
    switch (b) {
        case Button::Ipv4Dhcp:
            // For a device without DNS settings the DNS part stays as it is.
            enableIpv4Fields(false);
            if (m_ipv4Only)
                break;
            dnsAuto.Enabled = dnsManual.Enabled = true;
            if (dnsManual.Checked)
                enableDnsFields(true);
            else
                dnsAuto.Checked = true;
            break;
        case Button::Ipv4Static:
            enableIpv4Fields(true);
            if (m_ipv4Only)
                break;
            dnsAuto = {true, false, false};
            dnsManual = {true, true, true};
            enableDnsFields(true);
            break;
        case Button::Ipv4Auto:
            // No test of the kind here.
            enableIpv4Fields(false);
            dnsAuto = {true, false, false};
            dnsManual = {true, true, true};
            enableDnsFields(true);
            break;
        case Button::DnsAuto:
            enableDnsFields(false);
            break;
        case Button::DnsManual:
            enableDnsFields(true);
            break;
        case Button::Ipv6Dhcp:
            enableIpv6Fields(false);
            if (dnsManual6.Enabled && dnsManual6.Checked)
                dnsAuto6.Enabled = true;
            break;
        case Button::Ipv6Static:
            enableIpv6Fields(true);
            if (dnsAuto6.Enabled && dnsAuto6.Checked) {
                dnsManual6.Checked = true;
                enableIpv6DnsFields(true);
            }
            dnsAuto6.Checked = false;
            dnsAuto6.Enabled = false;
            break;
        case Button::Ipv6DnsAuto:
            enableIpv6DnsFields(false);
            break;
        case Button::Ipv6DnsManual:
            enableIpv6DnsFields(true);
            break;
    }
    return true;
}

bool SettingsPanelModel::TypeAddress(Field f, std::optional<std::uint32_t> address) {
    if (!IsEnabled(f))
        return false;
    switch (f) {
        case Field::Address:
            m_fields.Address = address;
            return true;
        case Field::Mask:
            m_fields.Mask = address;
            return true;
        case Field::Gateway:
            m_fields.Gateway = address;
            return true;
        case Field::Dns1:
            m_fields.Dns1 = address;
            return true;
        case Field::Dns2:
            m_fields.Dns2 = address;
            return true;
        default:
            return false;
    }
}

bool SettingsPanelModel::TypeText(Field f, const std::string& text) {
    if (!IsEnabled(f))
        return false;
    switch (f) {
        case Field::Ipv6Address:
            m_fields.Ipv6Address = text;
            return true;
        case Field::Ipv6Gateway:
            m_fields.Ipv6Gateway = text;
            return true;
        case Field::Ipv6Dns1:
            m_fields.Ipv6Dns1 = text;
            return true;
        case Field::Ipv6Dns2:
            m_fields.Ipv6Dns2 = text;
            return true;
        default:
            return false;
    }
}

bool SettingsPanelModel::TypePrefix(unsigned prefix) {
    if (!IsEnabled(Field::Ipv6Prefix))
        return false;
    m_fields.Ipv6Prefix = std::min(prefix, 128u);
    return true;
}

SettingsForm SettingsPanelModel::Form() const {
    SettingsForm form = m_fields;
    if (IsChecked(Button::Ipv4Dhcp))
        form.Ipv4Mode = SettingsForm::Ipv4::Dhcp;
    else if (IsChecked(Button::Ipv4Static))
        form.Ipv4Mode = SettingsForm::Ipv4::Static;
    else
        form.Ipv4Mode = SettingsForm::Ipv4::Auto;
    form.DnsAuto = IsChecked(Button::DnsAuto);
    form.Ipv6Dhcp = IsChecked(Button::Ipv6Dhcp);
    form.Ipv6DnsAuto = IsChecked(Button::Ipv6DnsAuto);
    return form;
}

SettingsForm FormForDevice(const DEVICE_INFO& device) {
    return SettingsPanelModel(device).Form();
}

}  // namespace netvane
