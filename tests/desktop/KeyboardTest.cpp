// The main window from the keyboard, on the virtual LAN with simulated devices: mnemonics,
// the tab order, Return and Escape, and the arrow keys in radio groups.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <functional>
#include <string>
#include <vector>

#include "tests/desktop/DesktopLan.h"
#include "ui/AboutDialog.h"
#include "ui/AssignDialog.h"
#include "ui/SweepDialog.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

// The window after its first discovery, with record 0 shown.
struct Session : DesktopWindow {
    Session() {
        ready = loaded && open() && count() == kDesktopDeviceCount && dlg.table().m_nSelected == 0;
        lan.link.clearSent();
    }
    bool ended() const { return !dlg.isVisible(); }
    bool ready = false;
};

// The named control that has the keyboard focus: an address control for its fields.
std::string Focused() {
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName().toStdString();
    }
    return "";
}

void FocusOn(QWidget& dlg, const char* name) {
    if (QWidget* w = child(dlg, name))
        w->setFocus(Qt::OtherFocusReason);
}

// Alt+`key` where the focus is; true once `button` has been clicked (a mnemonic clicks the
// way a button is seen pressed, a moment later).
bool PressMnemonic(QWidget& dlg, Qt::Key key, const char* button) {
    auto* b = child<QAbstractButton>(dlg, button);
    if (b == nullptr)
        return false;
    QSignalSpy clicked(b, &QAbstractButton::clicked);
    pressKey(dlg, key, Qt::AltModifier);
    return clicked.count() > 0 || clicked.wait(5000);
}

bool IsChecked(QWidget& dlg, const char* name) {
    auto* b = child<QAbstractButton>(dlg, name);
    return b != nullptr && b->isChecked();
}

TEST(Keyboard, EveryMnemonicPressesItsButton) {
    struct Case {
        const char* name;
        Qt::Key key;
        const char* button;
        std::function<void(Session&)> expect;
    };
    const Case cases[] = {
        {"Alt+E", Qt::Key_E, "enumerateButton",
         [](Session& k) {
             EXPECT_FALSE(k.lan.link.sent().empty()) << "no discovery requests";
             EXPECT_EQ(kDesktopDeviceCount, k.count());
         }},
        {"Alt+S", Qt::Key_S, "setIpButton",
         [](Session& k) {
             EXPECT_EQ(1, k.lan.devices.Devices()[0].SetIpRequestsSeen());
             EXPECT_TRUE(k.lan.boxes.empty());
         }},
        {"Alt+A", Qt::Key_A, "aboutButton",
         [](Session& k) {
             auto* about = k.dlg.findChild<ui::AboutDialog*>();
             ASSERT_NE(nullptr, about);
             EXPECT_TRUE(about->isVisible());
         }},
        {"Alt+W", Qt::Key_W, "sweepButton",
         [](Session& k) {
             auto* sweep = k.dlg.findChild<ui::SweepDialog*>();
             ASSERT_NE(nullptr, sweep);
             EXPECT_TRUE(sweep->isVisible());
             EXPECT_TRUE(k.lan.link.sent().empty());
         }},
        {"Alt+G", Qt::Key_G, "assignButton",
         [](Session& k) {
             auto* assign = k.dlg.findChild<ui::AssignDialog*>();
             ASSERT_NE(nullptr, assign);
             EXPECT_TRUE(assign->isVisible());
             EXPECT_TRUE(k.lan.link.sent().empty());
         }},
        {"Alt+X", Qt::Key_X, "exitButton",
         [](Session& k) {
             EXPECT_TRUE(k.ended());
             EXPECT_EQ(QDialog::Accepted, k.dlg.result());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session k;
        ASSERT_TRUE(k.ready);
        FocusOn(k.dlg, "deviceList");
        ASSERT_TRUE(PressMnemonic(k.dlg, c.key, c.button));
        ASSERT_TRUE(k.idle());
        c.expect(k);
        if (c.key != Qt::Key_X) {
            EXPECT_FALSE(k.ended());
        }
    }
}

// The controls in the order they stand: the list, the protocol and adapter boxes, the settings
// panel group by group, then the buttons.
const char* const kTabOrder[] = {
    "deviceList",       "protocolCombo",    "adapterCombo",       "ipv4DhcpRadio",
    "ipv4StaticRadio",  "ipv4AutoRadio",    "ipv4AddressEdit",    "subnetMaskEdit",
    "ipv4GatewayEdit",  "ipv4DnsAutoRadio", "ipv4DnsManualRadio", "ipv4Dns1Edit",
    "ipv4Dns2Edit",     "ipv6DhcpRadio",    "ipv6StaticRadio",    "ipv6AddressEdit",
    "prefixLengthEdit", "ipv6GatewayEdit",  "ipv6DnsAutoRadio",   "ipv6DnsManualRadio",
    "ipv6Dns1Edit",     "ipv6Dns2Edit",     "enumerateButton",    "sweepButton",
    "setIpButton",      "assignButton",     "exitButton",         "aboutButton",
    "filterEdit",
};

TEST(Keyboard, TabFollowsTheOrderTheControlsStandIn) {
    Session k;
    ASSERT_TRUE(k.ready);
    QWidget& dlg = k.dlg;
    std::vector<std::string> expected;
    for (const char* name : kTabOrder) {
        QWidget* w = child(dlg, name);
        ASSERT_NE(nullptr, w);
        const QWidget* stop = w->focusProxy() ? w->focusProxy() : w;
        if ((stop->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible())
            expected.push_back(name);
    }
    ASSERT_GT(expected.size(), 10u);
    FocusOn(dlg, expected[0].c_str());
    std::vector<std::string> seen = {Focused()};
    for (size_t i = 0; i < expected.size(); ++i) {
        pressKey(dlg, Qt::Key_Tab);
        seen.push_back(Focused());
    }
    std::vector<std::string> roundTrip = expected;
    roundTrip.push_back(expected[0]);  // and round to the first again
    EXPECT_EQ(roundTrip, seen);

    // Shift+Tab walks back.
    std::vector<std::string> back;
    for (size_t i = 0; i < 3; ++i) {
        pressKey(dlg, Qt::Key_Backtab, Qt::ShiftModifier);
        back.push_back(Focused());
    }
    const size_t n = expected.size();
    EXPECT_EQ((std::vector<std::string>{expected[n - 1], expected[n - 2], expected[n - 3]}), back);
}

// Return no longer ends the window (Exit was the default button once): in the list and on a
// combo box it does nothing, in the settings panel's fields it presses "&Set IP" (record 0's
// own settings, accepted). Escape cancels, as it always did.
TEST(Keyboard, ReturnNeverEndsTheWindowAndEscapeCancels) {
    struct Case {
        const char* name;
        const char* focus;
        Qt::Key key;
        bool ends;
        bool setIp;  // "&Set IP" was pressed: its request went out
    };
    const Case cases[] = {
        {"Return in the list", "deviceList", Qt::Key_Return, false, false},
        {"Return in an edit", "ipv6AddressEdit", Qt::Key_Return, false, true},
        {"Return in an address field", "ipv4AddressEdit", Qt::Key_Return, false, true},
        {"Enter in an address field", "subnetMaskEdit", Qt::Key_Enter, false, true},
        {"Return on a combo box", "adapterCombo", Qt::Key_Return, false, false},
        {"Escape in the list", "deviceList", Qt::Key_Escape, true, false},
        {"Escape in an edit", "ipv6AddressEdit", Qt::Key_Escape, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session k;
        ASSERT_TRUE(k.ready);
        QWidget* focus = child(k.dlg, c.focus);
        ASSERT_NE(nullptr, focus);
        ASSERT_TRUE(focus->isEnabled());
        FocusOn(k.dlg, c.focus);
        ASSERT_EQ(c.focus, Focused());
        pressKey(k.dlg, c.key);
        ASSERT_TRUE(k.idle());
        EXPECT_EQ(c.ends, k.ended());
        if (c.ends) {
            EXPECT_EQ(QDialog::Rejected, k.dlg.result());
        }
        EXPECT_EQ(c.setIp ? 1 : 0, k.lan.devices.Devices()[0].SetIpRequestsSeen());
        if (!c.setIp) {
            EXPECT_TRUE(k.lan.link.sent().empty());  // nothing else ran
        }
        EXPECT_TRUE(k.lan.boxes.empty());
    }
}

TEST(Keyboard, ArrowsMoveWithinARadioGroupAndClickAsTheMouseDoes) {
    Session k;
    ASSERT_TRUE(k.ready);
    QWidget& dlg = k.dlg;
    // Record 0 has fixed IPv4 settings and DNS servers: "Use the following ..." is checked.
    ASSERT_TRUE(IsChecked(dlg, "ipv4StaticRadio"));
    ASSERT_TRUE(isEnabled(dlg, "ipv4AddressEdit"));
    ASSERT_FALSE(child(dlg, "ipv4AutoRadio")->isVisible());  // "Auto" is not offered
    struct Step {
        const char* focus;  // nullptr: keep
        Qt::Key key;
        const char* checked;
        const char* unchecked;
        const char* focused;
        int addressEnabled;  // -1: not looked at
    };
    const Step steps[] = {
        // "Obtain ... automatically" disables the address, "Use the following ..." enables it.
        {"ipv4StaticRadio", Qt::Key_Up, "ipv4DhcpRadio", "ipv4StaticRadio", "ipv4DhcpRadio", 0},
        {nullptr, Qt::Key_Down, "ipv4StaticRadio", "ipv4DhcpRadio", "ipv4StaticRadio", 1},
        // The hidden "Auto" is passed over, round to the first.
        {nullptr, Qt::Key_Right, "ipv4DhcpRadio", "ipv4StaticRadio", "ipv4DhcpRadio", 0},
        {nullptr, Qt::Key_Left, "ipv4StaticRadio", "ipv4DhcpRadio", "ipv4StaticRadio", 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        if (s.focus)
            FocusOn(dlg, s.focus);
        pressKey(dlg, s.key);
        EXPECT_TRUE(IsChecked(dlg, s.checked));
        EXPECT_FALSE(IsChecked(dlg, s.unchecked));
        EXPECT_EQ(s.focused, Focused());
        if (s.addressEnabled >= 0) {
            EXPECT_EQ(s.addressEnabled != 0, isEnabled(dlg, "ipv4AddressEdit"));
        }
    }
    // The IPv6 group moves alike, and its choices take effect too.
    ASSERT_TRUE(IsChecked(dlg, "ipv6StaticRadio"));
    FocusOn(dlg, "ipv6StaticRadio");
    pressKey(dlg, Qt::Key_Up);
    EXPECT_TRUE(IsChecked(dlg, "ipv6DhcpRadio"));
    EXPECT_FALSE(isEnabled(dlg, "ipv6AddressEdit"));
    pressKey(dlg, Qt::Key_Down);
    EXPECT_TRUE(IsChecked(dlg, "ipv6StaticRadio"));
    EXPECT_TRUE(isEnabled(dlg, "ipv6AddressEdit"));
}

}  // namespace
