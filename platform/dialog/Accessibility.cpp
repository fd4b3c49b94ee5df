#include <QAccessible>
#include <QLabel>

#include "platform/dialog/DialogImpl.h"
#include "platform/widgets/IpAddressEdit.h"
#include "platform/widgets/RadioButton.h"
#include "platform/widgets/StatusLine.h"

namespace platform {

namespace {

QAccessibleInterface* accessibleFactory(const QString&, QObject* object) {
    if (QAccessibleInterface* ip = AccessibleIpAddressFor(object))
        return ip;
    if (QAccessibleInterface* status = AccessibleStatusLineFor(object))
        return status;
    return AccessibleRadioFor(object);
}

}  // namespace

void InstallAccessibleFactory() {
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(accessibleFactory);
    installed = true;
}

void DialogImpl::SetUpAccessibility() {
    // Screen readers name a control by its caption: buttons, radio buttons, static texts and
    // group boxes say their own text (the toolkit drops the '&' of a mnemonic). A control
    // without a caption of its own (list, combo box, edit, IP address control) is named by its
    // label, and its label is the static text that comes right before it in the template, so
    // right before it in the tab order: the rule dialog layouts are written for. The label
    // also becomes the control's buddy, which assistive tools see as "labelled by".
    const DialogTemplate& t = *m_tpl;
    for (int i = 0; i < t.itemCount; ++i) {
        const DialogItem& item = t.items[i];
        Control& c = m_controls[i];
        if (HasCaption(item.kind)) {
            // A group box without a title is titled by the radio button on its top edge.
            if (item.kind == CtrlKind::GroupBox && !*item.text) {
                for (int j = 0; j < t.itemCount; ++j) {
                    const DialogItem& o = t.items[j];
                    const bool onTopEdge = o.y <= item.y && item.y < o.y + o.h;
                    if (o.kind == CtrlKind::Radio && onTopEdge && o.x >= item.x &&
                        o.x < item.x + item.w)
                        c.widget->setAccessibleName(PlainCaption(Qs(o.text)));
                }
            }
            continue;
        }
        QString name;
        if (i > 0 && t.items[i - 1].kind == CtrlKind::Static) {
            auto* label = static_cast<QLabel*>(m_controls[i - 1].widget);
            label->setBuddy(c.widget);
            name = PlainCaption(label->text());
        } else {
            switch (item.kind) {
                case CtrlKind::Progress:
                    name = QStringLiteral("Progress");
                    break;
                case CtrlKind::ListView:
                    name = QStringLiteral("List");
                    break;
                default:
                    break;
            }
        }
        SetAccessibleName(c, name);
    }
}

void DialogImpl::SetAccessibleName(Control& c, const QString& name) {
    if (c.kind == CtrlKind::IpAddress)
        static_cast<IpAddressEdit*>(c.widget)->setAccessibleNames(name);
    else
        c.widget->setAccessibleName(name);
}

}  // namespace platform
