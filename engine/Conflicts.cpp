/*
 * Parses adapter address texts into host-order addresses with prefixes, and checks device
 * addresses against them and against each other. AdapterAddressesFrom builds the AdapterAddresses
 * that the checks and texts consult. FindConflicts counts equal addresses over the whole list in a
 * map before marking each record. ConflictTexts, ConflictNames, UnusableAddressSlips and the
 * in-use texts turn marks and addresses into the sentences and names the front ends show.
 */
#include "engine/Conflicts.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/Text.h"

namespace netvane {

namespace {

// Prefixes of 0 and 32 are answered here because shifting a 32-bit value by 32 is undefined in
// C++; for example, 24 gives ~(0x100 - 1) = 0xFFFFFF00.
std::uint32_t maskOf(int prefix) {
    if (prefix <= 0)
        return 0;
    if (prefix >= 32)
        return 0xFFFFFFFFu;
    return ~((1u << (32 - prefix)) - 1u);
}

bool parseAddress(const std::string& text, std::uint32_t& out) {
    in_addr a{};
    // inet_pton with AF_INET accepts only a dotted quad and returns 1 on success.
    if (inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    // Everything below masks and compares in host order.
    out = ntohl(a.s_addr);
    return true;
}

// "A.B.C.D/N" or "A.B.C.D" (then /32).
bool parseWithPrefix(const std::string& text, InterfaceAddress& out) {
    // Without a slash, find returns npos and substr takes the whole text.
    const std::size_t slash = text.find('/');
    if (!parseAddress(text.substr(0, slash), out.Address))
        return false;
    out.Prefix = 32;
    if (slash == std::string::npos)
        return true;
    const std::string digits = text.substr(slash + 1);
    // At most two digits keeps atoi from overflowing, and an empty or signed prefix such as "/" or
    // "/-1" is refused.
    if (digits.empty() || digits.size() > 2 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out.Prefix = std::atoi(digits.c_str());
    // Two digits can still exceed 32 (for example /33), which is refused here.
    return out.Prefix <= 32;
}

bool inSubnet(std::uint32_t address, const InterfaceAddress& own) {
    const std::uint32_t mask = maskOf(own.Prefix);
    return (address & mask) == (own.Address & mask);
}

}  // namespace

AdapterAddresses AdapterAddressesFrom(const std::string& interfaceName, const std::string& ipText,
                                      const std::vector<std::string>& ipv4WithPrefix) {
    AdapterAddresses adapter;
    adapter.Interface = interfaceName;
    std::vector<InterfaceAddress> listed;
    for (const std::string& text : ipv4WithPrefix) {
        InterfaceAddress a;
        if (parseWithPrefix(text, a))
            listed.push_back(a);
    }
    // The shown address keeps prefix 32 unless a listed entry with the same address supplies one.
    InterfaceAddress shown;
    if (parseAddress(ipText, shown.Address)) {
        for (const InterfaceAddress& a : listed) {
            if (a.Address == shown.Address) {
                shown.Prefix = a.Prefix;
                break;
            }
        }
        // Putting the shown address first makes it front(), whose subnet ConflictTexts names.
        adapter.Ipv4.push_back(shown);
    }
    for (const InterfaceAddress& a : listed) {
        // A listed entry equal to the shown address is skipped, so the shown address is not stored
        // twice.
        if (adapter.Ipv4.empty() || a.Address != adapter.Ipv4.front().Address)
            adapter.Ipv4.push_back(a);
    }
    return adapter;
}

bool IsAdapterAddress(std::uint32_t address, const AdapterAddresses& adapter) {
    for (const InterfaceAddress& own : adapter.Ipv4) {
        if (own.Address == address)
            return true;
    }
    return false;
}

bool OnAdapterSubnet(std::uint32_t address, const AdapterAddresses& adapter) {
    for (const InterfaceAddress& own : adapter.Ipv4) {
        if (inSubnet(address, own))
            return true;
    }
    return false;
}

std::vector<DeviceConflicts> FindConflicts(const DEVICE_INFO* devices, int count,
                                           const AdapterAddresses& adapter) {
    // A count of zero or less gives an empty result.
    std::vector<DeviceConflicts> marks(count > 0 ? static_cast<std::size_t>(count) : 0);
    std::map<std::uint32_t, int> users;
    for (int i = 0; i < count; ++i)
        ++users[PackIpv4(devices[i].IpAddress)];
    for (int i = 0; i < count; ++i) {
        const std::uint32_t address = PackIpv4(devices[i].IpAddress);
        DeviceConflicts& m = marks[static_cast<std::size_t>(i)];
        if (address != 0)
            m.SharedWith = users[address] - 1;
        // Without adapter addresses, only sharing is marked.
        if (!adapter.Ipv4.empty()) {
            m.HostAddress = IsAdapterAddress(address, adapter);
            m.OutsideSubnet = !OnAdapterSubnet(address, adapter);
        }
    }
    return marks;
}

int DevicesSharingAnAddress(const std::vector<DeviceConflicts>& conflicts) {
    int n = 0;
    for (const DeviceConflicts& c : conflicts)
        n += c.SharedWith > 0 ? 1 : 0;
    return n;
}

std::string HostAddressText(std::uint32_t address, const std::string& interfaceName) {
    return DottedQuad(address) + " is this computer's own address on " + interfaceName + ".";
}

std::vector<std::string> ConflictTexts(std::uint32_t address, const DeviceConflicts& conflicts,
                                       const AdapterAddresses& adapter) {
    std::vector<std::string> texts;
    const std::string dotted = DottedQuad(address);
    if (conflicts.SharedWith > 0)
        texts.push_back(dotted + " is also used by " + std::to_string(conflicts.SharedWith) +
                        (conflicts.SharedWith == 1 ? " other device" : " other devices") +
                        " in this list.");
    if (conflicts.HostAddress)
        texts.push_back(HostAddressText(address, adapter.Interface));
    if (conflicts.OutsideSubnet && !adapter.Ipv4.empty()) {
        const InterfaceAddress& own = adapter.Ipv4.front();
        texts.push_back(dotted + " is outside this adapter's subnet (" +
                        DottedQuad(own.Address & maskOf(own.Prefix)) + "/" +
                        std::to_string(own.Prefix) + "); its web page cannot be opened from here.");
    }
    return texts;
}

std::vector<std::string> ConflictNames(const DeviceConflicts& conflicts) {
    std::vector<std::string> names;
    if (conflicts.SharedWith > 0)
        names.push_back("shared-address");
    if (conflicts.HostAddress)
        names.push_back("host-address");
    if (conflicts.OutsideSubnet)
        names.push_back("outside-subnet");
    return names;
}

std::string SharedAddressesText(int devices) {
    // A count of 0 adds nothing to the status text.
    if (devices <= 0)
        return "";
    return " " + std::to_string(devices) + " devices share an address.";
}

std::vector<std::string> UnusableAddressSlips(std::uint32_t address,
                                              const AdapterAddresses& adapter) {
    std::vector<std::string> slips;
    const std::string dotted = DottedQuad(address);
    if (IsAdapterAddress(address, adapter))
        slips.push_back(HostAddressText(address, adapter.Interface));
    // These tests read the high bits: a first octet of 127 is loopback, and a top nibble of 1110
    // covers 224 to 239. At most one of these four slips is added, besides the host-address one.
    if ((address >> 24) == 127)
        slips.push_back(dotted + " is a loopback address: it never leaves the device.");
    else if ((address >> 28) == 0xE)
        slips.push_back(dotted + " is a multicast address: it names a group, not a device.");
    else if (address == 0)
        slips.push_back(dotted + " is the unspecified address: it names no device.");
    else if (address == 0xFFFFFFFFu)
        slips.push_back(dotted + " is the limited broadcast address: it names no device.");
    return slips;
}

bool NeedsNeighbourCheck(const DEVICE_INFO& device, const IP_SETTINGS& settings,
                         const AdapterAddresses& adapter) {
    const std::uint32_t address = PackIpv4(settings.IpAddress);
    // DHCP settings and an unchanged address are never checked, and neither is an address off the
    // adapter's subnets or the adapter's own.
    return settings.Ipv4Mode == IPV4_STATIC && address != PackIpv4(device.IpAddress) &&
           OnAdapterSubnet(address, adapter) && !IsAdapterAddress(address, adapter);
}

std::string AddressInUseText(std::uint32_t address, const std::string& macText) {
    return DottedQuad(address) + " is in use by another host (" + macText + ").";
}

std::string AddressInUseQuestion(std::uint32_t address, const std::uint8_t mac[6]) {
    char text[32];
    // The MAC is written in lower-case hex with hyphens, the same form MacCellText gives.
    std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return AddressInUseText(address, text) + " Send the settings anyway?";
}

}  // namespace netvane
