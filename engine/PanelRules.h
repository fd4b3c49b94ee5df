// The settings panel's rules without widgets: which of its controls are enabled, checked and
// shown for the record it shows, the radio buttons the user has chosen and the run phase, and
// how the choices change when a record is shown or a radio button is clicked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/SettingsCheck.h"
#include "protocol/DeviceInfo.h"

namespace netvane {

// Every control of the panel, from the top of the IPv4 group to the bottom of the IPv6 group.
enum class PanelControl {
    Ipv4Group,
    Ipv4Dhcp,
    Ipv4Static,
    Ipv4Auto,
    Ipv4AddressLabel,
    Ipv4Address,
    SubnetMaskLabel,
    SubnetMask,
    Ipv4GatewayLabel,
    Ipv4Gateway,
    Ipv4DnsAuto,
    Ipv4DnsManual,
    Ipv4Dns1Label,
    Ipv4Dns1,
    Ipv4Dns2Label,
    Ipv4Dns2,
    Ipv6Group,
    Ipv6Dhcp,
    Ipv6Static,
    Ipv6AddressLabel,
    Ipv6Address,
    PrefixLengthLabel,
    PrefixLength,
    Ipv6GatewayLabel,
    Ipv6Gateway,
    Ipv6DnsAuto,
    Ipv6DnsManual,
    Ipv6Dns1Label,
    Ipv6Dns1,
    Ipv6Dns2Label,
    Ipv6Dns2,
};
constexpr std::size_t kPanelControlCount = std::size_t(PanelControl::Ipv6Dns2) + 1;

// The nine radio buttons, each the one clicked in choicesAfterClick.
enum class PanelRadio {
    Ipv4Dhcp,
    Ipv4Static,
    Ipv4Auto,
    Ipv4DnsAuto,
    Ipv4DnsManual,
    Ipv6Dhcp,
    Ipv6Static,
    Ipv6DnsAuto,
    Ipv6DnsManual,
};
PanelControl controlOf(PanelRadio radio);

// Which button of each group is checked; a group may have none.
enum class Ipv4Choice { None, Dhcp, Static, Auto };
enum class Ipv6Choice { None, Dhcp, Static };
enum class DnsChoice { None, Auto, Manual };

struct PanelChoices {
    Ipv4Choice ipv4 = Ipv4Choice::None;
    DnsChoice ipv4Dns = DnsChoice::None;
    Ipv6Choice ipv6 = Ipv6Choice::None;
    DnsChoice ipv6Dns = DnsChoice::None;
    // "Auto" shows: the record shown last offers it. It stays so while a discovery clears the
    // panel, until the next record is shown.
    bool autoOffered = false;
    // The user has clicked one of the three IPv4 address buttons since the record was shown.
    // Until then a record in "Auto" mode that also reports DHCP offers automatic DNS.
    bool ipv4Picked = false;

    bool operator==(const PanelChoices& o) const {
        return ipv4 == o.ipv4 && ipv4Dns == o.ipv4Dns && ipv6 == o.ipv6 && ipv6Dns == o.ipv6Dns &&
               autoOffered == o.autoOffered && ipv4Picked == o.ipv4Picked;
    }
    bool operator!=(const PanelChoices& o) const { return !(*this == o); }
};

// Idle, or a discovery or configuration run under way: a run disables the "IPv4 settings"
// group box, the eight radio buttons, "Auto" and "&Set IP"; the fields keep their states.
enum class RunPhase { Idle, Running };

struct ControlState {
    bool enabled = false;
    bool checked = false;  // radio buttons only
    bool visible = true;   // false only for an "Auto" that the record does not offer
    bool operator==(const ControlState& o) const {
        return enabled == o.enabled && checked == o.checked && visible == o.visible;
    }
    bool operator!=(const ControlState& o) const { return !(*this == o); }
};

struct PanelState {
    std::array<ControlState, kPanelControlCount> controls{};
    bool setIpEnabled = false;

    ControlState& operator[](PanelControl c) { return controls[std::size_t(c)]; }
    const ControlState& operator[](PanelControl c) const { return controls[std::size_t(c)]; }
    bool operator==(const PanelState& o) const {
        return controls == o.controls && setIpEnabled == o.setIpEnabled;
    }
    bool operator!=(const PanelState& o) const { return !(*this == o); }
};

// The panel as the window opens, before any discovery and for good without an adapter: the
// radio buttons and the "IPv4 settings" group disabled and unchecked, "Auto" hidden, the labels,
// fields and the "IPv6 settings" group enabled, "&Set IP" disabled.
PanelState openingPanelState();

// The panel for `record`, or with no record (a discovery has cleared it and none has been shown
// since): then every control is disabled and the radio buttons keep the checks they had.
PanelState panelState(const DEVICE_INFO* record, const PanelChoices& choices, RunPhase phase);

// The choices that showing `record` sets.
PanelChoices choicesForRecord(const DEVICE_INFO& record);

// The choices after the user clicks `radio` (an enabled one) while `record` is shown (nullptr:
// none). Besides checking it and clearing its group, a click on an IPv4 address button can
// change the IPv4 DNS choice, and one on "Use the following IPv6 address:" the IPv6 DNS choice.
PanelChoices choicesAfterClick(const PanelChoices& choices, const DEVICE_INFO* record,
                               PanelRadio radio);

// The prefix-length field is kept within 0..128 as it changes: the text to put in its place,
// or nothing when it may stay. Read as a signed decimal number (leading blanks, a minus sign,
// the leading digits); text without a number stays.
std::optional<std::string> correctedPrefixLength(std::string_view text);

// The prefix length a configuration takes from the field's text: the leading digits after
// blanks, 0 when there are none or the number does not fit 32 bits.
unsigned prefixLengthValue(std::string_view text);

// What the panel's ten fields hold: an IPv4 address control's value (empty fields read 0), or
// nothing while all four of its fields are empty; the IPv6 edits' texts as they stand.
struct PanelFields {
    std::optional<std::uint32_t> ipv4Address, subnetMask, ipv4Gateway, ipv4Dns1, ipv4Dns2;
    std::string ipv6Address, prefixLength, ipv6Gateway, ipv6Dns1, ipv6Dns2;
};

// The fields as showing `record` fills them: its IPv4 address, mask and gateway; its DNS servers,
// blank for a kind without them; its IPv6 settings as text ("???" for bytes without one) and
// its prefix length as the field keeps it (at most 128), empty without IPv6 settings.
PanelFields fieldsForRecord(const DEVICE_INFO& record);

// What "&Set IP" reads from the panel: the IPv4 mode from the first two IPv4 buttons ("Auto"
// when neither is checked, whether or not "Auto" shows), each automatic DNS choice from its
// button, blank IPv4 fields as not set but a blank gateway as 0.0.0.0, the prefix length by
// prefixLengthValue, the IPv6 texts as they stand.
SettingsForm readPanelForm(const PanelChoices& choices, const PanelFields& fields);

}  // namespace netvane
