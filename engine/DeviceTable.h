// The bounded table of discovered devices that the main dialog owns.
#pragma once

#include <cstdint>

#include "protocol/DeviceInfo.h"

namespace netvane {

class CDeviceTable {
public:
    CDeviceTable();

    // True when a record in use has the same six MAC bytes and four IPv4 bytes.
    bool IsDuplicateDevice(const std::uint8_t mac[6], const std::uint8_t ip[4]) const;

    // Appends a decoded record unless it is a duplicate or the table is full (then returns -1
    // and changes nothing). Steps: copy into slot m_nDeviceCount, Status = STATUS_FOUND,
    // onRow(index, record) (the list adds its row), count + 1, all sort flags to ascending.
    template <class OnRow>
    int Append(const DEVICE_INFO& record, OnRow&& onRow) {
        if (IsDuplicateDevice(record.Mac, record.IpAddress) || m_nDeviceCount >= MAX_DEVICES)
            return -1;
        const int index = m_nDeviceCount;
        m_Devices[index] = record;
        m_Devices[index].Status = STATUS_FOUND;
        onRow(index, static_cast<const DEVICE_INFO&>(m_Devices[index]));
        ++m_nDeviceCount;
        for (auto& f : m_bSortAscending)
            f = 1;
        return index;
    }

    // Empties the table: count 0, nothing selected. Old bytes stay until overwritten.
    void Clear();

    // Makes record i the selected one (moves STATUS_SELECTED). Out of range: no change.
    bool Select(int i);

    DEVICE_INFO m_Devices[MAX_DEVICES];
    int m_nDeviceCount = 0;
    int m_nSelected = -1;
    std::uint8_t m_bSortAscending[4] = {1, 1, 1, 1};
};

}  // namespace netvane
