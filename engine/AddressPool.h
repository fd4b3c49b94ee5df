// Addresses from a pool for several devices at once: pure code over the listed records.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/Conflicts.h"  // AdapterAddresses
#include "protocol/DeviceInfo.h"
#include "protocol/SetIp.h"  // IP_SETTINGS

namespace netvane {

enum class LeftOut { No, Locked, NoFixedAddress, PoolExhausted };

// What the pool gives: a fixed IPv4 address with the mask, gateway and DNS servers that every
// device of the group gets (host order; 0 = none).
struct PoolSettings {
    std::uint32_t First = 0;
    std::uint32_t Mask = 0;
    std::uint32_t Gateway = 0;
    std::uint32_t Dns1 = 0;
    std::uint32_t Dns2 = 0;
};

struct PoolChoice {
    int Index = -1;             // into the listed records
    std::uint32_t Address = 0;  // the new address; 0 when left out
    LeftOut Reason = LeftOut::No;
};

// Gives the chosen records (indexes into devices[0..count), taken in the order given = list
// order) consecutive addresses from `pool.First` upwards inside First's subnet (pool.Mask),
// skipping: addresses of listed devices other than the one being given the address (a device may
// keep its own address when no other listed device shows it, so a second run gives the same plan),
// the adapter's own addresses, the subnet's network and broadcast addresses, and `inUse`
// (addresses the neighbour check found held by another host). Locked records and records that
// cannot take a fixed IPv4 address (by the panel rules) are left out with their reason; when the
// subnet has no address left, the rest are left out with PoolExhausted.
std::vector<PoolChoice> PlanPoolAddresses(const DEVICE_INFO* devices, int count,
                                          const std::vector<int>& chosen, const PoolSettings& pool,
                                          const AdapterAddresses& adapter,
                                          const std::set<std::uint32_t>& inUse);

// Why a record was left out, for the preview and the command line: "locked",
// "cannot take a fixed address", "no free address left in NET/LEN".
std::string LeftOutText(LeftOut reason, const PoolSettings& pool);

// The settings a device is sent for its pool address: fixed IPv4 `address` with the pool's mask,
// gateway and DNS servers (manual DNS), IPv6 as the device has it now — built the way the
// window's panel builds them for the same choices (so the bytes are the panel's).
IP_SETTINGS PoolDeviceSettings(const DEVICE_INFO& device, std::uint32_t address,
                               const PoolSettings& pool);

}  // namespace netvane
