/*
 * Holds one record's settings panel as data. The constructor derives the radio choices and the
 * field values from the record, then derives the shown state from those choices with no run going.
 * A click goes through choicesAfterClick and rebuilds the state, so the shown, enabled and checked
 * flags always follow the latest choices. Typing only changes the stored field values, and only
 * where the state enables the field. Form and FormForDevice both pass choices and fields to
 * readPanelForm, so the model reads exactly what the panel would read.
 */
#include "engine/SettingsPanelModel.h"

namespace netvane {

// m_state is built from m_record and m_choices, so those members must be declared, and so
// initialized, before it. It is also given the address of the member copy m_record rather than the
// argument.
SettingsPanelModel::SettingsPanelModel(const DEVICE_INFO& record)
    : m_record(record),
      m_choices(choicesForRecord(record)),
      m_fields(fieldsForRecord(record)),
      m_state(panelState(&m_record, m_choices, RunPhase::Idle)) {}

// Ipv6DnsManual leaves the switch and reaches the trailing return, so every Button maps to exactly
// one PanelRadio and no path ends without a value.
PanelRadio SettingsPanelModel::radioOf(Button b) {
    switch (b) {
        case Button::Ipv4Dhcp:
            return PanelRadio::Ipv4Dhcp;
        case Button::Ipv4Static:
            return PanelRadio::Ipv4Static;
        case Button::Ipv4Auto:
            return PanelRadio::Ipv4Auto;
        case Button::DnsAuto:
            return PanelRadio::Ipv4DnsAuto;
        case Button::DnsManual:
            return PanelRadio::Ipv4DnsManual;
        case Button::Ipv6Dhcp:
            return PanelRadio::Ipv6Dhcp;
        case Button::Ipv6Static:
            return PanelRadio::Ipv6Static;
        case Button::Ipv6DnsAuto:
            return PanelRadio::Ipv6DnsAuto;
        case Button::Ipv6DnsManual:
            break;
    }
    return PanelRadio::Ipv6DnsManual;
}

// Gives the control whose state flags IsEnabled(Field) reads. Ipv6Dns2 reaches the trailing return
// in the same way as in radioOf.
PanelControl SettingsPanelModel::fieldControl(Field f) {
    switch (f) {
        case Field::Address:
            return PanelControl::Ipv4Address;
        case Field::Mask:
            return PanelControl::SubnetMask;
        case Field::Gateway:
            return PanelControl::Ipv4Gateway;
        case Field::Dns1:
            return PanelControl::Ipv4Dns1;
        case Field::Dns2:
            return PanelControl::Ipv4Dns2;
        case Field::Ipv6Address:
            return PanelControl::Ipv6Address;
        case Field::Ipv6Prefix:
            return PanelControl::PrefixLength;
        case Field::Ipv6Gateway:
            return PanelControl::Ipv6Gateway;
        case Field::Ipv6Dns1:
            return PanelControl::Ipv6Dns1;
        case Field::Ipv6Dns2:
            break;
    }
    return PanelControl::Ipv6Dns2;
}

// Only the five IPv4 fields have an optional address slot. Every IPv6 field, the prefix length
// included, gives nullptr, so TypeAddress refuses it.
std::optional<std::uint32_t>* SettingsPanelModel::addressField(Field f) {
    switch (f) {
        case Field::Address:
            return &m_fields.ipv4Address;
        case Field::Mask:
            return &m_fields.subnetMask;
        case Field::Gateway:
            return &m_fields.ipv4Gateway;
        case Field::Dns1:
            return &m_fields.ipv4Dns1;
        case Field::Dns2:
            return &m_fields.ipv4Dns2;
        default:
            return nullptr;
    }
}

std::string* SettingsPanelModel::textField(Field f) {
    switch (f) {
        case Field::Ipv6Address:
            return &m_fields.ipv6Address;
        case Field::Ipv6Gateway:
            return &m_fields.ipv6Gateway;
        case Field::Ipv6Dns1:
            return &m_fields.ipv6Dns1;
        case Field::Ipv6Dns2:
            return &m_fields.ipv6Dns2;
        default:
            return nullptr;  // the prefix length takes a number (TypePrefix)
    }
}

// A refused click returns before anything is assigned, so the choices and state stay as they were.
// The state is rebuilt after the choices so that later IsEnabled and IsChecked calls see the
// click's effect.
bool SettingsPanelModel::Click(Button b) {
    if (!IsShown(b) || !IsEnabled(b))
        return false;
    m_choices = choicesAfterClick(m_choices, &m_record, radioOf(b));
    m_state = panelState(&m_record, m_choices, RunPhase::Idle);
    return true;
}

// Storing nullopt makes the field blank, and readPanelForm then reads it as unset.
bool SettingsPanelModel::TypeAddress(Field f, std::optional<std::uint32_t> address) {
    std::optional<std::uint32_t>* field = addressField(f);
    if (field == nullptr || !IsEnabled(f))
        return false;
    *field = address;
    return true;
}

bool SettingsPanelModel::TypeText(Field f, const std::string& text) {
    std::string* field = textField(f);
    if (field == nullptr || !IsEnabled(f))
        return false;
    *field = text;
    return true;
}

// The field keeps text, so the number is stored as its decimal form first; for example 64 becomes
// "64". When correctedPrefixLength returns a value, that value replaces the text.
bool SettingsPanelModel::TypePrefix(unsigned prefix) {
    if (!IsEnabled(Field::Ipv6Prefix))
        return false;
    m_fields.prefixLength = std::to_string(prefix);
    if (const auto corrected = correctedPrefixLength(m_fields.prefixLength))
        m_fields.prefixLength = *corrected;
    return true;
}

// Reads the current choices and fields; the state is not consulted here.
SettingsForm SettingsPanelModel::Form() const {
    return readPanelForm(m_choices, m_fields);
}

// Uses the same derivation as the constructor but applies no click or typing, so it gives the
// request of an untouched panel.
SettingsForm FormForDevice(const DEVICE_INFO& device) {
    return readPanelForm(choicesForRecord(device), fieldsForRecord(device));
}

}  // namespace netvane
