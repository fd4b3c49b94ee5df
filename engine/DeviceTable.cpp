#include "engine/DeviceTable.h"

#include <cstring>

namespace netvane {

CDeviceTable::CDeviceTable() {
    std::memset(m_Devices, 0, sizeof m_Devices);
}

bool CDeviceTable::IsDuplicateDevice(const std::uint8_t mac[6], const std::uint8_t ip[4]) const {
    for (int i = 0; i < m_nDeviceCount; ++i) {
        const DEVICE_INFO& device = m_Devices[i];
        if (std::memcmp(device.Mac, mac, 6) == 0 && std::memcmp(device.IpAddress, ip, 4) == 0)
            return true;
    }
    return false;
}

void CDeviceTable::Clear() {
    m_nDeviceCount = 0;
    m_nSelected = -1;
}

bool CDeviceTable::Select(int i) {
    if (i < 0 || i >= m_nDeviceCount)
        return false;
    for (int k = 0; k < m_nDeviceCount; ++k)
        m_Devices[k].Status &= ~STATUS_SELECTED;
    m_Devices[i].Status |= STATUS_SELECTED;
    m_nSelected = i;
    return true;
}

}  // namespace netvane
