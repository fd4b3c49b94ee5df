// The settings panel as data, for a front end without the panel: it makes its choices through
// this model, so that it sends what the window sends for the same choices. The states, the
// clicks and what "Set IP" reads are the window's own rules (engine/PanelRules.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/PanelRules.h"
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

    bool IsShown(Button b) const { return m_state[controlOf(radioOf(b))].visible; }
    bool IsChecked(Button b) const { return m_state[controlOf(radioOf(b))].checked; }
    bool IsEnabled(Button b) const { return m_state[controlOf(radioOf(b))].enabled; }
    bool IsEnabled(Field f) const { return m_state[fieldControl(f)].enabled; }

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

    // What "Set IP" reads (readPanelForm).
    SettingsForm Form() const;

private:
    static PanelRadio radioOf(Button b);
    static PanelControl fieldControl(Field f);
    // Where the field's value is kept; nullptr for a field of the other sort.
    std::optional<std::uint32_t>* addressField(Field f);
    std::string* textField(Field f);

    DEVICE_INFO m_record;
    PanelChoices m_choices;
    PanelFields m_fields;
    PanelState m_state;  // of the record, the choices and no run
};

// The form "Set IP" reads from the panel as it shows `device`, before any change.
SettingsForm FormForDevice(const DEVICE_INFO& device);

}  // namespace netvane
