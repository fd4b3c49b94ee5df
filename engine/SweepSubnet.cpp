#include "engine/SweepSubnet.h"

#include <cctype>

namespace netvane {

const char* const kSweepSubnetRefused =
    "Enter the subnet to sweep as A.B.C.0/24 or A.B.C.0, for example 192.168.1.0/24.";

namespace {

// Reads a decimal field of 1 to 3 digits, 0..255, without leading zeros.
bool readOctet(const std::string& s, std::size_t& at, std::uint32_t& value) {
    const std::size_t start = at;
    value = 0;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) && at - start < 3)
        value = value * 10 + static_cast<std::uint32_t>(s[at++] - '0');
    const std::size_t digits = at - start;
    if (digits == 0 || value > 255 || (digits > 1 && s[start] == '0'))
        return false;
    return at == s.size() || !std::isdigit(static_cast<unsigned char>(s[at]));
}

bool readAddress(const std::string& s, std::size_t& at, std::uint32_t& address) {
    address = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at >= s.size() || s[at] != '.')
                return false;
            ++at;
        }
        std::uint32_t octet = 0;
        if (!readOctet(s, at, octet))
            return false;
        address = (address << 8) | octet;
    }
    return true;
}

std::string dotted(std::uint32_t a) {
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
           std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF);
}

}  // namespace

std::string ReadSweepSubnet(const std::string& text, std::uint32_t& subnet) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    const std::string s = text.substr(begin, end - begin);
    std::size_t at = 0;
    std::uint32_t address = 0;
    if (!readAddress(s, at, address))
        return kSweepSubnetRefused;
    if (at != s.size() && s.compare(at, std::string::npos, "/24") != 0)
        return kSweepSubnetRefused;
    if ((address & 0xFF) != 0)
        return kSweepSubnetRefused;
    const std::string name = dotted(address) + "/24";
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
    subnet = address;
    return "";
}

bool ParseSweepSubnet(const std::string& text, std::uint32_t& subnet) {
    return ReadSweepSubnet(text, subnet).empty();
}

std::string SweepSubnetOf(const std::string& address) {
    std::size_t at = 0;
    std::uint32_t a = 0;
    if (!readAddress(address, at, a) || at != address.size())
        return "";
    return dotted(a & 0xFFFFFF00u) + "/24";
}

}  // namespace netvane
