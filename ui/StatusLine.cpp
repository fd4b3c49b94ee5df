/*
 * Implements the status strip and how assistive tools see it. setStatus changes the label's text
 * and raises a NameChanged event, and accessibleStatusLineFor wraps a StatusLine in an interface
 * whose name is that text.
 */
#include "ui/StatusLine.h"

#include <QAccessibleWidget>

namespace netvane::ui {

namespace {

class AccessibleStatusLine : public QAccessibleWidget {
public:
    explicit AccessibleStatusLine(StatusLine* line)
        : QAccessibleWidget(line, QAccessible::StatusBar) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return static_cast<const StatusLine*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("statusLine"));
    setTextFormat(Qt::PlainText);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Keeps the text about one character's width clear of the frame's left edge.
    setIndent(fontMetrics().averageCharWidth());
    setWordWrap(false);
}

void StatusLine::setStatus(const QString& text) {
    // Returning on unchanged text means assistive tools are not told of the same status twice.
    if (text == this->text())
        return;
    setText(text);
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

QAccessibleInterface* accessibleStatusLineFor(QObject* object) {
    if (auto* line = qobject_cast<StatusLine*>(object))
        return new AccessibleStatusLine(line);
    return nullptr;
}

}  // namespace netvane::ui
