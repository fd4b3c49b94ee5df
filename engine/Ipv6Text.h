// IPv6 addresses as text: parsing what the user typed, and the text shown for 16 bytes.
#pragma once

#include <cstdint>
#include <string>

namespace netvane {

// Accepts only the numeric IPv6 text form (no name lookup ever starts). Returns true with the
// 16 bytes in network order. A zone ("fe80::1%eth0") is accepted and dropped. IPv4 text, names,
// and text with characters above 0xFF fail.
bool ParseIpv6Text(const std::string& utf8Text, std::uint8_t out[16]);

// The standard text form of 16 bytes (e.g. "fe80::1"); false when it cannot be produced.
bool Ipv6ToText(const std::uint8_t address[16], std::string& out);

}  // namespace netvane
