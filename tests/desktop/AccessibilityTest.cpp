// The main window as assistive tools read it through the toolkit's accessibility interfaces,
// in this process: every control by name and role, with its state, where it sits in the tree.
// (tests/desktop/atspi_test.sh reads the same over the desktop's accessibility bus.)
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/desktop/AccessibleTree.h"
#include "tests/desktop/DesktopLan.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

struct Expected {
    const char* control;
    const char* role;
    const char* name;   // nullptr: the toolkit names it by its value (combo boxes on Linux)
    const char* label;  // the label it is labelled by, "" for none, nullptr: not told
    // Where it sits: nullptr for a child of the window itself; else the group it is inside
    // (the settings groups are inside the panel, a nameless container).
    const char* group;
};

// A caption names its own control; a control without one is named by its label. The IPv6
// group's gateway and DNS fields have names of their own, apart from the IPv4 group's. What
// sits right inside a group with a title is labelled by that title as well. In the order the
// tree lists them, depth first ("Auto" stands beside the first button, the other buttons of
// the groups head the frames that hold their fields).
const Expected kControls[] = {
    {"deviceListLabel", "label", "Device list:", "", nullptr},
    {"deviceList", "tree", "Device list:", nullptr, nullptr},  // the list tells no relations
    {"progressBar", "progress bar", "Progress", "", nullptr},
    {"protocolLabel", "label", "Protocol:", "", nullptr},
    {"protocolCombo", "combo box", nullptr, "Protocol:", nullptr},
    {"adapterLabel", "label", "Network adapter:", "", nullptr},
    {"adapterCombo", "combo box", nullptr, "Network adapter:", nullptr},
    {"ipv4Group", "grouping", "IPv4 settings", "", "settingsPanel"},
    {"ipv4DhcpRadio", "radio button", "Obtain an IP address automatically", "IPv4 settings",
     "ipv4Group"},
    {"ipv4AutoRadio", "radio button", "Auto", "IPv4 settings", "ipv4Group"},
    {"ipv4StaticRadio", "radio button", "Use the following IP address:", "", "ipv4Group"},
    {"ipv4AddressLabel", "label", "IP address:", "", "ipv4Group"},
    {"ipv4AddressEdit", "grouping", "IP address:", "IP address:", "ipv4Group"},
    {"subnetMaskLabel", "label", "Subnet mask:", "", "ipv4Group"},
    {"subnetMaskEdit", "grouping", "Subnet mask:", "Subnet mask:", "ipv4Group"},
    {"ipv4GatewayLabel", "label", "Default gateway:", "", "ipv4Group"},
    {"ipv4GatewayEdit", "grouping", "Default gateway:", "Default gateway:", "ipv4Group"},
    {"ipv4DnsAutoRadio", "radio button", "Obtain DNS server address automatically", "IPv4 settings",
     "ipv4Group"},
    {"ipv4DnsManualRadio", "radio button", "Use the following DNS server addresses:", "",
     "ipv4Group"},
    {"ipv4Dns1Label", "label", "Preferred DNS server:", "", "ipv4Group"},
    {"ipv4Dns1Edit", "grouping", "Preferred DNS server:", "Preferred DNS server:", "ipv4Group"},
    {"ipv4Dns2Label", "label", "Alternate DNS server:", "", "ipv4Group"},
    {"ipv4Dns2Edit", "grouping", "Alternate DNS server:", "Alternate DNS server:", "ipv4Group"},
    {"ipv6Group", "grouping", "IPv6 settings", "", "settingsPanel"},
    {"ipv6DhcpRadio", "radio button", "Obtain an IPv6 address automatically (DHCP)",
     "IPv6 settings", "ipv6Group"},
    {"ipv6StaticRadio", "radio button", "Use the following IPv6 address:", "", "ipv6Group"},
    {"ipv6AddressLabel", "label", "IPv6 address:", "", "ipv6Group"},
    {"ipv6AddressEdit", "text", "IPv6 address:", "IPv6 address:", "ipv6Group"},
    {"prefixLengthLabel", "label", "Subnet prefix length:", "", "ipv6Group"},
    {"prefixLengthEdit", "text", "Subnet prefix length:", "Subnet prefix length:", "ipv6Group"},
    {"ipv6GatewayLabel", "label", "Default gateway:", "", "ipv6Group"},
    {"ipv6GatewayEdit", "text", "IPv6 default gateway", "Default gateway:", "ipv6Group"},
    {"ipv6DnsAutoRadio", "radio button", "Obtain DNS server address automatically", "IPv6 settings",
     "ipv6Group"},
    {"ipv6DnsManualRadio", "radio button", "Use the following DNS server addresses:", "",
     "ipv6Group"},
    {"ipv6Dns1Label", "label", "Preferred DNS server:", "", "ipv6Group"},
    {"ipv6Dns1Edit", "text", "IPv6 preferred DNS server", "Preferred DNS server:", "ipv6Group"},
    {"ipv6Dns2Label", "label", "Alternate DNS server:", "", "ipv6Group"},
    {"ipv6Dns2Edit", "text", "IPv6 alternate DNS server", "Alternate DNS server:", "ipv6Group"},
    {"enumerateButton", "push button", "Enumerate", "", nullptr},
    {"sweepButton", "push button", "Sweep...", "", nullptr},
    {"setIpButton", "push button", "Set IP", "", nullptr},
    {"assignButton", "push button", "Assign...", "", nullptr},
    {"exitButton", "push button", "Exit", "", nullptr},
    {"aboutButton", "push button", "About", "", nullptr},
    {"statusLine", "status bar", nullptr, "", nullptr},
};

std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

const AccessibleNode* NodeNamed(const std::vector<AccessibleNode>& tree, QWidget& window,
                                const char* control) {
    return NodeOf(tree, window.findChild<QWidget*>(QLatin1String(control)));
}

void ExpectEveryControl(QWidget& window) {
    const auto tree = AccessibleTree(window);
    std::vector<std::string> order;
    for (const AccessibleNode& n : tree) {
        auto* w = qobject_cast<QWidget*>(n.object);
        for (const Expected& e : kControls) {
            if (w != nullptr && w->objectName() == QLatin1String(e.control))
                order.push_back(e.control);
        }
    }
    std::vector<std::string> expected;
    for (const Expected& e : kControls)
        expected.push_back(e.control);
    EXPECT_EQ(expected, order);
    for (const Expected& e : kControls) {
        SCOPED_TRACE(e.control);
        QWidget* w = child(window, e.control);
        ASSERT_NE(nullptr, w);
        const AccessibleNode* n = NodeOf(tree, w);
        ASSERT_NE(nullptr, n);
        if (e.group == nullptr) {
            EXPECT_EQ(1, n->depth);
        } else {
            // Inside its group, wherever in it.
            QWidget* group = child(window, e.group);
            EXPECT_NE(n->ancestors.end(),
                      std::find(n->ancestors.begin(), n->ancestors.end(), group));
        }
        EXPECT_EQ(e.role, n->role);
        if (e.name) {
            EXPECT_EQ(e.name, Trimmed(n->name));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // By its text; by its label while it shows none.
            const std::string text = combo->currentText().toStdString();
            EXPECT_EQ(text.empty() ? std::string(e.label) : text, Trimmed(n->name));
        } else {
            EXPECT_EQ(qobject_cast<QLabel*>(w)->text().toStdString(), n->name);
        }
        if (e.label) {
            EXPECT_EQ(e.label, Trimmed(n->labelledBy));
        }
        EXPECT_EQ(w->isEnabled(), n->enabled);
        auto* button = qobject_cast<QAbstractButton*>(w);
        EXPECT_EQ(button != nullptr && button->isChecked(), n->checked);
        EXPECT_EQ(!w->isVisible(), n->invisible);
        EXPECT_EQ(std::string(e.role) == "radio button", n->checkable);
    }
}

TEST(Accessibility, EveryControlOfTheMainWindowWithDevices) {
    DesktopWindow w;
    ASSERT_TRUE(w.open());
    ASSERT_EQ(kDesktopDeviceCount, w.count());
    ExpectEveryControl(w.dlg);
    const auto tree = AccessibleTree(w.dlg);
    auto node = [&](const char* name) { return NodeNamed(tree, w.dlg, name); };
    // States as record 0 shows them.
    EXPECT_TRUE(node("ipv4StaticRadio")->checked);
    EXPECT_FALSE(node("ipv4DhcpRadio")->checked);
    EXPECT_FALSE(node("ipv4DnsAutoRadio")->enabled);
    EXPECT_TRUE(node("setIpButton")->enabled);
    EXPECT_EQ("10.42.0.11", node("ipv4AddressEdit")->value);
    // The status line says what the discovery found, where.
    EXPECT_EQ("6 devices found on vnet0 (10.0.0.1).", node("statusLine")->name);
    EXPECT_TRUE(node("sweepButton")->enabled);
    // Each field of an address control is named after the control.
    std::vector<std::string> fields;
    for (const auto& n : tree) {
        if (n.name.rfind("IP address: field", 0) == 0 && n.role == "text")
            fields.push_back(n.name + "=" + n.value);
    }
    EXPECT_EQ((std::vector<std::string>{"IP address: field 1=10", "IP address: field 2=42",
                                        "IP address: field 3=0", "IP address: field 4=11"}),
              fields);
    // The group boxes without a title are named by the radio button on their top edge.
    std::vector<std::string> groups;
    for (const auto& n : tree) {
        auto* box = qobject_cast<QGroupBox*>(n.object);
        if (box != nullptr && box->title().isEmpty() && n.role == "grouping")
            groups.push_back(n.name);
    }
    EXPECT_EQ((std::vector<std::string>{
                  "Use the following IP address:", "Use the following DNS server addresses:",
                  "Use the following IPv6 address:", "Use the following DNS server addresses:"}),
              groups);
    // The rows are there to read.
    EXPECT_TRUE(std::any_of(tree.begin(), tree.end(),
                            [](const AccessibleNode& n) { return n.name == "Gatehouse"; }));
}

TEST(Accessibility, EveryControlWithoutAnAdapter) {
    DesktopWindow w(/*devices=*/false, /*withAdapter=*/false);
    ASSERT_TRUE(w.open());
    ExpectEveryControl(w.dlg);
    const auto tree = AccessibleTree(w.dlg);
    auto node = [&](const char* name) { return NodeNamed(tree, w.dlg, name); };
    EXPECT_EQ("Network adapter not found.", node("adapterCombo")->name);
    EXPECT_FALSE(node("enumerateButton")->enabled);
    EXPECT_FALSE(node("sweepButton")->enabled);
    EXPECT_TRUE(node("exitButton")->enabled);
}

}  // namespace
