// The /24 a sweep asks: what the user may type for it, and what the dialog offers first.
#pragma once

#include <cstdint>
#include <string>

namespace netvane {

// "A.B.C.0/24" or "A.B.C.0" (blanks around it allowed), each field a decimal 0..255 without
// leading zeros, A.B.C not 0.0.0: true with the subnet in host order (last octet 0).
bool ParseSweepSubnet(const std::string& text, std::uint32_t& subnet);

// "A.B.C.0/24" for the /24 that holds the dotted address `address`; "" when it is no address.
std::string SweepSubnetOf(const std::string& address);

// What the sweep dialog says when ParseSweepSubnet refuses a text.
extern const char* const kSweepSubnetRefused;

}  // namespace netvane
