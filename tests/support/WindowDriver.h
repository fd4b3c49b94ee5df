// Acting on the window as a user would: widgets found by objectName, input through QTest's key
// and mouse events.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <string>

namespace netvane::testing {

// The child named `name`; fails the test (and returns nullptr) when there is none.
template <class T = QWidget>
T* child(QWidget& parent, const char* name) {
    T* w = parent.findChild<T*>(QLatin1String(name));
    if (w == nullptr)
        ADD_FAILURE() << "no widget named " << name;
    return w;
}

// A left click in the middle of a button, as a user makes it; false when the button is
// missing, hidden or disabled (the click then does nothing).
inline bool clickButton(QWidget& parent, const char* name) {
    auto* b = parent.findChild<QAbstractButton*>(QLatin1String(name));
    if (b == nullptr || !b->isVisible() || !b->isEnabled())
        return false;
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
    return true;
}

inline bool isEnabled(QWidget& parent, const char* name) {
    QWidget* w = parent.findChild<QWidget*>(QLatin1String(name));
    return w != nullptr && w->isEnabled();
}

// A key pressed where the focus is (the window itself when nothing in it has the focus).
inline void pressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || target->window() != window.window())
        target = &window;
    QTest::keyClick(target, key, modifiers);
}

// Shows the window on the offscreen screen and gives it the focus, as the desktop does.
inline void showWindow(QWidget& window) {
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
}

}  // namespace netvane::testing

#include <QAbstractItemView>

namespace netvane::testing {

// A click on row `row` of a list view, in its first column, as a user makes it.
inline bool clickRow(QWidget& parent, const char* listName, int row,
                     Qt::MouseButton button = Qt::LeftButton) {
    auto* view = parent.findChild<QAbstractItemView*>(QLatin1String(listName));
    if (view == nullptr || !view->isEnabled() || view->model() == nullptr ||
        row >= view->model()->rowCount())
        return false;
    const QRect r = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), button, Qt::NoModifier, r.center());
    return true;
}

}  // namespace netvane::testing
