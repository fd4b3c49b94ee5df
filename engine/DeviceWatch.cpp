/*
 * Turns repeated discovery rounds into appeared, changed and left events. ChangedFields renders
 * both records as the same fixed list of named texts and compares them position by position.
 * DeviceWatch::round keys each record by adapter and MAC text and stamps it with the round's
 * number. It then adds a miss to every followed device not stamped this round, and drops the
 * device once its misses reach the threshold; each call counts as one round.
 */
#include "engine/DeviceWatch.h"

#include <cstring>

#include "engine/AddressText.h"
#include "engine/DeviceText.h"
#include "engine/Ipv6Text.h"
#include "engine/Text.h"

namespace netvane {

namespace {

std::string ipv6(const std::uint8_t a[16]) {
    std::string text;
    return Ipv6ToText(a, text) ? text : "";
}

std::string kindText(const DEVICE_INFO& d) {
    return d.Kind == KIND_B4 ? "B4" : d.Kind == KIND_A ? "A" : "B6";
}

const char* yesNo(bool b) {
    return b ? "yes" : "no";
}

}  // namespace

std::vector<std::pair<std::string, std::string>> WatchedFields(const DEVICE_INFO& d) {
    // Only B4 records lack the extended fields, and the IPv6 fields also need FLAG_IPV6, so for B4
    // they stay empty whatever its flags hold.
    const bool extended = d.Kind != KIND_B4;
    const bool v6 = extended && (d.Flags & FLAG_IPV6) != 0;
    // Entries are emptied but never left out, so every record gives the same 18 entries in the
    // same order; ChangedFields relies on this when it indexes both lists in step.
    std::vector<std::pair<std::string, std::string>> f = {
        {"name", extended ? NameCellText(d) : ""},
        {"model", ModelCellText(d)},
        {"ip", DottedQuad(d.IpAddress)},
        {"mask", DottedQuad(d.SubnetMask)},
        {"gateway", DottedQuad(d.Gateway)},
        {"dhcp", yesNo(d.DhcpEnabled != 0)},
        {"auto", d.Kind == KIND_A ? "" : yesNo(d.AutoMode == (AUTO_ON | AUTO_OFFERED))},
        {"locked", yesNo(d.Locked != 0)},
        {"dns_auto", extended ? yesNo((d.Flags & FLAG_IPV4_DNS_AUTO) != 0) : ""},
        {"dns1", extended ? DottedQuad(d.Dns1) : ""},
        {"dns2", extended ? DottedQuad(d.Dns2) : ""},
        {"ipv6", v6 ? ipv6(d.Ipv6Address) : ""},
        {"ipv6_prefix", v6 ? std::to_string(d.Ipv6PrefixLength) : ""},
        {"ipv6_gateway", v6 ? ipv6(d.Ipv6Gateway) : ""},
        {"ipv6_dhcp", v6 ? yesNo((d.Flags & FLAG_IPV6_DHCP) != 0) : ""},
        {"ipv6_dns_auto", v6 ? yesNo((d.Flags & FLAG_IPV6_DNS_AUTO) != 0) : ""},
        {"ipv6_dns1", v6 ? ipv6(d.Ipv6Dns1) : ""},
        {"ipv6_dns2", v6 ? ipv6(d.Ipv6Dns2) : ""},
    };
    return f;
}

std::vector<FieldChange> ChangedFields(const DEVICE_INFO& before, const DEVICE_INFO& after) {
    // Byte-identical records cannot differ in any field, so rendering is skipped; records
    // differing only in bytes no field shows reach the loop and give no changes.
    if (std::memcmp(&before, &after, sizeof before) == 0)
        return {};
    const auto a = WatchedFields(before);
    const auto b = WatchedFields(after);
    std::vector<FieldChange> changes;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].second != b[i].second)
            changes.push_back({a[i].first, a[i].second, b[i].second});
    }
    // The kind is not a watched field; its change goes first, ahead of fields the new kind filled
    // or emptied, e.g. name "" becoming the name's text.
    if (before.Kind != after.Kind)
        changes.insert(changes.begin(), {"kind", kindText(before), kindText(after)});
    return changes;
}

const char* WatchEventName(WatchEvent::Kind kind) {
    switch (kind) {
        case WatchEvent::Appeared:
            return "appeared";
        case WatchEvent::Changed:
            return "changed";
        default:
            return "left";
    }
}

DeviceWatch::DeviceWatch(int missedRounds) : m_missedRounds(missedRounds < 1 ? 1 : missedRounds) {}

std::vector<WatchEvent> DeviceWatch::round(const std::vector<SeenDevice>& seen) {
    ++m_round;
    std::vector<WatchEvent> events;
    for (const SeenDevice& s : seen) {
        // Keying by adapter and MAC means one MAC on two adapters is followed twice, and a new IP
        // on the same MAC is a change, not a leave and an appear.
        const Key key{s.Adapter, MacText(s.Device.Mac)};
        auto it = m_devices.find(key);
        if (it == m_devices.end()) {
            m_devices.emplace(key, Followed{s.Device, 0, m_round});
            events.push_back({WatchEvent::Appeared, s.Adapter, s.Device, {}});
            continue;
        }
        Followed& f = it->second;
        if (f.Round == m_round)
            continue;  // a second record of the same MAC in this round
        f.Round = m_round;
        f.Missed = 0;
        auto changes = ChangedFields(f.Device, s.Device);
        f.Device = s.Device;
        if (!changes.empty())
            events.push_back({WatchEvent::Changed, s.Adapter, s.Device, std::move(changes)});
    }
    for (auto it = m_devices.begin(); it != m_devices.end();) {
        Followed& f = it->second;
        // Only unseen entries gain a miss, since seen ones were reset above. With the default 3, a
        // device absent in rounds 5, 6 and 7 leaves in round 7.
        if (f.Round != m_round && ++f.Missed >= m_missedRounds) {
            events.push_back({WatchEvent::Left, it->first.first, f.Device, {}});
            it = m_devices.erase(it);
        } else {
            ++it;
        }
    }
    return events;
}

}  // namespace netvane
