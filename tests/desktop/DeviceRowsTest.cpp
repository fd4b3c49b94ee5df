// The device list's rows in the whole window: the row menu (copying, the web page) by mouse and
// by keyboard, Ctrl+C, and the sort arrow that a new discovery clears. The list on its own
// (colours and contrast in both palettes, tooltips, descriptions, the arrow's direction, what
// the view reports) is tested in tests/ui/DeviceListViewTest.cpp.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHeaderView>
#include <QMenu>
#include <QUrl>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/DeviceText.h"
#include "tests/desktop/DesktopLan.h"
#include "tests/desktop/RowMenu.h"
#include "ui/DeviceListView.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

class DeviceRows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.loaded);
        ASSERT_TRUE(w.open());
        ASSERT_EQ(kDesktopDeviceCount, w.count());
        list = child<ui::DeviceListView>(w.dlg, "deviceList");
        ASSERT_NE(nullptr, list);
    }
    void TearDown() override { CloseRowMenus(); }

    std::string Cell(int row, int column) const {
        return list->model()->index(row, column).data().toString().toStdString();
    }
    int RowWithName(const std::string& name) const {
        for (int i = 0; i < list->model()->rowCount(); ++i) {
            if (Cell(i, 0) == name)
                return i;
        }
        return -1;
    }
    void ClickHeader(int column) {
        QHeaderView* header = list->header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    DesktopWindow w;
    ui::DeviceListView* list = nullptr;
};

TEST_F(DeviceRows, RowMenuCopiesAndOpensTheWebPage) {
    UrlCatcher urls;
    const int row = RowWithName("Loading dock");
    ASSERT_GE(row, 0);
    const std::string mac = Cell(row, 2);
    const std::string rowText =
        "Loading dock\t" + Cell(row, 1) + "\t" + mac + "\t10.42.0.14 (fe80::14)";
    struct Case {
        const char* item;
        std::string clipboard;
        std::vector<std::string> urls;
    };
    const Case cases[] = {
        {"Copy IP address", "10.42.0.14", {}},
        {"Copy MAC address", mac, {}},
        {"Copy row", rowText, {}},
        {"Open web page", "untouched", {"http://10.42.0.14/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        urls.opened.clear();
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        ASSERT_TRUE(RightClickRow(w.dlg, row));
        EXPECT_EQ((std::vector<std::string>{"Copy IP address", "Copy MAC address", "Copy row", "",
                                            "Open web page", "", "Save list..."}),
                  RowMenuItems());
        // The right click selected the row, as a left click does.
        EXPECT_EQ(row, w.dlg.table().m_nSelected);
        ASSERT_TRUE(ChooseRowMenuItem(c.item));
        EXPECT_TRUE(RowMenuItems().empty());
        EXPECT_EQ(c.clipboard, QApplication::clipboard()->text().toStdString());
        EXPECT_EQ(c.urls, urls.opened);
    }

    // Below the last row there is no device, so no menu.
    ASSERT_TRUE(RightClickRow(w.dlg, -1));
    EXPECT_TRUE(RowMenuItems().empty());
    // The menu key opens it for the row the panel shows.
    ASSERT_TRUE(clickRow(w.dlg, "deviceList", 1));
    QTest::keyClick(list, Qt::Key_Menu);
    ASSERT_FALSE(RowMenuItems().empty());
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    ASSERT_TRUE(ChooseRowMenuItem("Copy MAC address"));
    EXPECT_EQ(Cell(1, 2), QApplication::clipboard()->text().toStdString());
    // During a run the list is disabled: no menu.
    ASSERT_TRUE(clickButton(w.dlg, "enumerateButton"));
    ASSERT_TRUE(w.dlg.busy());
    EXPECT_FALSE(RightClickRow(w.dlg, 0));
    QTest::keyClick(list, Qt::Key_Menu);
    EXPECT_TRUE(RowMenuItems().empty());
    ASSERT_TRUE(w.idle());
}

TEST_F(DeviceRows, CtrlCCopiesTheHighlightedRowTabSeparated) {
    auto rowText = [this](int r) {
        std::string t;
        for (int column = 0; column < 4; ++column)
            t += (column ? "\t" : "") + Cell(r, column);
        return t;
    };
    ASSERT_TRUE(clickRow(w.dlg, "deviceList", 2));
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const std::string copied = QApplication::clipboard()->text().toStdString();
    EXPECT_EQ(rowText(2), copied);
    EXPECT_EQ(3, std::count(copied.begin(), copied.end(), '\t'));
    // After a sort the first row is the highlighted one, and is copied.
    ClickHeader(2);
    ASSERT_EQ(0, w.dlg.table().m_nSelected);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(rowText(0), QApplication::clipboard()->text().toStdString());
}

TEST_F(DeviceRows, TheRowsFollowTheArrowAndANewDiscoveryClearsIt) {
    ClickHeader(0);
    EXPECT_TRUE(list->header()->isSortIndicatorShown());
    EXPECT_EQ(0, list->header()->sortIndicatorSection());
    // The rows are in the arrow's order.
    const CDeviceTable& table = w.dlg.table();
    for (int i = 1; i < w.count(); ++i)
        EXPECT_LE(CompareNameAscending(table.m_Devices[i - 1], table.m_Devices[i]), 0) << i;
    // A new discovery fills the list in the order the devices answer: no arrow.
    ASSERT_TRUE(clickButton(w.dlg, "enumerateButton"));
    ASSERT_TRUE(w.idle());
    EXPECT_EQ(kDesktopDeviceCount, w.count());
    EXPECT_FALSE(list->header()->isSortIndicatorShown());
}

}  // namespace
