// The dialog follows the desktop's font: a larger application font makes a larger dialog, in
// the same proportions, with every caption still whole.
#include <gtest/gtest.h>

#include "app/AboutDlg.h"
#include "tests/desktop/Layout.h"
#include "tests/support/DialogDriver.h"

using namespace netvane::testing;
namespace pt = platform::testing;

namespace {

class ApplicationFont : public ::testing::Test {
protected:
    void TearDown() override { pt::SetApplicationFontPointSize(m_original); }
    const double m_original = pt::ApplicationFontPointSize();
};

struct Size {
    int w = 0, h = 0;
    double dux = 0, duy = 0;
};

Size MainDialogAt(double points) {
    pt::SetApplicationFontPointSize(points);
    CDialog dlg(102);
    Size s;
    if (!dlg.CreateModeless(FALSE))
        return s;
    dlg.GetClientSize(&s.w, &s.h);
    pt::DialogUnitSize(dlg, &s.dux, &s.duy);
    ExpectTemplateLayout(dlg, 102);
    return s;
}

TEST_F(ApplicationFont, DialogGrowsWithTheFont) {
    ASSERT_GT(m_original, 0);
    const Size base = MainDialogAt(m_original);
    ASSERT_GT(base.w, 0);
    struct Case {
        const char* name;
        double factor;
    };
    const Case cases[] = {
        {"a third larger", 4.0 / 3}, {"half as large again", 1.5}, {"twice", 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Size s = MainDialogAt(m_original * c.factor);
        // Whole pixels per character and the font's own shapes allow a few per cent either way.
        EXPECT_NEAR(c.factor, double(s.w) / base.w, 0.1 * c.factor);
        EXPECT_NEAR(c.factor, double(s.h) / base.h, 0.1 * c.factor);
        EXPECT_NEAR(base.dux / base.duy, s.dux / s.duy, 0.1);
    }
}

TEST_F(ApplicationFont, AboutBoxShowsItsWholeTextWithALargerFont) {
    for (double factor : {1.0, 4.0 / 3, 1.5, 2.0}) {
        SCOPED_TRACE(factor);
        pt::SetApplicationFontPointSize(m_original * factor);
        CAboutDlg about;
        ASSERT_TRUE(about.CreateModeless(FALSE));
        for (int id = 400; id <= 404; ++id)
            EXPECT_TRUE(pt::ShowsWholeText(about, id))
                << id << " \"" << about.GetDlgItemText(id) << '"';
    }
}

TEST_F(ApplicationFont, SmallerFontMakesASmallerDialog) {
    const Size base = MainDialogAt(m_original);
    const Size small = MainDialogAt(m_original * 0.75);
    EXPECT_LT(small.w, base.w);
    EXPECT_LT(small.h, base.h);
}

}  // namespace
