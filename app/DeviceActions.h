// What the main dialog offers around its device list besides the runs: the row menu, copying,
// opening a device's web page, row tooltips, the sort arrow and the remembered adapter.
#pragma once

#include <string>

#include "protocol/DeviceInfo.h"

// Commands of the device list's row menu.
enum : int {
    ID_DEVICE_COPY_IP = 0x8101,
    ID_DEVICE_COPY_MAC = 0x8102,
    ID_DEVICE_COPY_ROW = 0x8103,
    ID_DEVICE_OPEN_WEB = 0x8104,
};

namespace netvane {

// What a record's row colour means, in words ("" for a plain row): "locked — settings cannot be
// changed from Netvane", "configured" or "configuration failed", by the colour rule's order.
std::string RowStateText(const DEVICE_INFO& device);
// "http://A.B.C.D/" for the record's IPv4 address.
std::string WebPageUrl(const DEVICE_INFO& device);
// "A.B.C.D", the record's IPv4 address.
std::string Ipv4Text(const DEVICE_INFO& device);

}  // namespace netvane
