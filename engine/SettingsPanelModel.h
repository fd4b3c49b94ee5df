// The settings panel as data: which radio buttons a record shows checked, enabled or hidden, what
// the fields hold, what each click changes, and what "Set IP" then reads. A front end without the
// panel makes its choices through this model, so that it sends what the window sends for the
// same choices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/SettingsCheck.h"
#include "protocol/DeviceInfo.h"

namespace netvane {

class SettingsPanelModel {
public:
    // The radio buttons, group by group: IPv4 address, IPv4 DNS, IPv6 address, IPv6 DNS.
    enum class Button {
        Ipv4Dhcp,       // "Obtain an IP address automatically"
        Ipv4Static,     // "Use the following IP address:"
        Ipv4Auto,       // "Auto", shown only for a device that offers it
        DnsAuto,        // "Obtain DNS server address automatically"
        DnsManual,      // "Use the following DNS server addresses:"
        Ipv6Dhcp,       // "Obtain an IPv6 address automatically (DHCP)"
        Ipv6Static,     // "Use the following IPv6 address:"
        Ipv6DnsAuto,    // "Obtain DNS server address automatically" (IPv6)
        Ipv6DnsManual,  // "Use the following DNS server addresses:" (IPv6)
    };
    enum class Field {
        Address,
        Mask,
        Gateway,
        Dns1,
        Dns2,
        Ipv6Address,
        Ipv6Prefix,
        Ipv6Gateway,
        Ipv6Dns1,
        Ipv6Dns2,
    };

    // The panel as it shows `record`.
    explicit SettingsPanelModel(const DEVICE_INFO& record);

    bool IsShown(Button b) const { return state(b).Shown; }
    bool IsChecked(Button b) const { return state(b).Checked; }
    bool IsEnabled(Button b) const { return state(b).Enabled; }
    bool IsEnabled(Field f) const { return m_fieldEnabled[static_cast<int>(f)]; }

    // A click on a shown and enabled button checks it, unchecks the others of its group, and
    // enables, disables, checks or unchecks what its handler does. A hidden or disabled button
    // takes no click: false, nothing changes.
    bool Click(Button b);

    // Typing into an enabled field replaces what it holds; a disabled one takes nothing (false).
    // IPv4 fields: an address, or nullopt for a blank field.
    bool TypeAddress(Field f, std::optional<std::uint32_t> address);
    // The IPv6 address, gateway and DNS fields.
    bool TypeText(Field f, const std::string& text);
    // The prefix length field keeps values within 0..128: a larger one becomes 128.
    bool TypePrefix(unsigned prefix);

    // What "Set IP" reads: the IPv4 mode from the first two IPv4 buttons ("Auto" when neither is
    // checked), each DNS choice from its automatic button, and every field as it stands.
    SettingsForm Form() const;

private:
    struct ButtonState {
        bool Shown = true;
        bool Checked = false;
        bool Enabled = false;
    };
    ButtonState& state(Button b) { return m_buttons[static_cast<int>(b)]; }
    const ButtonState& state(Button b) const { return m_buttons[static_cast<int>(b)]; }
    void enable(Field f, bool on) { m_fieldEnabled[static_cast<int>(f)] = on; }
    void enableIpv4Fields(bool on);
    void enableDnsFields(bool on);
    void enableIpv6Fields(bool on);
    void enableIpv6DnsFields(bool on);

    ButtonState m_buttons[9];
    bool m_fieldEnabled[10] = {};
    SettingsForm m_fields;    // the fields' contents; the modes come from the buttons
    bool m_ipv4Only = false;  // the record's kind has no DNS settings
};

// The form "Set IP" reads from the panel as it shows `device`, before any change.
SettingsForm FormForDevice(const DEVICE_INFO& device);

}  // namespace netvane
