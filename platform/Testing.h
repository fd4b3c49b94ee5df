// Seams for tests: a clock the test drives, an in-memory network for CAsyncSocket, and
// helpers that act on a dialog as a user would. Nothing here is used by the product.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/Time.h"

namespace platform::testing {

// A clock that only moves when waits move it. While it is installed, an idle
// WaitAndDispatch jumps straight to the next scheduled event or to its deadline.
class VirtualClock : public IClock {
public:
    explicit VirtualClock(std::uint64_t startMs = 1000);
    ~VirtualClock() override;  // uninstalls itself if installed
    std::uint64_t NowMs() override { return m_now; }

    void Install();  // SetClock(this) and virtual waiting
    void Uninstall();

    // Runs `fn` when virtual time reaches `atMs` (absolute) or after `delayMs`.
    void ScheduleAt(std::uint64_t atMs, std::function<void()> fn);
    void ScheduleIn(std::uint64_t delayMs, std::function<void()> fn);
    // Time of the next scheduled event, or UINT64_MAX.
    std::uint64_t NextEventTime() const;
    // Moves time forward to `ms` (not backwards), running every event due on the way in order.
    void AdvanceTo(std::uint64_t ms);

private:
    std::uint64_t m_now;
    std::uint64_t m_seq = 0;
    std::multimap<std::pair<std::uint64_t, std::uint64_t>, std::function<void()>> m_events;
};

struct Endpoint {
    std::uint32_t address = 0;  // host byte order; 0xFFFFFFFF = limited broadcast
    std::uint16_t port = 0;
};

struct SentDatagram {
    std::uint64_t timeMs;
    Endpoint from;
    Endpoint to;
    std::vector<std::uint8_t> bytes;
};

// In-memory network: while installed, every CAsyncSocket created afterwards talks to it instead
// of the kernel. Sockets get the address of the interface they were bound to (SetInterface) and
// a new port from 50000 up. Sent datagrams are logged and handed to the peer handler; Deliver
// puts a datagram into every open socket whose port matches (address ignored), which then
// reads it on the next dispatch pass.
class VirtualNetwork {
public:
    VirtualNetwork();
    ~VirtualNetwork();
    void Install();
    void Uninstall();

    // Interface name -> IPv4 address (host order), as BindToDevice/Bind resolve them.
    void SetInterface(const std::string& name, std::uint32_t address);

    using PeerHandler = std::function<void(const SentDatagram&)>;
    void SetPeerHandler(PeerHandler handler);

    // Queues a datagram for the sockets bound to `to.port`. Immediate; use the clock to delay.
    void Deliver(const Endpoint& from, const Endpoint& to, std::vector<std::uint8_t> bytes);

    const std::vector<SentDatagram>& Sent() const { return m_sent; }
    void ClearSent() { m_sent.clear(); }
    int OpenSocketCount() const;
    std::vector<std::uint16_t> OpenPorts() const;

    // Internal: used by the socket backend.
    struct Impl;
    Impl* impl() { return m_impl; }

private:
    Impl* m_impl;
    std::vector<SentDatagram> m_sent;
    friend struct Impl;
};

// ---- Acting on dialogs as a user ---------------------------------------------------------

// A user click: buttons click (BN_CLICKED); radio buttons check themselves, clear their group
// and then notify; disabled or hidden controls ignore it (returns false then).
bool Click(CDialog& dlg, int id);
// Replaces an edit's text as typing would (EN_CHANGE follows).
bool TypeText(CDialog& dlg, int id, const std::string& text);
// Types the four fields of an IP address control ("" leaves a field empty).
bool TypeAddress(CDialog& dlg, int id, const std::string& f0, const std::string& f1,
                 const std::string& f2, const std::string& f3);
// Selects a row of a list view as a user would (LVN_ITEMCHANGED, then NM_CLICK); row -1
// clicks below the last row.
bool ClickListRow(CDialog& dlg, int id, int row);
bool ClickListHeader(CDialog& dlg, int id, int column);
// Picks a system-menu command as the user would.
void SystemMenuCommand(CDialog& dlg, UINT command);
// Runs `fn` on the UI thread after `ms` milliseconds of real time (while a run pumps messages).
void RunAfter(int ms, std::function<void()> fn);
// True once EndDialog has been called on a dialog (modeless ones included), with its result.
bool DialogEnded(CDialog& dlg, int* result);
// Asks the window to close as the close box does.
void CloseBox(CDialog& dlg);
// Presses a key in the dialog ("Escape", "Return", "Alt+E", ...).
void PressKey(CDialog& dlg, const std::string& key);

// What a control is, as built from the template.
struct ControlInfo {
    bool exists = false;
    std::string kind;  // "static", "listview", "progress", "combo", "groupbox", "radio",
                       // "ipaddress", "edit", "button", "defbutton", "icon", "rect"
    std::string text;
    bool enabled = false;
    bool visible = false;  // the control's own visibility flag
    bool checked = false;
    bool tabStop = false;
    bool bold = false;
    int x = 0, y = 0, w = 0, h = 0;  // pixels, relative to the dialog's client area
    int maxLength = -1;              // edits
    int radioGroup = -1;             // index of the radio group, -1 when not a radio
    int captionWidth = 0;            // pixels the template caption needs on one line; 0: none
};
ControlInfo Inspect(CDialog& dlg, int id);
// Control numbers in tab order.
std::vector<int> TabOrder(CDialog& dlg);
// Background/text colours the list paints for a row (after custom draw), as COLORREF.
COLORREF ListRowBackground(CDialog& dlg, int id, int row);
COLORREF ListRowText(CDialog& dlg, int id, int row);
// While installed, CDialog::DoModal builds the dialog, runs OnInitDialog, shows it (offscreen)
// and calls the handler instead of running a modal loop; the handler's return value is the
// result. nullptr restores real modal loops.
void SetModalHandler(std::function<int(CDialog&)> handler);
// Makes AfxSocketInit fail (true) or behave normally again (false).
void ForceSocketInitFailure(bool fail);
// Saves a picture of the dialog as PNG.
bool SaveScreenshot(CDialog& dlg, const std::string& path);
// Pixel size of one dialog unit (x, y) for the dialog's font.
void DialogUnitSize(CDialog& dlg, double* x, double* y);
// The application font's size in points; dialogs built afterwards use it, as they would a
// larger or smaller desktop font.
double ApplicationFontPointSize();
void SetApplicationFontPointSize(double points);
// Control number of the control that has the keyboard focus (a field of an IP address control
// counts as the control), -1 when none of the dialog's controls has it.
int FocusedControl(CDialog& dlg);

// The dialog as assistive tools see it through the toolkit's accessibility interfaces: every
// node of the tree below the window, depth first.
struct AccessibleNode {
    int depth = 0;  // 1 for the window's children
    int id = -1;    // control number when the node is one of the template's controls
    std::string name;
    std::string role;  // "push button", "radio button", "label", "text", "combo box", ...
    std::string value;
    std::string labelledBy;  // name of the label that labels it, if any
    bool enabled = false;
    bool checked = false;
    bool checkable = false;
    bool invisible = false;
    bool focusable = false;
};
std::vector<AccessibleNode> AccessibleTree(CDialog& dlg);

}  // namespace platform::testing
