/*
 * Stores device records in a fixed array, extended by a vector past MAX_DEVICES when a larger
 * capacity is asked for. m_nDeviceCount, not the storage, says which records are in use, so Clear
 * only resets counters.
 */
#include "engine/DeviceTable.h"

#include <cstring>

namespace netvane {

CDeviceTable::CDeviceTable() {
    // Zeroing the array makes records that were never filled read as zeros.
    std::memset(m_Devices, 0, sizeof m_Devices);
}

CDeviceTable::CDeviceTable(int capacity) : CDeviceTable() {
    // A capacity below MAX_DEVICES is raised to it.
    m_capacity = capacity > MAX_DEVICES ? capacity : MAX_DEVICES;
}

bool CDeviceTable::IsDuplicateDevice(const std::uint8_t mac[6], const std::uint8_t ip[4]) const {
    for (int i = 0; i < m_nDeviceCount; ++i) {
        const DEVICE_INFO& device = At(i);
        // A record counts as a duplicate only when both its MAC and its address match, so a known
        // MAC with a new address is appended again.
        if (std::memcmp(device.Mac, mac, 6) == 0 && std::memcmp(device.IpAddress, ip, 4) == 0)
            return true;
    }
    return false;
}

DEVICE_INFO& CDeviceTable::Slot(int index) {
    if (index < MAX_DEVICES)
        return m_Devices[index];
    const auto more = static_cast<std::size_t>(index - MAX_DEVICES);
    // Append fills the indexes in order, so the vector grows one record at a time and never leaves
    // gaps.
    if (more >= m_more.size())
        m_more.resize(more + 1);
    return m_more[more];
}

void CDeviceTable::Clear() {
    m_nDeviceCount = 0;
    m_nSelected = -1;
}

bool CDeviceTable::Select(int i) {
    if (i < 0 || i >= m_nDeviceCount)
        return false;
    // Every record's flag is cleared first, so at most one record is selected.
    for (int k = 0; k < m_nDeviceCount; ++k)
        At(k).Status &= ~STATUS_SELECTED;
    At(i).Status |= STATUS_SELECTED;
    m_nSelected = i;
    return true;
}

}  // namespace netvane
