// The window's row menu as a user meets it: the open menu's items, a click on one of them; and
// the web pages the program asks the desktop to open, caught instead of opened.
#pragma once

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QObject>
#include <QTest>
#include <QUrl>
#include <string>
#include <vector>

namespace netvane::testing {

// The row menu that is open ("" for a separator); empty when none is.
inline QMenu* OpenRowMenu() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(w);
        if (menu != nullptr && menu->objectName() == QLatin1String("rowMenu") && menu->isVisible())
            return menu;
    }
    return nullptr;
}

inline std::vector<std::string> RowMenuItems() {
    std::vector<std::string> items;
    if (QMenu* menu = OpenRowMenu()) {
        for (QAction* a : menu->actions())
            items.push_back(a->isSeparator() ? std::string() : a->text().toStdString());
    }
    return items;
}

// A click on the item `text` of the open row menu; false when there is no such item.
inline bool ChooseRowMenuItem(const std::string& text) {
    QMenu* menu = OpenRowMenu();
    if (menu == nullptr)
        return false;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator() && a->text().toStdString() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                              menu->actionGeometry(a).center());
            return true;
        }
    }
    return false;
}

// A right click on row `row` of the window's device list (below the last row for -1), through
// the window as the platform delivers it, so that the list also gets its context-menu event.
// False when the list is missing or disabled.
inline bool RightClickRow(QWidget& window, int row) {
    auto* list = window.findChild<QAbstractItemView*>(QStringLiteral("deviceList"));
    if (list == nullptr || !list->isEnabled() || list->model() == nullptr)
        return false;
    const int rows = list->model()->rowCount();
    QPoint at;
    if (row >= 0) {
        at = list->visualRect(list->model()->index(row, 0)).center();
    } else {
        const QRect last = list->visualRect(list->model()->index(rows - 1, 0));
        at = QPoint(last.center().x(), last.bottom() + last.height());
    }
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, Qt::NoModifier,
                      list->viewport()->mapTo(&window, at));
    return true;
}

inline void CloseRowMenus() {
    while (QMenu* menu = OpenRowMenu())
        menu->close();
}

// Takes the http pages the program opens while it lives.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    std::vector<std::string> opened;

public slots:
    void open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }
};

}  // namespace netvane::testing
