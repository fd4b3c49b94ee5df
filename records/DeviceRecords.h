// The device list as CSV and as JSON, the same for `netvane-cli discover` and the window's
// "Save list...". Pure functions over the records.
#pragma once

#include <string>
#include <vector>

#include <QJsonObject>
#include <QJsonValue>

#include "engine/Conflicts.h"
#include "protocol/DeviceInfo.h"

namespace netvane {

struct AdapterInfo {
    std::string Interface;  // "eth0"
    std::string Mac;        // "02:00:00:00:00:01"
    std::string Ipv4;       // "10.0.0.1"
};

const char* KindText(const DEVICE_INFO& device);  // "B4", "B6" or "A"

// `conflicts` holds the marks of each device (engine/Conflicts.h), in the devices' order; a
// device without an entry has none. `adapterOf`, when given, holds the interface each device
// answered on, one per device.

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

// The pieces the documents above are made of, for other documents about devices.

// The settings of a record that a configuration may change, in the fields of the device list's
// JSON: ip, mask, gateway, dhcp, auto, dns, ipv6.
QJsonObject SettingsJson(const DEVICE_INFO& device);
// The device's name, null for a device that has none.
QJsonValue NameJson(const DEVICE_INFO& device);
QJsonObject AdapterJson(const AdapterInfo& adapter);
// Indented, ending with a newline.
std::string JsonText(const QJsonObject& document);
// One CSV cell. A spreadsheet runs a cell that begins with =, +, -, @, tab or CR as a formula:
// such a cell gets a leading ' (the plan reader takes it off again). A cell with a comma, a
// quote or a line break is quoted.
std::string CsvField(std::string cell);
// The IPv6 address as text, "" when it cannot be written.
std::string Ipv6AddressText(const std::uint8_t address[16]);
// Whether the record shows IPv6 settings.
bool ShowsIpv6(const DEVICE_INFO& device);
// Whether the device has a name (a B4 record's stand-in "N/A" is none).
bool HasName(const DEVICE_INFO& device);

}  // namespace netvane
