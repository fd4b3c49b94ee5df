// The automatic radio button of dialogs.
#pragma once

#include <QRadioButton>
#include <functional>

class QAccessibleInterface;

namespace platform {

// A click never unchecks it; the arrow keys move within its group (through `onArrow`).
class RadioButton : public QRadioButton {
    // A class of its own to the toolkit, so that accessibility finds our interface for it.
    Q_OBJECT
public:
    RadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}
    std::function<void(bool forward)> onArrow;

protected:
    void nextCheckState() override { setChecked(true); }
    void keyPressEvent(QKeyEvent* event) override;
};

// Our radio buttons keep their groups themselves, so the toolkit would take them for check
// boxes: this interface says they are radio buttons. nullptr when `object` is not one.
QAccessibleInterface* AccessibleRadioFor(QObject* object);

}  // namespace platform
