// The one-line status strip along the bottom of a dialog.
#pragma once

#include <QLabel>

class QAccessibleInterface;

namespace platform {

// Plain text in a sunken strip. Assistive tools see a status bar whose name is its text, and
// hear each new text as a name change.
class StatusLine : public QLabel {
    // A class of its own to the toolkit, so that accessibility finds our interface for it.
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent);
    void setStatus(const QString& text);
};

// The status bar interface of a StatusLine; nullptr when `object` is not one.
QAccessibleInterface* AccessibleStatusLineFor(QObject* object);

}  // namespace platform
