#include "platform/widgets/RadioButton.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QRegularExpression>

namespace platform {

void RadioButton::keyPressEvent(QKeyEvent* event) {
    if (onArrow && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
            case Qt::Key_Up:
            case Qt::Key_Left:
                onArrow(false);
                return;
            case Qt::Key_Down:
            case Qt::Key_Right:
                onArrow(true);
                return;
            default:
                break;
        }
    }
    QRadioButton::keyPressEvent(event);
}

namespace {

// Our radio buttons keep their groups themselves rather than by the toolkit's exclusive
// groups, which the toolkit would report as check boxes: they say they are radio buttons.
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
            name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            return name;
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction() && radio()->isEnabled())
            radio()->click();  // as a click does: checks it, clears the group, notifies
        else
            QAccessibleWidget::doAction(action);
    }

private:
    RadioButton* radio() const { return static_cast<RadioButton*>(widget()); }
};

}  // namespace

QAccessibleInterface* AccessibleRadioFor(QObject* object) {
    if (auto* radio = dynamic_cast<RadioButton*>(object))
        return new AccessibleRadio(radio);
    return nullptr;
}

}  // namespace platform
