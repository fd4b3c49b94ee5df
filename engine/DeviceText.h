// What the device list shows for a record: the cell texts, the row colour rule and the sort
// comparators. Pure functions over DEVICE_INFO.
#pragma once

#include <cstdint>
#include <string>

#include <vector>

#include "engine/Conflicts.h"
#include "engine/DeviceTable.h"
#include "engine/SettingsWarnings.h"
#include "protocol/DeviceInfo.h"

namespace netvane {

// 8-bit names and models are shown through Windows-1252 (the usual 8-bit character set of
// the devices' configuration tools); the result is UTF-8.
std::string EightBitToUtf8(const std::uint8_t* text, int maxLength);

std::string NameCellText(const DEVICE_INFO& device);
std::string ModelCellText(const DEVICE_INFO& device);
std::string MacCellText(const DEVICE_INFO& device);  // "0a-1b-2c-3d-4e-5f"
std::string IpCellText(const DEVICE_INFO& device);   // "192.168.1.20" or "192.168.1.20 (fe80::1)"
// The columns the list shows on request, in the command line's words.
const char* KindName(const DEVICE_INFO& device);         // "B4", "B6" or "A"
std::string KindCellText(const DEVICE_INFO& device);     // the same
std::string MaskCellText(const DEVICE_INFO& device);     // "255.255.255.0"
std::string GatewayCellText(const DEVICE_INFO& device);  // "192.168.1.1"
std::string DhcpCellText(const DEVICE_INFO& device);     // "yes" or "no"
std::string LockedCellText(const DEVICE_INFO& device);   // "yes" or "no"
// "shared-address, host-address, outside-subnet" (those that apply), "" for none.
std::string ConflictsCellText(const DeviceConflicts& conflicts);

enum class RowPaint { Highlight, Grey, Green, Red, Default };
RowPaint RowPaintFor(const DEVICE_INFO& device);

int CompareNameAscending(const DEVICE_INFO& a, const DEVICE_INFO& b);
int CompareNameDescending(const DEVICE_INFO& a, const DEVICE_INFO& b);
int CompareModelAscending(const DEVICE_INFO& a, const DEVICE_INFO& b);
int CompareModelDescending(const DEVICE_INFO& a, const DEVICE_INFO& b);
int CompareMacAscending(const DEVICE_INFO& a, const DEVICE_INFO& b);
int CompareMacDescending(const DEVICE_INFO& a, const DEVICE_INFO& b);
int CompareIpAscending(const DEVICE_INFO& a, const DEVICE_INFO& b);
int CompareIpDescending(const DEVICE_INFO& a, const DEVICE_INFO& b);

// How status texts and questions name record `index` of the table: its status name, followed by
// " (MAC)" when another listed record has the same status name.
std::string ListedStatusName(const CDeviceTable& table, int index);
// Every record of the table as the settings checks compare against it, named as the status line
// names it (ListedStatusName).
std::vector<ListedDevice> ListedDevices(const CDeviceTable& table);

// Sorts the first `count` records in place by a column of the list in the given direction:
// 0 name, 1 model, 2 MAC, 3 IP (the four shown by default), 4 kind, 5 subnet mask, 6 gateway,
// 7 DHCP, 8 locked, 9 conflicts (CDeviceTable::SortColumns in all). Names, models and addresses
// compare as their bytes; the kind, DHCP, locked and conflicts as their cell texts. In the
// columns from 4 on, records with equal keys keep their order. The conflicts are those seen from
// `adapter`.
void SortDevices(DEVICE_INFO* devices, int count, int column, bool ascending,
                 const AdapterAddresses& adapter = AdapterAddresses());

}  // namespace netvane
