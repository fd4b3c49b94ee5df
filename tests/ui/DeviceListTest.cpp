// The device list of the real dialog: columns, row texts, row colours, selection, clicks and
// header-click sorting.
#include <iterator>

#include "tests/ui/PanelFixture.h"
#include "engine/DeviceText.h"

namespace netvane::testing {
namespace {

using platform::testing::ClickListHeader;
using platform::testing::ClickListRow;
using platform::testing::ListRowBackground;
using platform::testing::ListRowText;
using platform::testing::TypeText;

// Row backgrounds the list paints for locked, configured and failed records; COLORREF keeps red in
// the low byte, so 0x0000FF is red.
constexpr COLORREF kGrey = 0xD0D0D0;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kRed = 0x0000FF;

class DeviceList : public DialogFixture {
protected:
    // Reads one column's cell texts top to bottom from the list control as it is shown.
    std::vector<std::string> Column(int column) {
        std::vector<std::string> out;
        for (int row = 0; row < dlg.ListGetItemCount(1127); ++row)
            out.push_back(dlg.ListGetItemText(1127, row, column));
        return out;
    }

    // Row i must show record i.
    void ExpectRowsShowRecords() {
        // A count mismatch stops the test, since the loop indexes rows and records by the record
        // count.
        ASSERT_EQ(dlg.ListGetItemCount(1127), dlg.m_nDeviceCount);
        for (int i = 0; i < dlg.m_nDeviceCount; ++i) {
            EXPECT_EQ(dlg.ListGetItemText(1127, i, 2), MacCellText(dlg.m_Devices[i])) << i;
            EXPECT_EQ(dlg.ListGetItemText(1127, i, 3), IpCellText(dlg.m_Devices[i])) << i;
        }
    }
};

TEST_F(DeviceList, FourColumns) {
    ASSERT_EQ(dlg.ListGetColumnCount(1127), 4);
    const char* texts[] = {"Device Name", "Model Name", "MAC Address", "IP Address"};
    const int widths[] = {140, 75, 100, 245};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(dlg.ListGetColumnText(1127, c), texts[c]);
        EXPECT_EQ(dlg.ListGetColumnWidth(1127, c), widths[c]);
    }
    // A new dialog starts with an empty list.
    EXPECT_EQ(dlg.ListGetItemCount(1127), 0);
}

TEST_F(DeviceList, RowsShowTheFourCellTexts) {
    DEVICE_INFO b6 = SampleRecord(20);
    DEVICE_INFO b4 = SampleRecord(10);
    b4.Kind = KIND_B4;
    b4.Flags = FLAG_IPV6;  // means nothing for this kind
    const std::uint8_t mac[6] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    std::memcpy(b4.Mac, mac, 6);
    const std::uint8_t ip[4] = {10, 0, 0, 1};
    std::memcpy(b4.IpAddress, ip, 4);
    DEVICE_INFO wide = SampleRecord(30);
    std::memset(wide.Name, 0, sizeof wide.Name);
    // Written into Name by hand in the UTF-16 layout: byte 0 zero, then little-endian units from
    // byte 1.
    const char16_t text[] = u"Flur \u00FC";
    for (int k = 0; text[k] != 0; ++k) {
        wide.Name[1 + 2 * k] = std::uint8_t(text[k] & 0xFF);
        wide.Name[2 + 2 * k] = std::uint8_t(text[k] >> 8);
    }
    Add(b6);
    Add(b4);
    Add(wide);

    // The UTF-16 name is shown as UTF-8, so u00FC appears as the bytes C3 BC.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"dev20", "dev10", "Flur \xC3\xBC"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"NV-B2", "NV-B2", "NV-B2"}));
    // The last MAC byte and the last IPv6 group of record 20 show in hex, as 14; the B4 record
    // shows no IPv6 part despite its flag.
    EXPECT_EQ(Column(2), (std::vector<std::string>{"00-1a-2b-3c-4d-14", "0a-1b-2c-3d-4e-5f",
                                                   "00-1a-2b-3c-4d-1e"}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"192.168.1.20 (2001:db8::14)", "10.0.0.1",
                                                   "192.168.1.30 (2001:db8::1e)"}));
}

TEST_F(DeviceList, CustomDrawAnswersByStage) {
    DEVICE_INFO failed = SampleRecord(1);
    Add(failed);
    dlg.m_Devices[0].Status = STATUS_FAILED;

    NMLVCUSTOMDRAW draw;
    draw.idFrom = 1127;
    draw.code = NM_CUSTOMDRAW;
    LRESULT result = -1;
    // The prepaint stage must answer CDRF_NOTIFYITEMDRAW, or the list would send no per-item
    // notifications.
    draw.dwDrawStage = CDDS_PREPAINT;
    dlg.OnNMCustomdrawDeviceList(&draw, &result);
    EXPECT_EQ(result, CDRF_NOTIFYITEMDRAW);

    draw.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.dwItemSpec = 0;
    dlg.OnNMCustomdrawDeviceList(&draw, &result);
    // Item prepaint of the failed record sets only the background and leaves the text colour at
    // CLR_DEFAULT.
    EXPECT_EQ(result, CDRF_DODEFAULT);
    EXPECT_EQ(draw.clrTextBk, RGB(255, 0, 0));
    EXPECT_EQ(draw.clrTextBk, kRed);
    EXPECT_EQ(draw.clrText, CLR_DEFAULT);

    // Other stages change nothing.
    NMLVCUSTOMDRAW post;
    post.dwDrawStage = CDDS_ITEM | 0x2;  // item post-paint
    post.dwItemSpec = 0;
    dlg.OnNMCustomdrawDeviceList(&post, &result);
    EXPECT_EQ(post.clrTextBk, CLR_DEFAULT);
    EXPECT_EQ(post.clrText, CLR_DEFAULT);
}

TEST_F(DeviceList, RowColoursFollowStatusAndLocked) {
    struct Case {
        const char* name;
        std::uint8_t status;
        std::uint8_t locked;
        COLORREF background;  // 0: the list's own colours
    };
    // Locked outranks status: every locked case is grey whatever its status, and only the found,
    // unlocked record keeps the plain colour.
    const Case cases[] = {
        {"found", STATUS_FOUND, 0, 0},
        {"configured", STATUS_CONFIGURED, 0, kGreen},
        {"failed", STATUS_FAILED, 0, kRed},
        {"locked and failed", STATUS_FAILED, 1, kGrey},
        {"locked and configured", STATUS_CONFIGURED, 1, kGrey},
        {"locked", STATUS_FOUND, 1, kGrey},
    };
    const int n = static_cast<int>(std::size(cases));
    for (int i = 0; i < n; ++i) {
        DEVICE_INFO r = SampleRecord(i + 1);
        r.Locked = cases[i].locked;
        Add(r);
        dlg.m_Devices[i].Status = cases[i].status;
    }
    dlg.EnableControls(TRUE);
    // Row 0 is the found record, so its colour is the list's plain one; it must differ from every
    // special colour, or the later equality checks could not tell them apart.
    const COLORREF plain = ListRowBackground(dlg, 1127, 0);
    for (COLORREF special : {kGrey, kGreen, kRed, GetSysColor(COLOR_HIGHLIGHT)})
        EXPECT_NE(plain, special);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(ListRowBackground(dlg, 1127, i),
                  cases[i].background ? cases[i].background : plain);
    }

    // The shown record is highlighted, locked or not, with the highlight text colour.
    for (int i : {5, 3, 1}) {
        SCOPED_TRACE(cases[i].name);
        dlg.ShowDevice(i);
        EXPECT_EQ(ListRowBackground(dlg, 1127, i), GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_EQ(ListRowText(dlg, 1127, i), GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    // Selecting clears the others: row 5 is grey again (its status lost only the selection).
    EXPECT_EQ(ListRowBackground(dlg, 1127, 5), kGrey);
    // Row 3, shown before row 1, is grey again too.
    EXPECT_EQ(ListRowBackground(dlg, 1127, 3), kGrey);
}

// IP last octets and MAC last bytes in different orders, so each sort is visible.
class Sorting : public DeviceList {
protected:
    void SetUp() override {
        DeviceList::SetUp();
        // Insertion order differs from both sorted orders: IPs 9, 100, 2, 10 and MACs 0x30, 0x05,
        // 0xFF, 0x11.
        const int octets[] = {9, 100, 2, 10};
        const std::uint8_t macs[] = {0x30, 0x05, 0xFF, 0x11};
        for (int i = 0; i < 4; ++i) {
            DEVICE_INFO r = SampleRecord(octets[i]);
            r.Mac[5] = macs[i];
            Add(r);
        }
        AsAfterDiscovery();
    }

    // Read from the records, not the rows, so the orders show that a sort reorders the table
    // itself; ExpectRowsShowRecords then checks the rows followed.
    std::vector<int> IpOrder() {
        std::vector<int> out;
        for (int i = 0; i < dlg.m_nDeviceCount; ++i)
            out.push_back(dlg.m_Devices[i].IpAddress[3]);
        return out;
    }
    std::vector<int> MacOrder() {
        std::vector<int> out;
        for (int i = 0; i < dlg.m_nDeviceCount; ++i)
            out.push_back(dlg.m_Devices[i].Mac[5]);
        return out;
    }
};

TEST_F(Sorting, EachColumnAlternatesItsOwnDirection) {
    const std::vector<int> ipUp = {2, 9, 10, 100};
    const std::vector<int> ipDown = {100, 10, 9, 2};
    const std::vector<int> macUp = {0x05, 0x11, 0x30, 0xFF};

    // The first click on a column sorts it ascending, the next descending, and so on.
    ASSERT_TRUE(ClickListHeader(dlg, 1127, 3));
    EXPECT_EQ(IpOrder(), ipUp);
    ExpectRowsShowRecords();
    ASSERT_TRUE(ClickListHeader(dlg, 1127, 3));
    EXPECT_EQ(IpOrder(), ipDown);
    ExpectRowsShowRecords();
    ASSERT_TRUE(ClickListHeader(dlg, 1127, 3));
    EXPECT_EQ(IpOrder(), ipUp);

    // The MAC column has its own direction, and leaves the IP column's alone.
    ASSERT_TRUE(ClickListHeader(dlg, 1127, 2));
    EXPECT_EQ(MacOrder(), macUp);
    ExpectRowsShowRecords();
    // Three IP clicks earlier left IP ascending, so this one, after the MAC sort, turns it to
    // descending.
    ASSERT_TRUE(ClickListHeader(dlg, 1127, 3));
    EXPECT_EQ(IpOrder(), ipDown);

    // An added record sets every column back to ascending.
    Add(SampleRecord(50));
    // After the reset the IP click sorts ascending again, with the new .50 record in place.
    ASSERT_TRUE(ClickListHeader(dlg, 1127, 3));
    EXPECT_EQ(IpOrder(), (std::vector<int>{2, 9, 10, 50, 100}));
    ASSERT_TRUE(ClickListHeader(dlg, 1127, 2));
    EXPECT_EQ(MacOrder().front(), 0x05);
}

TEST_F(Sorting, FirstRowIsShownAndHighlightedAfterASort) {
    // Record 2 is the .2 one; after the sort the shown record is the first row, .100, not the one
    // shown before.
    dlg.ShowDevice(2);
    dlg.m_Devices[1].Status = STATUS_FAILED;     // the record with .100
    ASSERT_TRUE(ClickListHeader(dlg, 1127, 3));  // ascending
    ASSERT_TRUE(ClickListHeader(dlg, 1127, 3));  // descending: .100 first

    EXPECT_EQ(dlg.m_nSelected, 0);
    EXPECT_EQ(dlg.m_Devices[0].IpAddress[3], 100);
    // STATUS_SELECTED is a bit in Status, so it appears OR'd with the failed state.
    EXPECT_EQ(dlg.m_Devices[0].Status, STATUS_FAILED | STATUS_SELECTED);  // moved with it
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(dlg.m_Devices[i].Status & STATUS_SELECTED, 0) << i;
    EXPECT_EQ(AddressText(dlg, 1128), "192.168.1.100");
    EXPECT_EQ(ListRowBackground(dlg, 1127, 0), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(dlg.ListGetSelectedItem(1127), -1);  // the list itself has no selection

    // Showing another record leaves the failed one red.
    ASSERT_TRUE(ClickListRow(dlg, 1127, 3));
    // Clicking row 3 shows another record, so row 0 falls back to its failed colour.
    EXPECT_EQ(ListRowBackground(dlg, 1127, 0), kRed);
}

TEST_F(DeviceList, HeaderClickOnAnEmptyTableOnlyTurnsTheDirection) {
    dlg.EnableControls(TRUE);
    const auto panel = Snapshot(dlg);
    // Column 1 turns to descending while column 0 keeps ascending; the panel, list and selection
    // stay as they were.
    ASSERT_TRUE(ClickListHeader(dlg, 1127, 1));
    EXPECT_EQ(dlg.m_bSortAscending[1], 0);
    EXPECT_EQ(dlg.m_bSortAscending[0], 1);
    EXPECT_EQ(dlg.ListGetItemCount(1127), 0);
    EXPECT_EQ(dlg.m_nSelected, -1);
    // Differences returns an empty string when the two panel snapshots agree.
    EXPECT_EQ(Differences(panel, Snapshot(dlg)), "");
}

TEST_F(DeviceList, ClickingARowShowsItsRecord) {
    for (int n = 1; n <= 3; ++n)
        Add(SampleRecord(n));
    AsAfterDiscovery();
    // Row 2 holds record 3, so its address .3 appears in the panel.
    ASSERT_TRUE(ClickListRow(dlg, 1127, 2));
    EXPECT_EQ(dlg.m_nSelected, 2);
    EXPECT_EQ(AddressText(dlg, 1128), "192.168.1.3");
    EXPECT_EQ(ListRowBackground(dlg, 1127, 2), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_NE(ListRowBackground(dlg, 1127, 0), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(DeviceList, ClickingTheShownRowAgainDiscardsUnsavedEdits) {
    for (int n = 1; n <= 2; ++n)
        Add(SampleRecord(n));
    AsAfterDiscovery();
    ASSERT_TRUE(ClickListRow(dlg, 1127, 1));
    ASSERT_TRUE(TypeText(dlg, 1016, "2001:db8::77"));
    // Clicking the shown row reloads it: the typed text gives way to record 2's stored
    // 2001:db8::2.
    ASSERT_TRUE(ClickListRow(dlg, 1127, 1));
    EXPECT_EQ(dlg.GetDlgItemText(1016), "2001:db8::2");
}

TEST_F(DeviceList, ClickingBelowTheLastRowChangesNothing) {
    for (int n = 1; n <= 3; ++n)
        Add(SampleRecord(n));
    AsAfterDiscovery();
    dlg.ShowDevice(1);
    ASSERT_TRUE(TypeText(dlg, 1016, "2001:db8::77"));
    const auto panel = Snapshot(dlg);
    // The click's result is not checked; only that the selection, panel and typed text survive.
    ClickListRow(dlg, 1127, -1);
    EXPECT_EQ(dlg.m_nSelected, 1);
    EXPECT_EQ(Differences(panel, Snapshot(dlg)), "");
    // The shown row keeps its highlight.
    EXPECT_EQ(ListRowBackground(dlg, 1127, 1), GetSysColor(COLOR_HIGHLIGHT));
}

}  // namespace
}  // namespace netvane::testing
