// The device list's rows as people read them: text contrast on every row colour in light and
// dark palettes (enabled, and disabled during a run), what each colour means in the tooltip and
// the accessible description, the sort arrow, the row menu and Ctrl+C.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/NetvaneDlg.h"
#include "tests/desktop/DesktopLan.h"
#include "tests/support/DialogDriver.h"
#include "engine/DeviceText.h"

using namespace netvane;
using namespace netvane::testing;
namespace pt = platform::testing;

namespace {

constexpr int kList = 1127;

// Contrast ratio of two colours as the web's accessibility guidelines define it.
double Luminance(COLORREF c) {
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(GetRValue(c)) + 0.7152 * lin(GetGValue(c)) + 0.0722 * lin(GetBValue(c));
}
double Contrast(COLORREF a, COLORREF b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const char kLongNamedDevice[] = R"(
[device]
kind = b6
mac = 02:4e:56:00:00:0d
ip = 10.42.0.23
mask = 255.255.255.0
model = NV-BOX-B6
name = Warehouse north gate camera above the second loading ramp
)";

class DeviceRows : public ::testing::Test {
protected:
    void SetUp() override {
        AddDesktopDevices(lan);
        std::string error;
        ASSERT_TRUE(lan.devices.LoadText(kLongNamedDevice, "long name", error)) << error;
    }
    void TearDown() override { pt::UseLightPalette(); }

    void Open() {
        ASSERT_TRUE(dlg.CreateModeless(TRUE));
        ASSERT_EQ(kDesktopDeviceCount + 1, dlg.m_nDeviceCount);
    }
    int RowWithName(const std::string& name) {
        for (int i = 0; i < dlg.ListGetItemCount(kList); ++i) {
            if (dlg.ListGetItemText(kList, i, 0) == name)
                return i;
        }
        return -1;
    }
    // One row in each state: selected, locked, configured, failed and plain.
    std::map<std::string, int> RowsInEveryState() {
        std::map<std::string, int> rows;
        rows["selected"] = dlg.m_nSelected;
        for (int i = 0; i < dlg.m_nDeviceCount; ++i) {
            if (dlg.m_Devices[i].Locked)
                rows["locked"] = i;
        }
        std::vector<int> free;
        for (int i = 0; i < dlg.m_nDeviceCount; ++i) {
            if (i != rows["selected"] && i != rows["locked"])
                free.push_back(i);
        }
        dlg.m_Devices[free[0]].Status = STATUS_CONFIGURED;
        dlg.m_Devices[free[1]].Status = STATUS_FAILED;
        rows["configured"] = free[0];
        rows["failed"] = free[1];
        rows["plain"] = free[2];
        dlg.ListInvalidate(kList, TRUE);
        return rows;
    }

    VirtualLan lan;
    CNetvaneDlg dlg;
};

TEST_F(DeviceRows, TextKeepsItsContrastOnEveryRowColourInBothPalettesEnabledOrNot) {
    struct Case {
        const char* name;
        bool dark;
        bool enabled;
    };
    const Case cases[] = {{"light palette, list enabled", false, true},
                          {"light palette, list disabled during a run", false, false},
                          {"dark palette, list enabled", true, true},
                          {"dark palette, list disabled during a run", true, false}};
    Open();
    const std::map<std::string, int> rows = RowsInEveryState();
    ASSERT_EQ(5u, rows.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.dark ? pt::UseDarkPalette() : pt::UseLightPalette();
        dlg.EnableControls(c.enabled ? TRUE : FALSE);
        for (const auto& [state, row] : rows) {
            SCOPED_TRACE(state);
            const COLORREF back = pt::ListRowBackground(dlg, kList, row);
            const COLORREF text = pt::ListRowPaintedText(dlg, kList, row);
            EXPECT_GE(Contrast(text, back), 4.5) << std::hex << text << " on " << back;
            // What is painted: the cell's background is the row colour, and the text's own
            // pixels stand out from it as much.
            const std::vector<COLORREF> pixels = pt::ListCellPixels(dlg, kList, row, 2);
            ASSERT_FALSE(pixels.empty());
            std::map<COLORREF, int> count;
            for (COLORREF p : pixels)
                ++count[p];
            const COLORREF painted =
                std::max_element(count.begin(), count.end(), [](auto& x, auto& y) {
                    return x.second < y.second;
                })->first;
            EXPECT_EQ(back, painted) << std::hex << back << " painted " << painted;
            double best = 1.0;
            for (COLORREF p : pixels)
                best = std::max(best, Contrast(p, painted));
            EXPECT_GE(best, 4.4);
        }
    }
}

TEST_F(DeviceRows, TooltipAndDescriptionSayWhatTheColourMeans) {
    Open();
    struct Case {
        const char* name;
        std::uint8_t locked;
        std::uint8_t status;
        const char* says;
    };
    const Case cases[] = {
        {"plain", 0, STATUS_FOUND, ""},
        {"configured", 0, STATUS_CONFIGURED, "configured"},
        {"failed", 0, STATUS_FAILED, "configuration failed"},
        {"locked", 1, STATUS_FOUND, "locked \u2014 settings cannot be changed from Netvane"},
        {"locked and failed: grey, so locked", 1, STATUS_FAILED,
         "locked \u2014 settings cannot be changed from Netvane"},
        {"configured and selected", 0, STATUS_CONFIGURED | STATUS_SELECTED, "configured"},
    };
    const int row = RowWithName("Loading dock");
    ASSERT_GE(row, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.m_Devices[row].Locked = c.locked;
        dlg.m_Devices[row].Status = c.status;
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(c.says, pt::ListCellToolTip(dlg, kList, row, column)) << column;
            EXPECT_EQ(c.says, pt::ListCellDescription(dlg, kList, row, column)) << column;
        }
    }
}

TEST_F(DeviceRows, ALongNameShowsWholeInItsTooltip) {
    Open();
    const std::string name = "Warehouse north gate camera above the second loading ramp";
    const int row = RowWithName(name);
    ASSERT_GE(row, 0);
    const int shortRow = RowWithName("Gatehouse");
    EXPECT_EQ(name, pt::ListCellToolTip(dlg, kList, row, 0));
    EXPECT_EQ("", pt::ListCellToolTip(dlg, kList, row, 2));  // the MAC address fits
    dlg.m_Devices[row].Status = STATUS_FAILED;
    EXPECT_EQ(name + "\nconfiguration failed", pt::ListCellToolTip(dlg, kList, row, 0));
    // The description never repeats the name: the cell's text is read anyway.
    EXPECT_EQ("configuration failed", pt::ListCellDescription(dlg, kList, row, 0));
    // A name that fits has no tooltip of its own; a locked row says why it is grey.
    EXPECT_EQ("locked \u2014 settings cannot be changed from Netvane",
              pt::ListCellToolTip(dlg, kList, shortRow, 0));
}

TEST_F(DeviceRows, SortArrowShowsTheSortedColumnAndItsDirection) {
    Open();
    auto arrows = [this] {
        std::vector<int> a;
        for (int column = 0; column < 4; ++column)
            a.push_back(dlg.ListGetSortArrow(kList, column));
        return a;
    };
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), arrows());
    struct Case {
        const char* name;
        int column;
        std::vector<int> arrows;
    };
    const Case cases[] = {
        {"first click on IP: ascending", 3, {0, 0, 0, HDF_SORTUP}},
        {"second click on IP: descending", 3, {0, 0, 0, HDF_SORTDOWN}},
        {"MAC: its own first click, ascending", 2, {0, 0, HDF_SORTUP, 0}},
        {"IP again: keeps its own direction", 3, {0, 0, 0, HDF_SORTUP}},
        {"name", 0, {HDF_SORTUP, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(pt::ClickListHeader(dlg, kList, c.column));
        EXPECT_EQ(c.arrows, arrows());
    }
    // The rows are in the arrow's order.
    for (int i = 1; i < dlg.m_nDeviceCount; ++i)
        EXPECT_LE(CompareNameAscending(dlg.m_Devices[i - 1], dlg.m_Devices[i]), 0) << i;
    // A new discovery fills the list in the order the devices answer: no arrow.
    ASSERT_TRUE(pt::Click(dlg, 1125));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), arrows());
}

TEST_F(DeviceRows, RowMenuCopiesAndOpensTheWebPage) {
    Open();
    std::vector<std::string> urls;
    pt::CaptureOpenedUrls(&urls);
    const int row = RowWithName("Loading dock");
    ASSERT_GE(row, 0);
    const std::string mac = dlg.ListGetItemText(kList, row, 2);
    const std::string rowText = "Loading dock\t" + dlg.ListGetItemText(kList, row, 1) + "\t" + mac +
                                "\t10.42.0.14 (fe80::14)";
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
        urls.clear();
        pt::SetClipboardTextForTest("untouched");
        ASSERT_TRUE(pt::RightClickListRow(dlg, kList, row));
        EXPECT_EQ((std::vector<std::string>{"Copy IP address", "Copy MAC address", "Copy row", "",
                                            "Open web page"}),
                  pt::OpenPopupMenu());
        // The right click selected the row, as a left click does.
        EXPECT_EQ(row, dlg.m_nSelected);
        ASSERT_TRUE(pt::ChoosePopupMenuItem(c.item));
        EXPECT_TRUE(pt::OpenPopupMenu().empty());
        EXPECT_EQ(c.clipboard, pt::ClipboardText());
        EXPECT_EQ(c.urls, urls);
    }
    pt::CaptureOpenedUrls(nullptr);

    // Below the last row there is no device, so no menu; nor on the dialog's background.
    ASSERT_TRUE(pt::RightClickListRow(dlg, kList, -1));
    EXPECT_TRUE(pt::OpenPopupMenu().empty());
    // The menu key opens it for the row the panel shows.
    ASSERT_TRUE(pt::ClickListRow(dlg, kList, 1));
    ASSERT_TRUE(pt::PressKeyIn(dlg, kList, "Menu"));
    ASSERT_FALSE(pt::OpenPopupMenu().empty());
    pt::SetClipboardTextForTest("untouched");
    ASSERT_TRUE(pt::ChoosePopupMenuItem("Copy MAC address"));
    EXPECT_EQ(dlg.ListGetItemText(kList, 1, 2), pt::ClipboardText());
    // During a run the list is disabled: no menu.
    dlg.EnableControls(FALSE);
    EXPECT_FALSE(pt::RightClickListRow(dlg, kList, row));
    EXPECT_TRUE(pt::OpenPopupMenu().empty());
}

TEST_F(DeviceRows, CtrlCCopiesTheHighlightedRowTabSeparated) {
    Open();
    auto rowText = [this](int r) {
        std::string t;
        for (int column = 0; column < 4; ++column)
            t += (column ? "\t" : "") + dlg.ListGetItemText(kList, r, column);
        return t;
    };
    ASSERT_TRUE(pt::ClickListRow(dlg, kList, 2));
    pt::SetClipboardTextForTest("untouched");
    ASSERT_TRUE(pt::PressKeyIn(dlg, kList, "Ctrl+C"));
    const std::string copied = pt::ClipboardText();
    EXPECT_EQ(rowText(2), copied);
    EXPECT_EQ(3, std::count(copied.begin(), copied.end(), '\t'));
    // After a sort the list has no selection of its own; the highlighted first row is copied.
    ASSERT_TRUE(pt::ClickListHeader(dlg, kList, 2));
    ASSERT_EQ(-1, dlg.ListGetSelectedItem(kList));
    ASSERT_TRUE(pt::PressKeyIn(dlg, kList, "Ctrl+C"));
    EXPECT_EQ(rowText(0), pt::ClipboardText());
}

}  // namespace
