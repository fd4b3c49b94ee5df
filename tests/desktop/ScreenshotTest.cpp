// The main dialog at the display's scale: its template proportions, no clipped captions, no
// overlapping controls, and a picture of it. scripts/screenshots.sh runs it at 100, 150 and
// 200 % (QT_SCALE_FACTOR) and keeps the pictures in docs/.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/AboutDlg.h"
#include "app/NetvaneDlg.h"
#include "res/Resources.h"
#include "tests/desktop/DesktopLan.h"
#include "tests/desktop/Layout.h"
#include "tests/support/DialogDriver.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

TEST(Scaling, MainDialogKeepsItsTemplateAndShowsEveryCaption) {
    // NETVANE_PALETTE=dark pictures the dialog in a dark desktop palette.
    const char* palette = std::getenv("NETVANE_PALETTE");
    if (palette && std::string(palette) == "dark")
        platform::testing::UseDarkPalette();
    VirtualLan lan;
    AddDesktopDevices(lan);
    CNetvaneDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless(TRUE));
    ASSERT_EQ(kDesktopDeviceCount, dlg.m_nDeviceCount);
    ExpectTemplateLayout(dlg, 102);
    // The picture shows every row colour and the sort arrow: sorted by IP address, one device
    // configured, one that refused.
    ASSERT_TRUE(platform::testing::ClickListHeader(dlg, 1127, 3));
    ASSERT_EQ(HDF_SORTUP, dlg.ListGetSortArrow(1127, 3));
    for (int i = 0; i < dlg.m_nDeviceCount; ++i) {
        const std::string name = dlg.ListGetItemText(1127, i, 0);
        if (name == "Roof sensor")
            dlg.m_Devices[i].Status = STATUS_CONFIGURED;
        if (name == "Refuses changes")
            dlg.m_Devices[i].Status = STATUS_FAILED;
    }
    dlg.ListInvalidate(1127, TRUE);

    const char* out = std::getenv("NETVANE_SCREENSHOT");
    const std::string path = out ? out : ::testing::TempDir() + "netvane.png";
    EXPECT_TRUE(platform::testing::SaveScreenshot(dlg, path));
    platform::testing::UseLightPalette();
}

TEST(Scaling, AboutBoxKeepsItsTemplateAndShowsEveryCaption) {
    CDialog about(100);
    ASSERT_TRUE(about.CreateModeless(TRUE));
    ExpectTemplateLayout(about, 100);
}

// With the version table's texts in place of the keys the template was laid out for.
TEST(Scaling, AboutBoxShowsItsWholeVersionTexts) {
    CAboutDlg about;
    ASSERT_TRUE(about.CreateModeless(TRUE));
    for (int id = 400; id <= 404; ++id) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(platform::testing::ShowsWholeText(about, id))
            << '"' << about.GetDlgItemText(id) << '"';
    }
    EXPECT_EQ("Netvane network device configuration tool", about.GetDlgItemText(401));
    const char* out = std::getenv("NETVANE_ABOUT_SCREENSHOT");
    const std::string path = out ? out : ::testing::TempDir() + "netvane-about.png";
    EXPECT_TRUE(platform::testing::SaveScreenshot(about, path));
}

}  // namespace
