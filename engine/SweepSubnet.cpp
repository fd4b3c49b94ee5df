/*
 * Turns typed text into a /24 network to sweep. It refuses malformed text, a nonzero last octet,
 * and first octets whose ranges hold no devices. Each message names the network as a dotted /24.
 * ParseSweepSubnet reduces the result to yes or no, and SweepSubnetOf proposes the /24 around a
 * known address.
 */
#include "engine/SweepSubnet.h"

#include <cctype>

#include "engine/AddressText.h"
#include "engine/Text.h"

namespace netvane {

const char* const kSweepSubnetRefused =
    "Enter the subnet to sweep as A.B.C.0/24 or A.B.C.0, for example 192.168.1.0/24.";

std::string ReadSweepSubnet(const std::string& text, std::uint32_t& subnet) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    std::string s = text.substr(begin, end - begin);
    const std::string suffix = "/24";
    // The suffix is removed only when something stands before it, so a bare "/24" stays as it is
    // and fails ParseIpv4.
    if (s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0)
        s.resize(s.size() - suffix.size());
    std::uint32_t address = 0;
    if (!ParseIpv4(s, address) || (address & 0xFF) != 0)
        return kSweepSubnetRefused;
    const std::string name = DottedQuad(address) + "/24";
    const std::uint32_t first = address >> 24;
    if (first == 0)
        return name +
               " lies in 0.0.0.0/8, which stands for \"this network\": no device has an "
               "address there.";
    if (first == 127)
        return name + " is a loopback network: its addresses never leave this computer.";
    if (first >= 224 && first <= 239)
        return name + " is a multicast network: its addresses name groups, not devices.";
    if (first >= 240)
        return name +
               " lies in the reserved range 240.0.0.0/4, which holds the broadcast address " +
               "255.255.255.255: no device has an address there.";
    // The subnet is written only on success; on any refusal the caller's value stays as it was.
    subnet = address;
    return "";
}

bool ParseSweepSubnet(const std::string& text, std::uint32_t& subnet) {
    return ReadSweepSubnet(text, subnet).empty();
}

std::string SweepSubnetOf(const std::string& address) {
    std::uint32_t a = 0;
    if (!ParseIpv4(address, a))
        return "";
    return DottedQuad(a & 0xFFFFFF00u) + "/24";
}

}  // namespace netvane
