/*
 * Computes the settings panel's control states, choices and field texts from a shown record, the
 * user's radio choices and the run phase. choicesForRecord sets the choices when a record is shown
 * and choicesAfterClick updates them per click. panelState turns record, choices and phase into
 * enabled, checked and visible flags. fieldsForRecord fills the field texts, and readPanelForm
 * turns choices and fields into the SettingsForm that CheckSettings reads.
 */
#include "engine/PanelRules.h"

#include "engine/Ipv6Text.h"

namespace netvane {

namespace {

using C = PanelControl;

// Each list pairs a label with its field so both change together; panelState enables address
// fields only for a static choice and DNS fields only for a manual choice.
constexpr C kIpv4Fields[] = {C::Ipv4AddressLabel, C::Ipv4Address,      C::SubnetMaskLabel,
                             C::SubnetMask,       C::Ipv4GatewayLabel, C::Ipv4Gateway};
constexpr C kIpv4DnsFields[] = {C::Ipv4Dns1Label, C::Ipv4Dns1, C::Ipv4Dns2Label, C::Ipv4Dns2};
constexpr C kIpv6Fields[] = {C::Ipv6AddressLabel, C::Ipv6Address,      C::PrefixLengthLabel,
                             C::PrefixLength,     C::Ipv6GatewayLabel, C::Ipv6Gateway};
constexpr C kIpv6DnsFields[] = {C::Ipv6Dns1Label, C::Ipv6Dns1, C::Ipv6Dns2Label, C::Ipv6Dns2};

// What a run disables besides "&Set IP".
constexpr C kDisabledByRun[] = {C::Ipv4Group,   C::Ipv4Dhcp,      C::Ipv4Static, C::Ipv4Auto,
                                C::Ipv4DnsAuto, C::Ipv4DnsManual, C::Ipv6Dhcp,   C::Ipv6Static,
                                C::Ipv6DnsAuto, C::Ipv6DnsManual};

// Sets only the enabled flag of each listed control; checks and visibility stay as setChecks left
// them.
template <std::size_t N>
void enable(PanelState& s, const C (&controls)[N], bool on) {
    for (C c : controls)
        s[c].enabled = on;
}

// Only the checks: what every state shows of the choices.
void setChecks(PanelState& s, const PanelChoices& c) {
    // A button is checked exactly when its group's choice names it, so a group whose choice is
    // None shows no check.
    s[C::Ipv4Dhcp].checked = c.ipv4 == Ipv4Choice::Dhcp;
    s[C::Ipv4Static].checked = c.ipv4 == Ipv4Choice::Static;
    s[C::Ipv4Auto].checked = c.ipv4 == Ipv4Choice::Auto;
    // Visibility follows the choices, not the record, so Auto keeps showing while a cleared panel
    // has no record.
    s[C::Ipv4Auto].visible = c.autoOffered;
    s[C::Ipv4DnsAuto].checked = c.ipv4Dns == DnsChoice::Auto;
    s[C::Ipv4DnsManual].checked = c.ipv4Dns == DnsChoice::Manual;
    s[C::Ipv6Dhcp].checked = c.ipv6 == Ipv6Choice::Dhcp;
    s[C::Ipv6Static].checked = c.ipv6 == Ipv6Choice::Static;
    s[C::Ipv6DnsAuto].checked = c.ipv6Dns == DnsChoice::Auto;
    s[C::Ipv6DnsManual].checked = c.ipv6Dns == DnsChoice::Manual;
}

bool hasDnsSettings(const DEVICE_INFO* record) {
    // A null record counts as having no DNS settings, so an IPv4 address click with no record
    // shown leaves the DNS choice alone.
    return record != nullptr && record->Kind != KIND_B4;
}

// Blanks, then (when `allowMinus`) a minus sign, then the leading digits: nothing when there is
// no digit or the number leaves the range of a 32-bit value of that sign.
std::optional<long long> leadingNumber(std::string_view text, bool allowMinus) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (allowMinus && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    // The limit is the magnitude allowed for the sign: 2147483648 when negative, 2147483647 when
    // positive, 4294967295 when no minus is allowed.
    const long long limit = allowMinus ? (negative ? 2147483648LL : 2147483647LL) : 4294967295LL;
    long long value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
        // Testing after every digit keeps value at most limit before each multiply, so value*10+9
        // never overflows long long; "-2147483649" fails on its last digit.
        if (value > limit)
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    // Example: "  -12abc" gives -12; "abc" and a lone "-" give nothing.
    return negative ? -value : value;
}

std::string ipv6Text(const std::uint8_t bytes[16]) {
    std::string text;
    return Ipv6ToText(bytes, text) ? text : "???";
}

}  // namespace

// Maps each radio to the control of the same name; Ipv6DnsManual falls out of the switch to the
// final return.
PanelControl controlOf(PanelRadio radio) {
    switch (radio) {
        case PanelRadio::Ipv4Dhcp:
            return C::Ipv4Dhcp;
        case PanelRadio::Ipv4Static:
            return C::Ipv4Static;
        case PanelRadio::Ipv4Auto:
            return C::Ipv4Auto;
        case PanelRadio::Ipv4DnsAuto:
            return C::Ipv4DnsAuto;
        case PanelRadio::Ipv4DnsManual:
            return C::Ipv4DnsManual;
        case PanelRadio::Ipv6Dhcp:
            return C::Ipv6Dhcp;
        case PanelRadio::Ipv6Static:
            return C::Ipv6Static;
        case PanelRadio::Ipv6DnsAuto:
            return C::Ipv6DnsAuto;
        case PanelRadio::Ipv6DnsManual:
            break;
    }
    return C::Ipv6DnsManual;
}

PanelState openingPanelState() {
    PanelState s;
    for (ControlState& c : s.controls)
        c.enabled = true;
    // Of the two group boxes only Ipv4Group is in the run list, so the IPv6 group box stays
    // enabled; every check stays at its default of false.
    for (C c : kDisabledByRun)
        s[c].enabled = false;
    s[C::Ipv4Auto].visible = false;
    s.setIpEnabled = false;
    return s;
}

PanelState panelState(const DEVICE_INFO* record, const PanelChoices& choices, RunPhase phase) {
    PanelState s;
    // Checks are set before the null test, so a cleared panel still shows the last choices while
    // every enabled flag keeps its default false.
    setChecks(s, choices);
    if (record == nullptr)
        return s;  // cleared: nothing enabled

    const DEVICE_INFO& r = *record;
    // A nonzero Locked disables every control and Set IP; IPv6 buttons also need an extended kind
    // reporting FLAG_IPV6.
    const bool editable = r.Locked == 0;
    const bool extended = r.Kind != KIND_B4;
    const bool ipv6 = extended && (r.Flags & FLAG_IPV6) != 0;

    s.setIpEnabled = editable;
    s[C::Ipv4Group].enabled = editable;
    s[C::Ipv4Dhcp].enabled = editable;
    s[C::Ipv4Static].enabled = editable;
    s[C::Ipv4Auto].enabled = editable && choices.autoOffered;
    enable(s, kIpv4Fields, editable && choices.ipv4 == Ipv4Choice::Static);

    // Automatic DNS goes with an address obtained by DHCP. A record in "Auto" mode that reports
    // DHCP as well offers it too, until the user picks an IPv4 address button.
    const bool dhcpShown = choices.ipv4 == Ipv4Choice::Auto && r.DhcpEnabled != 0;
    // Automatic IPv4 DNS also needs an extended kind, because KIND_B4 records carry no DNS
    // settings.
    s[C::Ipv4DnsAuto].enabled =
        editable && extended &&
        (choices.ipv4 == Ipv4Choice::Dhcp || (dhcpShown && !choices.ipv4Picked));
    // A device without DNS settings gets the manual DNS choice only through "Auto".
    s[C::Ipv4DnsManual].enabled = editable && choices.ipv4Dns != DnsChoice::None;
    // choicesForRecord leaves ipv4Dns at None for KIND_B4, so there only a click on Auto, which
    // sets Manual, enables this button and its fields.
    enable(s, kIpv4DnsFields, editable && choices.ipv4Dns == DnsChoice::Manual);

    s[C::Ipv6Group].enabled = editable && ipv6;
    s[C::Ipv6Dhcp].enabled = editable && ipv6;
    s[C::Ipv6Static].enabled = editable && ipv6;
    // These tests read only the choices: for a record without IPv6 choicesForRecord leaves both
    // IPv6 choices at None, so the fields and automatic IPv6 DNS stay disabled.
    enable(s, kIpv6Fields, editable && choices.ipv6 == Ipv6Choice::Static);
    s[C::Ipv6DnsAuto].enabled = editable && choices.ipv6 == Ipv6Choice::Dhcp;
    s[C::Ipv6DnsManual].enabled = editable && ipv6;
    enable(s, kIpv6DnsFields, editable && choices.ipv6Dns == DnsChoice::Manual);

    if (phase == RunPhase::Running) {
        // Applied last, so it overrides every editable test above.
        enable(s, kDisabledByRun, false);
        s.setIpEnabled = false;
    }
    return s;
}

PanelChoices choicesForRecord(const DEVICE_INFO& r) {
    const bool dhcp = r.DhcpEnabled != 0;
    // Auto counts as on only when AutoMode equals exactly both bits; the Auto choice then wins
    // over DHCP.
    const bool autoOn = r.AutoMode == (AUTO_OFFERED | AUTO_ON);
    const bool extended = r.Kind != KIND_B4;
    const bool ipv6 = extended && (r.Flags & FLAG_IPV6) != 0;
    const bool dhcp6 = ipv6 && (r.Flags & FLAG_IPV6_DHCP) != 0;

    PanelChoices c;
    c.autoOffered = (r.AutoMode & AUTO_OFFERED) != 0;
    c.ipv4 = autoOn ? Ipv4Choice::Auto : dhcp ? Ipv4Choice::Dhcp : Ipv4Choice::Static;
    if (extended)
        c.ipv4Dns = dhcp && (r.Flags & FLAG_IPV4_DNS_AUTO) ? DnsChoice::Auto : DnsChoice::Manual;
    // Without IPv6 both IPv6 choices stay None; a fresh PanelChoices also resets ipv4Picked to
    // false.
    if (ipv6) {
        c.ipv6 = dhcp6 ? Ipv6Choice::Dhcp : Ipv6Choice::Static;
        c.ipv6Dns = dhcp6 && (r.Flags & FLAG_IPV6_DNS_AUTO) ? DnsChoice::Auto : DnsChoice::Manual;
    }
    return c;
}

PanelChoices choicesAfterClick(const PanelChoices& choices, const DEVICE_INFO* record,
                               PanelRadio radio) {
    // The copy keeps autoOffered, which no click changes; only choicesForRecord sets it.
    PanelChoices c = choices;
    switch (radio) {
        case PanelRadio::Ipv4Dhcp:
            c.ipv4 = Ipv4Choice::Dhcp;
            c.ipv4Picked = true;
            // Manual DNS stays chosen; otherwise automatic DNS comes with DHCP.
            if (hasDnsSettings(record) && c.ipv4Dns != DnsChoice::Manual)
                c.ipv4Dns = DnsChoice::Auto;
            break;
        case PanelRadio::Ipv4Static:
            c.ipv4 = Ipv4Choice::Static;
            c.ipv4Picked = true;
            // A static address switches IPv4 DNS to Manual whenever the record has DNS settings,
            // even from Auto.
            if (hasDnsSettings(record))
                c.ipv4Dns = DnsChoice::Manual;
            break;
        case PanelRadio::Ipv4Auto:
            // Whatever the kind: "Auto" forces the manual DNS choice.
            c.ipv4 = Ipv4Choice::Auto;
            c.ipv4Picked = true;
            c.ipv4Dns = DnsChoice::Manual;
            break;
        case PanelRadio::Ipv4DnsAuto:
            c.ipv4Dns = DnsChoice::Auto;
            break;
        case PanelRadio::Ipv4DnsManual:
            c.ipv4Dns = DnsChoice::Manual;
            break;
        case PanelRadio::Ipv6Dhcp:
            // Picking IPv6 DHCP leaves the IPv6 DNS choice as it was; it does not switch back to
            // automatic.
            c.ipv6 = Ipv6Choice::Dhcp;
            break;
        case PanelRadio::Ipv6Static:
            c.ipv6 = Ipv6Choice::Static;
            // Automatic IPv6 DNS is enabled only with IPv6 DHCP, so a static IPv6 address drops it
            // to Manual; None stays None.
            if (c.ipv6Dns == DnsChoice::Auto)
                c.ipv6Dns = DnsChoice::Manual;
            break;
        case PanelRadio::Ipv6DnsAuto:
            c.ipv6Dns = DnsChoice::Auto;
            break;
        case PanelRadio::Ipv6DnsManual:
            c.ipv6Dns = DnsChoice::Manual;
            break;
    }
    return c;
}

// Only out-of-range numbers are replaced; trailing text stays when the number is in range.
// Examples: "-5" gives "0", "200x" gives "128", "64x" and "abc" give nothing, and a number beyond
// 32 bits gives nothing because leadingNumber fails.
std::optional<std::string> correctedPrefixLength(std::string_view text) {
    const std::optional<long long> value = leadingNumber(text, true);
    if (!value)
        return std::nullopt;
    if (*value < 0)
        return std::string("0");
    if (*value > 128)
        return std::string("128");
    return std::nullopt;
}

unsigned prefixLengthValue(std::string_view text) {
    // No minus is read, so "-5" gives 0; values above 128 are not clamped here, and the 4294967295
    // limit keeps the cast in range.
    return static_cast<unsigned>(leadingNumber(text, false).value_or(0));
}

PanelFields fieldsForRecord(const DEVICE_INFO& r) {
    const bool extended = r.Kind != KIND_B4;
    const bool ipv6 = extended && (r.Flags & FLAG_IPV6) != 0;
    PanelFields f;
    f.ipv4Address = PackIpv4(r.IpAddress);
    f.subnetMask = PackIpv4(r.SubnetMask);
    f.ipv4Gateway = PackIpv4(r.Gateway);
    if (extended) {
        f.ipv4Dns1 = PackIpv4(r.Dns1);
        f.ipv4Dns2 = PackIpv4(r.Dns2);
    }
    if (ipv6) {
        f.ipv6Address = ipv6Text(r.Ipv6Address);
        // The device's prefix byte is written in decimal and then corrected like typed text, so a
        // stored 200 shows as 128.
        f.prefixLength = std::to_string(r.Ipv6PrefixLength);
        if (const auto corrected = correctedPrefixLength(f.prefixLength))
            f.prefixLength = *corrected;
        f.ipv6Gateway = ipv6Text(r.Ipv6Gateway);
        f.ipv6Dns1 = ipv6Text(r.Ipv6Dns1);
        f.ipv6Dns2 = ipv6Text(r.Ipv6Dns2);
    }
    return f;
}

SettingsForm readPanelForm(const PanelChoices& c, const PanelFields& f) {
    SettingsForm form;
    form.Ipv4Mode = c.ipv4 == Ipv4Choice::Dhcp     ? SettingsForm::Ipv4::Dhcp
                    : c.ipv4 == Ipv4Choice::Static ? SettingsForm::Ipv4::Static
                                                   : SettingsForm::Ipv4::Auto;
    form.Address = f.ipv4Address;
    // A blank gateway becomes 0 while a blank address or mask stays empty, so CheckIpv4Settings
    // reports those as required but accepts a missing gateway.
    form.Gateway = f.ipv4Gateway.value_or(0);
    form.Mask = f.subnetMask;
    form.DnsAuto = c.ipv4Dns == DnsChoice::Auto;
    form.Dns1 = f.ipv4Dns1;
    form.Dns2 = f.ipv4Dns2;
    // Only an explicit Dhcp choice sets Ipv6Dhcp; None reads as a static IPv6 address, which
    // CheckSettings requires only for records with FLAG_IPV6.
    form.Ipv6Dhcp = c.ipv6 == Ipv6Choice::Dhcp;
    form.Ipv6Address = f.ipv6Address;
    form.Ipv6Prefix = prefixLengthValue(f.prefixLength);
    form.Ipv6Gateway = f.ipv6Gateway;
    form.Ipv6DnsAuto = c.ipv6Dns == DnsChoice::Auto;
    form.Ipv6Dns1 = f.ipv6Dns1;
    form.Ipv6Dns2 = f.ipv6Dns2;
    return form;
}

}  // namespace netvane
