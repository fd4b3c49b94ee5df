// What the window does differently from the first one, as a new user trying it would notice:
// Return never ends the program and in the settings panel presses "&Set IP"; choosing an adapter
// lists its devices, and the runs stay on the adapter the list came from; adapters are told
// apart by interface; Shift+F10 opens the row menu; the IPv6 fields have names of their own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/DeviceText.h"
#include "tests/desktop/AccessibleTree.h"
#include "tests/desktop/AdapterBox.h"
#include "tests/desktop/DesktopLan.h"
#include "tests/desktop/RowMenu.h"
#include "ui/AboutDialog.h"
#include "ui/IpAddressEdit.h"
#include "ui/StatusLine.h"
#include "ui/SweepDialog.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

// The window after its first discovery, with record 0 ("Entrance camera") shown.
struct Session : DesktopWindow {
    // ready is true only when the window loaded, opened, found exactly kDesktopDeviceCount devices
    // and has record 0 selected; each test asserts it before acting, so a bad start-up stops the
    // test at once. Clearing the sent datagrams afterwards makes every later look at
    // lan.link.sent() count only what the test itself caused, not the start-up discovery.
    Session() {
        ready = loaded && open() && count() == kDesktopDeviceCount && dlg.table().m_nSelected == 0;
        lan.link.clearSent();
    }
    // A hidden window counts as ended; Exit and Escape are checked through this, together with
    // dlg.result().
    bool ended() const { return !dlg.isVisible(); }
    // Counts the set-IP requests seen by the first simulated device, the record Session starts
    // with selected.
    int setIpRequests() { return lan.devices.Devices()[0].SetIpRequestsSeen(); }
    bool ready = false;
};

// Returns null without moving the focus when no child has that name, so callers that need the
// control wrap the call in ASSERT_NE.
QWidget* FocusOn(QWidget& dlg, const char* name) {
    QWidget* w = child(dlg, name);
    if (w != nullptr)
        w->setFocus(Qt::OtherFocusReason);
    return w;
}

TEST(WindowMends, NoButtonThatEndsTheWindowIsADefault) {
    Session k;
    ASSERT_TRUE(k.ready);
    // Collects the object names of the push buttons now marked default; an empty vector means no
    // button is default.
    auto defaults = [&k] {
        std::vector<std::string> names;
        for (QPushButton* b : k.dlg.findChildren<QPushButton*>()) {
            if (b->isDefault())
                names.push_back(b->objectName().toStdString());
        }
        return names;
    };
    // None after the start-up discovery, none while a button has the focus (the focused one
    // takes Return for itself), none after the focus has left it.
    EXPECT_EQ(std::vector<std::string>{}, defaults());
    // Each focus is checked on its own, so a button that turns default only while it, or a field,
    // holds the focus is caught at that step.
    for (const char* name : {"exitButton", "enumerateButton", "aboutButton", "ipv4AddressEdit"}) {
        SCOPED_TRACE(name);
        FocusOn(k.dlg, name);
        EXPECT_EQ(std::vector<std::string>{}, defaults());
    }
    FocusOn(k.dlg, "deviceList");
    EXPECT_EQ(std::vector<std::string>{}, defaults());
}

// What pressing "&Set IP" led to: messages, questions, requests the device saw, datagrams sent.
struct Outcome {
    // The texts the simulated LAN recorded for message boxes and questions, in order, so two
    // outcomes match only with the same texts in the same order.
    std::vector<std::string> boxes, questions;
    int requests = 0;
    std::size_t datagrams = 0;
    // Compares every field, so EXPECT_EQ(clicked, pressed) fails on any difference; PrintTo below
    // shows both sides in the failure message.
    bool operator==(const Outcome& o) const {
        return boxes == o.boxes && questions == o.questions && requests == o.requests &&
               datagrams == o.datagrams;
    }
};

// gtest finds this PrintTo by argument-dependent lookup, since Outcome lives in the same anonymous
// namespace, and prints it instead of a byte dump.
void PrintTo(const Outcome& o, std::ostream* os) {
    *os << o.boxes.size() << " boxes, " << o.questions.size() << " questions, " << o.requests
        << " requests, " << o.datagrams << " datagrams";
    for (const auto& b : o.boxes)
        *os << "\n  box: " << b;
    for (const auto& q : o.questions)
        *os << "\n  question: " << q;
}

TEST(WindowMends, ReturnInTheSettingsPanelPressesSetIpWithAllItsChecksAndQuestions) {
    struct Case {
        const char* name;
        std::function<void(Session&)> prepare;
        int requests;  // as "&Set IP" itself gives
        bool box, question;
    };
    // The third case sets lan.answer to false; the fourth leaves it as Session set it and still
    // expects one request.
    const Case cases[] = {
        {"the shown settings", [](Session&) {}, 1, false, false},
        {"no IPv4 address: refused with a message",
         [](Session& k) { child<ui::IpAddressEdit>(k.dlg, "ipv4AddressEdit")->clearAddress(); }, 0,
         true, false},
        {"another device's address, answered No",
         [](Session& k) {
             // The case name calls this address another device's; the case expects a question for
             // it, not a message.
             child<ui::IpAddressEdit>(k.dlg, "ipv4AddressEdit")->setAddress(Ip(10, 42, 0, 12));
             k.lan.answer = false;
         },
         0, false, true},
        {"another device's address, answered Yes",
         [](Session& k) {
             child<ui::IpAddressEdit>(k.dlg, "ipv4AddressEdit")->setAddress(Ip(10, 42, 0, 12));
         },
         1, false, true},
    };
    // Where Return is pressed: an address field, an IPv6 edit, the prefix length, a radio button.
    const char* const fields[] = {"ipv4AddressEdit",  "ipv4Dns2Edit", "ipv6AddressEdit",
                                  "prefixLengthEdit", "ipv6Dns2Edit", "ipv4StaticRadio"};
    // Each run builds a fresh Session, so every press starts from the same discovered window with
    // its own records and counters.
    auto run = [](const Case& c, const std::function<void(Session&)>& press) {
        Session k;
        EXPECT_TRUE(k.ready);
        c.prepare(k);
        press(k);
        // The outcome is read only once the run has finished; ended() staying false shows that
        // neither the click nor Return closed the window.
        EXPECT_TRUE(k.idle());
        EXPECT_FALSE(k.ended());
        Outcome o;
        o.boxes = k.lan.boxes;
        o.questions = k.lan.questions;
        o.requests = k.setIpRequests();
        // Counts only datagrams sent after Session cleared the start-up traffic.
        o.datagrams = k.lan.link.sent().size();
        return o;
    };
    // The click is the reference: it must give the case's expected request count, message and
    // question, and then equal the outcome of Return and of Enter in each of the six fields, 1 + 6
    // × 2 = 13 fresh sessions per case, 52 in all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome clicked =
            run(c, [](Session& k) { ASSERT_TRUE(clickButton(k.dlg, "setIpButton")); });
        EXPECT_EQ(c.requests, clicked.requests);
        EXPECT_EQ(c.box, !clicked.boxes.empty());
        EXPECT_EQ(c.question, !clicked.questions.empty());
        for (const char* field : fields) {
            SCOPED_TRACE(field);
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
                const Outcome pressed = run(c, [field, key](Session& k) {
                    ASSERT_NE(nullptr, FocusOn(k.dlg, field));
                    pressKey(k.dlg, key);
                });
                EXPECT_EQ(clicked, pressed);
            }
        }
    }
}

TEST(WindowMends, ReturnElsewhereActivatesOnlyTheFocusedButton) {
    struct Case {
        const char* focus;
        std::function<void(Session&)> expect;
    };
    // What Return must not do: end the window, send a datagram, or create an About or Sweep dialog
    // as a child of the window.
    auto nothing = [](Session& k) {
        EXPECT_FALSE(k.ended());
        EXPECT_TRUE(k.lan.link.sent().empty());
        EXPECT_EQ(nullptr, k.dlg.findChild<ui::AboutDialog*>());
        EXPECT_EQ(nullptr, k.dlg.findChild<ui::SweepDialog*>());
    };
    const Case cases[] = {
        {"deviceList", nothing},
        {"adapterCombo", nothing},
        {"protocolCombo", nothing},
        {"aboutButton",
         [](Session& k) {
             ASSERT_NE(nullptr, k.dlg.findChild<ui::AboutDialog*>());
             EXPECT_TRUE(k.lan.link.sent().empty());
             EXPECT_FALSE(k.ended());
         }},
        {"sweepButton",
         [](Session& k) {
             ASSERT_NE(nullptr, k.dlg.findChild<ui::SweepDialog*>());
             EXPECT_TRUE(k.lan.link.sent().empty());
         }},
        {"enumerateButton",
         [](Session& k) {
             // Enumerate sends discovery datagrams but no Set IP request, and the list comes back
             // with the same number of devices.
             EXPECT_FALSE(k.lan.link.sent().empty());
             EXPECT_EQ(0, k.setIpRequests());
             EXPECT_EQ(kDesktopDeviceCount, k.count());
         }},
        {"setIpButton", [](Session& k) { EXPECT_EQ(1, k.setIpRequests()); }},
        {"exitButton",
         [](Session& k) {
             // Exit ends the window with Accepted, unlike Escape, which gives Rejected.
             EXPECT_TRUE(k.ended());
             EXPECT_EQ(QDialog::Accepted, k.dlg.result());
         }},
    };
    // A fresh Session per case keeps a dialog opened or a run started by one case out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        Session k;
        ASSERT_TRUE(k.ready);
        ASSERT_NE(nullptr, FocusOn(k.dlg, c.focus));
        pressKey(k.dlg, Qt::Key_Return);
        // Waiting for idle first lets any run that Return started finish before the case's checks.
        ASSERT_TRUE(k.idle());
        c.expect(k);
    }
    // A button that had the focus and lost it takes Return no more.
    Session k;
    ASSERT_TRUE(k.ready);
    // Exit gets the focus, then a click on row 1 of the list takes it away; Return afterwards must
    // do nothing, as in the list case.
    FocusOn(k.dlg, "exitButton");
    ASSERT_TRUE(clickRow(k.dlg, "deviceList", 1));
    pressKey(k.dlg, Qt::Key_Return);
    ASSERT_TRUE(k.idle());
    nothing(k);
}

TEST(WindowMends, EscapeEndsTheWindowOnlyWhenNoRunGoesOn) {
    Session k;
    ASSERT_TRUE(k.ready);
    FocusOn(k.dlg, "ipv6AddressEdit");
    // Enumerate starts a discovery, and 400 ms of simulated time leaves it still running, which is
    // asserted before Escape is pressed.
    ASSERT_TRUE(clickButton(k.dlg, "enumerateButton"));
    k.lan.time.advanceBy(400);
    ASSERT_TRUE(k.dlg.busy());
    pressKey(k.dlg, Qt::Key_Escape);
    // Escape during the run leaves the window open, and the run still ends with every device
    // listed.
    EXPECT_FALSE(k.ended());
    ASSERT_TRUE(k.idle());
    EXPECT_EQ(kDesktopDeviceCount, k.count());
    // The focus is set again so that the second Escape is pressed from the same field as the
    // first.
    FocusOn(k.dlg, "ipv6AddressEdit");
    pressKey(k.dlg, Qt::Key_Escape);
    EXPECT_TRUE(k.ended());
    EXPECT_EQ(QDialog::Rejected, k.dlg.result());
}

sim::DeviceConfig Device(int lastOctet, const std::string& name) {
    sim::DeviceConfig c;
    c.kind = KIND_B6;
    const std::uint8_t mac[6] = {0x02, 0x4e, 0x56, 0x01, 0x00, std::uint8_t(lastOctet)};
    std::copy(mac, mac + 6, c.mac);
    const std::uint8_t ip[4] = {10, 0, 0, std::uint8_t(lastOctet)};
    std::copy(ip, ip + 4, c.ip);
    c.model = "NV-B6";
    c.name = name;
    return c;
}

// Two networks, one behind each adapter: what goes out on an interface reaches only the
// devices on it.
class TwoNetworks : public ::testing::Test {
protected:
    void SetUp() override {
        // Forgetting the chosen adapter here and in TearDown keeps one test's remembered adapter
        // out of the next.
        ForgetChosenAdapter();
        // vnet0 holds two devices and vnet1 one, so the listed names and counts show which
        // interface a discovery ran on.
        behind["vnet0"].Add(Device(11, "front door"));
        behind["vnet0"].Add(Device(12, "back door"));
        behind["vnet1"].Add(Device(21, "lab camera"));
        // Each datagram the window sends is handled only by the devices behind its interfaceName,
        // with kToolAddress and port 50000 passed along with its destination; each answer is
        // scheduled after its own delay.
        lan.link.peer = [this](const SentDatagram& d) {
            auto answers = behind[d.interfaceName].Handle(lan.time.nowMs(), d.bytes.data(),
                                                          int(d.bytes.size()), kToolAddress, 50000,
                                                          d.address, d.port);
            for (auto& a : answers) {
                // The answer's bytes and the interface name are copied into the callback because
                // answers and d are gone by the time it runs.
                const auto bytes = a.bytes;
                const std::string on = d.interfaceName;
                // Only while the socket is on the interface the answer came in on.
                lan.time.scheduleIn(a.delayMs, [this, bytes, on] {
                    // An answer arriving after the socket moved to another interface is dropped,
                    // so a reply from the old network never reaches the new list.
                    if (lan.link.openInterface() == on)
                        lan.link.deliver(bytes);
                });
            }
        };
    }
    void TearDown() override { ForgetChosenAdapter(); }

    // The names in the list, in its order.
    static std::vector<std::string> Names(const ui::MainDialog& dlg) {
        // Reads the name cell text of the first m_nDeviceCount records, in table order.
        std::vector<std::string> names;
        for (int i = 0; i < dlg.table().m_nDeviceCount; ++i)
            names.push_back(NameCellText(dlg.table().m_Devices[i]));
        return names;
    }
    // The interfaces datagrams went out on since the last clearSent().
    std::set<std::string> SentOn() const {
        // A set drops duplicates, so {"vnet1"} means every datagram since the last clearSent went
        // out on vnet1.
        std::set<std::string> on;
        for (const SentDatagram& d : lan.link.sent())
            on.insert(d.interfaceName);
        return on;
    }
    static std::string Status(ui::MainDialog& dlg) {
        return child<ui::StatusLine>(dlg, "statusLine")->text().toStdString();
    }

    // Each test fills lan.adapters itself before it builds a window.
    WindowLan lan{/*withAdapter=*/false};
    // Keyed by interface name; operator[] in the peer creates an empty set for a name not added
    // here.
    std::map<std::string, sim::DeviceSet> behind;
};

TEST_F(TwoNetworks, ChoosingAnotherAdapterListsItsDevicesAndTheRunsStayOnIt) {
    // Two adapters with different interfaces and addresses; the first discovery runs on index 0.
    lan.adapters = {TestAdapter("vnet0", 1, "10.0.0.1"), TestAdapter("vnet1", 2, "10.0.1.1")};
    struct Case {
        const char* name;
        std::function<bool(ui::MainDialog&)> choose;
    };
    const Case cases[] = {
        {"by mouse", [](ui::MainDialog& dlg) { return ChooseAdapter(dlg, 1); }},
        {"by keyboard",
         [](ui::MainDialog& dlg) {
             FocusOn(dlg, "adapterCombo");
             pressKey(dlg, Qt::Key_Down);
             // Down from index 0 should land on index 1; the case fails if the keyboard did not
             // move the selection.
             return child<QComboBox>(dlg, "adapterCombo")->currentIndex() == 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens on the first adapter, whatever adapter the previous case left
        // remembered.
        ForgetChosenAdapter();
        ui::MainDialog dlg(lan.link, lan.time);
        // Advances simulated time while the window is busy; its result is asserted after each step
        // that starts a run.
        auto idle = [&] { return lan.time.runWhile([&] { return dlg.busy(); }); };
        showWindow(dlg);
        dlg.start();
        ASSERT_TRUE(idle());
        EXPECT_EQ((std::vector<std::string>{"front door", "back door"}), Names(dlg));
        lan.link.clearSent();

        ASSERT_TRUE(c.choose(dlg));
        // Choosing the adapter starts a discovery without a further click.
        EXPECT_TRUE(dlg.busy());  // a discovery started at once
        ASSERT_TRUE(idle());
        EXPECT_EQ(std::set<std::string>{"vnet1"}, SentOn());
        EXPECT_EQ(std::vector<std::string>{"lab camera"}, Names(dlg));
        // The status line names the device count, the interface and its address.
        EXPECT_EQ("1 device found on vnet1 (10.0.1.1).", Status(dlg));

        // "&Set IP" sends on the adapter the list came from, and rediscovers there.
        lan.link.clearSent();
        // Lab camera is the only record, so Set IP acts on it.
        ASSERT_EQ(0, dlg.table().m_nSelected);
        ASSERT_TRUE(clickButton(dlg, "setIpButton"));
        ASSERT_TRUE(idle());
        EXPECT_EQ(std::set<std::string>{"vnet1"}, SentOn());
        EXPECT_EQ(1, behind["vnet1"].Devices()[0].SetIpRequestsSeen());
        EXPECT_EQ(std::vector<std::string>{"lab camera"}, Names(dlg));
        EXPECT_NE(std::string::npos, Status(dlg).find("lab camera")) << Status(dlg);
        EXPECT_EQ(0, dlg.table().m_nSelected);

        // The same adapter again: nothing new starts.
        lan.link.clearSent();
        ASSERT_TRUE(ChooseAdapter(dlg, 1));
        EXPECT_FALSE(dlg.busy());
        EXPECT_TRUE(lan.link.sent().empty());
        // And back.
        ASSERT_TRUE(ChooseAdapter(dlg, 0));
        ASSERT_TRUE(idle());
        EXPECT_EQ(std::set<std::string>{"vnet0"}, SentOn());
        EXPECT_EQ((std::vector<std::string>{"front door", "back door"}), Names(dlg));
        // Rebuilding vnet1's devices resets lab camera, so the second case sees one Set IP request
        // again, not two.
        behind["vnet1"] = sim::DeviceSet();
        behind["vnet1"].Add(Device(21, "lab camera"));
    }
}

TEST_F(TwoNetworks, AdaptersWithTheSameAddressEachDiscoverTheirOwnDevices) {
    lan.adapters = {TestAdapter("vnet0", 1, "10.0.0.1"), TestAdapter("vnet1", 2, "10.0.0.1")};
    {
        ui::MainDialog dlg(lan.link, lan.time);
        auto idle = [&] { return lan.time.runWhile([&] { return dlg.busy(); }); };
        showWindow(dlg);
        dlg.start();
        ASSERT_TRUE(idle());
        EXPECT_EQ((std::vector<std::string>{"front door", "back door"}), Names(dlg));
        EXPECT_EQ("2 devices found on vnet0 (10.0.0.1).", Status(dlg));
        lan.link.clearSent();
        ASSERT_TRUE(ChooseAdapter(dlg, 1));
        ASSERT_TRUE(idle());
        EXPECT_EQ(std::set<std::string>{"vnet1"}, SentOn());
        EXPECT_EQ(std::vector<std::string>{"lab camera"}, Names(dlg));
        EXPECT_EQ("1 device found on vnet1 (10.0.0.1).", Status(dlg));
    }
    // The remembered adapter comes back as the same interface, not the first with its address.
    EXPECT_EQ("vnet1", RememberedInterface());
    lan.link.clearSent();
    // This window is built after the first one was destroyed at the end of its block, so it starts
    // only from what was remembered.
    ui::MainDialog dlg(lan.link, lan.time);
    showWindow(dlg);
    dlg.start();
    ASSERT_TRUE(lan.time.runWhile([&] { return dlg.busy(); }));
    // Index 1 is vnet1, the interface remembered, not vnet0, the first adapter with the same
    // address.
    EXPECT_EQ(1, child<QComboBox>(dlg, "adapterCombo")->currentIndex());
    EXPECT_EQ(std::set<std::string>{"vnet1"}, SentOn());
    EXPECT_EQ(std::vector<std::string>{"lab camera"}, Names(dlg));
}

TEST(WindowMends, ShiftF10OpensTheRowMenuAsTheMenuKeyDoes) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {{"Menu key", Qt::Key_Menu, Qt::NoModifier},
                          {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session k;
        ASSERT_TRUE(k.ready);
        // Row 2 is selected by a click before the key, so the menu opens for that row.
        ASSERT_TRUE(clickRow(k.dlg, "deviceList", 2));
        pressKey(k.dlg, c.key, c.modifiers);
        // Empty strings stand for the separators.
        EXPECT_EQ((std::vector<std::string>{"Copy IP address", "Copy MAC address", "Copy row", "",
                                            "Open web page", "", "Save list..."}),
                  RowMenuItems());
        // A known clipboard text makes the check fail if the copy did not happen.
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        ASSERT_TRUE(ChooseRowMenuItem("Copy IP address"));
        const DEVICE_INFO& d = k.dlg.table().m_Devices[2];
        EXPECT_EQ(QStringLiteral("%1.%2.%3.%4")
                      .arg(d.IpAddress[0])
                      .arg(d.IpAddress[1])
                      .arg(d.IpAddress[2])
                      .arg(d.IpAddress[3])
                      .toStdString(),
                  QApplication::clipboard()->text().toStdString());
        // Closing the menu keeps it out of the next case's RowMenuItems().
        CloseRowMenus();
    }
}

TEST(WindowMends, TheIpv6GroupsFieldsHaveNamesOfTheirOwnInsideTheirGroup) {
    Session k;
    ASSERT_TRUE(k.ready);
    const auto tree = AccessibleTree(k.dlg);
    struct Case {
        const char* field;
        const char* name;
        const char* group;
        const char* otherGroup;
    };
    const Case cases[] = {
        {"ipv6GatewayEdit", "IPv6 default gateway", "ipv6Group", "ipv4Group"},
        {"ipv6Dns1Edit", "IPv6 preferred DNS server", "ipv6Group", "ipv4Group"},
        {"ipv6Dns2Edit", "IPv6 alternate DNS server", "ipv6Group", "ipv4Group"},
        // The IPv4 group's keep theirs.
        {"ipv4GatewayEdit", "Default gateway:", "ipv4Group", "ipv6Group"},
        {"ipv4Dns1Edit", "Preferred DNS server:", "ipv4Group", "ipv6Group"},
        {"ipv4Dns2Edit", "Alternate DNS server:", "ipv4Group", "ipv6Group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const AccessibleNode* n = NodeOf(tree, child(k.dlg, c.field));
        ASSERT_NE(nullptr, n);
        EXPECT_EQ(c.name, n->name);
        // The field's ancestors must include its own group and not the other one, so each
        // accessible name is read inside the right group.
        const auto& above = n->ancestors;
        EXPECT_NE(above.end(), std::find(above.begin(), above.end(), child(k.dlg, c.group)));
        EXPECT_EQ(above.end(), std::find(above.begin(), above.end(), child(k.dlg, c.otherGroup)));
    }
    // No two fields of the panel go by the same name.
    std::map<std::string, int> names;
    // Counts each line edit and address control in the tree under its accessible name; a count
    // above 1 means two fields share a name.
    for (const AccessibleNode& n : tree) {
        if (qobject_cast<QLineEdit*>(n.object) || qobject_cast<ui::IpAddressEdit*>(n.object))
            ++names[n.name];
    }
    for (const auto& [name, count] : names)
        EXPECT_EQ(1, count) << name;
}

}  // namespace
