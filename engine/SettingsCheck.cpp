/*
 * Turns a SettingsForm read from the panel into the IP_SETTINGS sent to a device, checking each
 * value and returning the first problem as a message, or an empty string when all pass.
 * CheckIpv4Settings handles the address mode, and CheckSettings adds DNS and IPv6 parts only as
 * far as the device's kind and flags allow. DeviceShowsSettings checks whether a device's reported
 * values match requested settings, and DeviceWithSettings predicts the record after a
 * configuration is accepted.
 */
#include "engine/SettingsCheck.h"

#include <cstring>

#include "engine/Ipv6Text.h"
#include "engine/SettingsPanelModel.h"

namespace netvane {

namespace {

constexpr std::uint32_t kAllOnes = 0xFFFFFFFFu;

}  // namespace

std::string CheckIpv4Settings(const SettingsForm& form, IP_SETTINGS& out) {
    // The reset leaves zero in every field the chosen mode does not set; an error returns with out
    // partly filled.
    out = IP_SETTINGS{};
    switch (form.Ipv4Mode) {
        case SettingsForm::Ipv4::Dhcp:
            // DHCP and Auto carry no address; IpAddress, mask and gateway stay zero from the
            // reset.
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
            // A mask is refused only when missing or zero; any other value is taken as given.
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
    // An IPv4 error ends the check at once, and KIND_B4 stops after IPv4, so its DNS and IPv6
    // inputs are never read.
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
    // IPv6 is checked only for devices reporting FLAG_IPV6; otherwise the IPv6 parts of out stay
    // zero.
    if ((device.Flags & FLAG_IPV6) == 0)
        return "";

    if (form.Ipv6Dhcp) {
        out.ConfigFlags |= CFG_IPV6_DHCP;
    } else {
        if (form.Ipv6Address.empty())
            return "IPv6 address is required.";
        if (!ParseIpv6Text(form.Ipv6Address, out.Ipv6Address))
            return "IPv6 address is invalid.";
        // Stored as one byte; the panel's correction keeps typed numbers within 0..128.
        out.Ipv6PrefixLength = static_cast<std::uint8_t>(form.Ipv6Prefix);
        // A blank IPv6 gateway is allowed and stays all zero.
        if (!form.Ipv6Gateway.empty() && !ParseIpv6Text(form.Ipv6Gateway, out.Ipv6Gateway))
            return "IPv6 gateway address is invalid.";
    }
    // IPv6 DNS is checked even when IPv6 uses DHCP; only its own automatic choice skips the server
    // texts.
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

bool DeviceShowsSettings(const DEVICE_INFO& device, const IP_SETTINGS& settings) {
    IP_SETTINGS shown;
    // The device's current values go through the same checks as a user's form; if they fail, the
    // device counts as not showing the settings.
    if (!CheckSettings(device, FormForDevice(device), shown).empty())
        return false;
    const SetIpRequest asked = BuildSetIpRequest(device, settings);
    const SetIpRequest showing = BuildSetIpRequest(device, shown);
    // Both sides are encoded by BuildSetIpRequest and compared byte for byte, so they match
    // exactly when the two requests would be identical.
    return asked.Length == showing.Length &&
           std::memcmp(asked.Bytes, showing.Bytes, static_cast<std::size_t>(asked.Length)) == 0;
}

DEVICE_INFO DeviceWithSettings(const DEVICE_INFO& device, const IP_SETTINGS& settings) {
    DEVICE_INFO after = device;
    const bool dhcp = settings.Ipv4Mode == IPV4_DHCP;
    // KIND_A never gets AUTO_ON: an Auto request there leaves DHCP and Auto both off, so the
    // address fields are copied from settings, which are zero for Auto.
    const bool autoOn = settings.Ipv4Mode == IPV4_AUTO && device.Kind != KIND_A;
    after.DhcpEnabled = dhcp ? 1 : 0;
    // Only AUTO_ON is replaced; AUTO_OFFERED and any other bits stay as the device reported them.
    after.AutoMode =
        static_cast<std::uint8_t>((device.AutoMode & ~AUTO_ON) | (autoOn ? AUTO_ON : 0));
    // Under DHCP or Auto the old address, mask and gateway stay, since settings carry none.
    if (!dhcp && !autoOn) {
        std::memcpy(after.IpAddress, settings.IpAddress, 4);
        std::memcpy(after.SubnetMask, settings.SubnetMask, 4);
        std::memcpy(after.Gateway, settings.Gateway, 4);
    }
    if (device.Kind == KIND_B4)
        return after;
    const bool dnsAuto = (settings.ConfigFlags & CFG_DNS_AUTO) != 0;
    // Single bits are replaced, so other Flags bits, FLAG_IPV6 among them, are kept.
    after.Flags = static_cast<std::uint8_t>((device.Flags & ~FLAG_IPV4_DNS_AUTO) |
                                            (dnsAuto ? FLAG_IPV4_DNS_AUTO : 0));
    // With automatic DNS the old servers stay in the record.
    if (!dnsAuto) {
        std::memcpy(after.Dns1, settings.Dns1, 4);
        std::memcpy(after.Dns2, settings.Dns2, 4);
    }
    if ((device.Flags & FLAG_IPV6) == 0)
        return after;
    const bool v6Dhcp = (settings.ConfigFlags & CFG_IPV6_DHCP) != 0;
    const bool v6DnsAuto = (settings.ConfigFlags & CFG_IPV6_DNS_AUTO) != 0;
    // Built on after.Flags rather than device.Flags so the IPv4 DNS bit set above is kept.
    after.Flags = static_cast<std::uint8_t>((after.Flags & ~(FLAG_IPV6_DHCP | FLAG_IPV6_DNS_AUTO)) |
                                            (v6Dhcp ? FLAG_IPV6_DHCP : 0) |
                                            (v6DnsAuto ? FLAG_IPV6_DNS_AUTO : 0));
    if (!v6Dhcp) {
        std::memcpy(after.Ipv6Address, settings.Ipv6Address, 16);
        after.Ipv6PrefixLength = settings.Ipv6PrefixLength;
        std::memcpy(after.Ipv6Gateway, settings.Ipv6Gateway, 16);
    }
    if (!v6DnsAuto) {
        std::memcpy(after.Ipv6Dns1, settings.Ipv6Dns1, 16);
        std::memcpy(after.Ipv6Dns2, settings.Ipv6Dns2, 16);
    }
    return after;
}

}  // namespace netvane
