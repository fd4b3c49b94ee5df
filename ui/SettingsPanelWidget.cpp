/*
 * Builds the Qt settings panel from the kRadios and kFields tables, storing each widget in
 * m_controls at its PanelControl index, in index order, which is also the tab order. All enabled,
 * visible and checked states come from one PanelState computed in apply: openingPanelState while
 * m_opening is set, otherwise panelState from the shown record, the user's choices and the run
 * phase. A radio click or arrow key updates m_choices through choicesAfterClick and calls apply;
 * showRecord and clear fill or empty the fields and call apply too. fields and readForm read the
 * controls back for a configuration. stateChanged is emitted only when the computed state differs,
 * and a plain Enter in a watched control emits submitRequested.
 */
#include "ui/SettingsPanelWidget.h"

#include <QAccessible>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/IpAddressEdit.h"
#include "ui/RadioButton.h"

namespace netvane::ui {

namespace {

using C = PanelControl;

struct RadioDef {
    PanelRadio radio;
    const char* objectName;
    const char* text;
};

// The table's order does not set the tab order: build creates each radio when its control index
// comes up.
const RadioDef kRadios[] = {
    {PanelRadio::Ipv4Dhcp, "ipv4DhcpRadio", "Obtain an IP address automatically"},
    {PanelRadio::Ipv4Static, "ipv4StaticRadio", "Use the following IP address:"},
    {PanelRadio::Ipv4Auto, "ipv4AutoRadio", "Auto"},
    {PanelRadio::Ipv4DnsAuto, "ipv4DnsAutoRadio", "Obtain DNS server address automatically"},
    {PanelRadio::Ipv4DnsManual, "ipv4DnsManualRadio", "Use the following DNS server addresses:"},
    {PanelRadio::Ipv6Dhcp, "ipv6DhcpRadio", "Obtain an IPv6 address automatically (DHCP)"},
    {PanelRadio::Ipv6Static, "ipv6StaticRadio", "Use the following IPv6 address:"},
    {PanelRadio::Ipv6DnsAuto, "ipv6DnsAutoRadio", "Obtain DNS server address automatically"},
    {PanelRadio::Ipv6DnsManual, "ipv6DnsManualRadio", "Use the following DNS server addresses:"},
};

// The radio groups, in the order the arrow keys walk them.
const std::initializer_list<PanelRadio> kGroups[] = {
    {PanelRadio::Ipv4Dhcp, PanelRadio::Ipv4Static, PanelRadio::Ipv4Auto},
    {PanelRadio::Ipv4DnsAuto, PanelRadio::Ipv4DnsManual},
    {PanelRadio::Ipv6Dhcp, PanelRadio::Ipv6Static},
    {PanelRadio::Ipv6DnsAuto, PanelRadio::Ipv6DnsManual},
};

// A label and the field it names. A field is named by its label's text unless it has a name of
// its own; the IPv6 group's gateway and DNS fields have, so that they are not taken for the
// IPv4 group's.
struct FieldDef {
    C label;
    C field;
    const char* labelName;
    const char* fieldName;
    const char* text;
    const char* accessibleName;  // nullptr: the label's text
    int maxLength;               // 0: an address control
};

// build's framed step finds each label as the control just before its field, so every label's
// PanelControl value must be one less than its field's.
const FieldDef kFields[] = {
    {C::Ipv4AddressLabel, C::Ipv4Address, "ipv4AddressLabel", "ipv4AddressEdit",
     "IP address:", nullptr, 0},
    {C::SubnetMaskLabel, C::SubnetMask, "subnetMaskLabel", "subnetMaskEdit",
     "Subnet mask:", nullptr, 0},
    {C::Ipv4GatewayLabel, C::Ipv4Gateway, "ipv4GatewayLabel", "ipv4GatewayEdit",
     "Default gateway:", nullptr, 0},
    {C::Ipv4Dns1Label, C::Ipv4Dns1, "ipv4Dns1Label", "ipv4Dns1Edit",
     "Preferred DNS server:", nullptr, 0},
    {C::Ipv4Dns2Label, C::Ipv4Dns2, "ipv4Dns2Label", "ipv4Dns2Edit",
     "Alternate DNS server:", nullptr, 0},
    {C::Ipv6AddressLabel, C::Ipv6Address, "ipv6AddressLabel", "ipv6AddressEdit",
     "IPv6 address:", nullptr, 39},
    {C::PrefixLengthLabel, C::PrefixLength, "prefixLengthLabel", "prefixLengthEdit",
     "Subnet prefix length:", nullptr, 3},
    {C::Ipv6GatewayLabel, C::Ipv6Gateway, "ipv6GatewayLabel", "ipv6GatewayEdit",
     "Default gateway:", "IPv6 default gateway", 39},
    {C::Ipv6Dns1Label, C::Ipv6Dns1, "ipv6Dns1Label", "ipv6Dns1Edit",
     "Preferred DNS server:", "IPv6 preferred DNS server", 39},
    {C::Ipv6Dns2Label, C::Ipv6Dns2, "ipv6Dns2Label", "ipv6Dns2Edit",
     "Alternate DNS server:", "IPv6 alternate DNS server", 39},
};

// Tries the address control's interface first and otherwise returns whatever accessibleRadioFor
// returns for the object.
QAccessibleInterface* accessibleFactory(const QString&, QObject* object) {
    if (QAccessibleInterface* address = accessibleIpAddressFor(object))
        return address;
    return accessibleRadioFor(object);
}

// The address controls and the edits, each with the value of `fields` it holds.
template <typename Fields>
auto addressFields(Fields& fields) {
    using Address = decltype(&fields.ipv4Address);
    return std::array<std::pair<C, Address>, 5>{{{C::Ipv4Address, &fields.ipv4Address},
                                                 {C::SubnetMask, &fields.subnetMask},
                                                 {C::Ipv4Gateway, &fields.ipv4Gateway},
                                                 {C::Ipv4Dns1, &fields.ipv4Dns1},
                                                 {C::Ipv4Dns2, &fields.ipv4Dns2}}};
}
template <typename Fields>
auto textFields(Fields& fields) {
    using Text = decltype(&fields.ipv6Address);
    return std::array<std::pair<C, Text>, 5>{{{C::Ipv6Address, &fields.ipv6Address},
                                              {C::PrefixLength, &fields.prefixLength},
                                              {C::Ipv6Gateway, &fields.ipv6Gateway},
                                              {C::Ipv6Dns1, &fields.ipv6Dns1},
                                              {C::Ipv6Dns2, &fields.ipv6Dns2}}};
}

// Return or keypad Enter with no modifier other than the keypad's own; Shift+Enter, for one, does
// not submit.
bool isSubmitKey(const QKeyEvent* key) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::NoModifier;
}

}  // namespace

SettingsPanelWidget::SettingsPanelWidget(QWidget* parent) : QWidget(parent) {
    // Before any control exists: the toolkit may ask for an interface as a control is made.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // apply runs right after build, so every control has its state before the panel is first
    // shown.
    build();
    apply();
}

void SettingsPanelWidget::build() {
    // The controls are created in tab order, so that the focus chain follows it and each address
    // control keeps its fields together in it.
    auto makeRadio = [this](const RadioDef& def) {
        auto* button = new RadioButton(QString::fromLatin1(def.text), this);
        button->setObjectName(QString::fromLatin1(def.objectName));
        button->installEventFilter(this);
        const PanelRadio r = def.radio;
        connect(button, &QAbstractButton::clicked, this, [this, r] { radioClicked(r); });
        connect(button, &RadioButton::arrowPressed, this,
                [this, r](bool forward) { moveInGroup(r, forward); });
        m_controls[std::size_t(controlOf(r))] = button;
    };
    auto makeLabel = [this](const FieldDef& def) {
        auto* label = new QLabel(QString::fromLatin1(def.text), this);
        label->setObjectName(QString::fromLatin1(def.labelName));
        label->setTextFormat(Qt::PlainText);
        m_controls[std::size_t(def.label)] = label;
    };
    auto makeField = [this](const FieldDef& def) {
        const QString name = def.accessibleName ? QString::fromLatin1(def.accessibleName)
                                                : QString::fromLatin1(def.text);
        QWidget* field = nullptr;
        if (def.maxLength == 0) {
            auto* address = new IpAddressEdit(this);
            address->setAccessibleNames(name);
            // Each of the four sub-fields is watched, since a key press goes to the focused
            // sub-field rather than to the address control.
            for (int i = 0; i < 4; ++i)
                address->field(i)->installEventFilter(this);
            field = address;
        } else {
            auto* line = new QLineEdit(this);
            line->setMaxLength(def.maxLength);
            line->setAccessibleName(name);
            line->installEventFilter(this);
            field = line;
        }
        field->setObjectName(QString::fromLatin1(def.fieldName));
        // The label already exists, having been made one index earlier in the loop below; the
        // buddy lets the label's mnemonic move the focus to the field.
        static_cast<QLabel*>(control(def.label))->setBuddy(field);
        m_controls[std::size_t(def.field)] = field;
    };
    // Walking the control indices in order makes creation order, and so the focus chain, follow
    // PanelControl.
    for (std::size_t i = 0; i < kPanelControlCount; ++i) {
        for (const RadioDef& def : kRadios) {
            if (controlOf(def.radio) == C(i))
                makeRadio(def);
        }
        for (const FieldDef& def : kFields) {
            if (def.label == C(i))
                makeLabel(def);
            if (def.field == C(i))
                makeField(def);
        }
    }
    // "Auto" is no tab stop.
    radio(PanelRadio::Ipv4Auto)->setFocusPolicy(Qt::ClickFocus);

    QLineEdit* prefix = edit(C::PrefixLength);
    // textChanged also fires on setText, so values shown from a record are corrected as well as
    // typed ones.
    connect(prefix, &QLineEdit::textChanged, this, [this] { correctPrefixLength(); });
    // Room for three digits, as the field takes no more.
    QStyleOptionFrame frame;
    // The style adds its frame and margins to the size of the digits' text to give the fixed
    // width.
    frame.initFrom(prefix);
    const QSize digits(prefix->fontMetrics().horizontalAdvance(QStringLiteral("0000")),
                       prefix->fontMetrics().height());
    prefix->setFixedWidth(
        style()->sizeFromContents(QStyle::CT_LineEdit, &frame, digits, prefix).width());

    // The fields of both frames of a group start at one line, after the widest label.
    auto labelWidth = [this](std::initializer_list<C> labels) {
        int width = 0;
        for (C label : labels)
            width = std::max(width, control(label)->sizeHint().width());
        return width;
    };
    const int ipv4Labels = labelWidth({C::Ipv4AddressLabel, C::SubnetMaskLabel, C::Ipv4GatewayLabel,
                                       C::Ipv4Dns1Label, C::Ipv4Dns2Label});
    const int ipv6Labels = labelWidth({C::Ipv6AddressLabel, C::PrefixLengthLabel,
                                       C::Ipv6GatewayLabel, C::Ipv6Dns1Label, C::Ipv6Dns2Label});
    // A frame that holds a radio button and the fields it governs; assistive tools name it by
    // the button.
    auto framed = [this](QWidget* parent, const char* objectName, PanelRadio top, int labels,
                         std::initializer_list<C> fields) {
        auto* box = new QGroupBox(parent);
        box->setObjectName(QString::fromLatin1(objectName));
        box->setAccessibleName(radio(top)->text());
        auto* column = new QVBoxLayout(box);
        column->addWidget(radio(top));
        auto* grid = new QGridLayout;
        grid->setColumnStretch(1, 1);
        grid->setColumnMinimumWidth(0, labels);
        int row = 0;
        for (C f : fields) {
            const C label = C(int(f) - 1);  // each field follows its label
            grid->addWidget(control(label), row, 0);
            // Left-aligned so the prefix edit keeps its fixed width instead of stretching across
            // the column.
            if (f == C::PrefixLength)
                grid->addWidget(control(f), row, 1, Qt::AlignLeft);
            else
                grid->addWidget(control(f), row, 1);
            ++row;
        }
        column->addLayout(grid);
        return box;
    };

    auto* ipv4 = new QGroupBox(QStringLiteral("IPv4 settings"), this);
    ipv4->setObjectName(QStringLiteral("ipv4Group"));
    m_controls[std::size_t(C::Ipv4Group)] = ipv4;
    auto* ipv4Column = new QVBoxLayout(ipv4);
    auto* top = new QHBoxLayout;
    top->addWidget(radio(PanelRadio::Ipv4Dhcp));
    top->addStretch(1);
    top->addWidget(radio(PanelRadio::Ipv4Auto));
    ipv4Column->addLayout(top);
    ipv4Column->addWidget(framed(ipv4, "ipv4AddressFrame", PanelRadio::Ipv4Static, ipv4Labels,
                                 {C::Ipv4Address, C::SubnetMask, C::Ipv4Gateway}));
    ipv4Column->addWidget(radio(PanelRadio::Ipv4DnsAuto));
    ipv4Column->addWidget(framed(ipv4, "ipv4DnsFrame", PanelRadio::Ipv4DnsManual, ipv4Labels,
                                 {C::Ipv4Dns1, C::Ipv4Dns2}));
    ipv4Column->addStretch(1);

    auto* ipv6 = new QGroupBox(QStringLiteral("IPv6 settings"), this);
    ipv6->setObjectName(QStringLiteral("ipv6Group"));
    m_controls[std::size_t(C::Ipv6Group)] = ipv6;
    auto* ipv6Column = new QVBoxLayout(ipv6);
    ipv6Column->addWidget(radio(PanelRadio::Ipv6Dhcp));
    ipv6Column->addWidget(framed(ipv6, "ipv6AddressFrame", PanelRadio::Ipv6Static, ipv6Labels,
                                 {C::Ipv6Address, C::PrefixLength, C::Ipv6Gateway}));
    ipv6Column->addWidget(radio(PanelRadio::Ipv6DnsAuto));
    ipv6Column->addWidget(framed(ipv6, "ipv6DnsFrame", PanelRadio::Ipv6DnsManual, ipv6Labels,
                                 {C::Ipv6Dns1, C::Ipv6Dns2}));
    ipv6Column->addStretch(1);

    // Side by side, 185 to 250 wide, as the window has always had them.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Stretch factors: spare width is shared 185 to 250 between the IPv4 and IPv6 groups.
    row->addWidget(ipv4, 185);
    row->addWidget(ipv6, 250);
}

RadioButton* SettingsPanelWidget::radio(PanelRadio r) const {
    // The cast holds because build placed a RadioButton at that index; address and edit depend in
    // the same way on makeField's choice by maxLength.
    return static_cast<RadioButton*>(control(controlOf(r)));
}

IpAddressEdit* SettingsPanelWidget::address(PanelControl c) const {
    return static_cast<IpAddressEdit*>(control(c));
}

QLineEdit* SettingsPanelWidget::edit(PanelControl c) const {
    return static_cast<QLineEdit*>(control(c));
}

void SettingsPanelWidget::showRecord(const DEVICE_INFO& record) {
    // The record is copied, so later changes to the table do not change what the panel computes
    // from.
    m_record = record;
    m_hasRecord = true;
    // From the first record on, apply computes the state with panelState instead of the opening
    // state.
    m_opening = false;
    m_choices = choicesForRecord(record);

    const PanelFields fields = fieldsForRecord(record);
    for (const auto& [c, value] : addressFields(fields)) {
        // An empty value clears the control rather than showing 0.0.0.0.
        if (*value)
            address(c)->setAddress(**value);
        else
            address(c)->clearAddress();
    }
    for (const auto& [c, text] : textFields(fields))
        edit(c)->setText(QString::fromStdString(*text));
    apply();
}

void SettingsPanelWidget::clear() {
    // m_record stays as it was, but with m_hasRecord false panelState and choicesAfterClick
    // receive nullptr; the IPv6 edits keep their text.
    m_hasRecord = false;
    m_opening = false;
    for (C c : {C::Ipv4Address, C::SubnetMask, C::Ipv4Gateway})
        address(c)->setAddress(0);
    for (C c : {C::Ipv4Dns1, C::Ipv4Dns2})
        address(c)->clearAddress();
    apply();
}

void SettingsPanelWidget::setRunning(bool running) {
    m_phase = running ? RunPhase::Running : RunPhase::Idle;
    apply();
}

void SettingsPanelWidget::radioClicked(PanelRadio r) {
    m_choices = choicesAfterClick(m_choices, m_hasRecord ? &m_record : nullptr, r);
    apply();
}

// The next button of the group that can be used, round the end, takes the focus and is
// clicked, as the mouse would.
void SettingsPanelWidget::moveInGroup(PanelRadio from, bool forward) {
    for (const auto& group : kGroups) {
        // Copied to a vector for indexed access.
        const std::vector<PanelRadio> members(group);
        const int n = int(members.size());
        int at = 0;
        while (at < n && members[at] != from)
            ++at;
        if (at == n)
            continue;
        for (int step = 1; step < n; ++step) {
            // The double modulo handles a negative step: with three members, at 0 and going
            // backwards, (0 - 1) % 3 is -1, plus 3 is 2, % 3 is 2, the group's last button.
            RadioButton* next = radio(members[((at + (forward ? step : -step)) % n + n) % n]);
            // Disabled and hidden buttons are skipped, such as Auto when the device does not offer
            // it; if no other button qualifies, nothing moves.
            if (next->isEnabled() && !next->isHidden()) {
                next->setFocus(Qt::TabFocusReason);
                next->click();
                return;
            }
        }
        // Only the group holding `from` is searched; the loop stops there whatever the outcome.
        return;
    }
}

void SettingsPanelWidget::correctPrefixLength() {
    QLineEdit* prefix = edit(C::PrefixLength);
    // When a corrected text is returned, setText raises textChanged again and this runs once more
    // on the new text.
    if (const auto corrected = correctedPrefixLength(prefix->text().toStdString()))
        prefix->setText(QString::fromStdString(*corrected));
}

void SettingsPanelWidget::apply() {
    const PanelState next = m_opening
                                ? openingPanelState()
                                : panelState(m_hasRecord ? &m_record : nullptr, m_choices, m_phase);
    for (std::size_t i = 0; i < kPanelControlCount; ++i) {
        QWidget* w = m_controls[i];
        const ControlState& s = next.controls[i];
        // Each control is set on every call, not just those that changed.
        w->setEnabled(s.enabled);
        w->setHidden(!s.visible);
        if (auto* button = qobject_cast<RadioButton*>(w)) {
            // Setting the check in code emits none of the button's signals, such as toggled, while
            // the blocker lives.
            const QSignalBlocker quiet(button);
            button->setChecked(s.checked);
        }
    }
    // Compared before m_state is replaced, so stateChanged fires only on a real change.
    const bool changed = next != m_state;
    m_state = next;
    if (changed)
        emit stateChanged();
}

PanelFields SettingsPanelWidget::fields() const {
    PanelFields fields;
    for (const auto& [c, value] : addressFields(fields)) {
        // A blank address control leaves its value empty rather than reading as 0.
        if (!address(c)->isBlank())
            *value = address(c)->address();
    }
    for (const auto& [c, text] : textFields(fields))
        *text = edit(c)->text().toStdString();
    return fields;
}

SettingsForm SettingsPanelWidget::readForm() const {
    return readPanelForm(m_choices, fields());
}

QString SettingsPanelWidget::ipv6AddressText() const {
    return edit(C::Ipv6Address)->text();
}

QString SettingsPanelWidget::prefixLengthText() const {
    return edit(C::PrefixLength)->text();
}

quint32 SettingsPanelWidget::ipv4Address() const {
    return address(C::Ipv4Address)->address();
}

quint32 SettingsPanelWidget::subnetMask() const {
    return address(C::SubnetMask)->address();
}

void SettingsPanelWidget::setIpv4Address(quint32 value) {
    address(C::Ipv4Address)->setAddress(value);
}

void SettingsPanelWidget::setSubnetMask(quint32 value) {
    address(C::SubnetMask)->setAddress(value);
}

bool SettingsPanelWidget::eventFilter(QObject* watched, QEvent* event) {
    // Watched objects are the radio buttons, line edits and address sub-fields; the key is
    // consumed, so the control itself never handles it.
    if (event->type() == QEvent::KeyPress && isSubmitKey(static_cast<QKeyEvent*>(event))) {
        emit submitRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace netvane::ui
