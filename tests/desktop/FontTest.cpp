// The window follows the desktop's font: a larger application font makes a larger window, with
// every caption still whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLabel>

#include "tests/desktop/DesktopLan.h"
#include "tests/desktop/Layout.h"
#include "ui/AboutDialog.h"

using namespace netvane::testing;

namespace {

class ApplicationFont : public ::testing::Test {
protected:
    void TearDown() override { QApplication::setFont(m_original); }
    static void SetPointSize(double points) {
        QFont f = QApplication::font();
        f.setPointSizeF(points);
        QApplication::setFont(f);
    }
    const QFont m_original = QApplication::font();
    const double m_points = m_original.pointSizeF();
};

// The size the main window opens at with a font of `points`, after its start-up discovery
// (nobody answers, so the status line says so at length); its layout checked on the way.
QSize MainWindowAt(double points) {
    QFont f = QApplication::font();
    f.setPointSizeF(points);
    QApplication::setFont(f);
    DesktopWindow w(/*devices=*/false);
    if (!w.open())
        return QSize();
    ExpectWholeCaptions(w.dlg);
    ExpectNoOverlaps(w.dlg);
    ExpectMainArrangement(w.dlg);
    return w.dlg.size();
}

TEST_F(ApplicationFont, WindowGrowsWithTheFont) {
    ASSERT_GT(m_points, 0);
    const QSize base = MainWindowAt(m_points);
    ASSERT_GT(base.width(), 0);
    struct Case {
        const char* name;
        double factor;
    };
    const Case cases[] = {
        {"a third larger", 4.0 / 3}, {"half as large again", 1.5}, {"twice", 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSize s = MainWindowAt(m_points * c.factor);
        // The list is as wide as so many letters: the window widens with the font, whole
        // pixels per character and the font's own shapes allowing a few per cent either way.
        EXPECT_NEAR(c.factor, double(s.width()) / base.width(), 0.1 * c.factor);
        // Rows of text grow with the font; the spacing between them is the style's and stays.
        EXPECT_GT(double(s.height()) / base.height(), 1 + (c.factor - 1) / 2);
        EXPECT_LT(double(s.height()) / base.height(), c.factor * 1.1);
    }
}

TEST_F(ApplicationFont, AboutBoxShowsItsWholeTextWithALargerFont) {
    for (double factor : {1.0, 4.0 / 3, 1.5, 2.0}) {
        SCOPED_TRACE(factor);
        SetPointSize(m_points * factor);
        netvane::ui::AboutDialog about;
        showWindow(about);
        ExpectWholeCaptions(about);
        for (QLabel* label : about.findChildren<QLabel*>()) {
            if (label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << '"' << label->text().toStdString() << '"';
            }
        }
    }
}

TEST_F(ApplicationFont, SmallerFontMakesASmallerWindow) {
    const QSize base = MainWindowAt(m_points);
    const QSize small = MainWindowAt(m_points * 0.75);
    EXPECT_LT(small.width(), base.width());
    EXPECT_LT(small.height(), base.height());
}

}  // namespace
