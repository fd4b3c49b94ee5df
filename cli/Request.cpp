#include "cli/Request.h"

#include <cstdio>
#include <cstdlib>

#include "engine/Ipv6Text.h"
#include "engine/SettingsPanelModel.h"

namespace netvane::cli {

bool ParseIpv4(const std::string& text, std::uint32_t& out) {
    std::uint32_t value = 0;
    std::size_t i = 0;
    for (int field = 0; field < 4; ++field) {
        if (field > 0) {
            if (i >= text.size() || text[i] != '.')
                return false;
            ++i;
        }
        const std::size_t start = i;
        unsigned n = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3)
            n = n * 10 + static_cast<unsigned>(text[i++] - '0');
        if (i == start || n > 255)
            return false;
        value = (value << 8) | n;
    }
    if (i != text.size())
        return false;
    out = value;
    return true;
}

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
    if (n > 128 || !ParseIpv6Text(text.substr(0, slash), bytes))
        return false;
    address = text.substr(0, slash);
    prefix = n;
    return true;
}

bool ParseMac(const std::string& text, std::uint8_t out[6]) {
    if (text.size() != 17)
        return false;
    const char separator = text[2];
    if (separator != ':' && separator != '-')
        return false;
    for (int i = 0; i < 6; ++i) {
        if (i > 0 && text[static_cast<std::size_t>(i * 3 - 1)] != separator)
            return false;
        unsigned v = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = text[static_cast<std::size_t>(i) * 3 + static_cast<std::size_t>(k)];
            unsigned d;
            if (c >= '0' && c <= '9')
                d = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                d = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                d = static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
            v = v * 16 + d;
        }
        out[i] = static_cast<std::uint8_t>(v);
    }
    return true;
}

std::string MacText(const std::uint8_t mac[6]) {
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

std::string MakeChoices(const DEVICE_INFO& device, const SettingsRequest& request,
                        SettingsForm& form) {
    using Button = SettingsPanelModel::Button;
    using Field = SettingsPanelModel::Field;
    using Choice = SettingsRequest::Choice;
    SettingsPanelModel panel(device);
    const char* const untaken = "the device's settings do not take this choice";

    switch (request.Ipv4Mode) {
        case SettingsForm::Ipv4::Dhcp:
            if (!panel.Click(Button::Ipv4Dhcp))
                return untaken;
            break;
        case SettingsForm::Ipv4::Static:
            if (!panel.Click(Button::Ipv4Static) ||
                !panel.TypeAddress(Field::Address, request.Address) ||
                !panel.TypeAddress(Field::Mask, request.Mask) ||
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
    form = panel.Form();
    return "";
}

std::string SettingsFor(const DEVICE_INFO& device, const SettingsRequest& request,
                        IP_SETTINGS& settings) {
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
    if (device.Kind == KIND_B4 && (request.AsksDns() || request.AsksIpv6()))
        return "the device has IPv4 settings only (no DNS or IPv6)";
    if (request.AsksIpv6() && (device.Flags & FLAG_IPV6) == 0)
        return "the device has no IPv6 settings";
    return "";
}

}  // namespace netvane::cli
