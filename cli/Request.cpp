/*
 * Turns a SettingsRequest into the IP_SETTINGS for one device by replaying it on the window's
 * SettingsPanelModel. SettingsFor first asks KindMismatch whether the device's kind has the
 * settings asked. MakeChoices then clicks the buttons and types the fields in the order the window
 * offers them, and CheckSettings reads the resulting form as "Set IP" does. CheckRequest runs the
 * same path against a built device that takes every choice, so a request can be checked before its
 * device is known.
 */
#include "cli/Request.h"

#include "engine/Ipv6Text.h"
#include "engine/SettingsPanelModel.h"

namespace netvane::cli {

// Everything after the last slash is the prefix and must be one to three digits. For "fe80::1/64"
// the slash is at 7 and the size is 10, and 10 - 7 = 3 passes; "x/1234" and "x/" fail.
bool ParseIpv6WithPrefix(const std::string& text, std::string& address, unsigned& prefix) {
    const auto slash = text.rfind('/');
    if (slash == std::string::npos || slash + 1 >= text.size() || text.size() - slash > 4)
        return false;
    const std::string digits = text.substr(slash + 1);
    unsigned n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    std::uint8_t bytes[16];
    // Three digits reach at most 999, so the check against 128 cannot overflow. The address is
    // parsed only to validate it, and the caller gets the text as written.
    if (n > 128 || !ParseIpv6Text(text.substr(0, slash), bytes))
        return false;
    address = text.substr(0, slash);
    prefix = n;
    return true;
}

std::string MakeChoices(const DEVICE_INFO& device, const SettingsRequest& request,
                        SettingsForm& form) {
    using Button = SettingsPanelModel::Button;
    using Field = SettingsPanelModel::Field;
    using Choice = SettingsRequest::Choice;
    SettingsPanelModel panel(device);
    const char* const untaken = "the device's settings do not take this choice";
    // A given value wins. Without one, a plan row's request uses the address the device shows, and
    // otherwise the field stays blank. The gateway never goes through this.
    auto keepOr = [&](std::optional<std::uint32_t> given, const std::uint8_t(&shown)[4]) {
        if (given || !request.KeepUnsetAddressAndMask)
            return given;
        return std::optional<std::uint32_t>(PackIpv4(shown));
    };

    // The IPv4 mode is chosen first, because the panel takes automatic DNS only after DHCP is
    // clicked.
    switch (request.Ipv4Mode) {
        case SettingsForm::Ipv4::Dhcp:
            if (!panel.Click(Button::Ipv4Dhcp))
                return untaken;
            break;
        case SettingsForm::Ipv4::Static:
            if (!panel.Click(Button::Ipv4Static) ||
                !panel.TypeAddress(Field::Address, keepOr(request.Address, device.IpAddress)) ||
                !panel.TypeAddress(Field::Mask, keepOr(request.Mask, device.SubnetMask)) ||
                !panel.TypeAddress(Field::Gateway, request.Gateway))
                return untaken;
            break;
        case SettingsForm::Ipv4::Auto:
            // Family A has no place for the Auto mode in its request: it would go out as a fixed
            // address 0.0.0.0.
            if (device.Kind == KIND_A)
                return "family-A devices have no Auto mode";
            if (!panel.Click(Button::Ipv4Auto))
                return "the device does not offer the Auto mode";
            break;
    }
    // Each later choice is made only when asked, so Keep leaves that part of the panel as the
    // device showed it.
    if (request.Dns == Choice::Auto && !panel.Click(Button::DnsAuto))
        return "DNS servers are obtained automatically only with an IPv4 address by DHCP";
    if (request.Dns == Choice::Manual &&
        (!panel.Click(Button::DnsManual) || !panel.TypeAddress(Field::Dns1, request.Dns1) ||
         !panel.TypeAddress(Field::Dns2, request.Dns2)))
        return untaken;
    if (request.Ipv6 == Choice::Auto && !panel.Click(Button::Ipv6Dhcp))
        return untaken;
    if (request.Ipv6 == Choice::Manual &&
        (!panel.Click(Button::Ipv6Static) ||
         !panel.TypeText(Field::Ipv6Address, request.Ipv6Address) ||
         !panel.TypePrefix(request.Ipv6Prefix) ||
         !panel.TypeText(Field::Ipv6Gateway, request.Ipv6Gateway)))
        return untaken;
    if (request.Ipv6Dns == Choice::Auto && !panel.Click(Button::Ipv6DnsAuto))
        return "IPv6 DNS servers are obtained automatically only with an IPv6 address by DHCP";
    if (request.Ipv6Dns == Choice::Manual && (!panel.Click(Button::Ipv6DnsManual) ||
                                              !panel.TypeText(Field::Ipv6Dns1, request.Ipv6Dns1) ||
                                              !panel.TypeText(Field::Ipv6Dns2, request.Ipv6Dns2)))
        return untaken;
    // The form is copied out only after every step succeeded.
    form = panel.Form();
    return "";
}

std::string SettingsFor(const DEVICE_INFO& device, const SettingsRequest& request,
                        IP_SETTINGS& settings) {
    // The kind check comes first, so its message wins over the panel's.
    std::string message = KindMismatch(device, request);
    if (!message.empty())
        return message;
    SettingsForm form;
    message = MakeChoices(device, request, form);
    if (!message.empty())
        return message;
    return CheckSettings(device, form, settings);
}

std::string CheckRequest(const SettingsRequest& request) {
    DEVICE_INFO any{};
    any.Kind = KIND_B6;
    any.DhcpEnabled = 1;
    any.AutoMode = AUTO_OFFERED;
    any.Flags = FLAG_IPV4_DNS_AUTO | FLAG_IPV6 | FLAG_IPV6_DHCP | FLAG_IPV6_DNS_AUTO;
    IP_SETTINGS unused;
    return SettingsFor(any, request, unused);
}

std::string KindMismatch(const DEVICE_INFO& device, const SettingsRequest& request) {
    // KIND_B4 refuses any DNS or IPv6 request, and any other kind needs FLAG_IPV6 for IPv6.
    if (device.Kind == KIND_B4 && (request.AsksDns() || request.AsksIpv6()))
        return "the device has IPv4 settings only (no DNS or IPv6)";
    if (request.AsksIpv6() && (device.Flags & FLAG_IPV6) == 0)
        return "the device has no IPv6 settings";
    return "";
}

}  // namespace netvane::cli
