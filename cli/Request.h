// What a command line or a plan row asks of one device, before the device is known: the changes
// to make to the settings the device shows. What is not asked stays as the device has it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/AddressText.h"
#include "engine/SettingsCheck.h"

namespace netvane::cli {

struct SettingsRequest {
    SettingsForm::Ipv4 Ipv4Mode = SettingsForm::Ipv4::Auto;
    std::optional<std::uint32_t> Address, Mask, Gateway;  // static mode; unset = blank
    // A plan row's empty cells: an address or mask not given stays as the device has it (a
    // gateway not given is still no gateway).
    bool KeepUnsetAddressAndMask = false;

    enum class Choice { Keep, Auto, Manual };
    Choice Dns = Choice::Keep;
    std::optional<std::uint32_t> Dns1, Dns2;

    Choice Ipv6 = Choice::Keep;  // Auto: by DHCP
    std::string Ipv6Address, Ipv6Gateway;
    unsigned Ipv6Prefix = 0;
    Choice Ipv6Dns = Choice::Keep;
    std::string Ipv6Dns1, Ipv6Dns2;

    bool AsksDns() const { return Dns != Choice::Keep; }
    bool AsksIpv6() const { return Ipv6 != Choice::Keep || Ipv6Dns != Choice::Keep; }
};

// The address texts the simulator reads too.
using netvane::MacText;
using netvane::ParseIpv4;
using netvane::ParseMac;

// "ADDR/PREFIX" with an IPv6 address and a prefix length of 0-128.
bool ParseIpv6WithPrefix(const std::string& text, std::string& address, unsigned& prefix);

// Makes the request's choices on the panel of `device` as a user of the window would: the IPv4
// mode's button and, for a fixed address, its three fields (a value not given is a blank field);
// then the DNS choice, the IPv6 choice and the IPv6 DNS choice, each only when asked. "" with the
// form that "Set IP" then reads, or why the panel does not take a choice (its button is hidden or
// disabled: "Auto" that the device does not offer, automatic DNS without an address by DHCP).
std::string MakeChoices(const DEVICE_INFO& device, const SettingsRequest& request,
                        SettingsForm& form);

// What goes to `device` for the request: "" with `settings`, or the message that stops it (the
// device's kind has no such setting, the panel does not take a choice, or the first check of
// "Set IP" that fails, in its words). A locked device is the caller's to refuse first.
std::string SettingsFor(const DEVICE_INFO& device, const SettingsRequest& request,
                        IP_SETTINGS& settings);

// The same for a device that takes every choice (an address and DNS by DHCP for both families,
// "Auto" offered): what is wrong with the request whatever device it goes to. "" when nothing is.
std::string CheckRequest(const SettingsRequest& request);

// Why a device of this kind cannot take the request ("" when it can).
std::string KindMismatch(const DEVICE_INFO& device, const SettingsRequest& request);

}  // namespace netvane::cli
