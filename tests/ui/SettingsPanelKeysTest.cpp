// The settings panel widget from the keyboard and to assistive tools, what it reads back, and
// what a discovery and a run do to it.
#include <QAccessible>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "engine/PanelRules.h"
#include "tests/ui/PanelWidgetDriver.h"

namespace netvane::testing {
namespace {

class PanelKeys : public PanelWidgetFixture {
protected:
    std::string focused() const {
        const QWidget* w = QApplication::focusWidget();
        // An address control's fields answer for the control.
        if (w != nullptr && qobject_cast<const ui::IpAddressEdit*>(w->parentWidget()))
            w = w->parentWidget();
        return w ? w->objectName().toStdString() : std::string();
    }
    bool checked(const std::string& name) { return find<QAbstractButton>(name)->isChecked(); }
};

// Record 1 has fixed IPv4 and IPv6 settings, "Auto" not offered.
TEST_F(PanelKeys, ArrowsMoveWithinARadioGroupAndClickAsTheMouseDoes) {
    panel.showRecord(SampleRecord(1));
    ASSERT_TRUE(checked("ipv4StaticRadio"));
    ASSERT_TRUE(find("ipv4AutoRadio")->isHidden());
    struct Step {
        const char* focus;  // nullptr: keep
        Qt::Key key;
        const char* checked;
        const char* unchecked;
        const char* focused;
        bool addressEnabled;
    };
    const Step steps[] = {
        {"ipv4StaticRadio", Qt::Key_Up, "ipv4DhcpRadio", "ipv4StaticRadio", "ipv4DhcpRadio", false},
        {nullptr, Qt::Key_Down, "ipv4StaticRadio", "ipv4DhcpRadio", "ipv4StaticRadio", true},
        // The hidden "Auto" is passed over, round to the first.
        {nullptr, Qt::Key_Right, "ipv4DhcpRadio", "ipv4StaticRadio", "ipv4DhcpRadio", false},
        {nullptr, Qt::Key_Left, "ipv4StaticRadio", "ipv4DhcpRadio", "ipv4StaticRadio", true},
        {"ipv6StaticRadio", Qt::Key_Up, "ipv6DhcpRadio", "ipv6StaticRadio", "ipv6DhcpRadio", true},
        {nullptr, Qt::Key_Down, "ipv6StaticRadio", "ipv6DhcpRadio", "ipv6StaticRadio", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.focused) + " by key " + std::to_string(s.key));
        if (s.focus)
            find(s.focus)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), s.key);
        EXPECT_TRUE(checked(s.checked));
        EXPECT_FALSE(checked(s.unchecked));
        EXPECT_EQ(focused(), s.focused);
        EXPECT_EQ(find("ipv4AddressEdit")->isEnabled(), s.addressEnabled);
    }
    // The IPv6 group's handlers ran too: DHCP disabled the address, fixed enabled it again.
    EXPECT_TRUE(find("ipv6AddressEdit")->isEnabled());
    find("ipv6StaticRadio")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_FALSE(find("ipv6AddressEdit")->isEnabled());
    // With the other button of the group disabled, nothing moves.
    find("ipv4DnsManualRadio")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_TRUE(checked("ipv4DnsManualRadio"));
    EXPECT_EQ(focused(), "ipv4DnsManualRadio");
    // Space clicks the focused button.
    find("ipv4DhcpRadio")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(checked("ipv4DhcpRadio"));
    EXPECT_FALSE(checked("ipv4StaticRadio"));
    EXPECT_TRUE(find("ipv4DnsAutoRadio")->isEnabled());
}

// Tab walks the usable controls in the order the window has always had: each group's buttons and
// fields from the top, an address control by its first field, "Auto" never.
TEST_F(PanelKeys, TabWalksEachGroupFromTheTop) {
    DEVICE_INFO r = SampleRecord(1);
    r.AutoMode = AUTO_OFFERED;
    r.DhcpEnabled = 1;  // and so the automatic DNS button can be used
    panel.showRecord(r);
    const std::vector<std::string> expected = {
        "ipv4DhcpRadio",   "ipv4StaticRadio",  "ipv4DnsAutoRadio", "ipv4DnsManualRadio",
        "ipv4Dns1Edit",    "ipv4Dns2Edit",     "ipv6DhcpRadio",    "ipv6StaticRadio",
        "ipv6AddressEdit", "prefixLengthEdit", "ipv6GatewayEdit",  "ipv6DnsManualRadio",
        "ipv6Dns1Edit",    "ipv6Dns2Edit"};
    find(expected[0])->setFocus(Qt::TabFocusReason);
    std::vector<std::string> seen = {focused()};
    for (std::size_t i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen.push_back(focused());
    }
    EXPECT_EQ(seen, expected);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(focused(), expected[expected.size() - 2]);
}

// Return or Enter in the panel asks for "&Set IP" and goes no further: a dialog's default
// button does not see it.
TEST_F(PanelKeys, ReturnInTheFieldsAndButtonsAsksToSubmit) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* inner = new ui::SettingsPanelWidget(&dialog);
    auto* exit = new QPushButton(QStringLiteral("E&xit"), &dialog);
    exit->setDefault(true);
    layout->addWidget(inner);
    layout->addWidget(exit);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    inner->showRecord(SampleRecord(1));
    QSignalSpy submitted(inner, &ui::SettingsPanelWidget::submitRequested);
    QSignalSpy exited(exit, &QPushButton::clicked);
    for (const char* name :
         {"ipv4StaticRadio", "ipv4AddressEdit", "ipv4GatewayEdit", "ipv4Dns2Edit",
          "ipv6AddressEdit", "prefixLengthEdit", "ipv6Dns1Edit", "ipv6DnsManualRadio"}) {
        SCOPED_TRACE(name);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            submitted.clear();
            inner->findChild<QWidget*>(QString::fromLatin1(name))->setFocus(Qt::TabFocusReason);
            const Qt::KeyboardModifiers mods =
                key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
            QTest::keyClick(QApplication::focusWidget(), key, mods);
            EXPECT_EQ(submitted.count(), 1);
        }
    }
    // The last field of an address control too.
    submitted.clear();
    auto* mask = inner->findChild<ui::IpAddressEdit*>(QStringLiteral("subnetMaskEdit"));
    mask->field(3)->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(mask->field(3), Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 1);
    EXPECT_EQ(exited.count(), 0);
    EXPECT_TRUE(dialog.isVisible());
    // Outside the panel the dialog keeps its own rule.
    exit->setFocus();
    QTest::keyClick(exit, Qt::Key_Return);
    EXPECT_EQ(exited.count(), 1);
}

TEST_F(PanelKeys, AccessibleNamesRolesAndLabels) {
    panel.showRecord(SampleRecord(1));
    struct Case {
        const char* name;
        QAccessible::Role role;
        const char* accessibleName;
        // "" for none. The toolkit names a titled group box as the label of what it holds
        // directly.
        const char* label;
    };
    const Case cases[] = {
        {"ipv4Group", QAccessible::Grouping, "IPv4 settings", ""},
        {"ipv4DhcpRadio", QAccessible::RadioButton, "Obtain an IP address automatically",
         "IPv4 settings"},
        {"ipv4StaticRadio", QAccessible::RadioButton, "Use the following IP address:", ""},
        {"ipv4AddressFrame", QAccessible::Grouping,
         "Use the following IP address:", "IPv4 settings"},
        {"ipv4AddressLabel", QAccessible::StaticText, "IP address:", ""},
        {"ipv4AddressEdit", QAccessible::Grouping, "IP address:", "IP address:"},
        {"subnetMaskEdit", QAccessible::Grouping, "Subnet mask:", "Subnet mask:"},
        {"ipv4GatewayEdit", QAccessible::Grouping, "Default gateway:", "Default gateway:"},
        {"ipv4DnsAutoRadio", QAccessible::RadioButton, "Obtain DNS server address automatically",
         "IPv4 settings"},
        {"ipv4DnsFrame", QAccessible::Grouping,
         "Use the following DNS server addresses:", "IPv4 settings"},
        {"ipv4Dns1Edit", QAccessible::Grouping, "Preferred DNS server:", "Preferred DNS server:"},
        {"ipv4Dns2Edit", QAccessible::Grouping, "Alternate DNS server:", "Alternate DNS server:"},
        {"ipv6Group", QAccessible::Grouping, "IPv6 settings", ""},
        {"ipv6DhcpRadio", QAccessible::RadioButton, "Obtain an IPv6 address automatically (DHCP)",
         "IPv6 settings"},
        {"ipv6AddressFrame", QAccessible::Grouping,
         "Use the following IPv6 address:", "IPv6 settings"},
        {"ipv6AddressEdit", QAccessible::EditableText, "IPv6 address:", "IPv6 address:"},
        {"prefixLengthEdit", QAccessible::EditableText,
         "Subnet prefix length:", "Subnet prefix length:"},
        {"ipv6GatewayEdit", QAccessible::EditableText, "IPv6 default gateway", "Default gateway:"},
        {"ipv6DnsFrame", QAccessible::Grouping,
         "Use the following DNS server addresses:", "IPv6 settings"},
        {"ipv6Dns1Edit", QAccessible::EditableText, "IPv6 preferred DNS server",
         "Preferred DNS server:"},
        {"ipv6Dns2Edit", QAccessible::EditableText, "IPv6 alternate DNS server",
         "Alternate DNS server:"},
        {"ipv6DnsManualRadio", QAccessible::RadioButton,
         "Use the following DNS server addresses:", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(find(c.name));
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), c.accessibleName);
        std::string label;
        for (const auto& [other, relation] : iface->relations(QAccessible::Label))
            label += (label.empty() ? "" : ", ") + other->text(QAccessible::Name).toStdString();
        EXPECT_EQ(label, c.label);
        if (c.role == QAccessible::RadioButton) {
            EXPECT_TRUE(iface->state().checkable);
        }
    }
    // The address control's value and its fields.
    QAccessibleInterface* address = QAccessible::queryAccessibleInterface(find("ipv4AddressEdit"));
    EXPECT_EQ(address->text(QAccessible::Value).toStdString(), "192.168.1.1");
    EXPECT_EQ(find<ui::IpAddressEdit>("ipv4AddressEdit")->field(0)->accessibleName().toStdString(),
              "IP address: field 1");
    // The IPv6 group's fields sit inside it.
    for (const char* name : {"ipv6GatewayEdit", "ipv6Dns1Edit", "ipv6Dns2Edit"}) {
        SCOPED_TRACE(name);
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(find("ipv6Group"));
        QAccessibleInterface* up = QAccessible::queryAccessibleInterface(find(name))->parent();
        while (up != nullptr && up != group)
            up = up->parent();
        EXPECT_EQ(up, group);
    }
    // A radio button says whether it is checked.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(find("ipv4StaticRadio"))->state().checked);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(find("ipv4DhcpRadio"))->state().checked);
}

TEST_F(PanelKeys, TheFormReadsWhatTheControlsShow) {
    DEVICE_INFO r = SampleRecord(7);
    r.DhcpEnabled = 1;
    r.Flags = FLAG_IPV6 | FLAG_IPV4_DNS_AUTO | FLAG_IPV6_DHCP;
    panel.showRecord(r);
    SettingsForm form = panel.readForm();
    EXPECT_EQ(form.Ipv4Mode, SettingsForm::Ipv4::Dhcp);
    EXPECT_EQ(form.Address, 0xC0A80107u);
    EXPECT_EQ(form.Mask, 0xFFFFFF00u);
    EXPECT_EQ(form.Gateway, 0xC0A801FEu);
    EXPECT_TRUE(form.DnsAuto);
    EXPECT_EQ(form.Dns1, 0x09090909u);
    EXPECT_EQ(form.Dns2, 0x01000001u);
    EXPECT_TRUE(form.Ipv6Dhcp);
    EXPECT_EQ(form.Ipv6Address, "2001:db8::7");
    EXPECT_EQ(form.Ipv6Prefix, 64u);
    EXPECT_EQ(form.Ipv6Gateway, "fe80::1");
    EXPECT_FALSE(form.Ipv6DnsAuto);
    EXPECT_EQ(form.Ipv6Dns1, "2001:db8::53");
    EXPECT_EQ(form.Ipv6Dns2, "2001:db8::54");

    // Blank fields, a blank gateway as 0.0.0.0, "Auto" when neither address button is checked.
    DEVICE_INFO b4 = SampleRecord(8);
    b4.Kind = KIND_B4;
    b4.AutoMode = AUTO_OFFERED;
    panel.showRecord(b4);
    ASSERT_TRUE(TypeAddress("ipv4AddressEdit", "", "", "", ""));
    ASSERT_TRUE(TypeAddress("ipv4GatewayEdit", "", "", "", ""));
    ASSERT_TRUE(Click("ipv4AutoRadio"));
    form = panel.readForm();
    EXPECT_EQ(form.Ipv4Mode, SettingsForm::Ipv4::Auto);
    EXPECT_FALSE(form.Address.has_value());
    EXPECT_EQ(form.Mask, 0xFFFFFF00u);
    EXPECT_EQ(form.Gateway, 0u);
    EXPECT_FALSE(form.DnsAuto);
    EXPECT_FALSE(form.Dns1.has_value());
    EXPECT_FALSE(form.Ipv6Dhcp);
    EXPECT_EQ(form.Ipv6Address, "");
    EXPECT_EQ(form.Ipv6Prefix, 0u);
}

// As a discovery starts: nothing can be used, the IPv4 address fields show 0.0.0.0 and the DNS
// fields are blank; the IPv6 texts and the radio checks stay. The next record fills it again.
TEST_F(PanelKeys, ClearedForADiscoveryThenShownAgain) {
    DEVICE_INFO r = SampleRecord(1);
    r.AutoMode = AUTO_OFFERED | AUTO_ON;
    panel.showRecord(r);
    ASSERT_TRUE(TypeText("ipv6AddressEdit", "2001:db8::99"));
    ASSERT_TRUE(Click("ipv6DhcpRadio"));
    QSignalSpy changed(&panel, &ui::SettingsPanelWidget::stateChanged);
    panel.setRunning(true);
    panel.clear();
    EXPECT_GE(changed.count(), 1);
    auto s = Snapshot(panel);
    for (const auto& [name, view] : s)
        EXPECT_FALSE(view.enabled) << name;
    EXPECT_TRUE(s["ipv4AutoRadio"].visible);
    EXPECT_TRUE(s["ipv4AutoRadio"].checked);
    EXPECT_TRUE(s["ipv6DhcpRadio"].checked);
    EXPECT_EQ(s["ipv4AddressEdit"].text, "0.0.0.0");
    EXPECT_EQ(s["subnetMaskEdit"].text, "0.0.0.0");
    EXPECT_EQ(s["ipv4GatewayEdit"].text, "0.0.0.0");
    EXPECT_EQ(s["ipv4Dns1Edit"].text, "");
    EXPECT_EQ(s["ipv6AddressEdit"].text, "2001:db8::99");
    EXPECT_EQ(s["prefixLengthEdit"].text, "64");
    // A discovery that found nobody: the same.
    panel.setRunning(false);
    EXPECT_EQ(Differences(s, Snapshot(panel)), "");
    // One that found a device shows it.
    panel.showRecord(SampleRecord(2));
    EXPECT_TRUE(panel.state().setIpEnabled);
    EXPECT_EQ(Snapshot(panel)["ipv6AddressEdit"].text, "2001:db8::2");
    EXPECT_TRUE(find("ipv4AutoRadio")->isHidden());
}

// During a run the IPv4 group box, the radio buttons, "Auto" and "&Set IP" are disabled; the
// panel applies what the rules say and tells of each change.
TEST_F(PanelKeys, ARunDisablesTheChoices) {
    DEVICE_INFO r = SampleRecord(1);
    r.AutoMode = AUTO_OFFERED;
    panel.showRecord(r);
    ASSERT_TRUE(Click("ipv4DhcpRadio"));
    const PanelChoices choices = panel.choices();
    QSignalSpy changed(&panel, &ui::SettingsPanelWidget::stateChanged);
    panel.setRunning(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(panel.state() == panelState(&r, choices, RunPhase::Running));
    for (const char* name : {"ipv4Group", "ipv4DhcpRadio", "ipv4StaticRadio", "ipv4AutoRadio",
                             "ipv4DnsAutoRadio", "ipv4DnsManualRadio", "ipv6DhcpRadio",
                             "ipv6StaticRadio", "ipv6DnsAutoRadio", "ipv6DnsManualRadio"})
        EXPECT_FALSE(find(name)->isEnabled()) << name;
    EXPECT_FALSE(panel.state().setIpEnabled);
    EXPECT_TRUE(find("ipv6AddressEdit")->isEnabled());  // the fields keep their states
    EXPECT_TRUE(find("ipv4AutoRadio")->isVisible());
    EXPECT_FALSE(Click("ipv4StaticRadio"));
    panel.setRunning(true);  // no change, no signal
    EXPECT_EQ(changed.count(), 1);
    panel.setRunning(false);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(panel.state() == panelState(&r, choices, RunPhase::Idle));
    EXPECT_TRUE(panel.state().setIpEnabled);
    EXPECT_TRUE(find("ipv4DnsAutoRadio")->isEnabled());
}

TEST_F(PanelKeys, AddressesAndTextsForTheDialog) {
    panel.showRecord(SampleRecord(5));
    EXPECT_EQ(panel.ipv4Address(), 0xC0A80105u);
    EXPECT_EQ(panel.subnetMask(), 0xFFFFFF00u);
    panel.setIpv4Address(0xACA887F6u);
    panel.setSubnetMask(0);
    EXPECT_EQ(panel.ipv4Address(), 0xACA887F6u);
    EXPECT_EQ(panel.subnetMask(), 0u);
    EXPECT_EQ(AddressText(find<ui::IpAddressEdit>("subnetMaskEdit")), "0.0.0.0");
    EXPECT_EQ(panel.ipv6AddressText().toStdString(), "2001:db8::5");
    EXPECT_EQ(panel.prefixLengthText().toStdString(), "64");
}

}  // namespace
}  // namespace netvane::testing
