// A few simulated devices of every kind on the virtual LAN, so that the dialog shows rows.
#pragma once

#include <string>

#include "tests/dialog/VirtualLan.h"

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

inline void AddDesktopDevices(VirtualLan& lan) {
    std::string error;
    lan.devices.LoadText(kDesktopDevices, "desktop devices", error);
}

}  // namespace netvane::testing
