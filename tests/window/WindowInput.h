// Typing, clicking and reading the main window as a user does, beyond WindowDriver.h: the
// address fields and line edits filled with keys, clicks through the window system (a right
// press also brings the context-menu event), the list's header, the row menu and the sweep
// prompt.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeView>
#include <string>
#include <vector>

#include "tests/support/WindowDriver.h"
#include "ui/IpAddressEdit.h"

namespace netvane::testing {

// A click at `pos` of `widget`, delivered through its window as the window system does.
inline void clickThroughWindow(QWidget* widget, QPoint pos,
                               Qt::MouseButton button = Qt::LeftButton) {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), button, Qt::NoModifier, widget->mapTo(window, pos));
}

// Empties a line edit with the keyboard (a click, Ctrl+A, Backspace) and types `text`.
inline void typeInto(QLineEdit* edit, const QString& text) {
    ASSERT_NE(nullptr, edit);
    ASSERT_TRUE(edit->isEnabled() && edit->isVisible());
    clickThroughWindow(edit, edit->rect().center());
    ASSERT_EQ(edit, QApplication::focusWidget());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (!edit->text().isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    ASSERT_TRUE(edit->text().isEmpty());
    QTest::keyClicks(edit, text);
}

inline void typeText(QWidget& dlg, const char* name, const QString& text) {
    typeInto(child<QLineEdit>(dlg, name), text);
}

// Types one number into each of the four fields of an address control, each field emptied
// first.
inline void typeAddress(QWidget& dlg, const char* name, const std::vector<QString>& octets) {
    auto* address = child<ui::IpAddressEdit>(dlg, name);
    ASSERT_NE(nullptr, address);
    ASSERT_EQ(4u, octets.size());
    for (int i = 0; i < 4; ++i)
        typeInto(address->field(i), octets[static_cast<std::size_t>(i)]);
}

// Empties the four fields of an address control with the keyboard.
inline void blankAddress(QWidget& dlg, const char* name) {
    typeAddress(dlg, name, {QString(), QString(), QString(), QString()});
}

// A click on the header of `column` of the list named `name`.
inline bool clickHeader(QWidget& dlg, const char* name, int column) {
    auto* view = dlg.findChild<QTreeView*>(QLatin1String(name));
    if (view == nullptr || !view->isEnabled())
        return false;
    QHeaderView* header = view->header();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    clickThroughWindow(header->viewport(), QPoint(x, header->height() / 2));
    return true;
}

// A click through the window on `row` of the list (-1: below the last row).
inline bool clickListRow(QWidget& dlg, const char* name, int row,
                         Qt::MouseButton button = Qt::LeftButton) {
    auto* view = dlg.findChild<QTreeView*>(QLatin1String(name));
    if (view == nullptr || !view->isEnabled() || view->model() == nullptr)
        return false;
    QPoint at;
    if (row < 0) {
        const int count = view->model()->rowCount();
        int y = 2;
        if (count > 0) {
            const QModelIndex last = view->model()->index(count - 1, 0);
            view->scrollTo(last);
            y = view->visualRect(last).bottom() + 3;
        }
        at = QPoint(4, std::min(y, view->viewport()->height() - 1));
        if (view->indexAt(at).isValid())
            return false;
    } else {
        if (row >= view->model()->rowCount())
            return false;
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        at = view->visualRect(index).center();
    }
    clickThroughWindow(view->viewport(), at, button);
    return true;
}

// The popup menu open now, or nullptr.
inline QMenu* openMenu() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The items of the open menu, a separator as "".
inline std::vector<std::string> openMenuItems() {
    std::vector<std::string> items;
    if (QMenu* menu = openMenu()) {
        for (QAction* a : menu->actions())
            items.push_back(a->isSeparator() ? std::string() : a->text().toStdString());
    }
    return items;
}

// A click on the item `text` of the open menu; false when no menu or no such item is there.
inline bool chooseMenuItem(const std::string& text) {
    QMenu* menu = openMenu();
    if (menu == nullptr)
        return false;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator() && a->text().toStdString() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                              menu->actionGeometry(a).center());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return true;
        }
    }
    return false;
}

// Closes whatever popup is open, as Escape does.
inline void closeMenus() {
    while (QMenu* menu = openMenu()) {
        menu->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

inline std::string clipboardText() {
    return QGuiApplication::clipboard()->text().toStdString();
}

inline void setClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

}  // namespace netvane::testing
