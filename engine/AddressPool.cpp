#include "engine/AddressPool.h"

#include <map>
#include <optional>

#include "engine/SettingsPanelModel.h"
#include "engine/Text.h"

namespace netvane {

namespace {

std::optional<std::uint32_t> orBlank(std::uint32_t address) {
    return address == 0 ? std::nullopt : std::optional<std::uint32_t>(address);
}

// The panel's choices for a pool address: "Use the following IP address:" with the address, mask
// and gateway typed in, then the DNS servers where the device has them. "" with `out`, or why
// the panel or "Set IP" does not take them.
std::string poolSettings(const DEVICE_INFO& device, std::uint32_t address, const PoolSettings& pool,
                         IP_SETTINGS& out) {
    using Button = SettingsPanelModel::Button;
    using Field = SettingsPanelModel::Field;
    SettingsPanelModel panel(device);
    if (!panel.Click(Button::Ipv4Static) || !panel.TypeAddress(Field::Address, address) ||
        !panel.TypeAddress(Field::Mask, pool.Mask) ||
        !panel.TypeAddress(Field::Gateway, orBlank(pool.Gateway)))
        return "the panel does not take a fixed address";
    // A kind without DNS settings has no manual DNS choice after a fixed address.
    if (panel.IsEnabled(Button::DnsManual) &&
        (!panel.Click(Button::DnsManual) || !panel.TypeAddress(Field::Dns1, orBlank(pool.Dns1)) ||
         !panel.TypeAddress(Field::Dns2, orBlank(pool.Dns2))))
        return "the panel does not take the DNS servers";
    return CheckSettings(device, panel.Form(), out);
}

int prefixOf(std::uint32_t mask) {
    int n = 0;
    for (; n < 32 && (mask & (0x80000000u >> n)) != 0; ++n) {
    }
    return n;
}

}  // namespace

std::vector<PoolChoice> PlanPoolAddresses(const DEVICE_INFO* devices, int count,
                                          const std::vector<int>& chosen, const PoolSettings& pool,
                                          const AdapterAddresses& adapter,
                                          const std::set<std::uint32_t>& inUse) {
    std::map<std::uint32_t, int> listed;  // address -> how many listed devices show it
    for (int i = 0; i < count; ++i) {
        const std::uint32_t a = PackIpv4(devices[i].IpAddress);
        if (a != 0)
            ++listed[a];
    }
    const std::uint32_t network = pool.First & pool.Mask;
    const std::uint32_t broadcast = network | ~pool.Mask;
    // A /31 or /32 has no network and broadcast address of its own.
    const bool ends = prefixOf(pool.Mask) <= 30;
    std::set<std::uint32_t> given;

    // Whether `a` may go to the device that now shows `own`.
    auto freeFor = [&](std::uint32_t a, std::uint32_t own) {
        if ((a & pool.Mask) != network || a < pool.First || a == 0)
            return false;
        if (ends && (a == network || a == broadcast))
            return false;
        const auto it = listed.find(a);
        const int others = it == listed.end() ? 0 : it->second - (a == own ? 1 : 0);
        return others == 0 && given.count(a) == 0 && !IsAdapterAddress(a, adapter) &&
               inUse.count(a) == 0;
    };

    std::vector<PoolChoice> plan;
    bool exhausted = false;
    for (int index : chosen) {
        PoolChoice choice;
        choice.Index = index;
        if (index < 0 || index >= count) {
            choice.Reason = LeftOut::NoFixedAddress;
            plan.push_back(choice);
            continue;
        }
        const DEVICE_INFO& device = devices[index];
        IP_SETTINGS unused;
        if (device.Locked != 0) {
            choice.Reason = LeftOut::Locked;
        } else if (!poolSettings(device, pool.First, pool, unused).empty()) {
            choice.Reason = LeftOut::NoFixedAddress;
        } else {
            const std::uint32_t own = PackIpv4(device.IpAddress);
            if (freeFor(own, own)) {
                // Its own address, in the pool and shown by no other: a second run keeps it
                // even where an address below it has come free (or has not been asked about).
                choice.Address = own;
            } else if (!exhausted) {
                // The lowest address free for this device; addresses only get taken as the
                // plan goes on, so once a scan has found none, none is left for the rest.
                for (std::uint32_t a = pool.First;; ++a) {
                    if (freeFor(a, own)) {
                        choice.Address = a;
                        break;
                    }
                    if (a == broadcast || a == 0xFFFFFFFFu)
                        break;
                }
                exhausted = choice.Address == 0;
            }
            if (choice.Address == 0)
                choice.Reason = LeftOut::PoolExhausted;
            else
                given.insert(choice.Address);
        }
        plan.push_back(choice);
    }
    return plan;
}

std::string LeftOutText(LeftOut reason, const PoolSettings& pool) {
    switch (reason) {
        case LeftOut::No:
            break;
        case LeftOut::Locked:
            return "locked";
        case LeftOut::NoFixedAddress:
            return "cannot take a fixed address";
        case LeftOut::PoolExhausted:
            return "no free address left in " + DottedQuad(pool.First & pool.Mask) + "/" +
                   std::to_string(prefixOf(pool.Mask));
    }
    return "";
}

IP_SETTINGS PoolDeviceSettings(const DEVICE_INFO& device, std::uint32_t address,
                               const PoolSettings& pool) {
    IP_SETTINGS settings;
    if (!poolSettings(device, address, pool, settings).empty())
        settings = IP_SETTINGS{};
    return settings;
}

}  // namespace netvane
