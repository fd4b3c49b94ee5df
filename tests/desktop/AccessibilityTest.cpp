// The main dialog as assistive tools read it through the toolkit's accessibility interfaces,
// in this process: every control of template 102 by name and role, with its state.
// (tests/desktop/atspi_test.sh reads the same over the desktop's accessibility bus.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/NetvaneDlg.h"
#include "tests/desktop/DesktopLan.h"
#include "tests/support/DialogDriver.h"

using namespace netvane;
using namespace netvane::testing;
namespace pt = platform::testing;

namespace {

struct Expected {
    int id;
    const char* role;
    const char* name;   // nullptr: the toolkit names it by its value (combo boxes on Linux)
    const char* label;  // the label it is labelled by, "" for none, nullptr: not told
};

// Template 102: a caption names its own control; a control without one is named by the static
// text before it in the template.
const Expected kTemplate102[] = {
    {1036, "label", "Device list:", ""},
    {1127, "tree", "Device list:", nullptr},  // the toolkit's list tells no relations
    {1129, "progress bar", "Progress", ""},
    {1034, "label", "Protocol:", ""},
    {1031, "combo box", nullptr, "Protocol:"},
    {1035, "label", "Network adapter:", ""},
    {1015, "combo box", nullptr, "Network adapter:"},
    {1033, "grouping", "IPv4 settings", ""},
    {1132, "radio button", "Obtain an IP address automatically", ""},
    {1133, "radio button", "Use the following IP address:", ""},
    {1134, "radio button", "Auto", ""},
    {1021, "label", "IP address:", ""},
    {1128, "grouping", "IP address:", "IP address:"},
    {1023, "label", "Subnet mask:", ""},
    {1131, "grouping", "Subnet mask:", "Subnet mask:"},
    {1025, "label", "Default gateway:", ""},
    {1130, "grouping", "Default gateway:", "Default gateway:"},
    {1135, "radio button", "Obtain DNS server address automatically", ""},
    {1136, "radio button", "Use the following DNS server addresses:", ""},
    {1027, "label", "Preferred DNS server:", ""},
    {1137, "grouping", "Preferred DNS server:", "Preferred DNS server:"},
    {1029, "label", "Alternate DNS server:", ""},
    {1138, "grouping", "Alternate DNS server:", "Alternate DNS server:"},
    {1032, "grouping", "IPv6 settings", ""},
    {1139, "radio button", "Obtain an IPv6 address automatically (DHCP)", ""},
    {1140, "radio button", "Use the following IPv6 address:", ""},
    {1022, "label", "IPv6 address:", ""},
    {1016, "text", "IPv6 address:", "IPv6 address:"},
    {1024, "label", "Subnet prefix length:", ""},
    {1017, "text", "Subnet prefix length:", "Subnet prefix length:"},
    {1026, "label", "Default gateway:", ""},
    {1020, "text", "Default gateway:", "Default gateway:"},
    {1144, "radio button", "Obtain DNS server address automatically", ""},
    {1145, "radio button", "Use the following DNS server addresses:", ""},
    {1028, "label", "Preferred DNS server:", ""},
    {1018, "text", "Preferred DNS server:", "Preferred DNS server:"},
    {1030, "label", "Alternate DNS server:", ""},
    {1019, "text", "Alternate DNS server:", "Alternate DNS server:"},
    {1125, "push button", "Enumerate", ""},
    {1146, "push button", "Sweep...", ""},
    {1126, "push button", "Set IP", ""},
    {1, "push button", "Exit", ""},
    {1124, "push button", "About", ""},
    {1147, "status bar", nullptr, ""},
};

std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

const pt::AccessibleNode* NodeOf(const std::vector<pt::AccessibleNode>& tree, int id) {
    for (const auto& n : tree) {
        if (n.id == id)
            return &n;
    }
    return nullptr;
}

void ExpectEveryControl(CDialog& dlg) {
    const auto tree = pt::AccessibleTree(dlg);
    for (const Expected& e : kTemplate102) {
        SCOPED_TRACE("control " + std::to_string(e.id));
        const pt::AccessibleNode* n = NodeOf(tree, e.id);
        ASSERT_NE(nullptr, n);
        EXPECT_EQ(1, n->depth);
        EXPECT_EQ(e.role, n->role);
        if (e.name) {
            EXPECT_EQ(e.name, Trimmed(n->name));
        } else {
            // By its text; by its own name (its label's) while it shows none.
            const std::string text = dlg.GetDlgItemText(e.id);
            EXPECT_EQ(text.empty() ? std::string(e.label) : text, n->name);
        }
        if (e.label) {
            EXPECT_EQ(e.label, Trimmed(n->labelledBy));
        }
        const auto info = pt::Inspect(dlg, e.id);
        EXPECT_EQ(info.enabled, n->enabled);
        EXPECT_EQ(info.checked, n->checked);
        EXPECT_EQ(!info.visible, n->invisible);
        EXPECT_EQ(std::string(e.role) == "radio button", n->checkable);
    }
}

TEST(Accessibility, EveryControlOfTheMainDialogWithDevices) {
    VirtualLan lan;
    AddDesktopDevices(lan);
    CNetvaneDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless(TRUE));
    ExpectEveryControl(dlg);
    const auto tree = pt::AccessibleTree(dlg);
    // States as record 0 shows them.
    EXPECT_TRUE(NodeOf(tree, 1133)->checked);
    EXPECT_FALSE(NodeOf(tree, 1132)->checked);
    EXPECT_FALSE(NodeOf(tree, 1135)->enabled);
    EXPECT_TRUE(NodeOf(tree, 1126)->enabled);
    EXPECT_EQ("10.42.0.11", NodeOf(tree, 1128)->value);
    // The status line says what the discovery found, where.
    EXPECT_EQ("6 devices found on vnet0 (10.0.0.1).", NodeOf(tree, 1147)->name);
    EXPECT_TRUE(NodeOf(tree, 1146)->enabled);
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
        if (n.id == -1 && n.depth == 1 && n.role == "grouping")
            groups.push_back(n.name);
    }
    EXPECT_EQ((std::vector<std::string>{
                  "Use the following IP address:", "Use the following DNS server addresses:",
                  "Use the following IPv6 address:", "Use the following DNS server addresses:"}),
              groups);
    // The rows are there to read.
    EXPECT_TRUE(std::any_of(tree.begin(), tree.end(),
                            [](const pt::AccessibleNode& n) { return n.name == "Gatehouse"; }));
}

TEST(Accessibility, EveryControlWithoutAnAdapter) {
    VirtualLan lan(/*withAdapter=*/false);
    CNetvaneDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless(TRUE));
    ExpectEveryControl(dlg);
    const auto tree = pt::AccessibleTree(dlg);
    EXPECT_EQ("Network adapter not found.", NodeOf(tree, 1015)->name);
    EXPECT_FALSE(NodeOf(tree, 1125)->enabled);
    EXPECT_FALSE(NodeOf(tree, 1146)->enabled);
    EXPECT_TRUE(NodeOf(tree, 1)->enabled);
}

TEST(Accessibility, ARenamedLabelRenamesItsControl) {
    CDialog dlg(102);
    ASSERT_TRUE(dlg.CreateModeless(FALSE));
    dlg.SetDlgItemText(1021, "Address:");
    const auto tree = pt::AccessibleTree(dlg);
    EXPECT_EQ("Address:", NodeOf(tree, 1128)->name);
    EXPECT_EQ("Address:", NodeOf(tree, 1128)->labelledBy);
}

}  // namespace
