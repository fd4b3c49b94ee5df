// The four-field IPv4 address control.
#pragma once

#include <QClipboard>
#include <QFrame>
#include <QtGlobal>

class QAccessibleInterface;
class QKeyEvent;
class QLineEdit;

namespace netvane::ui {

// Four fields of up to three digits (0..255), with the keyboard behaviour users know from the
// standard address control:
// - a third digit moves on to the next field with its text selected, so typing replaces it;
//   a '.' typed right after such a move does nothing;
// - '.' in a non-empty field moves on to the next field and selects its text; in an empty
//   field it does nothing;
// - Backspace at the start of a field (an empty one included) goes to the end of the previous
//   field; Left and Right cross fields at their ends; Home and End go to the first and the
//   last field;
// - a click that brings the focus into the control selects the clicked field's text;
// - pasting a dotted address (blanks around it allowed) fills all four fields; pasting
//   anything else changes nothing;
// - a value above 255 becomes 255; anything but digits is refused.
class IpAddressEdit : public QFrame {
    Q_OBJECT
public:
    explicit IpAddressEdit(QWidget* parent = nullptr);
    // True when all four fields are empty.
    bool isBlank() const;
    // The first field in the most significant byte; an empty field reads 0.
    quint32 address() const;
    void setAddress(quint32 address);
    void clearAddress();
    // The dotted address (empty fields as 0).
    QString text() const;
    // Names the control and each of its fields ("<name> field 1" ...) for assistive tools.
    void setAccessibleNames(const QString& name);
    QLineEdit* field(int i) const { return m_fields[i]; }
    // Room for four fields of three digits, not the width of four line edits.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Fills the four fields from a dotted address on the clipboard; false (and no change) when
    // the clipboard holds anything else.
    bool pasteAddress(QClipboard::Mode mode = QClipboard::Clipboard);

signals:
    // The text of a field has changed, by typing or from code.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Caret { Start, End, SelectAll };
    int indexOf(const QObject* object) const;
    bool containsFocus() const;
    void moveTo(int i, Caret caret);
    bool keyPressed(int i, const QKeyEvent* key);
    void fieldEdited(int i);
    QLineEdit* m_fields[4];
    bool m_afterAutoMove = false;      // the last key filled a field and moved on
    bool m_focusMovingInside = false;  // a field lost the focus to another of the four
    bool m_selectOnPress = false;      // a click is bringing the focus in from outside
};

// Gives assistive tools the control as a group of four fields whose value is the dotted
// address, or nothing while it is blank. nullptr when `object` is not an address control.
QAccessibleInterface* accessibleIpAddressFor(QObject* object);

}  // namespace netvane::ui
