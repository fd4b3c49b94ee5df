// What the host offers: the operating-system test, the IPv6 probe and the adapter list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace netvane {

// True on a system that offers the full feature set, which every Linux kernel does: false only
// when the kernel cannot be asked for its release at all. Queried on every call.
bool HostHasFullFunction();
// Replaces the source of the kernel release text ("6.1.0-13-amd64"); nullptr restores
// uname(). The source returns false when the query fails. Tests only.
void SetOsReleaseSource(std::function<bool(std::string&)> source);

// True when the IPv6 unspecified address "::" resolves (getaddrinfo, numeric).
bool ProbeIPv6();
void SetIpv6ProbeOverride(int result);  // -1: real probe; 0: fails; 1: succeeds. Tests only.

constexpr int MAX_ADAPTERS = 5;
constexpr int ADAPTER_ADDRESS_CHARS = 32;

// One interface as the host reports it, in interface-index order.
struct AdapterRecord {
    std::string name;               // interface name, e.g. "eth0"
    std::uint8_t mac[6] = {};       // first six bytes of the hardware address (zero when none)
    std::string ipText;             // first IPv4 address as dotted text, "" when none
    std::vector<std::string> ipv4;  // every IPv4 address with its prefix ("10.42.0.1/24")
};

enum class AdapterEnumResult { Ok, Failed, OutOfMemory };

// Where the adapters come from: the system (getifaddrs) unless a test installs its own.
using AdapterSource = std::function<AdapterEnumResult(std::vector<AdapterRecord>&)>;
void SetAdapterSource(AdapterSource source);  // empty function restores the system source
AdapterEnumResult EnumerateAdapters(std::vector<AdapterRecord>& out);

// "MAC: %02x-%02x-%02x-%02x-%02x-%02x,   IP: %s"
std::string FormatAdapterItem(const std::uint8_t mac[6], const std::string& ipText);

// The adapters the window lists, in interface-index order: those with an IPv4 address and a
// MAC that is not all zero, at most MAX_ADAPTERS. OutOfMemory (and nothing listed) when memory
// for the list could not be obtained; Failed when the host could not be asked.
AdapterEnumResult ListAdapters(std::vector<AdapterRecord>& listed);
// The same list; empty when the host could not be asked.
std::vector<AdapterRecord> ListedAdapters();

}  // namespace netvane
