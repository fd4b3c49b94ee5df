// Settings that pass every check of the configuration run but are almost certainly a slip: the
// dialog asks "Send the settings anyway?" for each, in this order, and sends only on Yes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Conflicts.h"
#include "protocol/DeviceInfo.h"
#include "protocol/SetIp.h"

namespace netvane {

// A device of the list: how the list names it (its MAC text when it has no name), its MAC and
// its IPv4 address.
struct ListedDevice {
    std::string Label;
    std::uint8_t Mac[6] = {};
    std::uint8_t IpAddress[4] = {};
};

// `target` is the device to configure; `settings` as the run read them; `ipv6PrefixText` the
// text of the prefix-length field; `listed` every device of the list (the target itself and any
// other record with its MAC are not counted as others). Returns one statement per slip
// ("NAME already uses ADDRESS."), in the order: address in use, network or broadcast address,
// mask, gateway, prefix, then an address no device should take here (engine/Conflicts.h
// UnusableAddressSlips; this computer's own address only when `adapter` names its addresses).
// The IPv4 ones only in static mode, the prefix one only when the run reads a static IPv6
// address for the target.
std::vector<std::string> SettingsSlips(const DEVICE_INFO& target, const IP_SETTINGS& settings,
                                       const std::string& ipv6PrefixText,
                                       const std::vector<ListedDevice>& listed,
                                       const AdapterAddresses& adapter = AdapterAddresses{});
// The same, each asked as the dialog asks it: "... Send the settings anyway?".
std::vector<std::string> SettingsWarnings(const DEVICE_INFO& target, const IP_SETTINGS& settings,
                                          const std::string& ipv6PrefixText,
                                          const std::vector<ListedDevice>& listed,
                                          const AdapterAddresses& adapter = AdapterAddresses{});

}  // namespace netvane
