// The real main dialog on the offscreen platform, with no network adapter (so no run starts),
// filled with records directly as the datagram intake would add them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/NetvaneDlg.h"
#include "net/Host.h"
#include "platform/MessageBox.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/VirtualClock.h"
#include "tests/support/VirtualNetwork.h"

namespace netvane::testing {

using platform::testing::Inspect;

// Controls of the settings panel, in the order ShowDevice sets them.
inline const std::vector<int>& PanelIds() {
    static const std::vector<int> ids = {1126, 1033, 1134, 1132, 1133, 1021, 1128, 1023,
                                         1131, 1025, 1130, 1135, 1136, 1027, 1137, 1029,
                                         1138, 1032, 1139, 1140, 1022, 1016, 1024, 1017,
                                         1026, 1020, 1144, 1145, 1028, 1018, 1030, 1019};
    return ids;
}
inline const std::vector<int> kIpv4Fields = {1021, 1128, 1023, 1131, 1025, 1130};
inline const std::vector<int> kDns4Fields = {1027, 1137, 1029, 1138};
inline const std::vector<int> kIpv6Fields = {1022, 1016, 1024, 1017, 1026, 1020};
inline const std::vector<int> kDns6Fields = {1028, 1018, 1030, 1019};
inline const std::vector<int> kAddressControls = {1128, 1131, 1130, 1137, 1138};

inline std::set<int> Ids(std::initializer_list<std::vector<int>> groups) {
    std::set<int> out;
    for (const auto& g : groups)
        out.insert(g.begin(), g.end());
    return out;
}

inline std::string Dotted(const std::uint8_t b[4]) {
    char text[20];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    return text;
}

// One control as the user sees it. Address controls read as dotted text, "" when blank.
struct ControlState {
    bool enabled = false;
    bool checked = false;
    bool visible = false;
    std::string text;
    bool operator==(const ControlState& o) const {
        return enabled == o.enabled && checked == o.checked && visible == o.visible &&
               text == o.text;
    }
};

inline std::string AddressText(CDialog& dlg, int id) {
    if (dlg.IsAddressBlank(id))
        return "";
    const DWORD a = dlg.GetAddress(id);
    const std::uint8_t b[4] = {std::uint8_t(a >> 24), std::uint8_t(a >> 16), std::uint8_t(a >> 8),
                               std::uint8_t(a)};
    return Dotted(b);
}

inline std::map<int, ControlState> Snapshot(CDialog& dlg) {
    std::map<int, ControlState> out;
    for (int id : PanelIds()) {
        const auto info = Inspect(dlg, id);
        ControlState s;
        s.enabled = info.enabled;
        s.checked = info.checked;
        s.visible = info.visible;
        const bool isAddress = info.kind == "ipaddress";
        const bool isEdit = info.kind == "edit";
        if (isAddress)
            s.text = AddressText(dlg, id);
        if (isEdit)
            s.text = dlg.GetDlgItemText(id);
        out[id] = s;
    }
    return out;
}

// Lists every control whose state differs, so a failure names the controls.
inline std::string Differences(const std::map<int, ControlState>& expected,
                               const std::map<int, ControlState>& actual) {
    std::string out;
    auto describe = [](const ControlState& s) {
        return std::string(s.enabled ? "enabled" : "disabled") + (s.checked ? ", checked" : "") +
               (s.visible ? "" : ", hidden") + ", \"" + s.text + "\"";
    };
    for (const auto& [id, want] : expected) {
        const auto it = actual.find(id);
        if (it == actual.end() || !(it->second == want))
            out += "control " + std::to_string(id) + ": expected " + describe(want) + ", got " +
                   (it == actual.end() ? std::string("nothing") : describe(it->second)) + "\n";
    }
    return out;
}

// A complete KIND_B6 record with IPv6 settings: fixed IPv4 address, manual DNS, fixed IPv6
// address with manual DNS. Cases change what they need.
inline DEVICE_INFO SampleRecord(int n) {
    DEVICE_INFO d;
    std::memset(&d, 0, sizeof d);
    const std::uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, std::uint8_t(n)};
    std::memcpy(d.Mac, mac, 6);
    const std::uint8_t ip[4] = {192, 168, 1, std::uint8_t(n)};
    std::memcpy(d.IpAddress, ip, 4);
    const std::uint8_t gw[4] = {192, 168, 1, 254};
    std::memcpy(d.Gateway, gw, 4);
    const std::uint8_t mask[4] = {255, 255, 255, 0};
    std::memcpy(d.SubnetMask, mask, 4);
    const std::uint8_t dns1[4] = {9, 9, 9, 9};
    const std::uint8_t dns2[4] = {1, 0, 0, 1};
    std::memcpy(d.Dns1, dns1, 4);
    std::memcpy(d.Dns2, dns2, 4);
    const std::uint8_t a6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0,
                                 0,    0,    0,    0,    0, 0, 0, std::uint8_t(n)};
    const std::uint8_t g6[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const std::uint8_t d61[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x53};
    const std::uint8_t d62[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x54};
    std::memcpy(d.Ipv6Address, a6, 16);
    std::memcpy(d.Ipv6Gateway, g6, 16);
    std::memcpy(d.Ipv6Dns1, d61, 16);
    std::memcpy(d.Ipv6Dns2, d62, 16);
    d.Ipv6PrefixLength = 64;
    d.Kind = KIND_B6;
    d.Flags = FLAG_IPV6;
    std::memcpy(d.Model, "NV-B2", 5);
    const std::string name = "dev" + std::to_string(n);
    std::memcpy(d.Name, name.data(), name.size());
    return d;
}

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetMessageBoxHandler([this](const platform::MessageBoxInfo& info) {
            boxes.push_back(info.text);
            return IDOK;
        });
        SetIpv6ProbeOverride(1);
        SetAdapterSource([](std::vector<AdapterRecord>&) { return AdapterEnumResult::Ok; });
        ASSERT_TRUE(dlg.CreateModeless());
    }

    void TearDown() override {
        dlg.DestroyWindow();
        SetAdapterSource(nullptr);
        SetIpv6ProbeOverride(-1);
        platform::SetMessageBoxHandler(nullptr);
    }

    // Adds a record as the datagram intake does: the row first, then the count.
    int Add(const DEVICE_INFO& record) {
        return dlg.Table().Append(record,
                                  [this](int i, const DEVICE_INFO& r) { dlg.AddDeviceRow(i, r); });
    }

    // What the end of a discovery run leaves: the controls back, the first record shown.
    void AsAfterDiscovery() {
        dlg.EnableControls(TRUE);
        dlg.ShowDevice(0);
    }

    CNetvaneDlg dlg;
    std::vector<std::string> boxes;
};

}  // namespace netvane::testing
