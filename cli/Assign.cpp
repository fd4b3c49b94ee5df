/*
 * Turns the assign command's arguments into an AssignRequest, resolves its address pool, picks the
 * devices it covers and builds one static-address plan row per device. readAssignRequest checks
 * the text and returns the first problem as a message, "" when there is none. poolFor then fills
 * PoolSettings, with the mask from --mask or from the adapter's first IPv4 address. chooseDevices
 * selects by MACs, by shared address or by model pattern, and poolRow writes each row's request.
 * An absent gateway or DNS server travels as 0 in the pool and becomes an empty optional in the
 * row.
 */
#include "cli/Assign.h"

#include <fnmatch.h>

#include <cstring>

#include "cli/CommandSupport.h"
#include "engine/DeviceText.h"
#include "engine/Text.h"

namespace netvane::cli {

namespace {

// Counts leading one bits from the top: 0xFFFFFF00 gives 24, and 0 gives 0. A non-contiguous mask
// such as 0xFF00FF00 counts only its first 8 ones, so maskOf(prefixOf(m)) != m exposes it.
int prefixOf(std::uint32_t mask) {
    int n = 0;
    while (n < 32 && (mask & (0x80000000u >> n)) != 0)
        ++n;
    return n;
}

std::uint32_t maskOf(int prefix) {
    // The ends are special-cased because shifting a 32-bit 1u by 32 is undefined. For example, 24
    // gives ~0xFF = 0xFFFFFF00.
    return prefix <= 0 ? 0 : prefix >= 32 ? 0xFFFFFFFFu : ~((1u << (32 - prefix)) - 1u);
}

std::string subnetText(std::uint32_t address, std::uint32_t mask) {
    return DottedQuad(address & mask) + "/" + std::to_string(prefixOf(mask));
}

}  // namespace

QList<QCommandLineOption> assignOptions() {
    return {
        {"mask", "Subnet mask of the new addresses (default: the adapter's).", "M"},
        {"gateway", "Default gateway of every device (default: none).", "G"},
        {"dns",
         "IPv4 DNS servers of every device, the alternate one after a comma (default: each "
         "device keeps its own).",
         "A[,B]"},
        {"only-shared", "Only the devices whose address another listed device has too."},
        {"model", "Only the devices whose model matches PATTERN (*, ?, [...]; any case).",
         "PATTERN"},
        {"plan-only", "Print the plan as a plan for apply (CSV); send no configuration."},
    };
}

std::string readAssignRequest(const QCommandLineParser& p, const QStringList& positional,
                              AssignRequest& r) {
    if (positional.isEmpty())
        return "assign: give the first address of the pool";
    const std::string first = utf8(positional.front());
    if (!ParseIpv4(first, r.First))
        return "assign: '" + first + "' is not an IPv4 address";
    if (r.First == 0 || (r.First >> 24) == 127 || (r.First >> 28) >= 14)
        return "assign: " + first + " is no address for a device";
    auto address = [&](const QString& text, std::optional<std::uint32_t>& out,
                       const char* option) -> std::string {
        std::uint32_t a = 0;
        if (!ParseIpv4(utf8(text), a))
            return std::string("--") + option + ": '" + utf8(text) + "' is not an IPv4 address";
        out = a;
        return "";
    };
    if (p.isSet("mask")) {
        if (std::string e = address(p.value("mask"), r.Mask, "mask"); !e.empty())
            return e;
        // A zero mask, or one whose ones are not contiguous, fails the round trip through prefixOf
        // and maskOf.
        if (*r.Mask == 0 || maskOf(prefixOf(*r.Mask)) != *r.Mask)
            return "--mask: '" + utf8(p.value("mask")) + "' is not a subnet mask";
        const std::uint32_t network = r.First & *r.Mask;
        if (prefixOf(*r.Mask) <= 30 && (r.First == network || r.First == (network | ~*r.Mask)))
            return "assign: " + first + " is the " +
                   (r.First == network ? "network" : "broadcast") + " address of " +
                   subnetText(r.First, *r.Mask);
    }
    if (p.isSet("gateway")) {
        if (std::string e = address(p.value("gateway"), r.Gateway, "gateway"); !e.empty())
            return e;
    }
    if (p.isSet("dns")) {
        // Repeated --dns options add up and each may hold a comma list, so --dns A --dns B equals
        // --dns A,B. More than two servers in total is refused.
        QStringList servers;
        for (const QString& v : p.values("dns"))
            servers.append(v.split(','));
        if (servers.size() > 2)
            return "assign: at most two DNS servers (--dns A,B)";
        r.Dns = true;
        for (int i = 0; i < servers.size(); ++i) {
            if (std::string e = address(servers[i], i == 0 ? r.Dns1 : r.Dns2, "dns"); !e.empty())
                return e;
        }
    }
    const int selections = (p.isSet("only-shared") ? 1 : 0) + (p.isSet("model") ? 1 : 0) +
                           (positional.size() > 1 ? 1 : 0);
    if (selections > 1)
        return "assign: choose the devices by one of --only-shared, --model or MACs";
    if (p.isSet("only-shared"))
        r.Select = AssignRequest::Selection::Shared;
    if (p.isSet("model")) {
        r.Select = AssignRequest::Selection::Model;
        r.ModelPattern = utf8(p.value("model"));
    }
    // Each MAC after the pool address sets the selection to Macs. A MAC given twice is refused.
    for (int i = 1; i < positional.size(); ++i) {
        r.Select = AssignRequest::Selection::Macs;
        std::array<std::uint8_t, 6> mac{};
        if (!ParseMac(utf8(positional[i]), mac.data()))
            return "assign: '" + utf8(positional[i]) + "' is not a MAC address";
        for (const auto& m : r.Macs) {
            if (m == mac)
                return "assign: " + MacText(mac.data()) + " is given twice";
        }
        r.Macs.push_back(mac);
    }
    r.PlanOnly = p.isSet("plan-only");
    // Options that concern sending are refused together with --plan-only, which only prints.
    if (r.PlanOnly && (p.isSet("json") || p.isSet("dry-run") || p.isSet("restart-wait")))
        return "assign: --plan-only sends nothing: it goes without --json, --dry-run and "
               "--restart-wait";
    return "";
}

std::string poolFor(const AssignRequest& r, const AdapterAddresses& adapter, PoolSettings& pool) {
    pool = PoolSettings{};
    pool.First = r.First;
    if (r.Mask) {
        pool.Mask = *r.Mask;
    } else {
        if (adapter.Ipv4.empty())
            return "assign: the adapter has no IPv4 address; --mask gives the subnet";
        const InterfaceAddress& own = adapter.Ipv4.front();
        pool.Mask = maskOf(own.Prefix);
        if ((r.First & pool.Mask) != (own.Address & pool.Mask))
            return "assign: " + DottedQuad(r.First) + " is outside the subnet of " +
                   adapter.Interface + " (" + subnetText(own.Address, pool.Mask) +
                   "); --mask gives the subnet of the new addresses";
        const std::uint32_t network = r.First & pool.Mask;
        if (own.Prefix <= 30 && (r.First == network || r.First == (network | ~pool.Mask)))
            return "assign: " + DottedQuad(r.First) + " is the " +
                   (r.First == network ? "network" : "broadcast") + " address of " +
                   subnetText(r.First, pool.Mask);
    }
    // An option that was not given becomes 0 here, which poolRow turns back into none.
    pool.Gateway = r.Gateway.value_or(0);
    pool.Dns1 = r.Dns1.value_or(0);
    pool.Dns2 = r.Dns2.value_or(0);
    return "";
}

bool ModelMatches(const std::string& pattern, const std::string& model) {
    // FNM_CASEFOLD makes the match ignore case; fnmatch returns 0 on a match.
    return ::fnmatch(pattern.c_str(), model.c_str(), FNM_CASEFOLD) == 0;
}

std::vector<int> chooseDevices(const std::vector<DEVICE_INFO>& devices, const AssignRequest& r,
                               const AdapterAddresses& adapter, std::vector<std::string>& missing) {
    std::vector<int> chosen;
    const int count = static_cast<int>(devices.size());
    // Rows follow the order of the MACs in the request, each taking the first device with that
    // MAC. A MAC that matches no device goes to missing as text.
    if (r.Select == AssignRequest::Selection::Macs) {
        for (const auto& mac : r.Macs) {
            int found = -1;
            for (int i = 0; i < count && found < 0; ++i) {
                if (std::memcmp(devices[std::size_t(i)].Mac, mac.data(), 6) == 0)
                    found = i;
            }
            if (found < 0)
                missing.push_back(MacText(mac.data()));
            else
                chosen.push_back(found);
        }
        return chosen;
    }
    // For Shared, a device is kept only when it shares its address with another device (SharedWith
    // nonzero). For Model, it is kept only when its model cell matches the pattern.
    const std::vector<DeviceConflicts> conflicts = FindConflicts(devices.data(), count, adapter);
    for (int i = 0; i < count; ++i) {
        const DEVICE_INFO& d = devices[std::size_t(i)];
        if (r.Select == AssignRequest::Selection::Shared &&
            conflicts[std::size_t(i)].SharedWith == 0)
            continue;
        if (r.Select == AssignRequest::Selection::Model &&
            !ModelMatches(r.ModelPattern, ModelCellText(d)))
            continue;
        chosen.push_back(i);
    }
    return chosen;
}

PlanRow poolRow(const DEVICE_INFO& device, std::uint32_t address, const PoolSettings& pool,
                bool dns, int line) {
    // A 0 in the pool means not set, so it maps to an empty optional.
    auto orNone = [](std::uint32_t a) {
        return a == 0 ? std::nullopt : std::optional<std::uint32_t>(a);
    };
    PlanRow row;
    row.Line = line;
    std::memcpy(row.Mac, device.Mac, 6);
    SettingsRequest& r = row.Request;
    r.Ipv4Mode = SettingsForm::Ipv4::Static;
    r.Address = address;
    r.Mask = pool.Mask;
    r.Gateway = orNone(pool.Gateway);
    r.KeepUnsetAddressAndMask = true;  // as a plan read back
    // A kind without DNS settings gets none, as the panel has no DNS fields for it.
    if (dns && device.Kind != KIND_B4) {
        r.Dns = SettingsRequest::Choice::Manual;
        r.Dns1 = orNone(pool.Dns1);
        r.Dns2 = orNone(pool.Dns2);
    }
    return row;
}

}  // namespace netvane::cli
