// What the host offers: the operating-system test, the IPv6 probe and the adapter list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace netvane {

// TRUE on a system that offers the full feature set, which every Linux kernel does: FALSE only
// when the kernel cannot be asked for its release at all. Queried on every call.
BOOL IsXPOrLater();
// Replaces the source of the kernel release text ("6.1.0-13-amd64"); nullptr restores
// uname(). The source returns false when the query fails. Tests only.
void SetOsReleaseSource(std::function<bool(std::string&)> source);

// TRUE when the IPv6 unspecified address "::" resolves (getaddrinfo, numeric).
BOOL ProbeIPv6();
void SetIpv6ProbeOverride(int result);  // -1: real probe; 0: fails; 1: succeeds. Tests only.

constexpr int MAX_ADAPTERS = 5;
constexpr int ADAPTER_ADDRESS_CHARS = 32;

// Listed adapters: entry i is the dotted IPv4 address of adapter combo item i.
extern char g_AdapterAddress[MAX_ADAPTERS][ADAPTER_ADDRESS_CHARS];
extern int g_nAdapterCount;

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

// Fills g_AdapterAddress and appends one combo item per listed adapter through `appendItem`,
// skipping adapters without an address or with an all-zero MAC, at most MAX_ADAPTERS.
// Returns false only when memory for the list could not be obtained.
bool LoadAdapterList(const std::function<void(const std::string&)>& appendItem);

// The adapters that LoadAdapterList lists, in its order, with their interface names.
std::vector<AdapterRecord> ListedAdapters();

// Name of the interface whose first IPv4 address is `ipText` ("" when none has it).
std::string InterfaceForAddress(const std::string& ipText);

// The interface whose first IPv4 address is `ipText`: its name and every IPv4 address it has
// (with prefix; the first address alone when the source gives no list). Empty when none.
struct AdapterDetails {
    std::string name;
    std::vector<std::string> addresses;
};
AdapterDetails AdapterDetailsForAddress(const std::string& ipText);

}  // namespace netvane
