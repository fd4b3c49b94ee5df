// What the command line prints about devices and adapters: an aligned table, one JSON document,
// or CSV with a header row. Pure functions over the records.
#pragma once

#include <string>
#include <vector>

#include <QJsonObject>

#include "protocol/DeviceInfo.h"

namespace netvane::cli {

struct AdapterInfo {
    std::string Interface;  // "eth0"
    std::string Mac;        // "02:00:00:00:00:01"
    std::string Ipv4;       // "10.0.0.1"
};

const char* KindText(const DEVICE_INFO& device);  // "B4", "B6" or "A"

// The window's four columns plus the kind, aligned, with a header line. With `adapterOf` (the
// interface each device answered on, one per device) an "Adapter" column after them.
std::string DevicesTable(const std::vector<DEVICE_INFO>& devices,
                         const std::vector<std::string>& adapterOf = {});
// {"adapter": {...}, "devices": [...]}, indented, ending with a newline.
std::string DevicesJson(const AdapterInfo& adapter, const std::vector<DEVICE_INFO>& devices);
// {"adapters": [...], "devices": [...]} where each device has its "adapter" (interface name).
std::string DevicesJson(const std::vector<AdapterInfo>& adapters,
                        const std::vector<DEVICE_INFO>& devices,
                        const std::vector<std::string>& adapterOf);
// mac,kind,name,model,ip,mask,gateway,dhcp,locked,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway
// and with `adapterOf` an "adapter" column after them.
std::string DevicesCsv(const std::vector<DEVICE_INFO>& devices,
                       const std::vector<std::string>& adapterOf = {});
// One device as the JSON documents show it.
QJsonObject DeviceJsonObject(const DEVICE_INFO& device);

std::string AdaptersTable(const std::vector<AdapterInfo>& adapters);
std::string AdaptersJson(const std::vector<AdapterInfo>& adapters);

}  // namespace netvane::cli
