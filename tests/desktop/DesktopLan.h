// A few simulated devices of every kind on the virtual LAN, so that the window shows rows.
#pragma once

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <string>

#include "tests/support/WindowDriver.h"
#include "tests/support/WindowLan.h"
#include "ui/MainDialog.h"

namespace netvane::testing {

inline constexpr char kDesktopDevices[] = R"(
[device]
kind = a
mac = 02:4e:56:00:00:01
ip = 10.42.0.11
gateway = 10.42.0.254
mask = 255.255.255.0
model = NV-CAM-A1
name = Entrance camera
has_ipv6 = yes
ipv6 = 2001:db8:42::11
prefix = 64
dns1 = 10.42.0.53

[device]
kind = a
mac = 02:4e:56:00:00:02
ip = 10.42.0.12
mask = 255.255.255.0
model = NV-CAM-A1
name = Gatehouse
locked = yes

[device]
kind = b6
mac = 02:4e:56:00:00:04
ip = 10.42.0.14
gateway = 10.42.0.254
mask = 255.255.255.0
model = NV-BOX-B6
name = Loading dock
has_ipv6 = yes
ipv6 = fe80::14
prefix = 64

[device]
kind = b6
mac = 02:4e:56:00:00:06
ip = 10.42.0.16
mask = 255.255.255.0
model = NV-BOX-B6
name = Refuses changes
ack = refuse

[device]
kind = b4
mac = 02:4e:56:00:00:09
ip = 10.42.0.19
gateway = 10.42.0.254
mask = 255.255.255.0
model = NV-MINI-B4
auto = 2

[device]
kind = b6
mac = 02:4e:56:00:00:0c
ip = 10.42.0.22
mask = 255.255.255.0
model = NV-BOX-B6
name = Roof sensor
dhcp = yes
dns_auto = yes
)";
constexpr int kDesktopDeviceCount = 6;

inline bool AddDesktopDevices(WindowLan& lan) {
    std::string error;
    return lan.devices.LoadText(kDesktopDevices, "desktop devices", error);
}

// The window on the virtual LAN, shown, with the simulated devices (or none) answering.
struct DesktopWindow {
    explicit DesktopWindow(bool devices = true, bool withAdapter = true) : lan(withAdapter) {
        if (devices)
            loaded = AddDesktopDevices(lan);
    }
    // Shows the window and runs its start-up discovery to the end; false when it did not end.
    bool open() {
        showWindow(dlg);
        dlg.start();
        return idle();
    }
    // Runs virtual time until the window's run has ended.
    bool idle() {
        return lan.time.runWhile([this] { return dlg.busy(); });
    }
    int count() const { return dlg.table().m_nDeviceCount; }

    WindowLan lan;
    bool loaded = true;
    ui::MainDialog dlg{lan.link, lan.time};
};

inline QPalette LightPalette() {
    return QApplication::style()->standardPalette();
}

// A dark desktop palette, as a dark theme gives the program.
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

}  // namespace netvane::testing
