/*
 * A radio button that is not auto-exclusive: clicking only checks it, and unmodified arrow keys
 * become arrowPressed signals for its owner. Its accessibility interface reports it as a checkable
 * radio button with a press action.
 */
#include "ui/RadioButton.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QRegularExpression>

namespace netvane::ui {

RadioButton::RadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
    // Without auto-exclusivity Qt unchecks no sibling, and nextCheckState only ever checks, so the
    // owner alone clears the others.
    setAutoExclusive(false);
}

void RadioButton::keyPressEvent(QKeyEvent* event) {
    // Only unmodified arrows are taken: Up and Left ask to move backward (false), Down and Right
    // forward (true), and the event goes no further, so the base class's own arrow handling does
    // not run.
    if (event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
            case Qt::Key_Up:
            case Qt::Key_Left:
                emit arrowPressed(false);
                return;
            case Qt::Key_Down:
            case Qt::Key_Right:
                emit arrowPressed(true);
                return;
            default:
                break;
        }
    }
    QRadioButton::keyPressEvent(event);
}

namespace {

class AccessibleRadio : public QAccessibleWidget {
public:
    explicit AccessibleRadio(RadioButton* w) : QAccessibleWidget(w, QAccessible::RadioButton) {}
    QAccessible::State state() const override {
        QAccessible::State st = QAccessibleWidget::state();
        st.checkable = true;
        st.checked = radio()->isChecked();
        return st;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && radio()->accessibleName().isEmpty()) {
            QString name = radio()->text();
            // Removes each & not followed by another &, so "&Fixed" gives "Fixed" and "A&&B" gives
            // "A&B".
            name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            return name;
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        // The press action comes first, making it the interface's first action.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction() && radio()->isEnabled())
            radio()->click();  // as a click does: checks it, the owner clears the group
        else
            QAccessibleWidget::doAction(action);
    }

private:
    RadioButton* radio() const { return static_cast<RadioButton*>(widget()); }
};

}  // namespace

QAccessibleInterface* accessibleRadioFor(QObject* object) {
    if (auto* radio = qobject_cast<RadioButton*>(object))
        return new AccessibleRadio(radio);
    return nullptr;
}

}  // namespace netvane::ui
