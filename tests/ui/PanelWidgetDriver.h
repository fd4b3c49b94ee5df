// The settings panel widget on its own, shown on the offscreen platform: its controls found by
// object name, read as the user sees them, and driven with real mouse and key events.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "protocol/DeviceInfo.h"
#include "ui/IpAddressEdit.h"
#include "ui/SettingsPanelWidget.h"

namespace netvane::testing {

// "&Set IP" belongs to the dialog; the panel says whether it is enabled (state().setIpEnabled).
inline const std::string kSetIp = "setIp";

// The panel's controls, with "&Set IP" first, in the order the panel sets them.
inline const std::vector<std::string>& PanelNames() {
    // Built once on first call and shared by every caller. Snapshot walks it in this order, but
    // the std::map it fills keys the controls alphabetically, so the order here does not reach
    // Differences.
    static const std::vector<std::string> names = {kSetIp,
                                                   "ipv4Group",
                                                   "ipv4AutoRadio",
                                                   "ipv4DhcpRadio",
                                                   "ipv4StaticRadio",
                                                   "ipv4AddressLabel",
                                                   "ipv4AddressEdit",
                                                   "subnetMaskLabel",
                                                   "subnetMaskEdit",
                                                   "ipv4GatewayLabel",
                                                   "ipv4GatewayEdit",
                                                   "ipv4DnsAutoRadio",
                                                   "ipv4DnsManualRadio",
                                                   "ipv4Dns1Label",
                                                   "ipv4Dns1Edit",
                                                   "ipv4Dns2Label",
                                                   "ipv4Dns2Edit",
                                                   "ipv6Group",
                                                   "ipv6DhcpRadio",
                                                   "ipv6StaticRadio",
                                                   "ipv6AddressLabel",
                                                   "ipv6AddressEdit",
                                                   "prefixLengthLabel",
                                                   "prefixLengthEdit",
                                                   "ipv6GatewayLabel",
                                                   "ipv6GatewayEdit",
                                                   "ipv6DnsAutoRadio",
                                                   "ipv6DnsManualRadio",
                                                   "ipv6Dns1Label",
                                                   "ipv6Dns1Edit",
                                                   "ipv6Dns2Label",
                                                   "ipv6Dns2Edit"};
    return names;
}
// These groups are meant to be merged with Names, so a case can name the controls that one of its
// choices affects.
inline const std::vector<std::string> kIpv4Fields = {"ipv4AddressLabel", "ipv4AddressEdit",
                                                     "subnetMaskLabel",  "subnetMaskEdit",
                                                     "ipv4GatewayLabel", "ipv4GatewayEdit"};
inline const std::vector<std::string> kDns4Fields = {"ipv4Dns1Label", "ipv4Dns1Edit",
                                                     "ipv4Dns2Label", "ipv4Dns2Edit"};
inline const std::vector<std::string> kIpv6Fields = {"ipv6AddressLabel",  "ipv6AddressEdit",
                                                     "prefixLengthLabel", "prefixLengthEdit",
                                                     "ipv6GatewayLabel",  "ipv6GatewayEdit"};
inline const std::vector<std::string> kDns6Fields = {"ipv6Dns1Label", "ipv6Dns1Edit",
                                                     "ipv6Dns2Label", "ipv6Dns2Edit"};

// Merges the groups into one sorted set, and a name given twice appears once. For example,
// Names({kIpv4Fields, kDns4Fields}) holds 10 names.
inline std::set<std::string> Names(std::initializer_list<std::vector<std::string>> groups) {
    std::set<std::string> out;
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
struct ControlView {
    bool enabled = false;
    bool checked = false;
    bool visible = false;
    std::string text;
    // Two views match only when all four members match, so a text difference alone makes
    // Differences report the control.
    bool operator==(const ControlView& o) const {
        return enabled == o.enabled && checked == o.checked && visible == o.visible &&
               text == o.text;
    }
};

inline std::string AddressText(const ui::IpAddressEdit* edit) {
    // A blank control reads as "" instead of whatever text the widget gives for its empty fields,
    // so blank and all-zero addresses can be told apart.
    return edit->isBlank() ? std::string() : edit->text().toStdString();
}

inline std::map<std::string, ControlView> Snapshot(const ui::SettingsPanelWidget& panel) {
    std::map<std::string, ControlView> out;
    for (const std::string& name : PanelNames()) {
        ControlView v;
        // "&Set IP" has no widget in the panel, so its enabled state comes from the panel's state
        // and it always counts as visible.
        if (name == kSetIp) {
            v.enabled = panel.state().setIpEnabled;
            v.visible = true;
        } else {
            const auto* w = panel.findChild<QWidget*>(QString::fromStdString(name));
            // A missing control fails the test without stopping it. It is then left out of the
            // map, and Differences reports it as "nothing".
            EXPECT_NE(w, nullptr) << name;
            if (w == nullptr)
                continue;
            v.enabled = w->isEnabled();  // as the user meets it, its group box included
            // isHidden is true only for a widget hidden itself, so a control in a panel that is
            // not shown still reads as visible here.
            v.visible = !w->isHidden();
            // Only buttons report a check and only edits report text, so every other control keeps
            // false and "".
            if (const auto* b = qobject_cast<const QAbstractButton*>(w))
                v.checked = b->isChecked();
            if (const auto* address = qobject_cast<const ui::IpAddressEdit*>(w))
                v.text = AddressText(address);
            if (const auto* edit = qobject_cast<const QLineEdit*>(w))
                v.text = edit->text().toStdString();
        }
        out[name] = v;
    }
    return out;
}

// Lists every control whose state differs, so a failure names the controls.
inline std::string Differences(const std::map<std::string, ControlView>& expected,
                               const std::map<std::string, ControlView>& actual) {
    std::string out;
    // Renders a view such as "disabled, checked, hidden, \"\"". Checked and hidden appear only
    // when they hold.
    auto describe = [](const ControlView& s) {
        return std::string(s.enabled ? "enabled" : "disabled") + (s.checked ? ", checked" : "") +
               (s.visible ? "" : ", hidden") + ", \"" + s.text + "\"";
    };
    for (const auto& [name, want] : expected) {
        const auto it = actual.find(name);
        // Only names in expected are checked, so extra controls in actual are never reported. An
        // empty result means every expected control matched.
        if (it == actual.end() || !(it->second == want))
            out += name + ": expected " + describe(want) + ", got " +
                   (it == actual.end() ? std::string("nothing") : describe(it->second)) + "\n";
    }
    return out;
}

// A complete KIND_B6 record with IPv6 settings: fixed IPv4 address, manual DNS, fixed IPv6
// address with manual DNS. Cases change what they need.
inline DEVICE_INFO SampleRecord(int n) {
    DEVICE_INFO d;
    // Zeroing first leaves every unset field at 0. Model and Name are copied without a terminator
    // and rely on the zero bytes after them.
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

// A press and release on the radio button's indicator.
inline void MouseClickRadio(QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    // Asks the widget's style where the indicator is drawn, so the press lands on the indicator
    // itself rather than the widget's default centre.
    const QRect indicator =
        button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

// The panel alone in a window of its own, shown and active.
class PanelWidgetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Sizing to the hint gives the controls real geometry before any click is aimed at them.
        panel.resize(panel.sizeHint());
        panel.show();
        // Keys only reach a focused widget in the active window, so SetUp waits until the panel is
        // active and stops the test if it never is.
        QApplication::setActiveWindow(&panel);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    }

    // Defaults to QWidget. A missing child, or one that is not a T, yields nullptr after a
    // non-fatal failure, so callers must check before using it.
    template <typename T = QWidget>
    T* find(const std::string& name) {
        auto* w = panel.findChild<T*>(QString::fromStdString(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // A mouse click on a radio button that can be used; false when it cannot.
    bool Click(const std::string& name) {
        auto* button = find<QAbstractButton>(name);
        // No event is sent to a disabled or hidden button, and the false result lets a case assert
        // that the user could not click it.
        if (button == nullptr || !button->isEnabled() || button->isHidden())
            return false;
        MouseClickRadio(button);
        return true;
    }

    // Replaces an edit's text, one key at a time.
    bool TypeText(const std::string& name, const std::string& text) {
        auto* edit = find<QLineEdit>(name);
        if (edit == nullptr || !edit->isEnabled())
            return false;
        edit->setFocus(Qt::OtherFocusReason);
        // Ctrl+A selects everything and Delete removes it, so the typed keys replace the old text
        // rather than add to it. Each key goes through the edit's own handling as a user's would.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromStdString(text));
        return true;
    }

    // Replaces each field of an address control, one key at a time.
    bool TypeAddress(const std::string& name, const std::string& f0, const std::string& f1,
                     const std::string& f2, const std::string& f3) {
        auto* address = find<ui::IpAddressEdit>(name);
        if (address == nullptr || !address->isEnabled())
            return false;
        // Each field is cleared and typed in turn. An empty string leaves that field empty, so
        // four empty strings leave the control blank.
        const std::string* fields[4] = {&f0, &f1, &f2, &f3};
        for (int i = 0; i < 4; ++i) {
            // field(i) is called for i 0 to 3, which assumes the control has four fields.
            QLineEdit* f = address->field(i);
            f->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(f, Qt::Key_Delete);
            QTest::keyClicks(f, QString::fromStdString(*fields[i]));
        }
        return true;
    }

    ui::SettingsPanelWidget panel;
};

}  // namespace netvane::testing
