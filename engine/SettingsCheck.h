// The checks of a configuration, in the order and with the messages of "Set IP", over the values
// of the settings panel as data: what a front end without the panel fills in from its input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "protocol/DeviceInfo.h"
#include "protocol/SetIp.h"

namespace netvane {

// One panel's worth of values. An IPv4 field that is not set is a blank field; an IPv6 text that
// is empty is an empty edit. Addresses are in host order (first octet most significant). What
// the panel gives: readPanelForm (engine/PanelRules.h).
struct SettingsForm {
    enum class Ipv4 { Dhcp, Static, Auto } Ipv4Mode = Ipv4::Auto;
    std::optional<std::uint32_t> Address, Gateway, Mask;
    bool DnsAuto = false;
    std::optional<std::uint32_t> Dns1, Dns2;
    bool Ipv6Dhcp = false;
    std::string Ipv6Address;
    unsigned Ipv6Prefix = 0;
    std::string Ipv6Gateway;
    bool Ipv6DnsAuto = false;
    std::string Ipv6Dns1, Ipv6Dns2;
};

// The IPv4 part alone (mode, address, gateway, mask), which needs no device: "" with the IPv4
// fields of `out` filled, or the message of the first check that fails.
std::string CheckIpv4Settings(const SettingsForm& form, IP_SETTINGS& out);

// Runs every check that the device's kind calls for, in order. Returns "" with `out` filled, or
// the message of the first check that fails (then `out` is unspecified).
std::string CheckSettings(const DEVICE_INFO& device, const SettingsForm& form, IP_SETTINGS& out);

// True when a device listed after the configuration shows what `settings` asked of it: when its
// panel, untouched, gives the same request (FormForDevice). So a device counts as
// in "Auto" only with both Auto bits, and everything its kind carries is compared.
bool DeviceShowsSettings(const DEVICE_INFO& device, const IP_SETTINGS& settings);

// What `device` shows once it has taken `settings`, as devices apply them: the modes and DNS
// choices its kind carries; addresses that a mode leaves to DHCP or Auto, and DNS servers left to
// DHCP, keep their present values. Everything else (MAC, name, model, lock) stays.
DEVICE_INFO DeviceWithSettings(const DEVICE_INFO& device, const IP_SETTINGS& settings);

}  // namespace netvane
