// A radio button whose group its owner keeps, so that a group may have none checked.
#pragma once

#include <QRadioButton>

class QAccessibleInterface;

namespace netvane::ui {

// A click checks it and never unchecks it; the owner clears the rest of the group. The arrow
// keys ask the owner to move within the group.
class RadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit RadioButton(const QString& text, QWidget* parent = nullptr);

signals:
    void arrowPressed(bool forward);

protected:
    void nextCheckState() override { setChecked(true); }
    void keyPressEvent(QKeyEvent* event) override;
};

// The toolkit reports a radio button outside its own exclusive groups as a check box: this
// interface says it is a radio button. nullptr when `object` is not one of ours.
QAccessibleInterface* accessibleRadioFor(QObject* object);

}  // namespace netvane::ui
