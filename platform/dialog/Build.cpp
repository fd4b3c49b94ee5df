// A dialog's window and controls made from its template.
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/dialog/DialogImpl.h"
#include "platform/widgets/IpAddressEdit.h"
#include "platform/widgets/RadioButton.h"
#include "platform/widgets/ReportList.h"
#include "platform/widgets/StatusLine.h"

namespace platform {

// Creates a dialog's window and one widget per template item, then sizes, lays out, orders and
// places them; it also tears them down and looks them up by id. Build fills m_controls in template
// order, one Control per item, so a control's index equals its item's index, which PlaceControl
// relies on. Build starts with DestroyWidgets, so a second call replaces the first set of widgets.
// DestroyWidgets also drops the CWnd wrappers that Wnd caches per id in m_wnds. Every widget is a
// child of the window, and Find and Wnd answer only for controls of the present build.
DialogImpl::~DialogImpl() {
    DestroyWidgets();
}

bool DialogImpl::Build(QWidget* ownerWindow) {
    DestroyWidgets();
    // The template is looked up by the owner's template id. When none exists Build returns false,
    // with the previous widgets already gone and m_muted untouched.
    m_tpl = FindDialogTemplate(static_cast<int>(m_owner->GetTemplateId()));
    if (!m_tpl)
        return false;
    const DialogTemplate& t = *m_tpl;
    // m_muted stays raised for the whole construction and is dropped only just before the
    // successful return.
    ++m_muted;
    // Before any control exists: the toolkit may ask for a control's interface as it is made.
    InstallAccessibleFactory();

    m_hasSysMenu = (t.style & DS_SYSMENU) != 0;
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (m_hasSysMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (t.style & DS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    for (int i = 0; i < t.itemCount; ++i) {
        if (t.items[i].kind == CtrlKind::ListView)
            flags |= Qt::WindowMaximizeButtonHint;  // resizable (see ComputeAnchors)
    }
    m_window = new DialogWindow(this, ownerWindow, flags);
    m_window->setWindowTitle(Qs(t.caption));
    m_window->setSizeGripEnabled(false);

    int group = -1;
    int groupCount = 0;
    bool previousWasRadio = false;
    for (int i = 0; i < t.itemCount; ++i) {
        const DialogItem& item = t.items[i];
        Control c;
        c.id = item.id;
        c.kind = item.kind;
        c.style = item.style;
        QWidget* w = nullptr;
        const QString text = Qs(item.text);
        const int id = item.id;
        switch (item.kind) {
            case CtrlKind::Static: {
                auto* label = new QLabel(text, m_window);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                label->setWordWrap(item.h >= 16);  // more than one line high: wraps
                label->setTextFormat(Qt::PlainText);
                w = label;
                break;
            }
            case CtrlKind::ListView: {
                // The list's callbacks route its notifications to Notify, its commands to Command
                // as BN_CLICKED with the command number, and its per-row colour queries to
                // CustomDraw with this list's id.
                auto* list = new ListView(
                    id, [this](NMHDR* header) { Notify(header); },
                    [this](int command) { Command(BN_CLICKED, command); },
                    [this, id](DWORD stage, int row, COLORREF* text, COLORREF* back) {
                        return CustomDraw(id, stage, row, text, back);
                    },
                    m_window);
                w = list;
                break;
            }
            case CtrlKind::Progress: {
                auto* bar = new QProgressBar(m_window);
                bar->setTextVisible(false);
                bar->setRange(0, 100);
                bar->setValue(0);
                w = bar;
                break;
            }
            case CtrlKind::Combo: {
                auto* combo = new QComboBox(m_window);
                combo->setEditable(false);
                // activated is sent only for a choice the user makes, so a selection set from code
                // sends no CBN_SELCHANGE.
                QObject::connect(combo, &QComboBox::activated,
                                 [this, id](int) { Command(CBN_SELCHANGE, id); });
                w = combo;
                break;
            }
            case CtrlKind::GroupBox:
                w = new QGroupBox(text, m_window);
                break;
            case CtrlKind::Radio: {
                auto* radio = new RadioButton(text, m_window);
                // The toolkit's own exclusion would join every radio of the window into one set;
                // grouping comes from radioGroup instead.
                radio->setAutoExclusive(false);
                // Opaque, so that a group box line behind a radio caption is hidden.
                radio->setAutoFillBackground(true);
                QObject::connect(radio, &QAbstractButton::clicked,
                                 [this, id](bool) { UserCheckRadio(id); });
                radio->onArrow = [this, id](bool forward) { MoveInRadioGroup(id, forward); };
                // A radio opens a new group when marked ST_GROUP or when the item before it is not
                // a radio. Example: radio, radio, static, radio, radio with ST_GROUP get groups 0,
                // 0, none, 1, 2.
                if ((item.style & ST_GROUP) || !previousWasRadio)
                    group = groupCount++;
                c.radioGroup = group;
                w = radio;
                break;
            }
            case CtrlKind::IpAddress: {
                auto* ip = new IpAddressEdit(m_window);
                ip->onChanged = [this, id] { Command(EN_CHANGE, id); };
                w = ip;
                break;
            }
            case CtrlKind::Edit: {
                auto* edit = new QLineEdit(text, m_window);
                // textChanged fires for text set from code as well as typed text, so both reach
                // Command as EN_CHANGE; textEdited fires for typing only.
                QObject::connect(edit, &QLineEdit::textChanged,
                                 [this, id](const QString&) { Command(EN_CHANGE, id); });
                QObject::connect(edit, &QLineEdit::textEdited, [this, id](const QString&) {
                    // Text set from code may be longer than the limit; once the user
                    // shortens it the limit applies again.
                    Control* ctl = Find(id);
                    auto* e = ctl ? qobject_cast<QLineEdit*>(ctl->widget) : nullptr;
                    if (e && ctl->limit >= 0)
                        e->setMaxLength(std::max<int>(ctl->limit, e->text().size()));
                });
                w = edit;
                break;
            }
            case CtrlKind::Button:
            case CtrlKind::DefButton: {
                auto* button = new QPushButton(text, m_window);
                if (item.kind == CtrlKind::DefButton)
                    button->setDefault(true);
                QObject::connect(button, &QAbstractButton::clicked,
                                 [this, id](bool) { Command(BN_CLICKED, id); });
                w = button;
                break;
            }
            case CtrlKind::Icon: {
                auto* label = new QLabel(m_window);
                // An icon item's text holds its icon number; text that is not a number gives 0,
                // and with no 32-pixel image the label stays empty.
                const int iconId = text.toInt();
                if (const char* const* xpm = FindIconXpm(iconId, 32))
                    label->setPixmap(QPixmap(xpm));
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                w = label;
                break;
            }
            case CtrlKind::BlackRect: {
                auto* frame = new QFrame(m_window);
                frame->setAutoFillBackground(true);
                QPalette pal = frame->palette();
                pal.setColor(QPalette::Window, Qt::black);
                frame->setPalette(pal);
                w = frame;
                break;
            }
            case CtrlKind::Status: {
                auto* line = new StatusLine(m_window);
                line->setStatus(text);
                w = line;
                break;
            }
        }
        previousWasRadio = item.kind == CtrlKind::Radio;

        // Display-only kinds never take focus. The rest are reached by Tab only with ST_TABSTOP,
        // and otherwise only by clicking.
        switch (item.kind) {
            case CtrlKind::Static:
            case CtrlKind::Progress:
            case CtrlKind::GroupBox:
            case CtrlKind::Icon:
            case CtrlKind::BlackRect:
            case CtrlKind::Status:
                w->setFocusPolicy(Qt::NoFocus);
                break;
            default:
                w->setFocusPolicy((item.style & ST_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
                break;
        }
        if (item.kind == CtrlKind::IpAddress)
            static_cast<IpAddressEdit*>(w)->field(0)->setFocusPolicy(w->focusPolicy());
        if (item.style & ST_DISABLED)
            w->setEnabled(false);
        // Set the control's own visibility flag now, so that it reads right before the
        // dialog is shown.
        w->setVisible((item.style & ST_HIDDEN) == 0);
        c.widget = w;
        m_controls.push_back(c);
    }

    // Dialog units from the dialog's font, then the geometry of every control.
    ComputeDialogUnits();
    ComputeAnchors();
    // The template size in dialog units becomes pixels; a resizable dialog may grow from it, and
    // any other is fixed at it.
    m_baseSize = QSize(px(t.w), py(t.h));
    if (m_resizable) {
        m_window->setMinimumSize(m_baseSize);
        m_window->resize(m_baseSize);
    } else {
        m_window->setFixedSize(m_baseSize);
    }
    // Index i is both template item i and m_controls[i], since each item added exactly one
    // control.
    for (int i = 0; i < t.itemCount; ++i)
        PlaceControl(i);
    SetUpAccessibility();

    // Initialisation data of the template: combo box items, with no selection.
    for (int i = 0; i < t.comboInitCount; ++i) {
        // Entries whose id is missing or not a combo box are skipped. The toolkit selects the
        // first item put into an empty box, so the prior index, -1 at first, is restored after
        // each add.
        Control* c = Find(t.comboInit[i].id);
        if (c && c->kind == CtrlKind::Combo) {
            auto* combo = static_cast<QComboBox*>(c->widget);
            const int selection = combo->currentIndex();
            combo->addItem(Qs(t.comboInit[i].text));
            combo->setCurrentIndex(selection);
        }
    }

    // Tab order is template order over the tab stops.
    QWidget* previous = nullptr;
    // Controls lacking ST_TABSTOP or taking no focus stay out of the chain. Example: button A (tab
    // stop), a label, edit B (tab stop) gives A then B.
    for (const Control& c : m_controls) {
        if (!(c.style & ST_TABSTOP))
            continue;
        if (c.widget->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, c.widget);
        previous = c.widget;
    }

    // System menu.
    m_menu.clear();
    if (m_hasSysMenu) {
        m_menu.push_back({SC_RESTORE, "&Restore", false});
        m_menu.push_back({SC_MINIMIZE, "Mi&nimize", false});
        m_menu.push_back({SC_CLOSE, "&Close", false});
    }

    // Position: centred on the screen, or placed relative to the owner's client area.
    QScreen* screen = ownerWindow ? ownerWindow->screen() : QGuiApplication::primaryScreen();
    // With DS_CENTER the window is centred in the available area of the owner's screen, or of the
    // primary screen, and is not moved when there is no screen. Otherwise the template's x and y,
    // in dialog units, count from the owner's client origin, or serve as screen coordinates when
    // there is no owner.
    if (t.style & DS_CENTER) {
        if (screen) {
            const QRect area = screen->availableGeometry();
            m_window->move(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
        }
    } else if (ownerWindow) {
        m_window->move(ownerWindow->mapToGlobal(QPoint(px(t.x), py(t.y))));
    } else {
        m_window->move(px(t.x), py(t.y));
    }

    if (m_bigIcon || m_smallIcon) {
        QIcon icon;
        // Each size falls back to the other icon, so setting only one icon fills both slots.
        icon.addPixmap(IconPixmap(m_bigIcon ? m_bigIcon : m_smallIcon, true));
        icon.addPixmap(IconPixmap(m_smallIcon ? m_smallIcon : m_bigIcon, false));
        m_window->setWindowIcon(icon);
    }
    m_ended = false;
    m_result = 0;
    --m_muted;
    return true;
}

// Wrappers and control records go first, then the window; deleting it deletes every control
// widget, since they are its children. m_window is cleared before the delete so that code reached
// during the deletion finds no window.
void DialogImpl::DestroyWidgets() {
    m_wnds.clear();
    m_controls.clear();
    m_menuObject.reset();
    m_menu.clear();
    if (m_window) {
        ++m_muted;
        DialogWindow* w = m_window;
        m_window = nullptr;
        delete w;
        --m_muted;
    }
}

Control* DialogImpl::Find(int id) {
    // The id -1, which is a Control's default, never matches. With duplicate ids the first control
    // wins, and the pointer stays valid only while m_controls is unchanged.
    if (id == -1)
        return nullptr;
    for (Control& c : m_controls) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

const Control* DialogImpl::Find(int id) const {
    return const_cast<DialogImpl*>(this)->Find(id);
}

CWnd* DialogImpl::Wnd(int id) {
    // Only an existing control gets a wrapper. It is made once per id, and the same pointer is
    // returned until DestroyWidgets clears m_wnds.
    if (!Find(id))
        return nullptr;
    auto& slot = m_wnds[id];
    if (!slot)
        slot.reset(new CWnd(this, id));
    return slot.get();
}

}  // namespace platform
