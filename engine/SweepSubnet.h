// The /24 a sweep asks: what the user may type for it, and what the dialog offers first.
#pragma once

#include <cstdint>
#include <string>

namespace netvane {

// "A.B.C.0/24" or "A.B.C.0" (blanks around it allowed), each field a decimal 0..255 without
// leading zeros, naming a /24 whose hosts can be devices on the adapter's link: "" with the subnet
// in host order (last octet 0). Otherwise the message that says why not: kSweepSubnetRefused for
// a text of another form, or what the network is for networks in 0.0.0.0/8 ("this network"),
// 127.0.0.0/8 (loopback), 224.0.0.0/4 (multicast) and 240.0.0.0/4 (reserved, with the broadcast
// address).
std::string ReadSweepSubnet(const std::string& text, std::uint32_t& subnet);

// ReadSweepSubnet(text, subnet) is "".
bool ParseSweepSubnet(const std::string& text, std::uint32_t& subnet);

// "A.B.C.0/24" for the /24 that holds the dotted address `address`; "" when it is no address.
std::string SweepSubnetOf(const std::string& address);

// What the sweep dialog says when ParseSweepSubnet refuses a text.
extern const char* const kSweepSubnetRefused;

}  // namespace netvane
