// A device table with its list model, filled as the datagram intake fills it, and the palettes
// the list is checked in.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <cstring>
#include <memory>
#include <string>

#include "engine/DeviceTable.h"
#include "ui/DeviceTableModel.h"

namespace netvane::testing {

// A complete KIND_B6 record with IPv6 settings: "devN", model "NV-B2", MAC 00-1a-2b-3c-4d-N,
// 192.168.1.N (2001:db8::N).
inline DEVICE_INFO SampleDevice(int n) {
    DEVICE_INFO d;
    std::memset(&d, 0, sizeof d);
    const std::uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, std::uint8_t(n)};
    std::memcpy(d.Mac, mac, 6);
    const std::uint8_t ip[4] = {192, 168, 1, std::uint8_t(n)};
    std::memcpy(d.IpAddress, ip, 4);
    const std::uint8_t mask[4] = {255, 255, 255, 0};
    std::memcpy(d.SubnetMask, mask, 4);
    const std::uint8_t a6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0,
                                 0,    0,    0,    0,    0, 0, 0, std::uint8_t(n)};
    std::memcpy(d.Ipv6Address, a6, 16);
    d.Ipv6PrefixLength = 64;
    d.Kind = KIND_B6;
    d.Flags = FLAG_IPV6;
    std::memcpy(d.Model, "NV-B2", 5);
    const std::string name = "dev" + std::to_string(n);
    std::memcpy(d.Name, name.data(), name.size());
    return d;
}

inline void SetName(DEVICE_INFO& d, const std::string& name) {
    std::memset(d.Name, 0, sizeof d.Name);
    std::memcpy(d.Name, name.data(), std::min<std::size_t>(name.size(), NAME_SIZE - 1));
}

// The UTF-16 form: byte 0 is zero, little-endian units from byte 1 on.
inline void SetWideName(DEVICE_INFO& d, const std::u16string& name) {
    std::memset(d.Name, 0, sizeof d.Name);
    for (std::size_t k = 0; k < name.size() && k < NAME_UTF16_MAX_UNITS; ++k) {
        d.Name[1 + 2 * k] = std::uint8_t(name[k] & 0xFF);
        d.Name[2 + 2 * k] = std::uint8_t(name[k] >> 8);
    }
}

inline QPalette LightPalette() {
    return QApplication::style()->standardPalette();
}

inline QPalette DarkPalette() {
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230), grey(127, 127, 127);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Text, grey);
    p.setColor(QPalette::Disabled, QPalette::WindowText, grey);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, grey);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    return p;
}

class DeviceListFixture : public ::testing::Test {
protected:
    void TearDown() override { QApplication::setPalette(LightPalette()); }

    // Adds a record as the datagram intake does, then tells the model.
    int Add(const DEVICE_INFO& record) {
        const int index = table.Append(record, [](int, const DEVICE_INFO&) {});
        model.recordAppended(index);
        return index;
    }
    void Clear() {
        table.Clear();
        model.tableCleared();
    }
    // What showing a record in the settings panel does to the table.
    void Show(int index) {
        table.Select(index);
        model.recordsChanged();
    }
    void SetStatus(int index, std::uint8_t status) {
        table.m_Devices[index].Status = status;
        model.recordsChanged();
    }

    std::unique_ptr<CDeviceTable> tableStorage = std::make_unique<CDeviceTable>();
    CDeviceTable& table = *tableStorage;
    ui::DeviceTableModel model{table};
};

}  // namespace netvane::testing
