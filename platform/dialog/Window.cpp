// The modal loop, the key guard, message dispatch and the system menu.
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "platform/App.h"
#include "platform/Internal.h"
#include "platform/dialog/DialogImpl.h"

namespace platform {

// There is a single process-wide hook. When it is set, DoModal calls it after showing the dialog
// instead of running its own event loop, and the hook's return value becomes the dialog's result.
std::function<int(CDialog&)>& ModalHook() {
    static std::function<int(CDialog&)> hook;
    return hook;
}

void SetModalHook(std::function<int(CDialog&)> hook) {
    ModalHook() = std::move(hook);
}

void DialogWindow::reject() {
    // QDialog's reject is routed here so that it passes the same pump-depth guard as the Escape
    // key.
    m_impl->EscapePressed();
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    // The window stays unless the dialog's handler ends the dialog, which hides it.
    event->ignore();
    m_impl->CloseRequested();
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape cancels. Escape with any modifier goes on to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        m_impl->EscapePressed();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad modifier is masked out so that keypad Enter counts the same as Return. Enter with
    // any other modifier falls through to QDialog.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A push button with the focus has taken its own Enter already; from anywhere else
        // Enter presses the template's default button.
        event->accept();
        m_impl->EnterPressed();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // After Qt has resized the window, the anchored controls are placed again against the new
    // size.
    m_impl->FollowSize();
}

void DialogWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (isMinimized())
        m_impl->PaintWhileMinimised();
}

void DialogImpl::Command(UINT code, int id) {
    // Commands are dropped while the program's own changes are muted or once the window is gone.
    if (m_muted || !m_window)
        return;
    m_owner->Dispatch(WM_COMMAND, code, id);
}

void DialogImpl::Notify(NMHDR* header, LRESULT* result) {
    if (m_muted || !m_window)
        return;
    // The dummy gives handlers somewhere to write a result when the caller passed none.
    LRESULT dummy = 0;
    m_owner->Dispatch(WM_NOTIFY, header->code, header->idFrom, 0, 0, header,
                      result ? result : &dummy);
}

LRESULT DialogImpl::CustomDraw(int listId, DWORD stage, int row, COLORREF* text, COLORREF* back) {
    // The colours start as CLR_DEFAULT and the result as CDRF_DODEFAULT, and a handler may change
    // them. A negative row is sent as item 0. Unlike Notify, this runs even while m_muted is
    // raised. Without a window, it returns before the colour outputs are written.
    NMLVCUSTOMDRAW cd;
    cd.idFrom = listId;
    cd.code = NM_CUSTOMDRAW;
    cd.dwDrawStage = stage;
    cd.dwItemSpec = static_cast<std::uintptr_t>(row < 0 ? 0 : row);
    cd.clrText = CLR_DEFAULT;
    cd.clrTextBk = CLR_DEFAULT;
    LRESULT result = CDRF_DODEFAULT;
    if (!m_window)
        return result;
    m_owner->Dispatch(WM_NOTIFY, NM_CUSTOMDRAW, listId, 0, 0, &cd, &result);
    if (text)
        *text = cd.clrText;
    if (back)
        *back = cd.clrTextBk;
    return result;
}

void DialogImpl::UserCheckRadio(int id) {
    Control* c = Find(id);
    if (!c || c->kind != CtrlKind::Radio)
        return;
    // The chosen radio is checked and every other radio with the same radioGroup is unchecked.
    // Only then is BN_CLICKED sent, so the handler sees the group's final state.
    static_cast<QAbstractButton*>(c->widget)->setChecked(true);
    for (Control& other : m_controls) {
        if (&other != c && other.kind == CtrlKind::Radio && other.radioGroup == c->radioGroup)
            static_cast<QAbstractButton*>(other.widget)->setChecked(false);
    }
    Command(BN_CLICKED, id);
}

void DialogImpl::MoveInRadioGroup(int id, bool forward) {
    Control* c = Find(id);
    if (!c)
        return;
    // The group's members are collected in m_controls order. The loop steps away from the current
    // radio, wrapping around, and stops at the first one that is enabled and not hidden. When no
    // other member qualifies, nothing changes.
    std::vector<int> members;
    for (const Control& other : m_controls) {
        if (other.kind == CtrlKind::Radio && other.radioGroup == c->radioGroup)
            members.push_back(other.id);
    }
    const int n = static_cast<int>(members.size());
    const int at =
        static_cast<int>(std::find(members.begin(), members.end(), id) - members.begin());
    for (int step = 1; step < n; ++step) {
        // The modulo is applied twice because % in C++ can give a negative result. For example,
        // with n = 3, at = 0 and one step back, (-1 % 3 + 3) % 3 gives 2, the last member.
        const int next = members[((at + (forward ? step : -step)) % n + n) % n];
        QWidget* w = Find(next)->widget;
        if (w->isEnabled() && !w->isHidden()) {
            w->setFocus(Qt::TabFocusReason);
            UserCheckRadio(next);
            return;
        }
    }
}

void DialogImpl::SysCommand(UINT id) {
    if (!m_window)
        return;
    // The command number travels as wParam, which Dispatch hands on to DefaultSysCommand.
    m_owner->Dispatch(WM_SYSCOMMAND, 0, 0, id, 0);
}

void DialogImpl::CloseRequested() {
    if (m_window)
        m_owner->Dispatch(WM_CLOSE, 0, 0);
}

void DialogImpl::EnterPressed() {
    // Enter is ignored while a nested message pump runs deeper than the one recorded when the
    // dialog was created.
    if (!m_window || platform::internal::PumpDepth() != m_keyDepth)
        return;
    for (const Control& c : m_controls) {
        // Only the first default button counts. If it is disabled or hidden, Enter does nothing,
        // and no IDOK is sent.
        if (c.kind == CtrlKind::DefButton) {
            if (c.widget->isEnabled() && !c.widget->isHidden())
                static_cast<QPushButton*>(c.widget)->click();
            return;
        }
    }
    Command(BN_CLICKED, IDOK);  // no default button: the OK command all the same
}

// A run pumps messages itself, without the dialog's keyboard handling: Escape and Enter pressed
// while it waits do nothing (the dialog can't be cancelled in the middle of a run).
void DialogImpl::EscapePressed() {
    if (platform::internal::PumpDepth() != m_keyDepth)
        return;
    if (m_window)
        m_owner->OnCancel();
}

void DialogImpl::PaintWhileMinimised() {
    if (m_window)
        m_owner->Dispatch(WM_PAINT, 0, 0);
}

void DialogImpl::FocusFirstTabStop() {
    // Focus goes to the first control, in template tab order, that has ST_TABSTOP, is enabled, is
    // not hidden and can take focus.
    for (const Control& c : m_controls) {
        if ((c.style & ST_TABSTOP) && c.widget->isEnabled() && !c.widget->isHidden() &&
            c.widget->focusPolicy() != Qt::NoFocus) {
            c.widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

}  // namespace platform

using platform::Control;
using platform::DialogImpl;

// ---- CMenu ------------------------------------------------------------------------------------

namespace {
// A popup menu works on its own item list. A menu bound to a dialog works on that dialog's m_menu,
// which is the system menu. The result is null when there is no owner or the owner has no impl.
std::vector<CMenu::Item>* itemsOf(CDialog* owner, bool popup, std::vector<CMenu::Item>& own) {
    if (popup)
        return &own;
    DialogImpl* d = owner ? owner->impl() : nullptr;
    return d ? &d->m_menu : nullptr;
}
}  // namespace

BOOL CMenu::CreatePopupMenu() {
    // A menu bound to a dialog cannot become a popup.
    if (m_owner)
        return FALSE;
    m_popup = true;
    m_items.clear();
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT id, const char* text) {
    std::vector<Item>* items = itemsOf(m_owner, m_popup, m_items);
    if (!items)
        return FALSE;
    if (flags & MF_SEPARATOR)
        items->push_back({0, std::string(), true});
    else
        items->push_back({id, text ? text : "", false});
    return TRUE;
}

int CMenu::GetMenuItemCount() const {
    // The const_cast only fits itemsOf's signature; itemsOf does not write to the list.
    auto* items = itemsOf(m_owner, m_popup, const_cast<std::vector<Item>&>(m_items));
    return items ? static_cast<int>(items->size()) : -1;
}

UINT CMenu::GetMenuItemID(int pos) const {
    auto* items = itemsOf(m_owner, m_popup, const_cast<std::vector<Item>&>(m_items));
    if (!items || pos < 0 || pos >= static_cast<int>(items->size()))
        return static_cast<UINT>(-1);
    // The result is -1 (as UINT) for a position out of range and 0 for a separator.
    return (*items)[pos].separator ? 0 : (*items)[pos].id;
}

std::string CMenu::GetMenuString(int pos) const {
    auto* items = itemsOf(m_owner, m_popup, const_cast<std::vector<Item>&>(m_items));
    if (!items || pos < 0 || pos >= static_cast<int>(items->size()))
        return std::string();
    return (*items)[pos].text;
}

BOOL CMenu::TrackPopupMenu(UINT, int x, int y, CDialog* wnd) {
    DialogImpl* d = wnd ? wnd->impl() : nullptr;
    if (!m_popup || m_items.empty() || !d || !d->m_window)
        return FALSE;
    // The menu deletes itself when it closes. popup does not block, so TrackPopupMenu returns TRUE
    // at once. A chosen item arrives later as BN_CLICKED with its id through Command, so m_muted
    // applies to it.
    auto* menu = new QMenu(d->m_window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Item& item : m_items) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(platform::Qs(item.text));
        const int id = static_cast<int>(item.id);
        QObject::connect(action, &QAction::triggered, [d, id] { d->Command(BN_CLICKED, id); });
    }
    menu->popup(QPoint(x, y));
    return TRUE;
}

// ---- CDialog ----------------------------------------------------------------------------------

CDialog::CDialog(UINT templateId, CDialog* parent)
    : m_templateId(templateId), m_parent(parent), m_impl(std::make_unique<DialogImpl>(this)) {}

CDialog::~CDialog() = default;

namespace {

QWidget* ownerWindowFor(CDialog* dlg) {
    // The owner is the parent dialog, or else the application's main window unless that is this
    // very dialog. The result is null when that owner has no impl or no window.
    CDialog* owner = dlg->GetParent();
    if (!owner) {
        CWinApp* app = AfxGetApp();
        owner = app ? app->m_pMainWnd : nullptr;
        if (owner == dlg)
            owner = nullptr;
    }
    return owner && owner->impl() ? owner->impl()->m_window : nullptr;
}

}  // namespace

intptr_t CDialog::DoModal() {
    DialogImpl& d = *m_impl;
    // The order is Build, record the key depth, OnInitDialog, focus, show, then the hook or the
    // event loop, and finally hide, WM_DESTROY and DestroyWidgets. A failed Build returns -1
    // without calling OnInitDialog.
    if (!d.Build(ownerWindowFor(this)))
        return -1;
    d.m_modeless = false;
    d.m_keyDepth = platform::internal::PumpDepth();
    const BOOL focus = OnInitDialog();
    // An EndDialog called inside OnInitDialog skips showing the dialog, and its result is
    // returned.
    if (!d.m_ended && d.m_window) {
        if (focus)
            d.FocusFirstTabStop();
        d.m_window->setWindowModality(Qt::ApplicationModal);
        d.m_window->show();
        if (auto handler = platform::ModalHook()) {
            d.m_result = handler(*this);
        } else if (!d.m_ended) {
            QEventLoop loop;
            // m_loop lets EndDialog leave the loop. It is cleared once exec returns.
            d.m_loop = &loop;
            loop.exec(QEventLoop::DialogExec);
            d.m_loop = nullptr;
        }
    }
    // The result is read before the WM_DESTROY handlers run.
    const int result = d.m_result;
    if (d.m_window) {
        d.m_window->hide();
        Dispatch(WM_DESTROY, 0, 0);
    }
    d.DestroyWidgets();
    return result;
}

BOOL CDialog::CreateModeless(BOOL show) {
    DialogImpl& d = *m_impl;
    if (!d.Build(ownerWindowFor(this)))
        return FALSE;
    d.m_modeless = true;
    // A modeless dialog returns at once and keeps its window until DestroyWindow is called.
    d.m_keyDepth = platform::internal::PumpDepth();
    const BOOL focus = OnInitDialog();
    // OnInitDialog may have destroyed the window.
    if (!d.m_window)
        return FALSE;
    if (focus)
        d.FocusFirstTabStop();
    if (show && !d.m_ended)
        d.m_window->show();
    return TRUE;
}

void CDialog::DestroyWindow() {
    DialogImpl& d = *m_impl;
    if (!d.m_window)
        return;
    d.m_window->hide();
    Dispatch(WM_DESTROY, 0, 0);
    d.DestroyWidgets();
}

BOOL CDialog::IsWindowCreated() const {
    return m_impl->m_window ? TRUE : FALSE;
}

void CDialog::EndDialog(int result) {
    DialogImpl& d = *m_impl;
    // EndDialog only records the result and ends the loop, or hides a modeless window. The widgets
    // stay until DoModal or DestroyWindow tears them down.
    d.m_ended = true;
    d.m_result = result;
    if (d.m_loop)
        d.m_loop->exit(result);
    if (d.m_modeless && d.m_window)
        d.m_window->hide();
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    // UpdateData always returns TRUE, whatever DoDataExchange does, so OnOK always ends with IDOK.
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::DefaultSysCommand(UINT id, LPARAM) {
    QWidget* w = m_impl->m_window;
    // The low four bits of the command are masked off. Only close, minimise and restore are
    // handled; every other command does nothing.
    switch (id & 0xFFF0) {
        case SC_CLOSE:
            Dispatch(WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            if (w)
                w->showMinimized();
            break;
        case SC_RESTORE:
            if (w)
                w->showNormal();
            break;
        default:
            break;
    }
}

void CDialog::DefaultClose() {
    OnCancel();
}

const MessageMapEntry* CDialog::GetMessageMap() const {
    // The map ends at the first entry whose invoke is null, so this map is empty.
    static const MessageMapEntry s_none[] = {{0, 0, 0, nullptr}};
    return s_none;
}

BOOL CDialog::Dispatch(UINT message, UINT code, int id, WPARAM wParam, LPARAM lParam, NMHDR* header,
                       LRESULT* result) {
    LRESULT dummy = 0;
    if (!result)
        result = &dummy;
    // The first entry that matches message, code and id handles the message, and no default
    // processing follows. Unmatched messages get the defaults below, and the return is then FALSE
    // even when a default ran.
    for (const MessageMapEntry* e = GetMessageMap(); e && e->invoke; ++e) {
        if (e->message == message && e->code == code && e->id == id) {
            e->invoke(this, wParam, lParam, header, result);
            return TRUE;
        }
    }
    // Default processing of what the map lets through.
    if (message == WM_COMMAND && code == BN_CLICKED) {
        if (id == IDOK)
            OnOK();
        if (id == IDCANCEL)
            OnCancel();
    } else if (message == WM_CLOSE) {
        DefaultClose();
    } else if (message == WM_SYSCOMMAND) {
        DefaultSysCommand(static_cast<UINT>(wParam), lParam);
    }
    return FALSE;
}

CMenu* CDialog::GetSystemMenu(BOOL revert) {
    DialogImpl& d = *m_impl;
    if (!d.m_window || !d.m_hasSysMenu)
        return nullptr;
    if (revert) {
        // Reverting keeps at most the first three items, dropping any appended ones, and returns
        // null.
        d.m_menu.resize(std::min<size_t>(d.m_menu.size(), 3));
        return nullptr;
    }
    // The CMenu is created once, bound to this dialog, so its items land in m_menu.
    if (!d.m_menuObject)
        d.m_menuObject = std::make_unique<CMenu>(this);
    return d.m_menuObject.get();
}
