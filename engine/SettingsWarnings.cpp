#include "engine/SettingsWarnings.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "engine/Text.h"

namespace netvane {

namespace {

constexpr char ANYWAY[] = " Send the settings anyway?";

// A mask is contiguous when its one bits all stand before its zero bits.
bool contiguous(std::uint32_t mask) {
    const std::uint32_t hostBits = ~mask;
    return (hostBits & (hostBits + 1)) == 0;
}

// Static IPv6 is what the run reads for a device that carries IPv6 when DHCP is not chosen.
bool readsStaticIpv6(const DEVICE_INFO& target, const IP_SETTINGS& settings) {
    return target.Kind != KIND_B4 && (target.Flags & FLAG_IPV6) != 0 &&
           (settings.ConfigFlags & CFG_IPV6_DHCP) == 0;
}

}  // namespace

std::vector<std::string> SettingsSlips(const DEVICE_INFO& target, const IP_SETTINGS& settings,
                                       const std::string& ipv6PrefixText,
                                       const std::vector<ListedDevice>& listed,
                                       const AdapterAddresses& adapter) {
    std::vector<std::string> warnings;
    if (settings.Ipv4Mode == IPV4_STATIC) {
        const std::uint32_t address = PackIpv4(settings.IpAddress);
        const std::uint32_t mask = PackIpv4(settings.SubnetMask);
        const std::uint32_t gateway = PackIpv4(settings.Gateway);

        for (const ListedDevice& other : listed) {
            if (std::memcmp(other.Mac, target.Mac, 6) == 0)
                continue;  // the device itself, also when it is listed under another address
            if (PackIpv4(other.IpAddress) == address) {
                warnings.push_back(other.Label + " already uses " + DottedQuad(address) + ".");
                break;
            }
        }

        // A /31 or /32 has no network or broadcast address; a broken mask is asked about below.
        if (contiguous(mask) && (~mask) > 1) {
            const char* which = nullptr;
            if ((address & ~mask) == 0)
                which = "network";
            else if ((address & ~mask) == ~mask)
                which = "broadcast";
            if (which != nullptr)
                warnings.push_back(DottedQuad(address) + " is the " + which +
                                   " address of its subnet.");
        }

        if (!contiguous(mask))
            warnings.push_back(DottedQuad(mask) + " is not a valid subnet mask.");

        if (gateway != 0 && (gateway & mask) != (address & mask))
            warnings.push_back("The gateway " + DottedQuad(gateway) + " is not in the subnet of " +
                               DottedQuad(address) + ".");
    }

    if (readsStaticIpv6(target, settings)) {
        // The run reads the prefix as an unsigned number after leading blanks; no digit there
        // sends 0.
        std::size_t i = ipv6PrefixText.find_first_not_of(" \t");
        if (i == std::string::npos)
            warnings.push_back("The IPv6 prefix length is empty; it would be sent as 0.");
        else if (!std::isdigit(static_cast<unsigned char>(ipv6PrefixText[i])))
            warnings.push_back("The IPv6 prefix length is not a number; it would be sent as 0.");
    }

    if (settings.Ipv4Mode == IPV4_STATIC) {
        for (std::string& slip : UnusableAddressSlips(PackIpv4(settings.IpAddress), adapter))
            warnings.push_back(std::move(slip));
    }
    return warnings;
}

std::vector<std::string> SettingsWarnings(const DEVICE_INFO& target, const IP_SETTINGS& settings,
                                          const std::string& ipv6PrefixText,
                                          const std::vector<ListedDevice>& listed,
                                          const AdapterAddresses& adapter) {
    std::vector<std::string> questions =
        SettingsSlips(target, settings, ipv6PrefixText, listed, adapter);
    for (std::string& q : questions)
        q += ANYWAY;
    return questions;
}

}  // namespace netvane
