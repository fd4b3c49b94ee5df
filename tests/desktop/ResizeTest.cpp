// A window that grows: the device list takes the room, the panel and the buttons keep their
// distance to the edges, the size it opens at is the least; the About box keeps its size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/desktop/DesktopLan.h"
#include "tests/desktop/Layout.h"
#include "ui/AboutDialog.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

struct Moves {
    int dx, dw, dy, dh;  // how much of the window's growth (across, down) each edge takes
};

TEST(Resizing, TheListGrowsAndEverythingElseKeepsItsDistanceToTheEdges) {
    DesktopWindow w;
    ASSERT_TRUE(w.open());
    const QSize size0 = w.dlg.size();
    struct Case {
        const char* name;
        const char* control;
        Moves moves;
    };
    const Case cases[] = {
        {"device list grows both ways", "deviceList", {0, 1, 0, 1}},
        {"its label stays", "deviceListLabel", {0, 0, 0, 0}},
        {"Exit beside the list follows the right edge", "exitButton", {1, 0, 0, 0}},
        {"About too", "aboutButton", {1, 0, 0, 0}},
        {"Enumerate below its bottom: the right and the bottom edge",
         "enumerateButton",
         {1, 0, 1, 0}},
        {"Sweep above it, alike", "sweepButton", {1, 0, 1, 0}},
        {"Set IP", "setIpButton", {1, 0, 1, 0}},
        {"Assign above Sweep, alike", "assignButton", {1, 0, 1, 0}},
        {"progress bar widens with the list", "progressBar", {0, 1, 1, 0}},
        {"adapter box ends where the list ends: widens", "adapterCombo", {0, 1, 1, 0}},
        {"protocol box follows the bottom", "protocolCombo", {0, 0, 1, 0}},
        {"IPv4 panel follows the bottom", "ipv4Group", {0, 0, 1, 0}},
        {"an address in it", "ipv4AddressEdit", {0, 0, 1, 0}},
        {"IPv6 panel follows the bottom", "ipv6Group", {0, 0, 1, 0}},
        {"an edit in it", "ipv6Dns2Edit", {0, 0, 1, 0}},
        {"the status line widens along the bottom", "statusLine", {0, 1, 1, 0}},
    };
    std::vector<QRect> before;
    for (const Case& c : cases) {
        QWidget* control = child(w.dlg, c.control);
        ASSERT_NE(nullptr, control);
        before.push_back(InWindow(control));
    }

    const int gx = 240, gy = 130;
    w.dlg.resize(size0 + QSize(gx, gy));
    ASSERT_EQ(size0 + QSize(gx, gy), w.dlg.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QRect after = InWindow(child(w.dlg, cases[i].control));
        const Moves& m = cases[i].moves;
        EXPECT_EQ(before[i].x() + m.dx * gx, after.x());
        EXPECT_EQ(before[i].width() + m.dw * gx, after.width());
        EXPECT_EQ(before[i].y() + m.dy * gy, after.y());
        EXPECT_EQ(before[i].height() + m.dh * gy, after.height());
    }
    ExpectMainArrangement(w.dlg);
    // Back to the size it opened at: everything where it was.
    w.dlg.resize(size0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(before[i], InWindow(child(w.dlg, cases[i].control)));
    }
    ExpectWholeCaptions(w.dlg);
    ExpectNoOverlaps(w.dlg);
    // The size it opens at is the least.
    w.dlg.resize(size0 - QSize(100, 60));
    EXPECT_EQ(size0, w.dlg.size());
}

TEST(Resizing, TheAboutBoxKeepsItsSize) {
    ui::AboutDialog about;
    showWindow(about);
    const QSize size0 = about.size();
    about.resize(size0 + QSize(100, 100));
    EXPECT_EQ(size0, about.size());
}

}  // namespace
