// Controls reached by number: texts, numbers, checks, limits, addresses, combo boxes and
// progress bars.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <algorithm>
#include <cctype>

#include "platform/dialog/DialogImpl.h"
#include "platform/widgets/IpAddressEdit.h"
#include "platform/widgets/StatusLine.h"

namespace platform {

// Reads and writes the dialog's controls by id. DialogImpl::SetText and Text pick the widget call
// by the control's kind. The CWnd methods look their id up again on each call, and the CDialog
// item methods either go through DialogImpl or use Widget, which answers only when the id names a
// control of the wanted kind. A missing control, or one of another kind, makes setters do nothing
// and getters return a fallback (empty text, 0, -1, FALSE, or TRUE for IsAddressBlank). An edit's
// length limit lives in Control::limit and reaches setMaxLength never below the text already
// there, so typing is held back but text from code stays whole.
void DialogImpl::SetEditText(Control& c, const QString& text) {
    auto* edit = static_cast<QLineEdit*>(c.widget);
    if (edit->text() == text) {
        // The edit reports a change whenever its text is set, even to the same text.
        Command(EN_CHANGE, c.id);
        return;
    }
    // Text set from code is never cut short by the length limit, which only restrains typing.
    const int limit = c.limit >= 0 ? c.limit : 32767;
    edit->setMaxLength(std::max<int>(limit, text.size()));
    edit->setText(text);
}

void DialogImpl::SetLimit(Control& c, int maxChars) {
    auto* edit = static_cast<QLineEdit*>(c.widget);
    // A count of zero or less means 32767. The current text still bounds the maximum from below:
    // 40 characters under a limit of 10 keep a maximum of 40 until the user shortens them.
    c.limit = maxChars <= 0 ? 32767 : maxChars;
    edit->setMaxLength(std::max<int>(c.limit, edit->text().size()));
}

void DialogImpl::SetText(int id, const std::string& text) {
    Control* c = Find(id);
    if (!c)
        return;
    const QString t = Qs(text);
    switch (c->kind) {
        case CtrlKind::Static: {
            auto* label = static_cast<QLabel*>(c->widget);
            label->setText(t);
            // A one-line text set from code takes the room beside it, as a template caption
            // does (the About box's version texts replace their shorter keys).
            if (!label->wordWrap() && m_tpl) {
                // The control's place in m_controls is also its template item index, which
                // PlaceControl takes; wrapping labels keep their place.
                const int index = static_cast<int>(c - m_controls.data());
                if (index >= 0 && index < m_tpl->itemCount)
                    PlaceControl(index);
            }
            // The control this text labels is named by it.
            for (Control& other : m_controls) {
                // Each control whose widget is this label's buddy gets the new text, without
                // mnemonic marks, as its accessible name; with no buddy nothing is renamed.
                if (label->buddy() && other.widget == label->buddy())
                    SetAccessibleName(other, PlainCaption(t));
            }
            break;
        }
        case CtrlKind::Button:
        case CtrlKind::DefButton:
        case CtrlKind::Radio:
            static_cast<QAbstractButton*>(c->widget)->setText(t);
            break;
        case CtrlKind::GroupBox:
            static_cast<QGroupBox*>(c->widget)->setTitle(t);
            break;
        case CtrlKind::Edit:
            SetEditText(*c, t);
            break;
        case CtrlKind::Status:
            static_cast<StatusLine*>(c->widget)->setStatus(t);
            break;
        case CtrlKind::IpAddress: {
            auto* ip = static_cast<IpAddressEdit*>(c->widget);
            // Exactly four dot-separated parts are needed, and each is clamped to 0..255, with
            // non-numbers read as 0. Example: "10.0.300.x" gives 10, 0, 255, 0, that is
            // 0x0A00FF00. Any other part count, an empty text included, clears the address.
            const QStringList parts = t.split(QLatin1Char('.'));
            if (parts.size() == 4) {
                DWORD a = 0;
                for (const QString& p : parts)
                    a = (a << 8) | (std::clamp(p.toInt(), 0, 255) & 0xFF);
                ip->setAddress(a);
            } else {
                ip->clearAddress();
            }
            break;
        }
        default:
            break;
    }
}

std::string DialogImpl::Text(int id) const {
    const Control* c = Find(id);
    if (!c)
        return std::string();
    switch (c->kind) {
        case CtrlKind::Static:
        case CtrlKind::Status:
            return static_cast<QLabel*>(c->widget)->text().toStdString();
        case CtrlKind::Button:
        case CtrlKind::DefButton:
        case CtrlKind::Radio:
            return static_cast<QAbstractButton*>(c->widget)->text().toStdString();
        case CtrlKind::GroupBox:
            return static_cast<QGroupBox*>(c->widget)->title().toStdString();
        case CtrlKind::Edit:
            return static_cast<QLineEdit*>(c->widget)->text().toStdString();
        // Combo boxes give the current item's text, which is empty with no selection; kinds
        // without a case, such as progress bars, give empty text.
        case CtrlKind::Combo:
            return static_cast<QComboBox*>(c->widget)->currentText().toStdString();
        case CtrlKind::IpAddress:
            return static_cast<IpAddressEdit*>(c->widget)->text().toStdString();
        default:
            return std::string();
    }
}

}  // namespace platform

using platform::Control;
using platform::CtrlKind;
using platform::DialogImpl;
using platform::IpAddressEdit;

// ---- CWnd -------------------------------------------------------------------------------------

namespace {
QWidget* widgetOf(DialogImpl* d, int id) {
    // A null dialog or an unknown id gives nullptr, after which the CWnd methods that use it
    // return FALSE or do nothing.
    Control* c = d ? d->Find(id) : nullptr;
    return c ? c->widget : nullptr;
}
}  // namespace

BOOL CWnd::EnableWindow(BOOL enable) {
    QWidget* w = widgetOf(m_dlg, m_id);
    if (!w)
        return FALSE;
    // The result is the previous state, not the new one: TRUE when the control was disabled before
    // the call, counting disabled parents up to the dialog window.
    const bool wasDisabled = !w->isEnabledTo(w->window());
    w->setEnabled(enable != FALSE);
    return wasDisabled ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const {
    QWidget* w = widgetOf(m_dlg, m_id);
    return w && w->isEnabledTo(w->window()) ? TRUE : FALSE;
}

BOOL CWnd::ShowWindow(int cmd) {
    QWidget* w = widgetOf(m_dlg, m_id);
    if (!w)
        return FALSE;
    // Any command except SW_HIDE shows the control. isHidden reads the control's own flag, so the
    // previous visibility is reported correctly even before the dialog is shown.
    const bool wasVisible = !w->isHidden();
    w->setVisible(cmd != SW_HIDE);
    return wasVisible ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const {
    QWidget* w = widgetOf(m_dlg, m_id);
    return w && !w->isHidden() ? TRUE : FALSE;
}

void CWnd::SetWindowText(const std::string& text) {
    if (m_dlg)
        m_dlg->SetText(m_id, text);
}

std::string CWnd::GetWindowText() const {
    return m_dlg ? m_dlg->Text(m_id) : std::string();
}

void CWnd::SetFocus() {
    if (QWidget* w = widgetOf(m_dlg, m_id))
        w->setFocus(Qt::OtherFocusReason);
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
    QWidget* w = widgetOf(m_dlg, m_id);
    // Fonts not yet made by CreateFont are ignored, and a repaint is asked for only when redraw is
    // set.
    if (!w || !font || !font->IsCreated())
        return;
    w->setFont(font->impl()->font);
    if (redraw)
        w->update();
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->GetDlgItemText(id);
    else
        pDX->m_pDlgWnd->SetDlgItemText(id, value);
}

CWnd* CDialog::GetDlgItem(int id) {
    return m_impl->Wnd(id);
}

void CDialog::SetDlgItemText(int id, const std::string& text) {
    m_impl->SetText(id, text);
}

std::string CDialog::GetDlgItemText(int id) const {
    return m_impl->Text(id);
}

// Skips leading blanks and tabs, takes a '-' only when isSigned, then reads decimal digits up to
// the first non-digit and ignores the rest. The limits are 2147483647, 2147483648 when negative,
// and 4294967295 unsigned. Example: "  -12px" signed gives -12, returned as 4294967284 with
// translated TRUE; "-5" unsigned has no digits, so it gives 0 and FALSE.
UINT CDialog::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    const std::string text = GetDlgItemText(id);
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (isSigned && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    const unsigned long long limit =
        isSigned ? (negative ? 2147483648ULL : 2147483647ULL) : 4294967295ULL;
    unsigned long long value = 0;
    size_t digits = 0;
    bool overflow = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        if (value > limit)
            overflow = true;
        // Past the limit the value is held at limit + 1, at most 4294967296, so the next multiply
        // by 10 stays within 64 bits.
        if (overflow)
            value = limit + 1;  // keeps the number from growing without bound
        ++digits;
        ++i;
    }
    if (digits == 0 || overflow) {
        if (translated)
            *translated = FALSE;
        return 0;
    }
    if (translated)
        *translated = TRUE;
    const long long v = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
    return static_cast<UINT>(v);
}

void CDialog::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
    // Signed output reads the bits as an int, so 4294967295 is written as -1.
    SetDlgItemText(id, isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value));
}

void CDialog::CheckDlgButton(int id, UINT check) {
    Control* c = m_impl->Find(id);
    if (!c)
        return;
    // Only checkable buttons change, and any value other than BST_CHECKED unchecks.
    if (auto* b = qobject_cast<QAbstractButton*>(c->widget)) {
        if (b->isCheckable())
            b->setChecked(check == BST_CHECKED);
    }
}

UINT CDialog::IsDlgButtonChecked(int id) const {
    const Control* c = m_impl->Find(id);
    auto* b = c ? qobject_cast<QAbstractButton*>(c->widget) : nullptr;
    // A missing control, a control that is not a button, or an uncheckable button reads as
    // BST_UNCHECKED.
    return b && b->isCheckable() && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CDialog::LimitText(int id, int maxChars) {
    Control* c = m_impl->Find(id);
    if (c && c->kind == CtrlKind::Edit)
        m_impl->SetLimit(*c, maxChars);
}

namespace {
IpAddressEdit* ipOf(DialogImpl* d, int id) {
    return d->Widget<IpAddressEdit>(id, CtrlKind::IpAddress);
}
QComboBox* comboOf(DialogImpl* d, int id) {
    return d->Widget<QComboBox>(id, CtrlKind::Combo);
}
QProgressBar* progressOf(DialogImpl* d, int id) {
    return d->Widget<QProgressBar>(id, CtrlKind::Progress);
}
}  // namespace

BOOL CDialog::IsAddressBlank(int id) const {
    IpAddressEdit* ip = ipOf(m_impl.get(), id);
    // A missing control, or one that is not an address control, reads as blank.
    return !ip || ip->isBlank() ? TRUE : FALSE;
}

DWORD CDialog::GetAddress(int id) const {
    IpAddressEdit* ip = ipOf(m_impl.get(), id);
    return ip ? ip->address() : 0;
}

void CDialog::SetAddress(int id, DWORD address) {
    if (IpAddressEdit* ip = ipOf(m_impl.get(), id))
        ip->setAddress(address);
}

void CDialog::ClearAddress(int id) {
    if (IpAddressEdit* ip = ipOf(m_impl.get(), id))
        ip->clearAddress();
}

int CDialog::ComboAddString(int id, const std::string& text) {
    QComboBox* combo = comboOf(m_impl.get(), id);
    if (!combo)
        return -1;
    const Control* c = m_impl->Find(id);
    const QString t = QString::fromStdString(text);
    int index = combo->count();
    // Sorted boxes insert after every item that compares less or equal without regard to case, so
    // equal texts go after existing ones. Example: "apple", "Cherry" plus "banana" inserts at
    // index 1.
    if (c->style & platform::ST_SORTED) {
        index = 0;
        while (index < combo->count() &&
               QString::compare(combo->itemText(index), t, Qt::CaseInsensitive) <= 0)
            ++index;
    }
    const int selection = combo->currentIndex();
    // The toolkit selects the first item added to an empty box; a dialog's combo box keeps
    // no selection until one is set.
    combo->insertItem(index, t);
    // A selection at or after the insert point moves down by one, and no selection stays none.
    // Example: selection 1 with an insert at 0 becomes 2.
    combo->setCurrentIndex(selection < 0 ? -1 : (selection >= index ? selection + 1 : selection));
    return index;
}

int CDialog::ComboGetCount(int id) const {
    QComboBox* combo = comboOf(m_impl.get(), id);
    return combo ? combo->count() : -1;
}

int CDialog::ComboGetCurSel(int id) const {
    QComboBox* combo = comboOf(m_impl.get(), id);
    return combo ? combo->currentIndex() : -1;
}

void CDialog::ComboSetCurSel(int id, int index) {
    // An index outside 0..count-1 clears the selection.
    if (QComboBox* combo = comboOf(m_impl.get(), id))
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

std::string CDialog::ComboGetText(int id, int index) const {
    QComboBox* combo = comboOf(m_impl.get(), id);
    return combo ? combo->itemText(index).toStdString() : std::string();
}

// A high below low collapses the range: 50, 10 gives 50..50.
void CDialog::ProgressSetRange(int id, int low, int high) {
    if (QProgressBar* bar = progressOf(m_impl.get(), id))
        bar->setRange(low, std::max(low, high));
}

// Positions outside the range are clamped: 150 in 0..100 shows 100.
void CDialog::ProgressSetPos(int id, int pos) {
    if (QProgressBar* bar = progressOf(m_impl.get(), id))
        bar->setValue(std::clamp(pos, bar->minimum(), bar->maximum()));
}

int CDialog::ProgressGetPos(int id) const {
    QProgressBar* bar = progressOf(m_impl.get(), id);
    return bar ? bar->value() : 0;
}

std::string CDialog::GetWindowText() const {
    return m_impl->m_window ? m_impl->m_window->windowTitle().toStdString() : std::string();
}

void CDialog::GetClientSize(int* width, int* height) const {
    QWidget* w = m_impl->m_window;
    // Either pointer may be null, and both sizes read 0 without a window.
    if (width)
        *width = w ? w->width() : 0;
    if (height)
        *height = w ? w->height() : 0;
}

void CDialog::SetDlgItemToolTip(int id, const std::string& text) {
    // Tooltips apply to a control of any kind.
    if (platform::Control* c = m_impl->Find(id))
        c->widget->setToolTip(QString::fromStdString(text));
}

std::string CDialog::GetDlgItemToolTip(int id) const {
    const platform::Control* c = m_impl->Find(id);
    return c ? c->widget->toolTip().toStdString() : std::string();
}
