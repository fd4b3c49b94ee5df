// The window's settings panel against the panel model that `netvane-cli set` makes its choices
// through (tests/cli/RequestParityTest.cpp holds `set` to the model over the same table). For
// every kind, lock, Auto mode and flag combination, the choices of each `set` option case are
// made on the real widget with the mouse and the keyboard and on the model; after each step both
// must show the same radio buttons and fields, read the same form for "&Set IP", and its checks
// must refuse with the same message or give the same request bytes.
#include <set>

#include "engine/PanelRules.h"
#include "engine/SettingsCheck.h"
#include "engine/SettingsPanelModel.h"
#include "protocol/SetIp.h"
#include "tests/support/SetParityCases.h"
#include "tests/ui/PanelWidgetDriver.h"

namespace netvane::testing {
namespace {

const char* radioName(Button b) {
    switch (b) {
        case Button::Ipv4Dhcp:
            return "ipv4DhcpRadio";
        case Button::Ipv4Static:
            return "ipv4StaticRadio";
        case Button::Ipv4Auto:
            return "ipv4AutoRadio";
        case Button::DnsAuto:
            return "ipv4DnsAutoRadio";
        case Button::DnsManual:
            return "ipv4DnsManualRadio";
        case Button::Ipv6Dhcp:
            return "ipv6DhcpRadio";
        case Button::Ipv6Static:
            return "ipv6StaticRadio";
        case Button::Ipv6DnsAuto:
            return "ipv6DnsAutoRadio";
        case Button::Ipv6DnsManual:
            break;
    }
    return "ipv6DnsManualRadio";
}

const char* fieldName(Field f) {
    switch (f) {
        case Field::Address:
            return "ipv4AddressEdit";
        case Field::Mask:
            return "subnetMaskEdit";
        case Field::Gateway:
            return "ipv4GatewayEdit";
        case Field::Dns1:
            return "ipv4Dns1Edit";
        case Field::Dns2:
            return "ipv4Dns2Edit";
        case Field::Ipv6Address:
            return "ipv6AddressEdit";
        case Field::Ipv6Prefix:
            return "prefixLengthEdit";
        case Field::Ipv6Gateway:
            return "ipv6GatewayEdit";
        case Field::Ipv6Dns1:
            return "ipv6Dns1Edit";
        case Field::Ipv6Dns2:
            break;
    }
    return "ipv6Dns2Edit";
}

constexpr Button kButtons[] = {Button::Ipv4Dhcp,   Button::Ipv4Static,  Button::Ipv4Auto,
                               Button::DnsAuto,    Button::DnsManual,   Button::Ipv6Dhcp,
                               Button::Ipv6Static, Button::Ipv6DnsAuto, Button::Ipv6DnsManual};
constexpr Field kFields[] = {
    Field::Address,     Field::Mask,       Field::Gateway,     Field::Dns1,     Field::Dns2,
    Field::Ipv6Address, Field::Ipv6Prefix, Field::Ipv6Gateway, Field::Ipv6Dns1, Field::Ipv6Dns2};

// One letter per radio button: '-' hidden, c checked, u unchecked, upper case when enabled; then
// one per field: E enabled, d disabled.
struct Shown {
    bool visible, checked, enabled;
};
std::string picture(const std::vector<Shown>& buttons, const std::vector<bool>& fields) {
    std::string s;
    for (const Shown& b : buttons)
        s += !b.visible ? '-' : b.enabled ? (b.checked ? 'C' : 'U') : (b.checked ? 'c' : 'u');
    s += ' ';
    for (bool enabled : fields)
        s += enabled ? 'E' : 'd';
    return s;
}

std::string dotted(const std::optional<std::uint32_t>& a) {
    if (!a)
        return "blank";
    std::uint8_t b[4];
    UnpackIpv4(*a, b);
    return Dotted(b);
}

std::string hex(const std::uint8_t* bytes, int length) {
    std::string s;
    char two[4];
    for (int i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02X", bytes[i]);
        s += two;
    }
    return s;
}

// The form "&Set IP" reads, field by field, and what "&Set IP" makes of it: the message of the
// first check that fails, or the request.
std::string setIpReads(const DEVICE_INFO& record, const SettingsForm& f) {
    const char* modes[] = {"DHCP", "fixed", "Auto"};
    std::string s = std::string(modes[int(f.Ipv4Mode)]) + " " + dotted(f.Address) + " mask " +
                    dotted(f.Mask) + " gateway " + dotted(f.Gateway) + " dns " +
                    (f.DnsAuto ? "auto " : "manual ") + dotted(f.Dns1) + " " + dotted(f.Dns2) +
                    " | IPv6 " + (f.Ipv6Dhcp ? "DHCP " : "fixed ") + "'" + f.Ipv6Address + "'/" +
                    std::to_string(f.Ipv6Prefix) + " gateway '" + f.Ipv6Gateway + "' dns " +
                    (f.Ipv6DnsAuto ? "auto '" : "manual '") + f.Ipv6Dns1 + "' '" + f.Ipv6Dns2 +
                    "'\n";
    IP_SETTINGS settings;
    std::string message = CheckIpv4Settings(f, settings);
    if (message.empty())
        message = CheckSettings(record, f, settings);
    if (!message.empty())
        return s + "refused: " + message;
    const SetIpRequest r = BuildSetIpRequest(record, settings);
    return s + "sends " + hex(r.Bytes, r.Length);
}

std::string modelSees(const DEVICE_INFO& record, const SettingsPanelModel& m) {
    std::vector<Shown> buttons;
    for (Button b : kButtons)
        buttons.push_back({m.IsShown(b), m.IsChecked(b), m.IsEnabled(b)});
    std::vector<bool> fields;
    for (Field f : kFields)
        fields.push_back(m.IsEnabled(f));
    return picture(buttons, fields) + "\n" + setIpReads(record, m.Form());
}

// The record, the option case and the steps made so far, for a failure.
std::string where(const DEVICE_INFO& d, const OptionCase& c, std::size_t steps) {
    return "kind " + std::to_string(d.Kind) + (d.Locked ? " locked" : "") + ", Auto mode " +
           std::to_string(d.AutoMode) + ", DHCP " + std::to_string(d.DhcpEnabled) + ", flags " +
           std::to_string(d.Flags) + ", prefix " + std::to_string(d.Ipv6PrefixLength) + ", " +
           c.name + ", after " + std::to_string(steps) + " steps";
}

class PanelParity : public PanelWidgetFixture {
protected:
    std::string widgetSees(const DEVICE_INFO& record) {
        std::vector<Shown> buttons;
        for (Button b : kButtons) {
            const auto* w = radio(b);
            buttons.push_back({!w->isHidden(), w->isChecked(), w->isEnabled()});
        }
        std::vector<bool> fields;
        for (Field f : kFields)
            fields.push_back(field(f)->isEnabled());
        return picture(buttons, fields) + "\n" + setIpReads(record, panel.readForm());
    }

    QAbstractButton* radio(Button b) {
        if (m_radios.empty()) {
            for (Button each : kButtons)
                m_radios.push_back(find<QAbstractButton>(radioName(each)));
        }
        return m_radios[std::size_t(b)];
    }
    QWidget* field(Field f) {
        if (m_fields.empty()) {
            for (Field each : kFields)
                m_fields.push_back(find(fieldName(each)));
        }
        return m_fields[std::size_t(f)];
    }

    // A mouse click on the radio button; false when the user cannot click it. A disabled one
    // gets the click all the same and must change nothing.
    bool clickRadio(const DEVICE_INFO& record, Button b) {
        QAbstractButton* button = radio(b);
        if (button->isHidden())
            return false;
        if (!button->isEnabled()) {
            const std::string before = widgetSees(record);
            MouseClickRadio(button);
            EXPECT_EQ(before, widgetSees(record)) << "a click on disabled " << radioName(b);
            return false;
        }
        MouseClickRadio(button);
        return true;
    }

    // One step on the widget, with the mouse or the keyboard; false when the panel does not
    // take it.
    bool make(const DEVICE_INFO& record, const Step& s) {
        switch (s.What) {
            case Step::Click:
                return clickRadio(record, s.B);
            case Step::Address: {
                if (!s.A)
                    return TypeAddress(fieldName(s.F), "", "", "", "");
                std::uint8_t b[4];
                UnpackIpv4(*s.A, b);
                return TypeAddress(fieldName(s.F), std::to_string(b[0]), std::to_string(b[1]),
                                   std::to_string(b[2]), std::to_string(b[3]));
            }
            case Step::Text:
                return TypeText(fieldName(s.F), s.T);
            case Step::Prefix:
                break;
        }
        return TypeText(fieldName(Field::Ipv6Prefix), std::to_string(s.P));
    }

    static bool take(SettingsPanelModel& m, const Step& s) {
        switch (s.What) {
            case Step::Click:
                return m.Click(s.B);
            case Step::Address:
                return m.TypeAddress(s.F, s.A);
            case Step::Text:
                return m.TypeText(s.F, s.T);
            case Step::Prefix:
                break;
        }
        return m.TypePrefix(s.P);
    }

    // Shows the record on both, makes the steps on both until one is not taken, and compares
    // after each. Returns the number of steps both took; failures go to `mismatches`.
    std::size_t replay(const DEVICE_INFO& record, const OptionCase& c,
                       const std::vector<Step>& steps, std::vector<std::string>& mismatches) {
        SettingsPanelModel model(record);
        panel.showRecord(record);
        auto compare = [&](std::size_t made) {
            const std::string widget = widgetSees(record);
            const std::string expected = modelSees(record, model);
            if (widget != expected)
                mismatches.push_back(where(record, c, made) + "\nthe model:  " + expected +
                                     "\nthe widget: " + widget);
            return widget == expected;
        };
        if (!compare(0))
            return 0;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const bool taken = take(model, steps[i]);
            if (make(record, steps[i]) != taken) {
                mismatches.push_back(where(record, c, i) + ": the model " +
                                     (taken ? "takes" : "does not take") + " the next step, the " +
                                     "widget " + (taken ? "does not" : "does"));
                return i;
            }
            if (!taken) {
                compare(i);
                return i;
            }
            if (!compare(i + 1))
                return i + 1;
        }
        return steps.size();
    }

    std::vector<QAbstractButton*> m_radios;
    std::vector<QWidget*> m_fields;
};

std::string report(const std::vector<std::string>& mismatches) {
    std::string first;
    for (std::size_t i = 0; i < mismatches.size() && i < 4; ++i)
        first += mismatches[i] + "\n";
    return std::to_string(mismatches.size()) + " differences, among them:\n" + first;
}

// The click sequences of the option table (its typing left out), each once, with the option case
// that first has it.
std::vector<std::pair<OptionCase, std::vector<Step>>> clickSequences() {
    std::vector<std::pair<OptionCase, std::vector<Step>>> out;
    std::set<std::vector<Button>> seen;
    for (const OptionCase& c : optionCases()) {
        std::vector<Step> clicks;
        std::vector<Button> buttons;
        for (const Step& s : c.panel) {
            if (s.What == Step::Click) {
                clicks.push_back(s);
                buttons.push_back(s.B);
            }
        }
        if (seen.insert(buttons).second)
            out.push_back({c, clicks});
    }
    return out;
}

}  // namespace

// Every record shape and every click sequence of the table, with the mouse: the states after
// each click, the form and the request.
TEST_F(PanelParity, ClicksOnEveryRecordShape) {
    // Without painting: drawing 13,000 panels would take most of the time, and the clicks reach
    // the buttons all the same.
    panel.setUpdatesEnabled(false);
    const auto sequences = clickSequences();
    ASSERT_GE(sequences.size(), 15u);
    std::vector<std::string> mismatches;
    int clicks = 0, completed = 0, stopped = 0;
    for (const std::uint8_t kind : {KIND_B4, KIND_B6, KIND_A}) {
        for (const bool locked : {false, true}) {
            for (std::uint8_t autoMode = 0; autoMode <= 3; ++autoMode) {
                for (unsigned bits = 0; bits < kLongPrefix; ++bits) {
                    const DEVICE_INFO d = record(kind, autoMode, bits, locked);
                    for (const auto& [c, steps] : sequences) {
                        const std::size_t taken = replay(d, c, steps, mismatches);
                        clicks += int(taken);
                        (taken == steps.size() ? completed : stopped) += 1;
                    }
                }
            }
        }
    }
    EXPECT_TRUE(mismatches.empty()) << report(mismatches);
    // Both sides of the table are well filled: sequences made to the end and ones the panel
    // stops at a hidden or disabled button.
    EXPECT_GT(completed, 2500);
    EXPECT_GT(stopped, 10000);
    EXPECT_GT(clicks, 8000);
    std::printf(
        "[ parity ] %d click sequences made to the end, %d stopped by the panel, %d "
        "clicks taken\n",
        completed, stopped, clicks);
}

// The whole steps of every option case, typing included, with the keyboard, on the records of
// each kind that take most of them.
TEST_F(PanelParity, TypedChoices) {
    std::vector<std::string> mismatches;
    int completed = 0;
    for (const std::uint8_t kind : {KIND_B4, KIND_B6, KIND_A}) {
        for (const std::uint8_t autoMode : {0, 2, 3}) {
            for (const unsigned bits : {0u, kDhcp | kDnsAuto | kIpv6 | kIpv6Dhcp | kIpv6DnsAuto,
                                        kIpv6 | kLongPrefix, kDhcp | kIpv6 | kIpv6Dhcp}) {
                const DEVICE_INFO d = record(kind, autoMode, bits);
                for (const OptionCase& c : optionCases()) {
                    if (replay(d, c, c.panel, mismatches) == c.panel.size())
                        ++completed;
                }
            }
        }
    }
    EXPECT_TRUE(mismatches.empty()) << report(mismatches);
    EXPECT_GT(completed, 300);
    std::printf("[ parity ] %d option cases typed to the end\n", completed);
}

}  // namespace netvane::testing
