/*
 * Drives dialogs for tests through their DialogImpl widgets and provides a virtual clock whose
 * scheduled callbacks run as time is advanced. Click, TypeText, TypeAddress and the list clicks
 * first check through usable that the dialog has a window and the control can be used. They then
 * call widget methods or send synthetic Qt events, so the dialog's own handlers react as they
 * would to a user. Inspection functions read back control state, tab order, focus and the
 * accessibility tree. List row colours come from forcing a paint that fills the list's painted
 * map.
 */
#include "platform/Testing.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "platform/DialogImpl.h"
#include "platform/Internal.h"

namespace platform::testing {

// ---- VirtualClock -----------------------------------------------------------------------------

VirtualClock::VirtualClock(std::uint64_t startMs) : m_now(startMs) {}

// Uninstalling here keeps the global slots from pointing at a destroyed clock; only slots that
// still hold this clock are cleared.
VirtualClock::~VirtualClock() {
    Uninstall();
}

// The clock is set both as the platform clock and as the active virtual clock; a later Install of
// another clock replaces both.
void VirtualClock::Install() {
    SetClock(this);
    internal::SetActiveVirtualClock(this);
}

void VirtualClock::Uninstall() {
    if (GetClock() == this)
        SetClock(nullptr);
    if (internal::ActiveVirtualClock() == this)
        internal::SetActiveVirtualClock(nullptr);
}

void VirtualClock::ScheduleAt(std::uint64_t atMs, std::function<void()> fn) {
    // Entries are keyed by (due time, sequence number), and a time in the past is raised to now:
    // ScheduleAt(5, f) with now at 10 is due at 10.
    m_events.emplace(std::make_pair(std::max(atMs, m_now), m_seq++), std::move(fn));
}

void VirtualClock::ScheduleIn(std::uint64_t delayMs, std::function<void()> fn) {
    ScheduleAt(m_now + delayMs, std::move(fn));
}

std::uint64_t VirtualClock::NextEventTime() const {
    return m_events.empty() ? std::numeric_limits<std::uint64_t>::max()
                            : m_events.begin()->first.first;
}

void VirtualClock::AdvanceTo(std::uint64_t ms) {
    // Events run in time order (then in the order they were scheduled); an event may schedule
    // further events, which run too when they fall due before `ms`.
    while (!m_events.empty() && m_events.begin()->first.first <= ms) {
        auto it = m_events.begin();
        // Now moves to the event's time while it runs, so ScheduleIn inside the callback counts
        // from there. Advancing from 0 to 100 with an event at 40 that schedules in 30 runs that
        // one at 70.
        m_now = std::max(m_now, it->first.first);
        // The callback is moved out and its entry erased before it runs, so it can schedule
        // further events without disturbing this iteration.
        std::function<void()> fn = std::move(it->second);
        m_events.erase(it);
        fn();
    }
    // Now ends at `ms` even when nothing was due, but never moves back: AdvanceTo(50) with now at
    // 80 leaves 80.
    m_now = std::max(m_now, ms);
}

// ---- Acting on dialogs ------------------------------------------------------------------------

namespace {

// Returns the control only when the dialog has a window and the control exists, is enabled and
// isn't hidden, since a user couldn't act on it otherwise.
Control* usable(CDialog& dlg, int id) {
    DialogImpl* d = dlg.impl();
    if (!d || !d->m_window)
        return nullptr;
    Control* c = d->Find(id);
    if (!c || !c->widget->isEnabled() || c->widget->isHidden())
        return nullptr;
    return c;
}

// A press then a release at the same point, in widget coordinates with the matching global
// position, both delivered synchronously.
void sendClick(QWidget* target, const QPoint& pos) {
    const QPointF local(pos);
    const QPointF global(target->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Lets animated clicks (mnemonics) finish: they release the button on a short timer.
void settleButtons(DialogImpl* d) {
    // Waits at most two seconds of real time, processing events in slices of up to 50 ms, until no
    // button in the window is shown pressed. The passes before and after flush what the press and
    // the release posted.
    QElapsedTimer timer;
    timer.start();
    auto anyDown = [d] {
        if (!d->m_window)
            return false;
        for (QAbstractButton* b : d->m_window->findChildren<QAbstractButton*>()) {
            if (b->isDown())
                return true;
        }
        return false;
    };
    QCoreApplication::processEvents();
    while (anyDown() && timer.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    QCoreApplication::processEvents();
}

std::string kindName(res::CtrlKind kind) {
    switch (kind) {
        case res::CtrlKind::Static:
            return "static";
        case res::CtrlKind::ListView:
            return "listview";
        case res::CtrlKind::Progress:
            return "progress";
        case res::CtrlKind::Combo:
            return "combo";
        case res::CtrlKind::GroupBox:
            return "groupbox";
        case res::CtrlKind::Radio:
            return "radio";
        case res::CtrlKind::IpAddress:
            return "ipaddress";
        case res::CtrlKind::Edit:
            return "edit";
        case res::CtrlKind::Button:
            return "button";
        case res::CtrlKind::DefButton:
            return "defbutton";
        case res::CtrlKind::Icon:
            return "icon";
        case res::CtrlKind::BlackRect:
            return "rect";
    }
    return "";
}

ListView* listFor(CDialog& dlg, int id) {
    DialogImpl* d = dlg.impl();
    Control* c = d ? d->Find(id) : nullptr;
    return c && c->kind == res::CtrlKind::ListView ? static_cast<ListView*>(c->widget) : nullptr;
}

// Paints the list once so that its row colours are those of a real paint.
const ListView::RowColours* paintedRow(CDialog& dlg, int id, int row) {
    ListView* list = listFor(dlg, id);
    if (!list || row < 0 || row >= list->listModel()->rowCount())
        return nullptr;
    // Scrolling the row into view and clearing the record means grabbing the viewport, which
    // paints it, leaves entries only for rows painted now. A row that wasn't painted gives
    // nullptr.
    list->scrollTo(list->listModel()->index(row, 0));
    list->painted.clear();
    (void)list->viewport()->grab();
    auto it = list->painted.find(row);
    return it == list->painted.end() ? nullptr : &it->second;
}

}  // namespace

bool Click(CDialog& dlg, int id) {
    Control* c = usable(dlg, id);
    if (!c)
        return false;
    switch (c->kind) {
        case res::CtrlKind::Button:
        case res::CtrlKind::DefButton:
        case res::CtrlKind::Radio:
            static_cast<QAbstractButton*>(c->widget)->click();
            return true;
        default:
            return false;
    }
}

bool TypeText(CDialog& dlg, int id, const std::string& text) {
    Control* c = usable(dlg, id);
    if (!c || c->kind != res::CtrlKind::Edit)
        return false;
    auto* edit = static_cast<QLineEdit*>(c->widget);
    edit->setFocus(Qt::OtherFocusReason);
    // Selecting all and deleting clears the old text as a change of its own before the typing
    // starts.
    edit->selectAll();
    if (edit->hasSelectedText())
        edit->del();
    // One character at a time, each a change of its own, as typing does.
    for (QChar ch : QString::fromStdString(text))
        edit->insert(QString(ch));
    return true;
}

bool TypeAddress(CDialog& dlg, int id, const std::string& f0, const std::string& f1,
                 const std::string& f2, const std::string& f3) {
    Control* c = usable(dlg, id);
    if (!c || c->kind != res::CtrlKind::IpAddress)
        return false;
    auto* ip = static_cast<IpAddressEdit*>(c->widget);
    // Each of the four fields is focused, cleared and typed in turn, as a user moving through them
    // would.
    const std::string* fields[4] = {&f0, &f1, &f2, &f3};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* f = ip->field(i);
        f->setFocus(Qt::OtherFocusReason);
        f->selectAll();
        if (f->hasSelectedText())
            f->del();
        for (QChar ch : QString::fromStdString(*fields[i]))
            f->insert(QString(ch));
    }
    return true;
}

bool ClickListRow(CDialog& dlg, int id, int row) {
    Control* c = usable(dlg, id);
    if (!c || c->kind != res::CtrlKind::ListView)
        return false;
    auto* list = static_cast<ListView*>(c->widget);
    const int count = list->listModel()->rowCount();
    // A negative row asks for a click on empty space below the rows; a row at or past the count is
    // refused.
    if (row >= count)
        return false;
    QPoint pos;
    if (row >= 0) {
        const QModelIndex index = list->listModel()->index(row, 0);
        list->scrollTo(index);
        pos = list->visualRect(index).center();
    } else {
        // Below the last row; the viewport's bottom edge when the rows fill it.
        int y = 2;
        if (count > 0) {
            const QModelIndex last = list->listModel()->index(count - 1, 0);
            list->scrollTo(last);
            y = list->visualRect(last).bottom() + 3;
        }
        pos = QPoint(4, std::min(y, list->viewport()->height() - 1));
        // When rows fill the viewport the clamped point can still fall on a row; there is then no
        // empty space and false is returned.
        if (list->indexAt(pos).isValid())
            return false;
    }
    sendClick(list->viewport(), pos);
    return true;
}

bool ClickListHeader(CDialog& dlg, int id, int column) {
    Control* c = usable(dlg, id);
    if (!c || c->kind != res::CtrlKind::ListView)
        return false;
    auto* list = static_cast<ListView*>(c->widget);
    QHeaderView* header = list->header();
    if (column < 0 || column >= header->count())
        return false;
    // The middle of the section in header viewport coordinates, so a scrolled header still gets
    // the right column.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    sendClick(header->viewport(), QPoint(x, header->height() / 2));
    return true;
}

void SystemMenuCommand(CDialog& dlg, UINT command) {
    if (DialogImpl* d = dlg.impl())
        d->SysCommand(command);
}

void RunAfter(int ms, std::function<void()> fn) {
    // Negative delays become 0; the application is the timer's context, so fn runs from its event
    // loop.
    QTimer::singleShot(std::max(0, ms), QCoreApplication::instance(), std::move(fn));
}

bool DialogEnded(CDialog& dlg, int* result) {
    DialogImpl* d = dlg.impl();
    // True only once the dialog has ended; `result` may be null when only that fact is wanted.
    if (!d || !d->m_ended)
        return false;
    if (result)
        *result = d->m_result;
    return true;
}

void CloseBox(CDialog& dlg) {
    DialogImpl* d = dlg.impl();
    // close() sends a close event, so the window's closeEvent handles it as it would the title-bar
    // close button.
    if (d && d->m_window)
        d->m_window->close();
}

void PressKey(CDialog& dlg, const std::string& key) {
    DialogImpl* d = dlg.impl();
    if (!d || !d->m_window)
        return;
    // `key` is a Qt key-sequence string such as "Return" or "Alt+N". Only its first key is sent,
    // and an unparsable string sends nothing.
    const QKeySequence seq(QString::fromStdString(key));
    if (seq.isEmpty())
        return;
    const QKeyCombination combo = seq[0];
    QString text;
    // The event text mirrors a keyboard's: CR for Return and Enter, ESC, a space, a lower-case
    // letter whatever the modifiers, and the character itself for other printable ASCII keys.
    // Other keys carry no text.
    switch (combo.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            text = QStringLiteral("\r");
            break;
        case Qt::Key_Escape:
            text = QString(QChar(0x1b));
            break;
        case Qt::Key_Space:
            text = QStringLiteral(" ");
            break;
        default:
            if (combo.key() >= Qt::Key_A && combo.key() <= Qt::Key_Z)
                text = QString(QChar('a' + (combo.key() - Qt::Key_A)));
            else if (combo.key() >= 0x20 && combo.key() < 0x7f)
                text = QString(QChar(static_cast<int>(combo.key())));
            break;
    }
    // Activating the window and processing events lets focus settle, so the key reaches the
    // control that has focus.
    if (d->m_window->isVisible()) {
        d->m_window->activateWindow();
        QCoreApplication::processEvents();
    }
    QWidget* target = d->m_window->focusWidget();
    if (!target)
        target = d->m_window;
    QKeyEvent press(QEvent::KeyPress, combo.key(), combo.keyboardModifiers(), text);
    QApplication::sendEvent(target, &press);
    if (!d->m_window)
        return;  // the key ended and destroyed the dialog
    // Focus is read again because the press may have moved it.
    QWidget* releaseTarget = d->m_window->focusWidget() ? d->m_window->focusWidget() : d->m_window;
    QKeyEvent release(QEvent::KeyRelease, combo.key(), combo.keyboardModifiers(), text);
    QApplication::sendEvent(releaseTarget, &release);
    // A click started by the key, such as a mnemonic, has been released by the time PressKey
    // returns.
    settleButtons(d);
}

ControlInfo Inspect(CDialog& dlg, int id) {
    ControlInfo info;
    DialogImpl* d = dlg.impl();
    Control* c = d ? d->Find(id) : nullptr;
    if (!c)
        return info;
    QWidget* w = c->widget;
    info.exists = true;
    info.kind = kindName(c->kind);
    info.text = d->Text(id);
    // Compared against the window, so a disabled control or parent counts, but a disabled window
    // as a whole doesn't.
    info.enabled = w->isEnabledTo(w->window());
    info.visible = !w->isHidden();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        info.checked = b->isCheckable() && b->isChecked();
    // A tab stop needs both the template's tab-stop style and a focus policy that accepts Tab.
    info.tabStop = (c->style & res::ST_TABSTOP) != 0 && (w->focusPolicy() & Qt::TabFocus);
    info.bold = w->font().weight() >= QFont::DemiBold;
    info.x = w->x();
    info.y = w->y();
    info.w = w->width();
    info.h = w->height();
    if (c->kind == res::CtrlKind::Edit)
        info.maxLength = c->limit >= 0 ? c->limit : static_cast<QLineEdit*>(w)->maxLength();
    info.radioGroup = c->radioGroup;
    for (int i = 0; i < static_cast<int>(d->m_controls.size()); ++i) {
        if (&d->m_controls[i] == c)
            info.captionWidth = d->CaptionWidth(i);
    }
    return info;
}

std::vector<int> TabOrder(CDialog& dlg) {
    std::vector<int> ids;
    DialogImpl* d = dlg.impl();
    if (!d || !d->m_window)
        return ids;
    auto owner = [d](QWidget* w) -> const Control* {
        for (const Control& c : d->m_controls) {
            // A widget belongs to a control when it is the control's widget or lies inside it, so
            // an address control's fields count for that control.
            if (c.widget == w || c.widget->isAncestorOf(w))
                return &c;
        }
        return nullptr;
    };
    // Follow the focus chain from the dialog round to itself.
    QWidget* w = d->m_window->nextInFocusChain();
    int guard = 0;
    // The guard stops the walk after 10000 steps if the chain doesn't come back to the dialog.
    while (w && w != d->m_window && guard++ < 10000) {
        if (w->focusPolicy() & Qt::TabFocus) {
            const Control* c = owner(w);
            // Each control is listed once, at its first focusable widget, and controls with id -1
            // are left out.
            if (c && c->id != -1 && std::find(ids.begin(), ids.end(), c->id) == ids.end())
                ids.push_back(c->id);
        }
        w = w->nextInFocusChain();
    }
    return ids;
}

COLORREF ListRowBackground(CDialog& dlg, int id, int row) {
    const ListView::RowColours* c = paintedRow(dlg, id, row);
    return c ? c->back : CLR_DEFAULT;
}

COLORREF ListRowText(CDialog& dlg, int id, int row) {
    const ListView::RowColours* c = paintedRow(dlg, id, row);
    return c ? c->text : CLR_DEFAULT;
}

bool SaveScreenshot(CDialog& dlg, const std::string& path) {
    DialogImpl* d = dlg.impl();
    if (!d || !d->m_window)
        return false;
    return d->m_window->grab().save(QString::fromStdString(path), "PNG");
}

void DialogUnitSize(CDialog& dlg, double* x, double* y) {
    DialogImpl* d = dlg.impl();
    if (x)
        *x = d ? d->m_duX : 0;
    if (y)
        *y = d ? d->m_duY : 0;
}

double ApplicationFontPointSize() {
    return QApplication::font().pointSizeF();
}

void SetApplicationFontPointSize(double points) {
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    QApplication::setFont(font);
}

namespace {

const Control* controlOwning(DialogImpl* d, const QObject* object) {
    const auto* w = qobject_cast<const QWidget*>(object);
    if (!d || !w)
        return nullptr;
    for (const Control& c : d->m_controls) {
        if (c.widget == w || c.widget->isAncestorOf(w))
            return &c;
    }
    return nullptr;
}

std::string roleName(QAccessible::Role role) {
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
            // Roles without a name here print as their number, so an unexpected role still shows
            // in test output.
            return "role " + std::to_string(static_cast<int>(role));
    }
}

// Depth-first: each child is appended before its own children, one level deeper than its parent;
// the root itself isn't listed.
void walk(DialogImpl* d, QAccessibleInterface* node, int depth, std::vector<AccessibleNode>& out) {
    const int n = node->childCount();
    for (int i = 0; i < n; ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child || !child->isValid())
            continue;
        AccessibleNode a;
        a.depth = depth;
        const Control* c = controlOwning(d, child->object());
        // Only the node of the control's own widget gets its id, not nodes of widgets inside it.
        if (c && child->object() == c->widget)
            a.id = c->id;
        a.name = child->text(QAccessible::Name).toStdString();
        a.value = child->text(QAccessible::Value).toStdString();
        a.role = roleName(child->role());
        const QAccessible::State st = child->state();
        a.enabled = !st.disabled;
        a.checked = st.checked;
        a.checkable = st.checkable;
        a.invisible = st.invisible;
        a.focusable = st.focusable;
        const auto labels = child->relations(QAccessible::Label);
        if (!labels.isEmpty() && labels.first().first)
            a.labelledBy = labels.first().first->text(QAccessible::Name).toStdString();
        out.push_back(a);
        walk(d, child, depth + 1, out);
    }
}

}  // namespace

int FocusedControl(CDialog& dlg) {
    DialogImpl* d = dlg.impl();
    if (!d || !d->m_window)
        return -1;
    // Focus inside a compound control, such as one address field, reports that control's id; -1
    // when focus is on no control.
    const Control* c = controlOwning(d, d->m_window->focusWidget());
    return c ? c->id : -1;
}

std::vector<AccessibleNode> AccessibleTree(CDialog& dlg) {
    std::vector<AccessibleNode> out;
    DialogImpl* d = dlg.impl();
    if (!d || !d->m_window)
        return out;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(d->m_window);
    if (root)
        walk(d, root, 1, out);
    return out;
}

}  // namespace platform::testing
