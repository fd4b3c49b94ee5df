// The main window at the display's scale: its arrangement, no clipped captions, no overlapping
// controls, and a picture of it. scripts/screenshots.sh runs it at 100, 150 and 200 %
// (QT_SCALE_FACTOR) and keeps the pictures in docs/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <cstdlib>
#include <string>

#include "tests/desktop/DesktopLan.h"
#include "tests/desktop/Layout.h"
#include "ui/AboutDialog.h"
#include "ui/DeviceListView.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

bool SavePicture(QWidget& w, const char* variable, const char* fallback) {
    const char* out = std::getenv(variable);
    const std::string path = out ? out : ::testing::TempDir() + fallback;
    return w.grab().save(QString::fromStdString(path), "PNG");
}

// A click on a column's header, as a user makes it.
void ClickHeader(ui::DeviceListView& list, int column) {
    QHeaderView* header = list.header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

TEST(Scaling, MainDialogKeepsItsArrangementAndShowsEveryCaption) {
    // NETVANE_PALETTE=dark pictures the window in a dark desktop palette.
    const char* palette = std::getenv("NETVANE_PALETTE");
    if (palette && std::string(palette) == "dark")
        QApplication::setPalette(DarkPalette());
    DesktopWindow w;
    ASSERT_TRUE(w.loaded);
    ASSERT_TRUE(w.open());
    ASSERT_EQ(kDesktopDeviceCount, w.count());
    ExpectWholeCaptions(w.dlg);
    ExpectNoOverlaps(w.dlg);
    ExpectMainArrangement(w.dlg);
    // The picture shows every row colour and the sort arrow: sorted by IP address, one device
    // configured, one that refused.
    auto* list = child<ui::DeviceListView>(w.dlg, "deviceList");
    ASSERT_NE(nullptr, list);
    ClickHeader(*list, 3);
    EXPECT_TRUE(list->header()->isSortIndicatorShown());
    EXPECT_EQ(3, list->header()->sortIndicatorSection());
    EXPECT_EQ(Qt::AscendingOrder, list->header()->sortIndicatorOrder());
    auto& table = const_cast<CDeviceTable&>(w.dlg.table());
    for (int i = 0; i < w.count(); ++i) {
        const std::string name = list->model()->index(i, 0).data().toString().toStdString();
        if (name == "Roof sensor")
            table.m_Devices[i].Status = STATUS_CONFIGURED;
        if (name == "Refuses changes")
            table.m_Devices[i].Status = STATUS_FAILED;
    }
    list->viewport()->update();

    EXPECT_TRUE(SavePicture(w.dlg, "NETVANE_SCREENSHOT", "netvane.png"));
    QApplication::setPalette(LightPalette());
}

TEST(Scaling, AboutBoxShowsEveryCaption) {
    ui::AboutDialog about;
    showWindow(about);
    ExpectWholeCaptions(about);
    ExpectNoOverlaps(about);
}

// With the version texts in place.
TEST(Scaling, AboutBoxShowsItsWholeVersionTexts) {
    ui::AboutDialog about;
    showWindow(about);
    for (const char* name : {"companyLabel", "descriptionLabel", "versionLabel", "copyrightLabel",
                             "trademarksLabel"}) {
        SCOPED_TRACE(name);
        auto* label = child<QLabel>(about, name);
        ASSERT_NE(nullptr, label);
        EXPECT_FALSE(label->text().isEmpty());
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                << '"' << label->text().toStdString() << '"';
        } else {
            EXPECT_GE(label->width(), label->sizeHint().width())
                << '"' << label->text().toStdString() << '"';
        }
    }
    EXPECT_EQ("Netvane network device configuration tool",
              child<QLabel>(about, "descriptionLabel")->text().toStdString());
    EXPECT_TRUE(SavePicture(about, "NETVANE_ABOUT_SCREENSHOT", "netvane-about.png"));
}

}  // namespace
