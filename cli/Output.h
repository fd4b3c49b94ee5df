// What the command line prints about devices and adapters: an aligned table, one JSON document,
// or CSV with a header row. Pure functions over the records.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QJsonObject>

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

// `adapterOf`, when given, holds the interface each device answered on, one per device.

// The window's four columns plus the kind, aligned, with a header line. With `adapterOf` an
// "Adapter" column after them. When a device has a conflict, a last column "Conflicts" names
// them as the JSON does ("shared-address, ...").
std::string DevicesTable(const std::vector<DEVICE_INFO>& devices,
                         const std::vector<DeviceConflicts>& conflicts = {},
                         const std::vector<std::string>& adapterOf = {});
// {"adapter": {...}, "devices": [...]}, indented, ending with a newline. Each device has
// "conflicts": ["shared-address", "host-address", "outside-subnet"] (those it has; [] for none).
std::string DevicesJson(const AdapterInfo& adapter, const std::vector<DEVICE_INFO>& devices,
                        const std::vector<DeviceConflicts>& conflicts = {});
// {"adapters": [...], "devices": [...]} where each device has also its "adapter" (interface
// name).
std::string DevicesJson(const std::vector<AdapterInfo>& adapters,
                        const std::vector<DEVICE_INFO>& devices,
                        const std::vector<std::string>& adapterOf,
                        const std::vector<DeviceConflicts>& conflicts = {});
// mac,kind,name,model,ip,mask,gateway,dhcp,locked,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway,
// with `adapterOf` adapter, then conflicts (the names joined by ';')
std::string DevicesCsv(const std::vector<DEVICE_INFO>& devices,
                       const std::vector<DeviceConflicts>& conflicts = {},
                       const std::vector<std::string>& adapterOf = {});
// One device as the JSON documents show it, without its conflicts.
QJsonObject DeviceJsonObject(const DEVICE_INFO& device);

// The settings a configuration changes, as `discover --json` names them; what differs between the
// two records: "ip 192.168.1.64 -> 10.0.0.21, gateway 0.0.0.0 -> 10.0.0.254" ("" when nothing).
std::string SettingsChangeText(const DEVICE_INFO& before, const DEVICE_INFO& after);

// What `set` or `apply` did to one device, for its JSON report.
struct ConfigureReport {
    std::string Mac;
    int Line = 0;  // the plan's line; 0 for set
    // "changed", "unchanged", "refused", "no-answer", "damaged", "not-confirmed", "locked",
    // "not-found"; with --dry-run "changed" is what would change.
    std::string Outcome;
    std::string Result;  // the text line's words: "ok", "unchanged", "no answer", ...
    std::optional<DEVICE_INFO> Before;  // as discovery found it (none when not found)
    std::optional<DEVICE_INFO> After;   // as it showed (or, dry, would show) after; none unknown
    std::optional<bool> Acknowledged;   // once something was sent
    std::optional<int> Code;            // the refusal's code
    std::string Adapter;                // the interface it answered on ("" when not found)
};
// {"adapter", "changed", "dry_run", "devices": [...]} (each device with its "adapter"), indented,
// ending with a newline. "changed" is true when any device changed (or would).
std::string ConfigureJson(const AdapterInfo& adapter, bool dryRun,
                          const std::vector<ConfigureReport>& devices);

std::string AdaptersTable(const std::vector<AdapterInfo>& adapters);
std::string AdaptersJson(const std::vector<AdapterInfo>& adapters);

}  // namespace netvane::cli
