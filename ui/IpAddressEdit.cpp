#include "ui/IpAddressEdit.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "engine/Text.h"

namespace netvane::ui {

namespace {

// One field. Its context menu's Paste goes through the control, so that it fills the whole
// address or nothing, as Ctrl+V does.
class AddressField : public QLineEdit {
public:
    explicit AddressField(IpAddressEdit* control) : QLineEdit(control), m_control(control) {}

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu* menu = createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (QAction* action : menu->actions()) {
            if (action->objectName() == QStringLiteral("edit-paste")) {
                action->disconnect();
                connect(action, &QAction::triggered, this, [this] { m_control->pasteAddress(); });
            }
        }
        menu->popup(event->globalPos());
    }

private:
    IpAddressEdit* m_control;
};

// A dotted address: four decimal numbers of one to three digits, each 0..255.
bool parseDotted(const QString& text, int out[4]) {
    static const QRegularExpression dotted(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch m = dotted.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    for (int i = 0; i < 4; ++i) {
        out[i] = m.captured(i + 1).toInt();
        if (out[i] > 255)
            return false;
    }
    return true;
}

bool plain(const QKeyEvent* key) {
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

IpAddressEdit::IpAddressEdit(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setBackgroundRole(QPalette::Base);
            layout->addWidget(dot);
        }
        auto* f = new AddressField(this);
        f->setFrame(false);
        // The control paints the background; a field painting its own would cover the frame's
        // edge where a scaled screen rounds the field's rectangle outwards.
        QPalette clear = f->palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        f->setPalette(clear);
        f->setAlignment(Qt::AlignCenter);
        f->setMaxLength(3);
        f->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), f));
        f->installEventFilter(this);
        f->setFocusPolicy(i == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        m_fields[i] = f;
        layout->addWidget(f, 1);
        connect(f, &QLineEdit::textEdited, this, [this, i](const QString&) { fieldEdited(i); });
        connect(f, &QLineEdit::textChanged, this, &IpAddressEdit::changed);
    }
    setFocusProxy(m_fields[0]);
}

QSize IpAddressEdit::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const int field = metrics.horizontalAdvance(QStringLiteral("0000"));
    const int dot = metrics.horizontalAdvance(QLatin1Char('.'));
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    return QSize(4 * field + 3 * dot + margins.left() + margins.right(),
                 QFrame::sizeHint().height());
}

int IpAddressEdit::indexOf(const QObject* object) const {
    for (int i = 0; i < 4; ++i) {
        if (m_fields[i] == object)
            return i;
    }
    return -1;
}

bool IpAddressEdit::containsFocus() const {
    return indexOf(QApplication::focusWidget()) >= 0;
}

void IpAddressEdit::moveTo(int i, Caret caret) {
    QLineEdit* f = m_fields[i];
    f->setFocus(Qt::OtherFocusReason);
    switch (caret) {
        case Caret::Start:
            f->home(false);
            break;
        case Caret::End:
            f->end(false);
            break;
        case Caret::SelectAll:
            f->selectAll();
            break;
    }
}

void IpAddressEdit::fieldEdited(int i) {
    QLineEdit* f = m_fields[i];
    bool ok = false;
    const int value = f->text().toInt(&ok);
    if (ok && value > 255)
        f->setText(QStringLiteral("255"));
    // A full field moves on to the next one, whose old text is selected so typing replaces it.
    if (f->text().size() == 3 && f->cursorPosition() == 3 && i < 3) {
        moveTo(i + 1, Caret::SelectAll);
        m_afterAutoMove = true;
    }
}

bool IpAddressEdit::keyPressed(int i, const QKeyEvent* key) {
    // Only the key right after an automatic move may be a '.' that closes the full field.
    const bool afterAutoMove = m_afterAutoMove;
    m_afterAutoMove = false;
    QLineEdit* f = m_fields[i];
    if (key->matches(QKeySequence::Paste)) {
        pasteAddress();
        return true;
    }
    if (key->text() == QStringLiteral(".")) {
        if (!afterAutoMove && i < 3 && !f->text().isEmpty())
            moveTo(i + 1, Caret::SelectAll);
        return true;
    }
    if (!plain(key))
        return false;
    switch (key->key()) {
        case Qt::Key_Backspace:
            if (i > 0 && f->cursorPosition() == 0 && !f->hasSelectedText()) {
                moveTo(i - 1, Caret::End);
                return true;
            }
            return false;
        case Qt::Key_Left:
            if (i > 0 && f->cursorPosition() == 0) {
                moveTo(i - 1, Caret::End);
                return true;
            }
            return false;
        case Qt::Key_Right:
            if (i < 3 && f->cursorPosition() == f->text().size()) {
                moveTo(i + 1, Caret::Start);
                return true;
            }
            return false;
        case Qt::Key_Home:
            moveTo(0, Caret::Start);
            return true;
        case Qt::Key_End:
            moveTo(3, Caret::End);
            return true;
        default:
            return false;
    }
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event) {
    const int i = indexOf(watched);
    if (i < 0)
        return false;
    switch (event->type()) {
        case QEvent::KeyPress:
            return keyPressed(i, static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn: {
            // The toolkit gives the focus before it delivers the press that gave it, and sends
            // the old focus its FocusOut just before this FocusIn.
            const bool fromOutside = !m_focusMovingInside;
            m_focusMovingInside = false;
            if (fromOutside && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
                m_selectOnPress = true;
            return false;
        }
        case QEvent::MouseButtonPress: {
            m_afterAutoMove = false;
            // A click that brings the focus into the control selects the clicked field, so that
            // typing an address replaces the old one; a click inside places the caret.
            const bool select = m_selectOnPress;
            m_selectOnPress = false;
            if (select && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                m_fields[i]->selectAll();
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonRelease: {
            // The selection paste of a middle click fills the whole address or nothing.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::MiddleButton) {
                if (QGuiApplication::clipboard()->supportsSelection())
                    pasteAddress(QClipboard::Selection);
                return true;
            }
            return false;
        }
        case QEvent::FocusOut:
            // By now the focus widget is the one that takes the focus.
            m_focusMovingInside = containsFocus();
            if (!m_focusMovingInside) {
                m_afterAutoMove = false;
                m_selectOnPress = false;
            }
            return false;
        default:
            return false;
    }
}

bool IpAddressEdit::pasteAddress(QClipboard::Mode mode) {
    int octets[4];
    if (!parseDotted(QGuiApplication::clipboard()->text(mode), octets))
        return false;
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setText(QString::number(octets[i]));
    if (containsFocus())
        moveTo(3, Caret::End);
    return true;
}

bool IpAddressEdit::isBlank() const {
    for (QLineEdit* f : m_fields) {
        if (!f->text().isEmpty())
            return false;
    }
    return true;
}

quint32 IpAddressEdit::address() const {
    quint32 a = 0;
    for (QLineEdit* f : m_fields) {
        const int v = std::clamp(f->text().toInt(), 0, 255);  // an empty field reads 0
        a = (a << 8) | static_cast<quint32>(v);
    }
    return a;
}

void IpAddressEdit::setAddress(quint32 address) {
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setText(QString::number((address >> (24 - 8 * i)) & 0xFF));
}

void IpAddressEdit::clearAddress() {
    for (QLineEdit* f : m_fields)
        f->clear();
}

QString IpAddressEdit::text() const {
    return QString::fromStdString(DottedQuad(address()));
}

void IpAddressEdit::setAccessibleNames(const QString& name) {
    setAccessibleName(name);
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setAccessibleName(QStringLiteral("%1 field %2").arg(name).arg(i + 1));
}

namespace {

// The address control is a group of four fields to assistive tools; its value is the
// dotted address, or nothing while it is blank.
class AccessibleIpAddress : public QAccessibleWidget {
public:
    explicit AccessibleIpAddress(IpAddressEdit* w) : QAccessibleWidget(w, QAccessible::Grouping) {}
    QString text(QAccessible::Text t) const override {
        const auto* ip = static_cast<const IpAddressEdit*>(widget());
        if (t == QAccessible::Value)
            return ip->isBlank() ? QString() : ip->text();
        return QAccessibleWidget::text(t);
    }
};

}  // namespace

QAccessibleInterface* accessibleIpAddressFor(QObject* object) {
    if (auto* ip = dynamic_cast<IpAddressEdit*>(object))
        return new AccessibleIpAddress(ip);
    return nullptr;
}

}  // namespace netvane::ui
