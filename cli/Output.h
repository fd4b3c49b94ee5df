// What the command line prints about devices and adapters: an aligned table, one JSON document,
// or CSV with a header row. Pure functions over the records.
#pragma once

#include <string>
#include <vector>

#include "engine/Conflicts.h"
#include "protocol/DeviceInfo.h"

namespace netvane::cli {

struct AdapterInfo {
    std::string Interface;  // "eth0"
    std::string Mac;        // "02:00:00:00:00:01"
    std::string Ipv4;       // "10.0.0.1"
};

const char* KindText(const DEVICE_INFO& device);  // "B4", "B6" or "A"

// `conflicts` holds the marks of each device (engine/Conflicts.h), in the devices' order; a
// device without an entry has none.

// The window's four columns plus the kind, aligned, with a header line. When a device has a
// conflict, a last column "Conflicts" names them as the JSON does ("shared-address, ...").
std::string DevicesTable(const std::vector<DEVICE_INFO>& devices,
                         const std::vector<DeviceConflicts>& conflicts = {});
// {"adapter": {...}, "devices": [...]}, indented, ending with a newline. Each device has
// "conflicts": ["shared-address", "host-address", "outside-subnet"] (those it has; [] for none).
std::string DevicesJson(const AdapterInfo& adapter, const std::vector<DEVICE_INFO>& devices,
                        const std::vector<DeviceConflicts>& conflicts = {});
// mac,kind,name,model,ip,mask,gateway,dhcp,locked,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway,
// conflicts (the names joined by ';')
std::string DevicesCsv(const std::vector<DEVICE_INFO>& devices,
                       const std::vector<DeviceConflicts>& conflicts = {});

std::string AdaptersTable(const std::vector<AdapterInfo>& adapters);
std::string AdaptersJson(const std::vector<AdapterInfo>& adapters);

}  // namespace netvane::cli
