/*
 * StatusLine is a plain-text label in a sunken panel; setStatus changes its text and raises an
 * accessibility NameChanged event, and AccessibleStatusLine reports that text as the status bar's
 * name, so assistive tools announce each new status.
 */
#include "platform/widgets/StatusLine.h"

#include <QAccessibleWidget>

namespace platform {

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
    setTextFormat(Qt::PlainText);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setIndent(fontMetrics().averageCharWidth());
    setWordWrap(false);
}

void StatusLine::setStatus(const QString& text) {
    // An unchanged text returns early, so no repeated announcement is raised.
    if (text == this->text())
        return;
    setText(text);
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

QAccessibleInterface* AccessibleStatusLineFor(QObject* object) {
    if (auto* line = dynamic_cast<StatusLine*>(object))
        return new AccessibleStatusLine(line);
    return nullptr;
}

}  // namespace platform
