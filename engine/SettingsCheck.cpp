#include "engine/SettingsCheck.h"

#include <cstring>

#include "engine/Ipv6Text.h"

namespace netvane {

namespace {

constexpr std::uint32_t kAllOnes = 0xFFFFFFFFu;

std::string ipv6Text(const std::uint8_t address[16]) {
    std::string text;
    return Ipv6ToText(address, text) ? text : std::string();
}

bool same(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    return std::memcmp(a, b, n) == 0;
}

}  // namespace

SettingsForm FormForDevice(const DEVICE_INFO& device) {
    SettingsForm form;
    if (device.DhcpEnabled != 0)
        form.Ipv4Mode = SettingsForm::Ipv4::Dhcp;
    else if (device.AutoMode == (AUTO_ON | AUTO_OFFERED))
        form.Ipv4Mode = SettingsForm::Ipv4::Auto;
    else
        form.Ipv4Mode = SettingsForm::Ipv4::Static;
    form.Address = PackIpv4(device.IpAddress);
    form.Gateway = PackIpv4(device.Gateway);
    form.Mask = PackIpv4(device.SubnetMask);
    if (device.Kind == KIND_B4)
        return form;
    form.DnsAuto = (device.Flags & FLAG_IPV4_DNS_AUTO) != 0;
    form.Dns1 = PackIpv4(device.Dns1);
    form.Dns2 = PackIpv4(device.Dns2);
    form.Ipv6Dhcp = (device.Flags & FLAG_IPV6_DHCP) != 0;
    form.Ipv6Address = ipv6Text(device.Ipv6Address);
    form.Ipv6Prefix = device.Ipv6PrefixLength;
    form.Ipv6Gateway = ipv6Text(device.Ipv6Gateway);
    form.Ipv6DnsAuto = (device.Flags & FLAG_IPV6_DNS_AUTO) != 0;
    form.Ipv6Dns1 = ipv6Text(device.Ipv6Dns1);
    form.Ipv6Dns2 = ipv6Text(device.Ipv6Dns2);
    return form;
}

std::string CheckIpv4Settings(const SettingsForm& form, IP_SETTINGS& out) {
    out = IP_SETTINGS{};
    switch (form.Ipv4Mode) {
        case SettingsForm::Ipv4::Dhcp:
            out.Ipv4Mode = IPV4_DHCP;
            out.ConfigFlags = CFG_DHCP;
            break;
        case SettingsForm::Ipv4::Static: {
            out.Ipv4Mode = IPV4_STATIC;
            if (!form.Address)
                return "IPv4 address is required.";
            if (*form.Address == 0 || *form.Address == kAllOnes)
                return "IPv4 address is invalid.";
            UnpackIpv4(*form.Address, out.IpAddress);
            const std::uint32_t gateway = form.Gateway.value_or(0);
            if (gateway == kAllOnes)
                return "IPv4 gateway address is invalid.";
            UnpackIpv4(gateway, out.Gateway);
            if (!form.Mask || *form.Mask == 0)
                return "IPv4 subnet mask is required.";
            UnpackIpv4(*form.Mask, out.SubnetMask);
            break;
        }
        case SettingsForm::Ipv4::Auto:
            out.Ipv4Mode = IPV4_AUTO;
            out.ConfigFlags = CFG_AUTO;
            break;
    }
    return "";
}

std::string CheckSettings(const DEVICE_INFO& device, const SettingsForm& form, IP_SETTINGS& out) {
    std::string ipv4 = CheckIpv4Settings(form, out);
    if (!ipv4.empty() || device.Kind == KIND_B4)
        return ipv4;

    if (form.DnsAuto) {
        out.ConfigFlags |= CFG_DNS_AUTO;
    } else {
        if (form.Dns1) {
            if (*form.Dns1 == kAllOnes)
                return "Preferred IPv4 DNS address is invalid.";
            UnpackIpv4(*form.Dns1, out.Dns1);
        }
        if (form.Dns2) {
            if (*form.Dns2 == kAllOnes)
                return "Alternate IPv4 DNS address is invalid.";
            UnpackIpv4(*form.Dns2, out.Dns2);
        }
    }
    if ((device.Flags & FLAG_IPV6) == 0)
        return "";

    if (form.Ipv6Dhcp) {
        out.ConfigFlags |= CFG_IPV6_DHCP;
    } else {
        if (form.Ipv6Address.empty())
            return "IPv6 address is required.";
        if (!ParseIpv6Text(form.Ipv6Address, out.Ipv6Address))
            return "IPv6 address is invalid.";
        out.Ipv6PrefixLength = static_cast<std::uint8_t>(form.Ipv6Prefix);
        if (!form.Ipv6Gateway.empty() && !ParseIpv6Text(form.Ipv6Gateway, out.Ipv6Gateway))
            return "IPv6 gateway address is invalid.";
    }
    if (form.Ipv6DnsAuto) {
        out.ConfigFlags |= CFG_IPV6_DNS_AUTO;
    } else {
        if (!form.Ipv6Dns1.empty() && !ParseIpv6Text(form.Ipv6Dns1, out.Ipv6Dns1))
            return "Preferred IPv6 DNS address is invalid.";
        if (!form.Ipv6Dns2.empty() && !ParseIpv6Text(form.Ipv6Dns2, out.Ipv6Dns2))
            return "Alternate IPv6 DNS address is invalid.";
    }
    return "";
}

std::string CheckSettingsForAnyDevice(const SettingsForm& form) {
    DEVICE_INFO everything{};
    everything.Kind = KIND_A;
    everything.Flags = FLAG_IPV6;
    IP_SETTINGS unused;
    return CheckSettings(everything, form, unused);
}

bool DeviceShowsSettings(const DEVICE_INFO& device, const IP_SETTINGS& settings) {
    switch (settings.Ipv4Mode) {
        case IPV4_DHCP:
            if (device.DhcpEnabled == 0)
                return false;
            break;
        case IPV4_STATIC:
            if (device.DhcpEnabled != 0 || !same(device.IpAddress, settings.IpAddress, 4) ||
                !same(device.SubnetMask, settings.SubnetMask, 4) ||
                !same(device.Gateway, settings.Gateway, 4))
                return false;
            break;
        default:
            // Family A has no Auto mode to show; family B shows it as both Auto bits.
            if (device.Kind != KIND_A && (device.AutoMode & AUTO_ON) == 0)
                return false;
            break;
    }
    if (device.Kind == KIND_B4)
        return true;
    const bool dnsAuto = (settings.ConfigFlags & CFG_DNS_AUTO) != 0;
    if (dnsAuto != ((device.Flags & FLAG_IPV4_DNS_AUTO) != 0))
        return false;
    if (!dnsAuto && (!same(device.Dns1, settings.Dns1, 4) || !same(device.Dns2, settings.Dns2, 4)))
        return false;
    if ((device.Flags & FLAG_IPV6) == 0)
        return true;
    const bool v6Dhcp = (settings.ConfigFlags & CFG_IPV6_DHCP) != 0;
    if (v6Dhcp != ((device.Flags & FLAG_IPV6_DHCP) != 0))
        return false;
    if (!v6Dhcp && (!same(device.Ipv6Address, settings.Ipv6Address, 16) ||
                    device.Ipv6PrefixLength != settings.Ipv6PrefixLength ||
                    !same(device.Ipv6Gateway, settings.Ipv6Gateway, 16)))
        return false;
    const bool v6DnsAuto = (settings.ConfigFlags & CFG_IPV6_DNS_AUTO) != 0;
    if (v6DnsAuto != ((device.Flags & FLAG_IPV6_DNS_AUTO) != 0))
        return false;
    return v6DnsAuto || (same(device.Ipv6Dns1, settings.Ipv6Dns1, 16) &&
                         same(device.Ipv6Dns2, settings.Ipv6Dns2, 16));
}

}  // namespace netvane
