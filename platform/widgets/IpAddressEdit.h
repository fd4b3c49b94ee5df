// The four-field IPv4 address control.
#pragma once

#include <QFrame>
#include <functional>

#include "platform/Types.h"

class QAccessibleInterface;
class QLineEdit;

namespace platform {

// Four fields of up to three digits (0..255). A full field, or '.', moves on to the next
// field; Backspace and the arrow keys cross back and forth at a field's edge.
class IpAddressEdit : public QFrame {
public:
    explicit IpAddressEdit(QWidget* parent);
    // True when all four fields are empty.
    bool isBlank() const;
    // The first field in the most significant byte; an empty field reads 0.
    DWORD address() const;
    void setAddress(DWORD address);
    void clearAddress();
    // The dotted address (empty fields as 0).
    QString text() const;
    // Names the control and each of its fields ("<name> field 1" ...) for assistive tools.
    void setAccessibleNames(const QString& name);
    QLineEdit* field(int i) const { return m_fields[i]; }
    // Called whenever the text of a field changes.
    std::function<void()> onChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fieldEdited(int i);
    QLineEdit* m_fields[4];
};

// Gives assistive tools the control as a group of four fields whose value is the dotted
// address, or nothing while it is blank. nullptr when `object` is not an address control.
QAccessibleInterface* AccessibleIpAddressFor(QObject* object);

}  // namespace platform
