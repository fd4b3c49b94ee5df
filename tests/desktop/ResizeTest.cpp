// A window that grows: the device list takes the room, the panel and the buttons keep their
// distance to the edges, the template size is the least; the About box shows its whole text.
#include <gtest/gtest.h>

#include <string>

#include "app/AboutDlg.h"
#include "app/NetvaneDlg.h"
#include "platform/dialog/Template.h"
#include "res/ResourceIds.h"
#include "tests/desktop/DesktopLan.h"
#include "tests/desktop/Layout.h"
#include "tests/support/DialogDriver.h"

using namespace netvane;
using namespace netvane::testing;
namespace pt = platform::testing;

namespace {

struct Moves {
    int dx, dw, dy, dh;  // how much of the window's growth (across, down) each edge takes
};

void ExpectFollows(CDialog& dlg, int id, const pt::ControlInfo& before, const Moves& m, int gx,
                   int gy) {
    SCOPED_TRACE("control " + std::to_string(id));
    const pt::ControlInfo after = pt::Inspect(dlg, id);
    EXPECT_EQ(before.x + m.dx * gx, after.x);
    EXPECT_EQ(before.w + m.dw * gx, after.w);
    EXPECT_EQ(before.y + m.dy * gy, after.y);
    EXPECT_EQ(before.h + m.dh * gy, after.h);
}

TEST(Resizing, TheListGrowsAndEverythingElseKeepsItsDistanceToTheEdges) {
    VirtualLan lan;
    AddDesktopDevices(lan);
    CNetvaneDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless(TRUE));
    int w0 = 0, h0 = 0;
    dlg.GetClientSize(&w0, &h0);
    struct Case {
        const char* name;
        int id;
        Moves moves;
    };
    const Case cases[] = {
        {"device list grows both ways", 1127, {0, 1, 0, 1}},
        {"its label stays", 1036, {0, 0, 0, 0}},
        {"Exit beside the list follows the right edge", 1, {1, 0, 0, 0}},
        {"About too", 1124, {1, 0, 0, 0}},
        {"Enumerate below its bottom: the right and the bottom edge", 1125, {1, 0, 1, 0}},
        {"Set IP", 1126, {1, 0, 1, 0}},
        {"progress bar widens with the list", 1129, {0, 1, 1, 0}},
        {"adapter box ends where the list ends: widens", 1015, {0, 1, 1, 0}},
        {"protocol box follows the bottom", 1031, {0, 0, 1, 0}},
        {"IPv4 panel follows the bottom", 1033, {0, 0, 1, 0}},
        {"an address in it", 1128, {0, 0, 1, 0}},
        {"IPv6 panel follows the bottom", 1032, {0, 0, 1, 0}},
        {"an edit in it", 1019, {0, 0, 1, 0}},
    };
    std::vector<pt::ControlInfo> before;
    for (const Case& c : cases)
        before.push_back(pt::Inspect(dlg, c.id));

    int w = 0, h = 0;
    pt::ResizeDialog(dlg, w0 + 240, h0 + 130, &w, &h);
    ASSERT_EQ(w0 + 240, w);
    ASSERT_EQ(h0 + 130, h);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        ExpectFollows(dlg, cases[i].id, before[i], cases[i].moves, 240, 130);
    }
    // Back to the template size: everything is where the template puts it.
    pt::ResizeDialog(dlg, w0, h0, &w, &h);
    ExpectTemplateLayout(dlg, 102);
    // The template size is the least.
    pt::ResizeDialog(dlg, w0 - 100, h0 - 60, &w, &h);
    EXPECT_EQ(w0, w);
    EXPECT_EQ(h0, h);
}

// Controls that other templates add follow the same rule without being named: a status strip
// along the bottom widens, a button under the right-hand buttons follows the bottom-right.
const platform::DialogItem kItems[] = {
    {10, platform::CtrlKind::Static, "List:", 7, 7, 36, 8, 0},
    {11, platform::CtrlKind::ListView, "", 7, 16, 200, 100, platform::ST_TABSTOP},
    {12, platform::CtrlKind::Button, "&Top", 215, 16, 47, 14, platform::ST_TABSTOP},
    {13, platform::CtrlKind::Button, "&Under", 215, 140, 47, 14, platform::ST_TABSTOP},
    {14, platform::CtrlKind::Static, "status", 7, 160, 255, 10, 0},
    {15, platform::CtrlKind::GroupBox, "Panel", 7, 122, 150, 30, 0},
    {16, platform::CtrlKind::GroupBox, "Wide panel", 100, 122, 162, 16, 0},
};
const platform::DialogTemplate kTemplate = {
    901, "Rule", 0, 0, 269, 172, "", 8, platform::DS_SYSMENU, kItems, 7, nullptr, 0};

TEST(Resizing, ControlsOfAnyTemplateFollowTheRule) {
    platform::RegisterDialogTemplate(&kTemplate);
    CDialog dlg(901);
    ASSERT_TRUE(dlg.CreateModeless(TRUE));
    int w0 = 0, h0 = 0;
    dlg.GetClientSize(&w0, &h0);
    struct Case {
        const char* name;
        int id;
        Moves moves;
    };
    const Case cases[] = {
        {"the list", 11, {0, 1, 0, 1}},
        {"button beside the list", 12, {1, 0, 0, 0}},
        {"button under the buttons", 13, {1, 0, 1, 0}},
        {"status strip across the whole dialog", 14, {0, 1, 1, 0}},
        {"panel below", 15, {0, 0, 1, 0}},
        {"panel that reaches past the list's right edge stays as wide", 16, {0, 0, 1, 0}},
    };
    std::vector<pt::ControlInfo> before;
    for (const Case& c : cases)
        before.push_back(pt::Inspect(dlg, c.id));
    int w = 0, h = 0;
    pt::ResizeDialog(dlg, w0 + 50, h0 + 70, &w, &h);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        ExpectFollows(dlg, cases[i].id, before[i], cases[i].moves, 50, 70);
    }
}

TEST(Resizing, TheAboutBoxKeepsItsSize) {
    CAboutDlg about;
    ASSERT_TRUE(about.CreateModeless(TRUE));
    int w0 = 0, h0 = 0, w = 0, h = 0;
    about.GetClientSize(&w0, &h0);
    pt::ResizeDialog(about, w0 + 100, h0 + 100, &w, &h);
    EXPECT_EQ(w0, w);
    EXPECT_EQ(h0, h);
}

}  // namespace
