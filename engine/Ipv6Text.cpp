#include "engine/Ipv6Text.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

#include "engine/Text.h"

namespace netvane {

bool ParseIpv6Text(const std::string& utf8Text, std::uint8_t out[16]) {
    std::string text;
    if (!Utf8ToLatin1(utf8Text, text) || text.size() >= 128)
        return false;
    if (text.find('\0') != std::string::npos)
        return false;
    // A scoped address ("fe80::1%eth0") names an interface of this host, which means nothing
    // to the device: the zone is dropped, but it must not be empty.
    const std::size_t zone = text.find('%');
    if (zone != std::string::npos) {
        if (zone + 1 == text.size())
            return false;
        text.resize(zone);
    }
    // Numeric form only: a name typed here must never start a lookup from the window's thread.
    in6_addr addr{};
    if (inet_pton(AF_INET6, text.c_str(), &addr) != 1)
        return false;
    std::memcpy(out, &addr, 16);
    return true;
}

bool Ipv6ToText(const std::uint8_t address[16], std::string& out) {
    in6_addr addr{};
    std::memcpy(&addr, address, 16);
    char buffer[INET6_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET6, &addr, buffer, sizeof buffer) == nullptr)
        return false;
    out = buffer;
    return true;
}

}  // namespace netvane
