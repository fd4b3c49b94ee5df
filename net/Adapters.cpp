// The adapter list: which interfaces the tool may send from, and their combo-box texts.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "net/Host.h"

namespace netvane {

namespace {

// The installed source lives in a function-local static, created on first use. An empty
// std::function here means EnumerateAdapters falls back to systemAdapters.
AdapterSource& adapterSource() {
    static AdapterSource source;
    return source;
}

// getifaddrs names an IPv4 address by its label ("eth0:1"); the interface is the part
// before the colon.
std::string interfaceOf(const char* label) {
    // A null label becomes an empty name, and that name still gets a record of its own.
    std::string name = label != nullptr ? label : "";
    const auto colon = name.find(':');
    if (colon != std::string::npos)
        name.erase(colon);
    return name;
}

// Pairs each record with its interface index so the list can be sorted after collection. The index
// is ~0u when if_nametoindex no longer knows the name.
struct Indexed {
    unsigned index;
    AdapterRecord record;
};

// getifaddrs gives one entry per address, so one interface shows up several times (eth0 as
// AF_PACKET, eth0 as AF_INET, eth0:1 as AF_INET). entryFor merges these by name with a linear
// search. `out` is cleared only after the whole list has been collected.
AdapterEnumResult systemAdapters(std::vector<AdapterRecord>& out) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        // errno is read straight after the failing call, before anything else can change it.
        return errno == ENOMEM ? AdapterEnumResult::OutOfMemory : AdapterEnumResult::Failed;
    }
    AdapterEnumResult result = AdapterEnumResult::Ok;
    try {
        std::vector<Indexed> found;
        // The returned reference points into `found`, so a later push_back may invalidate it. Each
        // loop pass calls entryFor once and uses the reference only within that pass.
        auto entryFor = [&found](const std::string& name) -> AdapterRecord& {
            for (Indexed& i : found) {
                if (i.record.name == name)
                    return i.record;
            }
            const unsigned index = if_nametoindex(name.c_str());
            // An interface that vanished meanwhile has no index: keep it, last.
            found.push_back({index != 0 ? index : ~0u, {}});
            found.back().record.name = name;
            return found.back().record;
        };
        for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
            if (a->ifa_name == nullptr)
                continue;
            // The record is created before the address check, so an interface whose entries carry
            // no address still appears, with empty ipText and a zero MAC. usable() drops it later.
            AdapterRecord& rec = entryFor(interfaceOf(a->ifa_name));
            if (a->ifa_addr == nullptr)
                continue;
            if (a->ifa_addr->sa_family == AF_PACKET) {
                const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
                // Copies at most six bytes of the hardware address; a shorter address leaves the
                // rest zero.
                const std::size_t n = std::min<std::size_t>(ll->sll_halen, sizeof rec.mac);
                std::memcpy(rec.mac, ll->sll_addr, n);
            } else if (a->ifa_addr->sa_family == AF_INET) {
                const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
                char text[INET_ADDRSTRLEN] = {};
                if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) {
                    // Only the first IPv4 address seen becomes ipText, while every address is
                    // appended to ipv4.
                    if (rec.ipText.empty())
                        rec.ipText = text;
                    int prefix = 0;
                    if (a->ifa_netmask != nullptr) {
                        const auto* m = reinterpret_cast<const sockaddr_in*>(a->ifa_netmask);
                        prefix = __builtin_popcount(m->sin_addr.s_addr);
                    }
                    rec.ipv4.push_back(std::string(text) + "/" + std::to_string(prefix));
                }
            }
        }
        // stable_sort keeps getifaddrs order among equal indices, such as several vanished
        // interfaces that all sort last at ~0u.
        std::stable_sort(found.begin(), found.end(),
                         [](const Indexed& l, const Indexed& r) { return l.index < r.index; });
        out.clear();
        for (Indexed& i : found)
            out.push_back(std::move(i.record));
    } catch (const std::bad_alloc&) {
        result = AdapterEnumResult::OutOfMemory;
    }
    // Reached after success and after bad_alloc alike, so the list is freed on both paths.
    freeifaddrs(list);
    return result;
}

// A loopback interface, for example, has an address but an all-zero MAC, so it is not usable.
bool usable(const AdapterRecord& a) {
    if (a.ipText.empty() || a.ipText == "0.0.0.0")
        return false;
    for (std::uint8_t b : a.mac) {
        if (b != 0)
            return true;
    }
    return false;
}

}  // namespace

// Moving in an empty function restores the system enumeration.
void SetAdapterSource(AdapterSource source) {
    adapterSource() = std::move(source);
}

AdapterEnumResult EnumerateAdapters(std::vector<AdapterRecord>& out) {
    const AdapterSource& source = adapterSource();
    return source ? source(out) : systemAdapters(out);
}

// The fixed text and MAC take 30 characters, so any ipText shorter than ADAPTER_ADDRESS_CHARS
// fits. snprintf truncates anything longer instead of overrunning.
std::string FormatAdapterItem(const std::uint8_t mac[6], const std::string& ipText) {
    char text[64 + ADAPTER_ADDRESS_CHARS];
    std::snprintf(text, sizeof text, "MAC: %02x-%02x-%02x-%02x-%02x-%02x,   IP: %s", mac[0], mac[1],
                  mac[2], mac[3], mac[4], mac[5], ipText.c_str());
    return text;
}

// Cleared first, so `listed` is empty whenever the result is not Ok.
AdapterEnumResult ListAdapters(std::vector<AdapterRecord>& listed) {
    listed.clear();
    try {
        std::vector<AdapterRecord> adapters;
        const AdapterEnumResult result = EnumerateAdapters(adapters);
        if (result != AdapterEnumResult::Ok)
            return result;
        for (AdapterRecord& a : adapters) {
            // A dotted IPv4 text has at most 15 characters; anything longer is no address.
            if (!usable(a) || a.ipText.size() >= ADAPTER_ADDRESS_CHARS)
                continue;
            listed.push_back(std::move(a));
            // Interfaces after the MAX_ADAPTERS-th, in index order, are not listed.
            if (listed.size() == static_cast<std::size_t>(MAX_ADAPTERS))
                break;
        }
    } catch (const std::bad_alloc&) {
        listed.clear();
        return AdapterEnumResult::OutOfMemory;
    }
    return AdapterEnumResult::Ok;
}

// The result code is dropped; on Failed or OutOfMemory the vector is empty because ListAdapters
// cleared it.
std::vector<AdapterRecord> ListedAdapters() {
    std::vector<AdapterRecord> listed;
    ListAdapters(listed);
    return listed;
}

}  // namespace netvane
