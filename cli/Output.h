// What the command line prints about devices and adapters: an aligned table, one JSON document,
// or CSV with a header row. Pure functions over the records.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/Plan.h"
#include "engine/Conflicts.h"
#include "protocol/DeviceInfo.h"
#include "records/DeviceRecords.h"

namespace netvane::cli {

// The device list as CSV and JSON is shared with the window (records/DeviceRecords.h).
using netvane::AdapterInfo;
using netvane::DeviceJsonObject;
using netvane::DevicesCsv;
using netvane::DevicesJson;
using netvane::KindText;

// `conflicts` and `adapterOf` as for DevicesCsv.
// The window's four columns plus the kind, aligned, with a header line. With `adapterOf` an
// "Adapter" column after them. When a device has a conflict, a last column "Conflicts" names
// them as the JSON does ("shared-address, ...").
std::string DevicesTable(const std::vector<DEVICE_INFO>& devices,
                         const std::vector<DeviceConflicts>& conflicts = {},
                         const std::vector<std::string>& adapterOf = {});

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
    std::optional<bool> Confirmed;      // once something was sent: shown by the rediscovery
    PlanCells Wanted;                   // what the device should have, as a plan row asks it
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
