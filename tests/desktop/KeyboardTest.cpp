// The main dialog from the keyboard, on the virtual LAN with simulated devices: mnemonics,
// the tab order of the template, Enter and Escape, and the arrow keys in radio groups.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/NetvaneDlg.h"
#include "res/Resources.h"
#include "tests/desktop/DesktopLan.h"
#include "tests/support/DialogDriver.h"

using namespace netvane;
using namespace netvane::testing;
namespace pt = platform::testing;

namespace {

// The dialog after its first discovery, with record 0 shown; modal dialogs are recorded.
struct Session {
    Session() {
        AddDesktopDevices(lan);
        pt::SetModalHandler([this](CDialog& d) {
            modalTemplates.push_back(static_cast<int>(d.GetTemplateId()));
            return IDOK;
        });
        ready = dlg.CreateModeless(TRUE) && dlg.m_nDeviceCount == kDesktopDeviceCount &&
                dlg.m_nSelected == 0;
        lan.net.ClearSent();
    }
    ~Session() { pt::SetModalHandler(nullptr); }

    bool Ended(int* result) { return pt::DialogEnded(dlg, result); }

    VirtualLan lan;
    CNetvaneDlg dlg;
    std::vector<int> modalTemplates;
    bool ready = false;
};

TEST(Keyboard, EveryMnemonicPressesItsButton) {
    struct Case {
        const char* key;
        std::function<void(Session&)> expect;
    };
    const Case cases[] = {
        {"Alt+E",
         [](Session& k) {
             EXPECT_FALSE(k.lan.net.Sent().empty()) << "no discovery requests";
             EXPECT_EQ(kDesktopDeviceCount, k.dlg.m_nDeviceCount);
         }},
        {"Alt+S",
         [](Session& k) {
             EXPECT_EQ(1, k.lan.devices.Devices()[0].SetIpRequestsSeen());
             EXPECT_TRUE(k.lan.boxes.empty());
         }},
        {"Alt+A", [](Session& k) { EXPECT_EQ(std::vector<int>{100}, k.modalTemplates); }},
        {"Alt+X",
         [](Session& k) {
             int result = 0;
             EXPECT_TRUE(k.Ended(&result));
             EXPECT_EQ(IDOK, result);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Session k;
        ASSERT_TRUE(k.ready);
        k.dlg.GetDlgItem(1127)->SetFocus();
        pt::PressKey(k.dlg, c.key);
        c.expect(k);
        if (c.key != std::string("Alt+X")) {
            int result = 0;
            EXPECT_FALSE(k.Ended(&result));
        }
    }
}

TEST(Keyboard, TabFollowsTheTemplateOrder) {
    Session k;
    ASSERT_TRUE(k.ready);
    CNetvaneDlg& dlg = k.dlg;
    const res::DialogTemplate* t = res::FindDialogTemplate(102);
    ASSERT_NE(nullptr, t);
    std::vector<int> expected;
    for (int i = 0; i < t->itemCount; ++i) {
        const auto info = pt::Inspect(dlg, t->items[i].id);
        if (t->items[i].id != -1 && info.tabStop && info.enabled && info.visible)
            expected.push_back(t->items[i].id);
    }
    ASSERT_GT(expected.size(), 10u);
    dlg.GetDlgItem(expected[0])->SetFocus();
    std::vector<int> seen = {pt::FocusedControl(dlg)};
    for (size_t i = 0; i < expected.size(); ++i) {
        pt::PressKey(dlg, "Tab");
        seen.push_back(pt::FocusedControl(dlg));
    }
    std::vector<int> roundTrip = expected;
    roundTrip.push_back(expected[0]);  // and round to the first again
    EXPECT_EQ(roundTrip, seen);

    // Shift+Tab walks back.
    std::vector<int> back;
    for (size_t i = 0; i < 3; ++i) {
        pt::PressKey(dlg, "Shift+Tab");
        back.push_back(pt::FocusedControl(dlg));
    }
    const size_t n = expected.size();
    EXPECT_EQ((std::vector<int>{expected[n - 1], expected[n - 2], expected[n - 3]}), back);
}

TEST(Keyboard, EnterPressesExitAndEscapeCancels) {
    struct Case {
        const char* name;
        int focus;
        const char* key;
        int result;
    };
    const Case cases[] = {
        {"Enter in the list", 1127, "Return", IDOK},
        {"Enter in an edit", 1016, "Return", IDOK},
        {"Enter in an address field", 1128, "Return", IDOK},
        {"Enter on a combo box", 1015, "Return", IDOK},
        {"Escape in the list", 1127, "Escape", IDCANCEL},
        {"Escape in an edit", 1016, "Escape", IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session k;
        ASSERT_TRUE(k.ready);
        ASSERT_TRUE(k.dlg.GetDlgItem(c.focus)->IsWindowEnabled());
        k.dlg.GetDlgItem(c.focus)->SetFocus();
        ASSERT_EQ(c.focus, pt::FocusedControl(k.dlg));
        pt::PressKey(k.dlg, c.key);
        int result = 0;
        EXPECT_TRUE(k.Ended(&result));
        EXPECT_EQ(c.result, result);
        EXPECT_TRUE(k.lan.net.Sent().empty());  // nothing else ran
    }
}

TEST(Keyboard, ArrowsMoveWithinARadioGroupAndClickAsTheMouseDoes) {
    Session k;
    ASSERT_TRUE(k.ready);
    CNetvaneDlg& dlg = k.dlg;
    // Record 0 has fixed IPv4 settings and DNS servers: "Use the following ..." is checked.
    ASSERT_EQ(BST_CHECKED, dlg.IsDlgButtonChecked(1133));
    ASSERT_TRUE(dlg.GetDlgItem(1128)->IsWindowEnabled());
    ASSERT_FALSE(dlg.GetDlgItem(1134)->IsWindowVisible());  // "Auto" is not offered
    struct Step {
        int focus;  // 0: keep
        const char* key;
        int checked;
        int unchecked;
        int focused;
        int addressEnabled;  // -1: not looked at
    };
    const Step steps[] = {
        {1133, "Up", 1132, 1133, 1132, 0},  // the handler of 1132 disables the address
        {0, "Down", 1133, 1132, 1133, 1},   // and that of 1133 enables it again
        {0, "Right", 1132, 1133, 1132, 0},  // the hidden "Auto" is passed over, round to 1132
        {0, "Left", 1133, 1132, 1133, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        if (s.focus)
            dlg.GetDlgItem(s.focus)->SetFocus();
        pt::PressKey(dlg, s.key);
        EXPECT_EQ(BST_CHECKED, dlg.IsDlgButtonChecked(s.checked));
        EXPECT_EQ(BST_UNCHECKED, dlg.IsDlgButtonChecked(s.unchecked));
        EXPECT_EQ(s.focused, pt::FocusedControl(dlg));
        if (s.addressEnabled >= 0) {
            EXPECT_EQ(s.addressEnabled != 0, dlg.GetDlgItem(1128)->IsWindowEnabled() != FALSE);
        }
    }
    // The IPv6 group moves alike, and its handlers run too.
    ASSERT_EQ(BST_CHECKED, dlg.IsDlgButtonChecked(1140));
    dlg.GetDlgItem(1140)->SetFocus();
    pt::PressKey(dlg, "Up");
    EXPECT_EQ(BST_CHECKED, dlg.IsDlgButtonChecked(1139));
    EXPECT_FALSE(dlg.GetDlgItem(1016)->IsWindowEnabled());
    pt::PressKey(dlg, "Down");
    EXPECT_EQ(BST_CHECKED, dlg.IsDlgButtonChecked(1140));
    EXPECT_TRUE(dlg.GetDlgItem(1016)->IsWindowEnabled());
}

}  // namespace
