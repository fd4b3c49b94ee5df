// The window against the files recorded from the window before the Qt port (golden/README.md):
// per scenario, the datagrams on the wire must be the same lines, and the accessible tree the
// same controls once both trees are flattened to their named controls.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAccessible>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "net/Host.h"
#include "tests/support/WindowLan.h"
#include "tests/window/WindowInput.h"
#include "ui/MainDialog.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

// MAC 00:1a:2b:3c:4d:<last>, IPv4 10.0.0.<last>/24, gateway 10.0.0.254, name dev<last>.
sim::DeviceConfig Device(std::uint8_t kind, int lastOctet) {
    sim::DeviceConfig c;
    c.kind = kind;
    const std::uint8_t mac[6] = {0x00, 0x1a, 0x2b,
                                 0x3c, 0x4d, static_cast<std::uint8_t>(lastOctet)};
    std::copy(mac, mac + 6, c.mac);
    const std::uint8_t ip[4] = {10, 0, 0, static_cast<std::uint8_t>(lastOctet)};
    std::copy(ip, ip + 4, c.ip);
    const std::uint8_t gw[4] = {10, 0, 0, 254};
    std::copy(gw, gw + 4, c.gateway);
    // KIND_A gets model "NV-A1" and every other kind, KIND_B4 and KIND_B6 included, gets "NV-B2",
    // so the model column tells only the A kind apart.
    c.model = kind == KIND_A ? "NV-A1" : "NV-B2";
    c.name = "dev" + std::to_string(lastOctet);
    return c;
}

// Returns dev21 to dev25 in that order. dev24 is locked, dev25 is a B4 with auto mode offered and
// on, and only dev23's acknowledgement differs between scenarios (Accept unless a scenario passes
// another).
std::vector<sim::DeviceConfig> FiveDevices(sim::AckBehaviour ackOf23 = sim::AckBehaviour::Accept) {
    auto locked = Device(KIND_B6, 24);
    locked.locked = true;
    auto autoMode = Device(KIND_B4, 25);
    autoMode.autoMode = AUTO_OFFERED | AUTO_ON;
    auto b6 = Device(KIND_B6, 23);
    b6.ack = ackOf23;
    return {Device(KIND_A, 21), Device(KIND_B4, 22), b6, locked, autoMode};
}

// Looks only at the rows the view's model shows now, matching column 0's text exactly; returns -1
// when no shown row carries the name.
int RowOf(ui::MainDialog& dlg, const std::string& name) {
    auto* view = child<QAbstractItemView>(dlg, "deviceList");
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (view->model()->index(row, 0).data().toString().toStdString() == name)
            return row;
    }
    return -1;
}

void SetIpOfDev23(ui::MainDialog& dlg) {
    ASSERT_TRUE(clickListRow(dlg, "deviceList", RowOf(dlg, "dev23")));
    typeAddress(dlg, "ipv4AddressEdit", {"10", "0", "0", "33"});
    ASSERT_TRUE(clickButton(dlg, "setIpButton"));
}

// name is also the golden file's base name, adapter is handed to WindowLan, and a null act means
// the scenario is just the start-up discovery.
struct Scenario {
    std::string name;
    bool adapter;
    std::vector<sim::DeviceConfig> devices;
    std::function<void(ui::MainDialog&)> act;  // after the start-up discovery
};

// Six fixed scenarios plus select-row-1 to select-row-4, ten in all; each needs "<name>.txt" in
// the golden directory.
std::vector<Scenario> Scenarios() {
    std::vector<Scenario> all = {
        {"startup-none", false, {}, nullptr},
        {"startup-empty", true, {}, nullptr},
        {"startup-devices", true, FiveDevices(), nullptr},
        {"setip-accepted", true, FiveDevices(), SetIpOfDev23},
        {"setip-silent", true, FiveDevices(sim::AckBehaviour::Silent), SetIpOfDev23},
        {"sweep", true, FiveDevices(),
         [](ui::MainDialog& dlg) {
             typeAddress(dlg, "ipv4AddressEdit", {"10", "0", "0", "0"});
             typeAddress(dlg, "subnetMaskEdit", {"0", "0", "0", "0"});
             ASSERT_TRUE(clickButton(dlg, "enumerateButton"));
         }},
    };
    // row is captured by value, so each lambda keeps its own row number after the loop variable is
    // gone.
    for (int row = 1; row <= 4; ++row) {
        all.push_back(
            {"select-row-" + std::to_string(row), true, FiveDevices(),
             [row](ui::MainDialog& dlg) { ASSERT_TRUE(clickListRow(dlg, "deviceList", row)); }});
    }
    return all;
}

std::string Dotted(std::uint32_t a) {
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
           std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF);
}

// One line per datagram: "+<ms since t0> <address>:<port> <hex>". Times are relative to t0, so the
// text doesn't depend on where the simulated clock starts.
std::string DatagramLines(const std::vector<SentDatagram>& sent, std::uint64_t t0) {
    std::ostringstream out;
    // Lowercase nibble table: byte 0x4d writes digits[4] then digits[13], "4d".
    static const char digits[] = "0123456789abcdef";
    for (const auto& d : sent) {
        out << '+' << (d.timeMs - t0) << ' ' << Dotted(d.address) << ':' << d.port << ' ';
        for (std::uint8_t b : d.bytes)
            out << digits[b >> 4] << digits[b & 0x0F];
        out << '\n';
    }
    return out.str();
}

// Keeps each tree node on one line for Flatten. Because the backslash itself is escaped, a real
// newline ("\n") and a name holding a backslash then 'n' ("\\n") stay distinct.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

// Roles not listed come out as "role <number>", so an unexpected role still shows up in a
// difference instead of matching some other name.
std::string RoleName(QAccessible::Role role) {
    switch (role) {
        case QAccessible::Dialog:
            return "dialog";
        case QAccessible::Window:
            return "window";
        case QAccessible::PushButton:
            return "push button";
        case QAccessible::RadioButton:
            return "radio button";
        case QAccessible::CheckBox:
            return "check box";
        case QAccessible::StaticText:
            return "label";
        case QAccessible::EditableText:
            return "text";
        case QAccessible::ComboBox:
            return "combo box";
        case QAccessible::ProgressBar:
            return "progress bar";
        case QAccessible::StatusBar:
            return "status bar";
        case QAccessible::Grouping:
            return "grouping";
        case QAccessible::List:
            return "list";
        case QAccessible::ListItem:
            return "list item";
        case QAccessible::Tree:
            return "tree";
        case QAccessible::TreeItem:
            return "tree item";
        case QAccessible::Table:
            return "table";
        case QAccessible::Cell:
            return "cell";
        case QAccessible::ColumnHeader:
            return "column header";
        case QAccessible::RowHeader:
            return "row header";
        case QAccessible::ScrollBar:
            return "scroll bar";
        case QAccessible::Graphic:
            return "graphic";
        case QAccessible::Client:
            return "client";
        default:
            return "role " + std::to_string(static_cast<int>(role));
    }
}

// Pre-order walk, two spaces of indent per depth. Fields always come in the order role, name,
// enabled/disabled, check state, invisible, value, which is the order Flatten parses and
// Entry::text writes. A null or invalid child is skipped together with its subtree.
void Walk(QAccessibleInterface* node, int depth, std::string& out) {
    const QAccessible::State st = node->state();
    // Flatten strips this indent, so depth is read only by people looking at a dumped file.
    std::string line(2 * static_cast<std::size_t>(depth), ' ');
    line += RoleName(node->role()) + " | " + Escaped(node->text(QAccessible::Name).toStdString()) +
            " | " + (st.disabled ? "disabled" : "enabled");
    if (st.checkable)
        line += st.checked ? " | checked" : " | unchecked";
    if (st.invisible)
        line += " | invisible";
    const std::string value = node->text(QAccessible::Value).toStdString();
    // value goes last because Flatten stops splitting at "value=", which lets a value hold " | ".
    if (!value.empty())
        line += " | value=" + Escaped(value);
    out += line + '\n';
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child != nullptr && child->isValid())
            Walk(child, depth + 1, out);
    }
}

// Empty text when the window has no accessible interface.
std::string TreeLines(QWidget& window) {
    std::string out;
    if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window))
        Walk(root, 0, out);
    return out;
}

// A missing or unreadable file gives "", which the test turns into a failure. Binary mode keeps
// any '\r' as it is.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- The normalised tree ----------------------------------------------------------------------

// One node of a tree file, without its depth.
struct Entry {
    std::string role, name;
    bool enabled = true;
    // Left empty when the node had neither "checked" nor "unchecked", so checkable and
    // non-checkable nodes compare differently.
    std::string check;  // "checked", "unchecked" or "" when not checkable
    bool invisible = false;
    std::string value;

    // All six fields take part, so a control that only changes its enabled state or value is a
    // difference.
    bool operator==(const Entry& o) const {
        return role == o.role && name == o.name && enabled == o.enabled && check == o.check &&
               invisible == o.invisible && value == o.value;
    }
    // Writes the Walk layout without indentation; it is used only in failure messages.
    std::string text() const {
        std::string t = role + " | " + name + " | " + (enabled ? "enabled" : "disabled");
        if (!check.empty())
            t += " | " + check;
        if (invisible)
            t += " | invisible";
        if (!value.empty())
            t += " | value=" + value;
        return t;
    }
};

// The named controls of a tree file's [accessible tree] part, in tree order, flattened. Pure
// containers go: the unnamed client areas and groupings that lay the window out, and the
// unnamed popup list of a combo box (its items stay; the combo's value is its current item).
std::vector<Entry> Flatten(const std::string& file) {
    std::vector<Entry> out;
    // Starts at the tree marker, so the datagram lines are never parsed as nodes; a file without
    // the marker makes substr throw std::out_of_range.
    std::istringstream in(file.substr(file.find("[accessible tree]\n")));
    std::string line;
    // Drops the marker line itself.
    std::getline(in, line);
    while (std::getline(in, line)) {
        // Removes the indentation; nesting is lost, only tree order stays.
        line.erase(0, line.find_first_not_of(' '));
        std::vector<std::string> parts;
        // Splits on " | ". Once a part begins with "value=" the rest of the line is kept whole:
        // "combo box | Mode | enabled | value=a | b" gives four parts, the last "value=a | b".
        for (std::size_t at = 0;;) {
            const std::size_t bar = line.find(" | ", at);
            if (bar == std::string::npos || line.compare(at, 6, "value=") == 0) {
                parts.push_back(line.substr(at));
                break;
            }
            parts.push_back(line.substr(at, bar - at));
            at = bar + 3;
        }
        // Fewer than three parts is recorded as a failure, and parsing goes on with the next line.
        if (parts.size() < 3) {
            ADD_FAILURE() << "not a node: " << line;
            continue;
        }
        Entry e;
        e.role = parts[0];
        e.name = parts[1];
        e.enabled = parts[2] == "enabled";
        for (std::size_t i = 3; i < parts.size(); ++i) {
            if (parts[i] == "checked" || parts[i] == "unchecked")
                e.check = parts[i];
            else if (parts[i] == "invisible")
                e.invisible = true;
            else if (parts[i].compare(0, 6, "value=") == 0)
                e.value = parts[i].substr(6);
            else
                ADD_FAILURE() << "unknown field " << parts[i] << " in " << line;
        }
        // Named groupings such as "IPv4 settings" and the radio frames stay, because GroupRange
        // and the deviations look them up by name.
        const bool container = e.role == "client" || e.role == "grouping" || e.role == "list";
        if (container && e.name.empty())
            continue;
        out.push_back(e);
    }
    return out;
}

// ---- Deviations by design ---------------------------------------------------------------------

using Entries = std::vector<Entry>;

// Index of the first entry at or after `from` with this role and name; -1 when there is none.
int Find(const Entries& e, const std::string& role, const std::string& name, std::size_t from = 0) {
    // Linear scan; from lets a caller resume after a hit.
    for (std::size_t i = from; i < e.size(); ++i) {
        if (e[i].role == role && e[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// The range [begin, end) of the entries inside the group box `name`, in the old window's flat
// order: from the box up to the next group box of the panel or the first button below it.
std::pair<int, int> GroupRange(const Entries& e, const std::string& name) {
    // A missing box gives the empty range {0, 0}, so callers loop over nothing. For example, box
    // at 10, fields at 11 to 19 and "IPv6 settings" at 20 give {11, 20}. Frames named "Use the
    // following ..." hold no " settings" and so fall inside the range.
    const int box = Find(e, "grouping", name);
    if (box < 0)
        return {0, 0};
    int end = box + 1;
    while (end < static_cast<int>(e.size()) && e[end].role != "push button" &&
           !(e[end].role == "grouping" && e[end].name.find(" settings") != std::string::npos))
        ++end;
    return {box + 1, end};
}

// Each frame's name is also the name of the radio button it governs, which is how the frame-move
// deviation pairs them.
const char* const kFrames[] = {
    "Use the following IP address:", "Use the following DNS server addresses:",
    "Use the following IPv6 address:"};

// what is printed when a deviation never applies. apply edits the expected entries in place, and a
// result of 0 means it found nothing to do in this scenario.
struct Deviation {
    const char* what;
    const char* why;
    // Turns the old window's entries into what the new window must show; returns how many
    // entries it changed or moved.
    int (*apply)(Entries&);
};

// Applied in array order, each to the output of the ones before, so positions found by later
// entries (Assign after Set IP, the disabled group ranges) already include earlier inserts and
// moves.
const Deviation kDeviations[] = {
    {"the IPv6 group's gateway and DNS fields have names of their own",
     "they were named like the IPv4 group's fields, so a screen reader could not tell them apart",
     [](Entries& e) {
         const std::pair<const char*, const char*> names[] = {
             {"Default gateway:", "IPv6 default gateway"},
             {"Preferred DNS server:", "IPv6 preferred DNS server"},
             {"Alternate DNS server:", "IPv6 alternate DNS server"}};
         int n = 0;
         for (Entry& x : e) {
             for (const auto& [from, to] : names) {
                 // Only "text" entries are renamed, so a name shared with an IPv4 grouping leaves
                 // that grouping alone.
                 if (x.role == "text" && x.name == from) {  // the IPv4 ones are address groups
                     x.name = to;
                     ++n;
                 }
             }
         }
         return n;
     }},
    {"each radio button's frame comes right before its radio button",
     "the frame now holds the button and the fields it governs; the old one was an empty box "
     "listed ahead of its group's buttons",
     [](Entries& e) {
         // For each frame name, every occurrence is moved to just before the next radio of that
         // name. Frame at 5, radio at 9: erasing 5 shifts the radio to 8, and inserting at 8 puts
         // the frame at 8 with the radio at 9. The next search then finds the moved frame again
         // and skips it, because its radio now follows it. With no radio after it, that name is
         // done.
         int n = 0;
         for (const char* frame : kFrames) {
             for (int at = Find(e, "grouping", frame); at >= 0;
                  at = Find(e, "grouping", frame, static_cast<std::size_t>(at) + 1)) {
                 const int radio = Find(e, "radio button", frame, static_cast<std::size_t>(at));
                 if (radio < 0)
                     break;
                 if (radio == at + 1)
                     continue;
                 const Entry moved = e[at];
                 e.erase(e.begin() + at);
                 e.insert(e.begin() + (radio - 1), moved);
                 ++n;
             }
         }
         return n;
     }},
    {"\"Auto\" comes right after \"Obtain an IP address automatically\"",
     "it stands on that button's line, ahead of the frame of \"Use the following IP address:\"; "
     "the tree follows the layout, the tab order is unchanged (\"Auto\" is no tab stop)",
     [](Entries& e) {
         // Nothing to do when either button is absent or Auto already follows. With dhcp at 6 and
         // Auto at 9, erasing 9 leaves 6 in place and the insert puts Auto at 7.
         const int dhcp = Find(e, "radio button", "Obtain an IP address automatically");
         const int autoButton = Find(e, "radio button", "Auto");
         if (dhcp < 0 || autoButton < 0 || autoButton == dhcp + 1)
             return 0;
         const Entry moved = e[autoButton];
         e.erase(e.begin() + autoButton);
         e.insert(e.begin() + dhcp + 1, moved);
         return 1;
     }},
    {"a hidden \"Auto\" reads disabled",
     "the panel's rules enable it only for a record that offers it; the old window kept the "
     "enabled state of whatever record came before",
     [](Entries& e) {
         // Only a hidden, enabled Auto changes; a visible one keeps the golden state.
         int n = 0;
         for (Entry& x : e) {
             if (x.role == "radio button" && x.name == "Auto" && x.invisible && x.enabled) {
                 x.enabled = false;
                 ++n;
             }
         }
         return n;
     }},
    {"a filter field stands above the list",
     "it narrows the rows by name, model, MAC or IP address; the old window had none",
     [](Entries& e) {
         // The field goes right before the list tree, enabled, unchecked and with no value,
         // matching a QLineEdit named "Filter" with nothing typed.
         const int list = Find(e, "tree", "Device list:");
         if (list < 0)
             return 0;
         Entry filter;
         filter.role = "text";
         filter.name = "Filter";
         e.insert(e.begin() + list, filter);
         return 1;
     }},
    {"an \"Assign...\" button follows \"Set IP\"",
     "it gives the selected devices addresses from a pool; the old window had none. It is enabled "
     "while the list is and has rows (after a discovery the first row is selected)",
     [](Entries& e) {
         // e[list] is read before the insert, so the index stays valid. Assign is enabled only
         // when the list entry is enabled and at least one tree item exists anywhere in the
         // entries.
         const int setIp = Find(e, "push button", "Set IP");
         const int list = Find(e, "tree", "Device list:");
         if (setIp < 0 || list < 0)
             return 0;
         Entry assign;
         assign.role = "push button";
         assign.name = "Assign...";
         assign.enabled = e[list].enabled && std::any_of(e.begin(), e.end(), [](const Entry& x) {
                              return x.role == "tree item";
                          });
         e.insert(e.begin() + setIp + 1, assign);
         return 1;
     }},
    {"after a failed configuration the panel keeps the address typed (10.0.0.33 for dev23)",
     "a retry is one click; the old window filled the panel from the record again",
     [](Entries& e) {
         bool failed = false;
         for (const Entry& x : e)
             failed = failed || (x.role == "status bar" &&
                                 x.name.find(" did not answer ") != std::string::npos);
         const int address = failed ? Find(e, "grouping", "IP address:") : -1;
         if (address < 0 || e[address].value != "10.0.0.23")
             return 0;
         e[address].value = "10.0.0.33";
         const int field = Find(e, "text", "IP address: field 4", std::size_t(address));
         if (field >= 0)
             e[field].value = "33";
         return 1;
     }},
    {"inside a disabled group box everything reads disabled",
     "Qt disables the children of a disabled widget; the old window greyed only the box: its "
     "frames, and the IPv4 fields with no adapter or during a configuration, stayed enabled, "
     "though nothing typed there then was ever read",
     [](Entries& e) {
         // A missing or enabled box is skipped; inside a disabled one, every entry of its
         // GroupRange is made disabled, and each change is counted.
         int n = 0;
         for (const char* group : {"IPv4 settings", "IPv6 settings"}) {
             const int box = Find(e, "grouping", group);
             if (box < 0 || e[box].enabled)
                 continue;
             const auto [begin, end] = GroupRange(e, group);
             for (int i = begin; i < end; ++i) {
                 if (e[i].enabled) {
                     e[i].enabled = false;
                     ++n;
                 }
             }
         }
         return n;
     }},
};

// The first difference of two entry lists, for a readable failure; "" when they are equal.
std::string FirstDifference(const Entries& expected, const Entries& actual) {
    // Runs to the longer length, so a missing tail shows "<end>". The entry before the difference
    // is added for context. Returning "" on equality lets EXPECT_EQ("", ...) print the message
    // itself.
    const std::size_t n = std::max(expected.size(), actual.size());
    for (std::size_t i = 0; i < n; ++i) {
        const bool he = i < expected.size(), ha = i < actual.size();
        if (he && ha && expected[i] == actual[i])
            continue;
        std::string out = "entry " + std::to_string(i) +
                          ":\n  expected: " + (he ? expected[i].text() : "<end>") +
                          "\n  now:      " + (ha ? actual[i].text() : "<end>");
        if (i > 0)
            out += "\n  after:    " + expected[i - 1].text();
        return out;
    }
    return "";
}

// Lines are counted from 1, and a line present on one side only is shown against "<end>".
std::string FirstLineDifference(const std::string& expected, const std::string& actual) {
    std::istringstream e(expected), a(actual);
    std::string le, la;
    for (int line = 1;; ++line) {
        const bool he = static_cast<bool>(std::getline(e, le));
        const bool ha = static_cast<bool>(std::getline(a, la));
        if (!he && !ha)
            return "";
        if (he != ha || le != la)
            return "line " + std::to_string(line) + ":\n  golden: " + (he ? le : "<end>") +
                   "\n  now:    " + (ha ? la : "<end>");
    }
}

class Golden : public ::testing::Test {
protected:
    // TearDown undoes both settings, with -1 and a null source.
    void SetUp() override {
        // Host facts as the files were recorded: the kernel answers, IPv6 is there.
        SetOsReleaseSource([](std::string& release) {
            release = "6.1.0-13-amd64";
            return true;
        });
        SetIpv6ProbeOverride(1);
    }
    void TearDown() override {
        SetIpv6ProbeOverride(-1);
        SetOsReleaseSource(nullptr);
    }

    // Runs the scenario on the window and returns its file text.
    std::string Run(const Scenario& s) {
        // The datagrams are read from lan.link.sent() after the run, so everything sent from
        // construction on counts. Times are measured from t0, taken before checkHost, showing and
        // start.
        WindowLan lan(s.adapter);
        for (const auto& d : s.devices)
            lan.devices.Add(d);
        ui::MainDialog dlg(lan.link, lan.time);
        const std::uint64_t t0 = lan.time.nowMs();
        dlg.checkHost();
        showWindow(dlg);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.start();
        EXPECT_TRUE(lan.time.runWhile([&] { return dlg.busy(); }));
        // The act runs only once the start-up discovery has let the dialog go idle, and the clock
        // runs again so its effects settle before the tree is read.
        if (s.act) {
            s.act(dlg);
            EXPECT_TRUE(lan.time.runWhile([&] { return dlg.busy(); }));
        }
        // None of the scenarios shows a message or asks a question.
        EXPECT_TRUE(lan.boxes.empty());
        EXPECT_TRUE(lan.questions.empty());
        // Same layout as the golden files, datagrams first; the datagrams lambda below cuts at the
        // tree marker.
        return "[datagrams]\n" + DatagramLines(lan.link.sent(), t0) + "[accessible tree]\n" +
               TreeLines(dlg);
    }
};

TEST_F(Golden, EveryScenarioAgainstTheWindowBeforeThePort) {
    // NETVANE_GOLDEN_DUMP=<dir> also writes what the window gives, in the files' format.
    const char* dump = std::getenv("NETVANE_GOLDEN_DUMP");
    // Counts are summed over all scenarios, so a deviation has to show in at least one of them.
    std::vector<int> applied(std::size(kDeviations), 0);
    for (const Scenario& s : Scenarios()) {
        SCOPED_TRACE(s.name);
        const std::string now = Run(s);
        if (dump != nullptr)
            std::ofstream(std::string(dump) + "/" + s.name + ".txt", std::ios::binary) << now;
        const std::string golden =
            ReadFile(std::string(NETVANE_GOLDEN_DIR) + "/" + s.name + ".txt");
        // ASSERT leaves the whole test, so one missing golden file stops the remaining scenarios.
        ASSERT_FALSE(golden.empty()) << s.name;

        // The datagrams: the very same lines.
        const auto datagrams = [](const std::string& text) {
            // Without the marker, find gives npos and the whole text is compared.
            return text.substr(0, text.find("[accessible tree]\n"));
        };
        EXPECT_EQ("", FirstLineDifference(datagrams(golden), datagrams(now)));

        // The tree: the old window's controls, changed by each deviation, in the same order.
        Entries expected = Flatten(golden);
        // Deviations change only the golden side; the live tree is flattened as it is.
        for (std::size_t i = 0; i < std::size(kDeviations); ++i)
            applied[i] += kDeviations[i].apply(expected);
        EXPECT_EQ("", FirstDifference(expected, Flatten(now)));
    }
    // Every deviation listed shows somewhere; one that no longer does must go from the list.
    for (std::size_t i = 0; i < std::size(kDeviations); ++i)
        EXPECT_GT(applied[i], 0) << "deviation not seen: " << kDeviations[i].what;
}

}  // namespace
