/*
 * Drives dialogs in tests through the toolkit's own event machinery, so the dialog's normal
 * handlers run as they would for a user. Each action looks up the control by id in the dialog's
 * DialogImpl, refuses with false or does nothing when the window, the control or the right kind is
 * missing, and then sends QTest mouse or key events or calls the widget directly. The readers turn
 * widget state back into plain values such as ControlInfo, tab order, row colours, cell pixels and
 * the accessible tree, mapping widgets to control ids by searching m_controls. The pop-up menu
 * helpers act on whichever popup the application has active, so they work on the menu that an
 * earlier action opened. Several helpers also change process-wide state (palette, font, clipboard,
 * URL handlers, modal hook, socket-init check), and that state stays until it is reset.
 */
#include "tests/support/DialogDriver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "platform/App.h"
#include "platform/dialog/DialogImpl.h"
#include "platform/widgets/Colours.h"
#include "platform/widgets/IpAddressEdit.h"
#include "platform/widgets/ReportList.h"

namespace platform::testing {

// ---- Acting on dialogs ------------------------------------------------------------------------

namespace {

// Returns the control only when the dialog has a live window and the control would take user
// input. isEnabled also reflects disabled ancestors, while isHidden looks only at the widget's own
// flag. The action helpers turn nullptr into a false return.
Control* usable(CDialog& dlg, int id) {
    DialogImpl* d = dlg.impl();
    if (!d || !d->m_window)
        return nullptr;
    Control* c = d->Find(id);
    if (!c || !c->widget->isEnabled() || c->widget->isHidden())
        return nullptr;
    return c;
}

// A left click at `pos` in the target's own coordinates, with no modifiers.
void sendClick(QWidget* target, const QPoint& pos) {
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, pos);
}

// Lets animated clicks (mnemonics) finish: they release the button on a short timer.
void settleButtons(DialogImpl* d) {
    // Waits at most 2000 ms for every button in the window to be released, blocking up to 50 ms
    // per round for new events. A dialog whose window is gone counts as having no button down.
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
    // Flushes whatever the final release queued, such as clicked handlers, before returning.
    QCoreApplication::processEvents();
}

// The names match the list documented for ControlInfo::kind. A value not handled by the switch
// gives "".
std::string kindName(CtrlKind kind) {
    switch (kind) {
        case CtrlKind::Static:
            return "static";
        case CtrlKind::ListView:
            return "listview";
        case CtrlKind::Progress:
            return "progress";
        case CtrlKind::Combo:
            return "combo";
        case CtrlKind::GroupBox:
            return "groupbox";
        case CtrlKind::Radio:
            return "radio";
        case CtrlKind::IpAddress:
            return "ipaddress";
        case CtrlKind::Edit:
            return "edit";
        case CtrlKind::Button:
            return "button";
        case CtrlKind::DefButton:
            return "defbutton";
        case CtrlKind::Icon:
            return "icon";
        case CtrlKind::BlackRect:
            return "rect";
        case CtrlKind::Status:
            return "status";
    }
    return "";
}

// Unlike usable, this does not require the list to be enabled or visible, so the readers also work
// on disabled or hidden lists.
ListView* listFor(CDialog& dlg, int id) {
    DialogImpl* d = dlg.impl();
    Control* c = d ? d->Find(id) : nullptr;
    return c && c->kind == CtrlKind::ListView ? static_cast<ListView*>(c->widget) : nullptr;
}

// The colours the list gives a row, read from its model.
bool rowColours(CDialog& dlg, int id, int row, COLORREF* back, COLORREF* text) {
    ListView* list = listFor(dlg, id);
    // Rows outside 0..rowCount-1 return false, and the public callers then report CLR_DEFAULT.
    if (!list || row < 0 || row >= list->listModel()->rowCount())
        return false;
    const QModelIndex index = list->listModel()->index(row, 0);
    *back = ToColorRef(index.data(Qt::BackgroundRole).value<QBrush>().color());
    *text = ToColorRef(index.data(Qt::ForegroundRole).value<QBrush>().color());
    return true;
}

}  // namespace

// Only buttons, default buttons and radios accept a click. QAbstractButton::click performs press
// and release, so checking and the clicked signal follow as they would from the mouse. Every other
// kind returns false even when it is enabled.
bool Click(CDialog& dlg, int id) {
    Control* c = usable(dlg, id);
    if (!c)
        return false;
    switch (c->kind) {
        case CtrlKind::Button:
        case CtrlKind::DefButton:
        case CtrlKind::Radio:
            static_cast<QAbstractButton*>(c->widget)->click();
            return true;
        default:
            return false;
    }
}

bool TypeText(CDialog& dlg, int id, const std::string& text) {
    Control* c = usable(dlg, id);
    if (!c || c->kind != CtrlKind::Edit)
        return false;
    // The existing text is selected and deleted first, so the edit ends up holding exactly `text`;
    // "" leaves it empty.
    auto* edit = static_cast<QLineEdit*>(c->widget);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    if (edit->hasSelectedText())
        edit->del();
    // One key at a time, each a change of its own.
    QTest::keyClicks(edit, QString::fromStdString(text));
    return true;
}

bool TypeAddress(CDialog& dlg, int id, const std::string& f0, const std::string& f1,
                 const std::string& f2, const std::string& f3) {
    Control* c = usable(dlg, id);
    if (!c || c->kind != CtrlKind::IpAddress)
        return false;
    auto* ip = static_cast<IpAddressEdit*>(c->widget);
    // Holding the four strings in an array lets the loop treat each field alike: focus it, clear
    // it, type into it. An empty string leaves that field cleared.
    const std::string* fields[4] = {&f0, &f1, &f2, &f3};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* f = ip->field(i);
        f->setFocus(Qt::OtherFocusReason);
        f->selectAll();
        if (f->hasSelectedText())
            f->del();
        QTest::keyClicks(f, QString::fromStdString(*fields[i]));
    }
    return true;
}

bool ClickListRow(CDialog& dlg, int id, int row) {
    Control* c = usable(dlg, id);
    if (!c || c->kind != CtrlKind::ListView)
        return false;
    auto* list = static_cast<ListView*>(c->widget);
    const int count = list->listModel()->rowCount();
    // Only rows past the end are rejected here; any negative row means the empty area below the
    // last row.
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
        if (list->indexAt(pos).isValid())
            return false;
    }
    sendClick(list->viewport(), pos);
    return true;
}

bool ClickListHeader(CDialog& dlg, int id, int column) {
    Control* c = usable(dlg, id);
    if (!c || c->kind != CtrlKind::ListView)
        return false;
    auto* list = static_cast<ListView*>(c->widget);
    QHeaderView* header = list->header();
    if (column < 0 || column >= header->count())
        return false;
    // Clicks the middle of the section as currently scrolled. A section starting at 100 with width
    // 80 is clicked at x 140, halfway down the header.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    sendClick(header->viewport(), QPoint(x, header->height() / 2));
    return true;
}

bool SelectComboItem(CDialog& dlg, int id, int index) {
    Control* c = usable(dlg, id);
    if (!c || c->kind != CtrlKind::Combo)
        return false;
    auto* combo = static_cast<QComboBox*>(c->widget);
    if (index < 0 || index >= combo->count())
        return false;
    combo->setFocus(Qt::OtherFocusReason);
    // Each arrow key moves one item, so going from 0 to 3 presses Down three times and passes
    // through items 1 and 2. If a key leaves the index unchanged, the loop stops with false
    // instead of spinning.
    while (combo->currentIndex() != index) {
        const int before = combo->currentIndex();
        QTest::keyClick(combo, before < index ? Qt::Key_Down : Qt::Key_Up);
        if (combo->currentIndex() == before)
            return false;
    }
    return true;
}

bool RightClickListRow(CDialog& dlg, int id, int row) {
    Control* c = usable(dlg, id);
    if (!c || c->kind != CtrlKind::ListView)
        return false;
    auto* list = static_cast<ListView*>(c->widget);
    if (row >= list->listModel()->rowCount())
        return false;
    // The default point for a negative row is 4 px in from the left and 2 px above the viewport's
    // bottom edge.
    QPoint pos(4, list->viewport()->height() - 2);
    if (row >= 0) {
        const QModelIndex index = list->listModel()->index(row, 0);
        list->scrollTo(index);
        pos = list->visualRect(index).center();
    }
    // The mouse click does the selecting. A context-menu event is then sent to the viewport at the
    // same point, with its global position, so the list's menu handling runs. The final
    // processEvents lets the menu appear before the caller inspects it.
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, pos);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(list->viewport(), &menu);
    QCoreApplication::processEvents();
    return true;
}

bool PressKeyIn(CDialog& dlg, int id, const std::string& key) {
    Control* c = usable(dlg, id);
    if (!c)
        return false;
    // Only the first key combination of the parsed sequence is pressed. An unparsable string gives
    // an empty sequence and a false return.
    const QKeySequence seq = QKeySequence::fromString(QString::fromStdString(key));
    if (seq.isEmpty())
        return false;
    c->widget->setFocus(Qt::OtherFocusReason);
    const QKeyCombination combo = seq[0];
    QTest::keyClick(c->widget, combo.key(), combo.keyboardModifiers());
    // The context-menu event is placed at the widget's top-left corner. For a list view it goes to
    // the viewport, where the list handles its menus.
    if (combo.key() == Qt::Key_Menu) {
        // The platform turns the menu key into a context-menu event.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(0, 0),
                               c->widget->mapToGlobal(QPoint(0, 0)));
        QWidget* target = c->widget;
        if (auto* list = dynamic_cast<ListView*>(c->widget))
            target = list->viewport();
        QApplication::sendEvent(target, &menu);
    }
    QCoreApplication::processEvents();
    return true;
}

namespace {
// Returns nullptr when no popup is open or when the active popup is not a QMenu.
QMenu* openMenu() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}
}  // namespace

// Separators are reported as "" so that positions in the result line up with the menu's actions.
std::vector<std::string> OpenPopupMenu() {
    std::vector<std::string> texts;
    if (QMenu* menu = openMenu()) {
        for (QAction* a : menu->actions())
            texts.push_back(a->isSeparator() ? std::string() : a->text().toStdString());
    }
    return texts;
}

bool ChoosePopupMenuItem(const std::string& text) {
    QMenu* menu = openMenu();
    if (!menu)
        return false;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator() && a->text().toStdString() == text) {
            // Texts are compared exactly as QAction::text returns them, so a string reported by
            // OpenPopupMenu matches. With duplicate texts the first match wins. Clicking the
            // centre of the item's geometry lets the menu trigger and close itself.
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                              menu->actionGeometry(a).center());
            QCoreApplication::processEvents();
            return true;
        }
    }
    return false;
}

// Escape closes only the active popup. Events are processed even when no menu is open.
void ClosePopupMenu() {
    if (QMenu* menu = openMenu())
        QTest::keyClick(menu, Qt::Key_Escape);
    QCoreApplication::processEvents();
}

std::string ClipboardText() {
    return QGuiApplication::clipboard()->text().toStdString();
}

void SetClipboardTextForTest(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

namespace {
// QDesktopServices calls a named slot on its handler object, so the recorder must be a QObject
// with an open(const QUrl&) slot. Q_OBJECT is why the moc output is included at the end of this
// file.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<std::string>* urls = nullptr;
public slots:
    void open(const QUrl& url) {
        if (urls)
            urls->push_back(url.toString().toStdString());
    }
};
UrlRecorder& urlRecorder() {
    // One recorder for the whole process; registered handlers keep pointing at it until they are
    // unset.
    static UrlRecorder recorder;
    return recorder;
}
}  // namespace

// The vector pointer is stored before the handlers are registered, and the caller must keep the
// vector alive while capture is on. Only http and https are redirected; nullptr unregisters both.
void CaptureOpenedUrls(std::vector<std::string>* urls) {
    urlRecorder().urls = urls;
    for (const char* scheme : {"http", "https"}) {
        if (urls)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &urlRecorder(), "open");
        else
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
}

namespace {
ListView* listOf(CDialog& dlg, int id) {
    DialogImpl* d = dlg.impl();
    Control* c = d ? d->Find(id) : nullptr;
    return c && c->kind == CtrlKind::ListView ? static_cast<ListView*>(c->widget) : nullptr;
}
}  // namespace

std::string ListCellToolTip(CDialog& dlg, int id, int row, int column) {
    ListView* list = listOf(dlg, id);
    if (!list)
        return std::string();
    const QModelIndex index = list->listModel()->index(row, column);
    if (!index.isValid())
        return std::string();
    list->scrollTo(index);
    // No tooltip from before: the toolkit hides one only after a delay.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->inherits("QTipLabel"))
            w->hide();
    }
    const QPoint pos = list->visualRect(index).center();
    // A ToolTip help event at the cell's centre asks the list to show the cell's tooltip.
    // Visibility is checked right afterwards, and "" means no tooltip was shown.
    QHelpEvent help(QEvent::ToolTip, pos, list->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(list->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : "";
}

std::string ListCellDescription(CDialog& dlg, int id, int row, int column) {
    ListView* list = listOf(dlg, id);
    if (!list)
        return std::string();
    // Each step of the accessibility chain may yield null, and any null gives "".
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    QAccessibleTableInterface* table = iface ? iface->tableInterface() : nullptr;
    QAccessibleInterface* cell = table ? table->cellAt(row, column) : nullptr;
    return cell ? cell->text(QAccessible::Description).toStdString() : std::string();
}

std::vector<COLORREF> ListCellPixels(CDialog& dlg, int id, int row, int column) {
    std::vector<COLORREF> pixels;
    ListView* list = listOf(dlg, id);
    if (!list)
        return pixels;
    const QModelIndex index = list->listModel()->index(row, column);
    if (!index.isValid())
        return pixels;
    list->scrollTo(index);
    // The grab is in device pixels while visualRect is logical, so the rect is scaled. Worked
    // example: with ratio 2, a rect of (10,20) size 30×15 becomes (20,40) size 60×30, giving 1800
    // values, top row first. Points outside the image are skipped.
    const QImage image = list->viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QRect r = list->visualRect(index);
    const QRect px(qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio),
                   qRound(r.height() * ratio));
    for (int y = px.top(); y <= px.bottom(); ++y) {
        for (int x = px.left(); x <= px.right(); ++x) {
            if (image.rect().contains(x, y))
                pixels.push_back(platform::ToColorRef(image.pixelColor(x, y)));
        }
    }
    return pixels;
}

void ResizeDialog(CDialog& dlg, int width, int height, int* newWidth, int* newHeight) {
    DialogImpl* d = dlg.impl();
    if (!d || !d->m_window)
        return;
    // resize is only a request, and the window's size limits may change it. Processing events lets
    // layout settle, so the values reported afterwards are the size actually taken.
    d->m_window->resize(width, height);
    QCoreApplication::processEvents();
    if (newWidth)
        *newWidth = d->m_window->width();
    if (newHeight)
        *newHeight = d->m_window->height();
}

bool ShowsWholeText(CDialog& dlg, int id) {
    DialogImpl* d = dlg.impl();
    Control* c = d ? d->Find(id) : nullptr;
    auto* label = c ? qobject_cast<QLabel*>(c->widget) : nullptr;
    if (!label)
        return false;
    const QRect room = label->contentsRect();
    // A wrapping label needs its height for the current width to fit. Otherwise the text must fit
    // on one line, with 1 px of slack in height. For example, a text 120 px wide in a 118 px room
    // gives false.
    if (label->wordWrap())
        return label->heightForWidth(room.width()) <= room.height();
    const QFontMetrics fm(label->font());
    return fm.horizontalAdvance(label->text()) <= room.width() && fm.height() <= room.height() + 1;
}

void UseLightPalette() {
    QApplication::setPalette(QApplication::style()->standardPalette());
}

void UseDarkPalette() {
    QPalette p;
    // The disabled-group colours are set after the general ones, so only disabled text and bases
    // change. setPalette applies application-wide, including to widgets that already exist.
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230), grey(127, 127, 127);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Text, grey);
    p.setColor(QPalette::Disabled, QPalette::WindowText, grey);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, grey);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    QApplication::setPalette(p);
}

void SystemMenuCommand(CDialog& dlg, UINT command) {
    // Does nothing when the dialog has no implementation.
    if (DialogImpl* d = dlg.impl())
        d->SysCommand(command);
}

void RunAfter(int ms, std::function<void()> fn) {
    // A negative delay is treated as 0. The application is the timer's context object, and `fn`
    // runs only while an event loop is processing events.
    QTimer::singleShot(std::max(0, ms), QCoreApplication::instance(), std::move(fn));
}

bool DialogEnded(CDialog& dlg, int* result) {
    DialogImpl* d = dlg.impl();
    // m_ended is set once the dialog has ended. `result` is written only in that case.
    if (!d || !d->m_ended)
        return false;
    if (result)
        *result = d->m_result;
    return true;
}

void CloseBox(CDialog& dlg) {
    DialogImpl* d = dlg.impl();
    // close() sends a close event as the close box does, so the dialog's own close handling
    // decides what happens.
    if (d && d->m_window)
        d->m_window->close();
}

void PressKey(CDialog& dlg, const std::string& key) {
    DialogImpl* d = dlg.impl();
    if (!d || !d->m_window)
        return;
    const QKeySequence seq(QString::fromStdString(key));
    if (seq.isEmpty())
        return;
    const QKeyCombination combo = seq[0];
    // A shown window is activated first so that focus and key handling behave as for the active
    // window; a hidden window is left as it is.
    if (d->m_window->isVisible()) {
        d->m_window->activateWindow();
        QCoreApplication::processEvents();
    }
    // Keyboard input goes to the focused widget, or to the window itself when nothing has focus.
    QWidget* target = d->m_window->focusWidget();
    if (!target)
        target = d->m_window;
    QTest::keyPress(target, combo.key(), combo.keyboardModifiers());
    if (!d->m_window)
        return;  // the key ended and destroyed the dialog
    // The press may have moved focus, for example through a mnemonic, so the release goes to
    // whatever has focus now.
    QWidget* releaseTarget = d->m_window->focusWidget() ? d->m_window->focusWidget() : d->m_window;
    QTest::keyRelease(releaseTarget, combo.key(), combo.keyboardModifiers());
    // Waits for animated clicks started by the key to release their buttons.
    settleButtons(d);
}

bool ClickAddressField(CDialog& dlg, int id, int field) {
    Control* c = usable(dlg, id);
    if (!c || c->kind != CtrlKind::IpAddress || field < 0 || field > 3)
        return false;
    // Focus, and so the control's focus rules, only reach a window that is shown and active.
    DialogImpl* d = dlg.impl();
    // The click lands 2 px in from the field's right edge, vertically centred.
    if (!d->m_window->isVisible())
        d->m_window->show();
    d->m_window->activateWindow();
    QCoreApplication::processEvents();
    QLineEdit* f = static_cast<IpAddressEdit*>(c->widget)->field(field);
    QTest::mouseClick(f, Qt::LeftButton, Qt::NoModifier, QPoint(f->width() - 2, f->height() / 2));
    return true;
}

void TypeKeys(CDialog& dlg, const std::string& text) {
    // Each character becomes a one-character key string for PressKey, so every character gets its
    // own press, release and settling.
    for (char ch : text)
        PressKey(dlg, std::string(1, ch));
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
    // isEnabledTo(window) looks only at the control and its parents inside the dialog, ignoring
    // whether the window itself is disabled.
    info.enabled = w->isEnabledTo(w->window());
    info.visible = !w->isHidden();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        info.checked = b->isCheckable() && b->isChecked();
    // A tab stop needs both the template's ST_TABSTOP bit and a focus policy that accepts Tab.
    info.tabStop = (c->style & ST_TABSTOP) != 0 && (w->focusPolicy() & Qt::TabFocus);
    // DemiBold or any heavier weight counts as bold.
    info.bold = w->font().weight() >= QFont::DemiBold;
    info.x = w->x();
    info.y = w->y();
    info.w = w->width();
    info.h = w->height();
    if (c->kind == CtrlKind::Edit)
        info.maxLength = c->limit >= 0 ? c->limit : static_cast<QLineEdit*>(w)->maxLength();
    info.radioGroup = c->radioGroup;
    // CaptionWidth takes an index into m_controls, so the control is located by comparing
    // addresses.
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
    // Maps a widget in the focus chain to the control that is or contains it, so an IP address
    // field counts as its control.
    auto owner = [d](QWidget* w) -> const Control* {
        for (const Control& c : d->m_controls) {
            if (c.widget == w || c.widget->isAncestorOf(w))
                return &c;
        }
        return nullptr;
    };
    // Follow the focus chain from the dialog round to itself.
    QWidget* w = d->m_window->nextInFocusChain();
    int guard = 0;
    while (w && w != d->m_window && guard++ < 10000) {
        if (w->focusPolicy() & Qt::TabFocus) {
            const Control* c = owner(w);
            if (c && c->id != -1 && std::find(ids.begin(), ids.end(), c->id) == ids.end())
                ids.push_back(c->id);
        }
        w = w->nextInFocusChain();
    }
    return ids;
}

COLORREF ListRowBackground(CDialog& dlg, int id, int row) {
    // Both colours are read in one call; the one not asked for is discarded.
    COLORREF back = CLR_DEFAULT, text = CLR_DEFAULT;
    return rowColours(dlg, id, row, &back, &text) ? back : CLR_DEFAULT;
}

COLORREF ListRowText(CDialog& dlg, int id, int row) {
    COLORREF back = CLR_DEFAULT, text = CLR_DEFAULT;
    return rowColours(dlg, id, row, &back, &text) ? text : CLR_DEFAULT;
}

COLORREF ListRowPaintedText(CDialog& dlg, int id, int row) {
    ListView* list = listFor(dlg, id);
    if (!list || row < 0 || row >= list->listModel()->rowCount())
        return CLR_DEFAULT;
    // paintedTextOf reports the colour the list actually paints, which can differ from the model's
    // foreground.
    return ToColorRef(list->paintedTextOf(row));
}

void SetModalHandler(std::function<int(CDialog&)> handler) {
    // The hook is process-wide and stays until replaced or reset with nullptr.
    SetModalHook(std::move(handler));
}

void ForceSocketInitFailure(bool fail) {
    // A check that always fails replaces the normal one; nullptr removes it.
    if (fail)
        SetSocketInitCheck([] { return false; });
    else
        SetSocketInitCheck(nullptr);
}

bool SaveScreenshot(CDialog& dlg, const std::string& path) {
    DialogImpl* d = dlg.impl();
    if (!d || !d->m_window)
        return false;
    // grab renders the window even when it is offscreen. The result is false when the file cannot
    // be saved.
    return d->m_window->grab().save(QString::fromStdString(path), "PNG");
}

void DialogUnitSize(CDialog& dlg, double* x, double* y) {
    DialogImpl* d = dlg.impl();
    // Both values are 0 when the dialog has no implementation.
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
    // Changes the application default font; dialogs built afterwards use the new size.
    font.setPointSizeF(points);
    QApplication::setFont(font);
}

namespace {

// A non-widget object or a null dialog gives nullptr. Matching ancestors too lets inner widgets
// resolve to their control.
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
            // Roles not named above are reported as "role N", using the enum's integer value.
            return "role " + std::to_string(static_cast<int>(role));
    }
}

void walk(DialogImpl* d, QAccessibleInterface* node, int depth, std::vector<AccessibleNode>& out) {
    const int n = node->childCount();
    for (int i = 0; i < n; ++i) {
        QAccessibleInterface* child = node->child(i);
        // Null or invalid children are skipped together with everything below them.
        if (!child || !child->isValid())
            continue;
        AccessibleNode a;
        a.depth = depth;
        const Control* c = controlOwning(d, child->object());
        // The id goes only on the node for the control's own widget, not on nodes for its inner
        // parts.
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
        // Only the first Label relation is used; its target's name becomes labelledBy.
        const auto labels = child->relations(QAccessible::Label);
        if (!labels.isEmpty() && labels.first().first)
            a.labelledBy = labels.first().first->text(QAccessible::Name).toStdString();
        out.push_back(a);
        // Depth first: each node comes before its children, which are recorded one level deeper.
        walk(d, child, depth + 1, out);
    }
}

}  // namespace

int FocusedControl(CDialog& dlg) {
    DialogImpl* d = dlg.impl();
    if (!d || !d->m_window)
        return -1;
    // With no focus widget, or focus outside the dialog's controls, the result is -1.
    const Control* c = controlOwning(d, d->m_window->focusWidget());
    return c ? c->id : -1;
}

std::vector<AccessibleNode> AccessibleTree(CDialog& dlg) {
    std::vector<AccessibleNode> out;
    DialogImpl* d = dlg.impl();
    if (!d || !d->m_window)
        return out;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(d->m_window);
    // The window itself is not recorded; its children start at depth 1.
    if (root)
        walk(d, root, 1, out);
    return out;
}

}  // namespace platform::testing

#include "DialogDriver.moc"
