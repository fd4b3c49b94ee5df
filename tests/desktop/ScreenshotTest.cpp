// The main dialog at the display's scale: its template proportions, no clipped captions, no
// overlapping controls, and a picture of it. scripts/screenshots.sh runs it at 100, 150 and
// 200 % (QT_SCALE_FACTOR) and keeps the pictures in docs/.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/NetvaneDlg.h"
#include "res/Resources.h"
#include "tests/desktop/DesktopLan.h"
#include "tests/desktop/Layout.h"
#include "tests/support/DialogDriver.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

TEST(Scaling, MainDialogKeepsItsTemplateAndShowsEveryCaption) {
    VirtualLan lan;
    AddDesktopDevices(lan);
    CNetvaneDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless(TRUE));
    ASSERT_EQ(kDesktopDeviceCount, dlg.m_nDeviceCount);
    ExpectTemplateLayout(dlg, 102);

    const char* out = std::getenv("NETVANE_SCREENSHOT");
    const std::string path = out ? out : ::testing::TempDir() + "netvane.png";
    EXPECT_TRUE(platform::testing::SaveScreenshot(dlg, path));
}

TEST(Scaling, AboutBoxKeepsItsTemplateAndShowsEveryCaption) {
    CDialog about(100);
    ASSERT_TRUE(about.CreateModeless(TRUE));
    ExpectTemplateLayout(about, 100);
}

}  // namespace
