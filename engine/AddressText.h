// IPv4 and MAC addresses as people type them, for the command line and the simulator alike.
#pragma once

#include <cstdint>
#include <string>

namespace netvane {

// "A.B.C.D": exactly four decimal fields of 0-255, each without a leading zero, nothing before or
// after. Host order (first field in the most significant byte), or four bytes in the order they
// are stored and sent. On false, `out` is left as it was.
bool ParseIpv4(const std::string& text, std::uint32_t& hostOrder);
bool ParseIpv4(const std::string& text, std::uint8_t out[4]);

// Six pairs of hexadecimal digits in either case: "02:00:5e:00:00:01", "02-00-5E-00-00-01" (one
// separator throughout) or "02005e000001". On false, `out` is left as it was.
bool ParseMac(const std::string& text, std::uint8_t out[6]);

// "02:00:5e:00:00:01"
std::string MacText(const std::uint8_t mac[6]);

}  // namespace netvane
