// The host's side of "why was nothing found": link, address, reverse-path filter, firewall.
#pragma once

#include <string>
#include <vector>

namespace netvane::cli {

struct LinkState {
    bool Exists = false;
    bool Up = false;       // administratively up (IFF_UP)
    bool Carrier = false;  // the link is running (it has a carrier)
};
// From the interface flags of the caller's network namespace.
LinkState ReadLinkState(const std::string& interfaceName);

// The value that applies on the interface: the larger of "all" and the interface's own; -1 when
// it cannot be read.
int ReadRpFilter(const std::string& interfaceName, const std::string& procRoot = "/proc");

struct FirewallReport {
    bool Readable = false;
    std::string Why;                 // when not readable
    std::vector<std::string> Drops;  // rules and policies that drop incoming datagrams
};
// Reads `nft -j list ruleset` output (as JSON text) and lists what drops or rejects incoming
// traffic: rules with a drop or reject verdict and chains with a drop policy, in input and
// prerouting hooks. Names in the ruleset are shown with their control characters escaped.
FirewallReport ReadFirewallJson(const std::string& json);
// Runs nft; not readable when nft is missing or not permitted.
FirewallReport ReadFirewall();

}  // namespace netvane::cli
