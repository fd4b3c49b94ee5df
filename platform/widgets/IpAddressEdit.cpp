/*
 * Builds four digit-only line edits separated by dot labels and sends each field's key presses
 * through eventFilter, so '.', Backspace and the arrow keys can move focus between fields;
 * fieldEdited caps a typed value at 255 and moves on when a field fills. address() packs the
 * fields into one DWORD with the first field in the top byte, setAddress unpacks it the same way,
 * and text() formats address() as a dotted string. onChanged is driven by every field's
 * textChanged. An accessibility interface presents the control as a grouping whose value is the
 * dotted address.
 */
#include "platform/widgets/IpAddressEdit.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>

namespace platform {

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
        auto* f = new QLineEdit(this);
        f->setFrame(false);
        f->setAlignment(Qt::AlignCenter);
        f->setMaxLength(3);
        f->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), f));
        f->installEventFilter(this);
        // Only the first field takes Tab focus; the others get focus by a click or by the moves in
        // eventFilter and fieldEdited, so Tab reaches the control only through the first field.
        f->setFocusPolicy(i == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        m_fields[i] = f;
        layout->addWidget(f, 1);
        // textEdited fires only for user edits, not for setText, so capping and moving on never
        // run from setAddress.
        connect(f, &QLineEdit::textEdited, [this, i](const QString&) { fieldEdited(i); });
        // textChanged fires for setText and clear as well, so onChanged also hears setAddress,
        // clearAddress and the 255 cap.
        connect(f, &QLineEdit::textChanged, [this](const QString&) {
            if (onChanged)
                onChanged();
        });
    }
    setFocusProxy(m_fields[0]);
}

void IpAddressEdit::fieldEdited(int i) {
    QLineEdit* f = m_fields[i];
    bool ok = false;
    const int value = f->text().toInt(&ok);
    // Example: typing "300" passes the three-digit validator, reads 300, and is replaced by "255";
    // setText leaves the cursor at the end, so the check below then moves on.
    if (ok && value > 255)
        f->setText(QStringLiteral("255"));
    // A full field moves on to the next one, as typing an address expects.
    if (f->text().size() == 3 && f->cursorPosition() == 3 && i < 3) {
        m_fields[i + 1]->setFocus();
        // Selecting the next field's text lets the next keystrokes replace what it held.
        m_fields[i + 1]->selectAll();
    }
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Finds which field the key came from; keys for any other watched object pass through
    // untouched.
    int i = 0;
    while (i < 4 && m_fields[i] != watched)
        ++i;
    if (i == 4)
        return false;
    QLineEdit* f = m_fields[i];
    // A '.' is always consumed, so it never reaches a field; it moves on only from a non-empty
    // field that is not the last.
    if (key->text() == QStringLiteral(".")) {
        if (i < 3 && !f->text().isEmpty()) {
            m_fields[i + 1]->setFocus();
            m_fields[i + 1]->selectAll();
        }
        return true;
    }
    // Backspace at the very start of a field, with nothing selected, steps back to the end of the
    // previous field instead of deleting there; with a selection the field deletes it as usual.
    if (key->key() == Qt::Key_Backspace && i > 0 && f->cursorPosition() == 0 &&
        !f->hasSelectedText()) {
        m_fields[i - 1]->setFocus();
        m_fields[i - 1]->end(false);
        return true;
    }
    if (key->key() == Qt::Key_Left && i > 0 && f->cursorPosition() == 0) {
        m_fields[i - 1]->setFocus();
        m_fields[i - 1]->end(false);
        return true;
    }
    // Right crosses only from the end of the text; end(false) and home(false) place the cursor
    // without selecting.
    if (key->key() == Qt::Key_Right && i < 3 && f->cursorPosition() == f->text().size()) {
        m_fields[i + 1]->setFocus();
        m_fields[i + 1]->home(false);
        return true;
    }
    return false;
}

bool IpAddressEdit::isBlank() const {
    for (QLineEdit* f : m_fields) {
        if (!f->text().isEmpty())
            return false;
    }
    return true;
}

DWORD IpAddressEdit::address() const {
    DWORD a = 0;
    for (QLineEdit* f : m_fields) {
        // Example: fields "192", "168", "", "1" give 0xC0A80001, with the blank field as 0.
        const int v = std::clamp(f->text().toInt(), 0, 255);  // an empty field reads 0
        a = (a << 8) | static_cast<DWORD>(v);
    }
    return a;
}

void IpAddressEdit::setAddress(DWORD address) {
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setText(QString::number((address >> (24 - 8 * i)) & 0xFF));
}

void IpAddressEdit::clearAddress() {
    for (QLineEdit* f : m_fields)
        f->clear();
}

QString IpAddressEdit::text() const {
    const DWORD a = address();
    return QStringLiteral("%1.%2.%3.%4")
        .arg((a >> 24) & 0xFF)
        .arg((a >> 16) & 0xFF)
        .arg((a >> 8) & 0xFF)
        .arg(a & 0xFF);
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

QAccessibleInterface* AccessibleIpAddressFor(QObject* object) {
    if (auto* ip = dynamic_cast<IpAddressEdit*>(object))
        return new AccessibleIpAddress(ip);
    return nullptr;
}

}  // namespace platform
