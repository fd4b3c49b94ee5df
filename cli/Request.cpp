#include "cli/Request.h"

#include <cstdio>
#include <cstdlib>

#include "engine/Ipv6Text.h"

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

SettingsForm FormWithRequest(const SettingsForm& deviceForm, const SettingsRequest& request) {
    using Choice = SettingsRequest::Choice;
    SettingsForm form = deviceForm;
    form.Ipv4Mode = request.Ipv4Mode;
    if (request.Ipv4Mode == SettingsForm::Ipv4::Static) {
        form.Address = request.Address;
        form.Mask = request.Mask;
        form.Gateway = request.Gateway;
    }
    if (request.Dns == Choice::Auto) {
        form.DnsAuto = true;
    } else if (request.Dns == Choice::Manual) {
        form.DnsAuto = false;
        form.Dns1 = request.Dns1;
        form.Dns2 = request.Dns2;
    }
    if (request.Ipv6 == Choice::Auto) {
        form.Ipv6Dhcp = true;
    } else if (request.Ipv6 == Choice::Manual) {
        form.Ipv6Dhcp = false;
        form.Ipv6Address = request.Ipv6Address;
        form.Ipv6Prefix = request.Ipv6Prefix;
        form.Ipv6Gateway = request.Ipv6Gateway;
    }
    if (request.Ipv6Dns == Choice::Auto) {
        form.Ipv6DnsAuto = true;
    } else if (request.Ipv6Dns == Choice::Manual) {
        form.Ipv6DnsAuto = false;
        form.Ipv6Dns1 = request.Ipv6Dns1;
        form.Ipv6Dns2 = request.Ipv6Dns2;
    }
    return form;
}

std::string CheckRequest(const SettingsRequest& request) {
    // What is kept is the device's own and passes; so the unknown device is taken to obtain
    // everything automatically.
    SettingsForm kept;
    kept.DnsAuto = true;
    kept.Ipv6Dhcp = true;
    kept.Ipv6DnsAuto = true;
    return CheckSettingsForAnyDevice(FormWithRequest(kept, request));
}

std::string KindMismatch(const DEVICE_INFO& device, const SettingsRequest& request) {
    if (device.Kind == KIND_B4 && (request.AsksDns() || request.AsksIpv6()))
        return "the device has IPv4 settings only (no DNS or IPv6)";
    if (request.AsksIpv6() && (device.Flags & FLAG_IPV6) == 0)
        return "the device has no IPv6 settings";
    return "";
}

}  // namespace netvane::cli
