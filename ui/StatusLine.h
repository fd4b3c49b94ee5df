// The one-line status strip along the bottom of the window.
#pragma once

#include <QLabel>

class QAccessibleInterface;

namespace netvane::ui {

// Plain text in a sunken strip. Assistive tools see a status bar whose name is its text, and
// hear each new text as a name change.
class StatusLine : public QLabel {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);
    void setStatus(const QString& text);
};

// The status bar interface of a StatusLine; nullptr when `object` is not one.
QAccessibleInterface* accessibleStatusLineFor(QObject* object);

}  // namespace netvane::ui
