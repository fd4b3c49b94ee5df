// The bounded table of discovered devices that the main dialog owns.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/DeviceInfo.h"

namespace netvane {

class CDeviceTable {
public:
    // The window's table: at most MAX_DEVICES records.
    CDeviceTable();
    // A table for up to `capacity` records (at least MAX_DEVICES), for a front end without the
    // window's list. Records from MAX_DEVICES on are kept apart from m_Devices.
    explicit CDeviceTable(int capacity);

    int Capacity() const { return m_capacity; }

    // Record i, 0 <= i < m_nDeviceCount; the same as m_Devices[i] below MAX_DEVICES.
    const DEVICE_INFO& At(int i) const {
        return i < MAX_DEVICES ? m_Devices[i] : m_more[static_cast<std::size_t>(i - MAX_DEVICES)];
    }
    DEVICE_INFO& At(int i) {
        return i < MAX_DEVICES ? m_Devices[i] : m_more[static_cast<std::size_t>(i - MAX_DEVICES)];
    }

    // True when a record in use has the same six MAC bytes and four IPv4 bytes.
    bool IsDuplicateDevice(const std::uint8_t mac[6], const std::uint8_t ip[4]) const;

    // Appends a decoded record unless it is a duplicate or the table is full (then returns -1
    // and changes nothing). Steps: copy into slot m_nDeviceCount, Status = STATUS_FOUND,
    // onRow(index, record) (the list adds its row), count + 1, all sort flags to ascending.
    template <class OnRow>
    int Append(const DEVICE_INFO& record, OnRow&& onRow) {
        if (IsDuplicateDevice(record.Mac, record.IpAddress) || m_nDeviceCount >= m_capacity)
            return -1;
        const int index = m_nDeviceCount;
        DEVICE_INFO& slot = Slot(index);
        slot = record;
        slot.Status = STATUS_FOUND;
        onRow(index, static_cast<const DEVICE_INFO&>(slot));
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
    // The direction of each list column's next sort (SortDevices' columns), 1 for ascending.
    static constexpr int SortColumns = 10;
    std::uint8_t m_bSortAscending[SortColumns] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

private:
    DEVICE_INFO& Slot(int index);

    int m_capacity = MAX_DEVICES;
    std::vector<DEVICE_INFO> m_more;  // records MAX_DEVICES and on
};

}  // namespace netvane
