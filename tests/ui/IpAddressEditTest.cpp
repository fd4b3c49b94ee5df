// The four-field address control driven by real key and mouse events: what a user types over
// an old value, and what the four fields and the control's value become.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "ui/IpAddressEdit.h"

namespace {

using netvane::ui::IpAddressEdit;

// One user action. Text is typed key by key into whatever field has the focus.
struct Step {
    // kind decides which members run() reads: text for Type and Paste, key and modifiers for Key
    // and Paste, and field for Click.
    enum Kind { Type, Key, Click, Paste } kind;
    std::string text;  // Type: the characters; Paste: the clipboard's text
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    int field = 0;  // Click: the field clicked (at the end of its text)
};

// Aggregate initialisation fills kind and text; the remaining members keep their defaults.
Step T(const char* text) {
    return {Step::Type, text};
}
Step K(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {Step::Key, "", key, modifiers};
}
Step Click(int field) {
    return {Step::Click, "", Qt::Key_unknown, Qt::NoModifier, field};
}
// Puts `text` on the clipboard and pastes it with `key` (Ctrl+V or Shift+Insert).
Step Paste(const char* text, Qt::Key key = Qt::Key_V,
           Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    // Unlike K, the text is kept, because run() puts it on the clipboard before sending the key.
    return {Step::Paste, text, key, modifiers};
}
// Selects all the text of the focused field.
const Step CtrlA = K(Qt::Key_A, Qt::ControlModifier);

class IpAddressKeys : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        // A line edit outside the control, so each case can start with the focus away from the
        // control.
        m_outside = new QLineEdit(m_window.get());
        m_edit = new IpAddressEdit(m_window.get());
        layout->addWidget(m_outside);
        layout->addWidget(m_edit);
        m_window->resize(240, 80);
        m_window->show();
        // Keys reach a widget only through an active window, so the set-up stops here if
        // activation fails.
        QApplication::setActiveWindow(m_window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Keys are sent to whatever has the focus, so the test follows focus moves the control makes
    // itself. Missing focus is reported as a failure.
    QWidget* focused() const {
        QWidget* w = QApplication::focusWidget();
        EXPECT_NE(w, nullptr);
        return w;
    }

    void run(const Step& s) {
        switch (s.kind) {
            case Step::Type:
                // One key click per character, so any move the control makes after a character
                // happens before the next one, as it would for a user.
                for (char ch : s.text)
                    QTest::keyClick(focused(), ch);
                break;
            case Step::Key:
                QTest::keyClick(focused(), s.key, s.modifiers);
                break;
            case Step::Click: {
                QLineEdit* f = m_edit->field(s.field);
                // Two pixels inside the right edge and halfway down, so the cursor lands after the
                // field's text.
                const QPoint end(f->width() - 2, f->height() / 2);
                QTest::mouseClick(f, Qt::LeftButton, Qt::NoModifier, end);
                break;
            }
            case Step::Paste:
                // Pasting goes through the real key sequence on the focused field, not a direct
                // call, so the control's own key handling is tested.
                QGuiApplication::clipboard()->setText(QString::fromStdString(s.text));
                QTest::keyClick(focused(), s.key, s.modifiers);
                break;
        }
    }

    std::vector<std::string> fields() const {
        std::vector<std::string> out;
        for (int i = 0; i < 4; ++i)
            out.push_back(m_edit->field(i)->text().toStdString());
        return out;
    }

    std::unique_ptr<QWidget> m_window;
    QLineEdit* m_outside = nullptr;
    IpAddressEdit* m_edit = nullptr;
};

TEST_F(IpAddressKeys, TypedOverAnOldValue) {
    struct Case {
        const char* name;
        // 0 stands for a blank control, so no case can start from 0.0.0.0.
        quint32 before;  // 0: blank
        std::vector<Step> steps;
        std::vector<std::string> fields;
        quint32 value;
    };
    const Case cases[] = {
        {"Ctrl+A and a whole address with three-digit fields",
         0x0A4D0015u,  // 10.77.0.21
         {Click(0), CtrlA, T("192.168.100.200")},
         {"192", "168", "100", "200"},
         0xC0A864C8u},
        {"a mask over a mask with a hole",
         0xFF00FF00u,
         {Click(0), CtrlA, T("255.255.255.0")},
         {"255", "255", "255", "0"},
         0xFFFFFF00u},
        {"a click and short fields over long ones",
         0xC0A864C8u,
         {Click(0), T("10.0.0.5")},
         {"10", "0", "0", "5"},
         0x0A000005u},
        {"a click and a whole address over itself",
         0x01020304u,
         {Click(0), T("255.255.255.255")},
         {"255", "255", "255", "255"},
         0xFFFFFFFFu},
        {"a click in the third field replaces that field only",
         0x0A4D0015u,
         {Click(2), T("7")},
         {"10", "77", "7", "21"},
         0x0A4D0715u},
        {"'.' right after a full field does nothing, the next one moves on",
         0x0AA81E15u,  // 10.168.30.21
         {Click(0), T("192..7")},
         {"192", "168", "7", "21"},
         0xC0A80715u},
        {"'.' in an empty field does nothing",
         0,
         {Click(0), T("10..5")},
         {"10", "5", "", ""},
         0x0A050000u},
        {"'.' in the last field does nothing",
         0x0A4D0015u,
         {Click(0), T("1.2.3.4.5")},
         {"1", "2", "3", "45"},
         0x0102032Du},
        {"Backspace in an empty field goes to the end of the previous one",
         0x0A4D0015u,
         {Click(3), K(Qt::Key_Backspace), K(Qt::Key_Backspace), K(Qt::Key_Backspace), T("9")},
         {"10", "77", "9", ""},
         0x0A4D0900u},
        {"Right at a field's end starts the next one",
         0x0A4D0015u,
         {Click(1), K(Qt::Key_Right), T("5")},
         {"10", "77", "50", "21"},
         0x0A4D3215u},
        {"Left at a field's start ends the previous one, above 255 clamps",
         0x0A4D0015u,
         {Click(2), K(Qt::Key_Left), K(Qt::Key_Left), T("1")},
         {"10", "255", "0", "21"},
         0x0AFF0015u},
        {"Home goes to the first field, End to the last",
         0x0A4D0015u,
         {Click(1), K(Qt::Key_Home), T("1"), K(Qt::Key_End), K(Qt::Key_Backspace)},
         {"110", "77", "0", "2"},
         0x6E4D0002u},
        {"a value above 255 becomes 255 and moves on",
         0x0A4D0015u,
         {Click(0), T("300"), T("1")},
         {"255", "1", "0", "21"},
         0xFF010015u},
        {"letters are refused",
         0x0A4D0015u,
         {Click(0), T("1a2b"), K(Qt::Key_A, Qt::ShiftModifier)},
         {"12", "77", "0", "21"},
         0x0C4D0015u},
        {"Ctrl+V of a dotted address fills all four fields",
         0x0A4D0015u,
         {Click(2), Paste("10.77.0.55")},
         {"10", "77", "0", "55"},
         0x0A4D0037u},
        {"Shift+Insert of an address with blanks around it",
         0,
         {Click(3), Paste("  192.168.1.20 \n", Qt::Key_Insert, Qt::ShiftModifier)},
         {"192", "168", "1", "20"},
         0xC0A80114u},
        {"typing goes on in the last field after a paste",
         0,
         {Click(0), Paste("10.0.0.1"), T("2")},
         {"10", "0", "0", "12"},
         0x0A00000Cu},
        {"pasting three fields changes nothing",
         0x0A4D0015u,
         {Click(1), Paste("10.77.0")},
         {"10", "77", "0", "21"},
         0x0A4D0015u},
        {"pasting a field above 255 changes nothing",
         0x0A4D0015u,
         {Click(1), Paste("10.77.0.300")},
         {"10", "77", "0", "21"},
         0x0A4D0015u},
        {"pasting digits alone changes nothing",
         0x0A4D0015u,
         {Click(1), Paste("12")},
         {"10", "77", "0", "21"},
         0x0A4D0015u},
        {"pasting a name changes nothing",
         0x0A4D0015u,
         {Click(1), Paste("camera.local")},
         {"10", "77", "0", "21"},
         0x0A4D0015u},
    };
    // In the clamping case, the click puts the cursor at the end of field 2 ("0"). The first Left
    // reaches the start of that field, and the second goes to the end of field 1. Typing 1 makes
    // 771, which becomes 255, and the focus moves on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The focus starts outside the control, so each case enters the control only through its
        // own steps.
        m_outside->setFocus();
        if (c.before == 0)
            m_edit->clearAddress();
        else
            m_edit->setAddress(c.before);
        for (const Step& s : c.steps)
            run(s);
        // The four field texts and the combined value are checked together.
        EXPECT_EQ(fields(), c.fields);
        EXPECT_EQ(m_edit->address(), c.value);
    }
}

}  // namespace

namespace {

// The control tells of every change of a field, typed or set from code.
TEST_F(IpAddressKeys, ChangesAreSignalled) {
    QSignalSpy changed(m_edit, &IpAddressEdit::changed);
    m_edit->setAddress(0x0A000001u);
    // setAddress emits once per field.
    EXPECT_EQ(changed.count(), 4);  // each field's text
    changed.clear();
    m_outside->setFocus();
    run(Click(3));
    run(T("7"));
    // One typed character changes one field, so one signal.
    EXPECT_EQ(changed.count(), 1);
    changed.clear();
    m_edit->clearAddress();
    EXPECT_EQ(changed.count(), 4);
}

// To assistive tools: a group named for the control, its value the dotted address or nothing,
// its fields named after it.
TEST_F(IpAddressKeys, AccessibleAsAGroupOfFourFields) {
    // The factory routes interface creation through accessibleIpAddressFor, so queries for the
    // control get its group interface.
    QAccessible::installFactory([](const QString&, QObject* object) {
        return netvane::ui::accessibleIpAddressFor(object);
    });
    // Given the label's text; each field's name appends " field " and its 1-based number.
    m_edit->setAccessibleNames(QStringLiteral("Subnet mask:"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m_edit);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Grouping);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Subnet mask:"));
    m_edit->clearAddress();
    // A blank control has an empty value.
    EXPECT_EQ(iface->text(QAccessible::Value), QString());
    m_edit->setAddress(0xFFFFFF00u);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("255.255.255.0"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_edit->field(i)->accessibleName(),
                  QStringLiteral("Subnet mask: field %1").arg(i + 1));
}

}  // namespace
