/*
 * Builds the dialog layout the platform tests open, with one or more of each control kind placed
 * in dialog units, and registers it once under kTemplateId, the ID that TestDlg passes to CDialog.
 * The message map routes clicks, edit changes, combo selection, list and header notifications,
 * custom draw, system commands, close and destroy to TestDlg handlers. Each handler appends a line
 * to log, so a test drives the dialog and compares log with the order of events. A few handlers
 * also act: the clamp edit rewrites out-of-range values, custom draw answers with test-set values,
 * and OnClose obeys busy.
 */
#include "tests/platform/TestDialog.h"

#include "platform/dialog/Template.h"

namespace platformtest {

namespace {

using platform::CtrlKind;
// G starts a new radio group and T makes a control a tab stop; because kRadioD carries G again,
// the radios form two groups, A to C and D to E.
constexpr unsigned G = platform::ST_GROUP, T = platform::ST_TABSTOP;

// Each row gives ID, kind, text, x, y, width, height and style bits; the group box uses -1 and is
// named in no handler, and the IDOK button is the default button.
const platform::DialogItem kItems[] = {
    {kLabel, CtrlKind::Static, "Device list:", 7, 7, 60, 8, 0},
    {kList, CtrlKind::ListView, "", 7, 16, 200, 80,
     T | platform::ST_SINGLESEL | platform::ST_BORDER},
    {kProgress, CtrlKind::Progress, "", 7, 100, 200, 6, platform::ST_SMOOTH},
    {kCombo, CtrlKind::Combo, "", 7, 110, 80, 100, T | platform::ST_VSCROLL},
    {-1, CtrlKind::GroupBox, "Choices", 220, 7, 120, 90, 0},
    {kRadioA, CtrlKind::Radio, "&Alpha", 226, 18, 100, 10, G | T},
    {kRadioB, CtrlKind::Radio, "Beta", 226, 30, 100, 10, T},
    {kRadioC, CtrlKind::Radio, "Gamma", 226, 42, 100, 10, T},
    {kRadioD, CtrlKind::Radio, "Delta", 226, 60, 100, 10, G | T | platform::ST_DISABLED},
    {kRadioE, CtrlKind::Radio, "Epsilon", 226, 72, 100, 10, T},
    {kAddress, CtrlKind::IpAddress, "", 100, 110, 88, 12, T},
    {kEdit, CtrlKind::Edit, "", 7, 130, 100, 12,
     T | platform::ST_BORDER | platform::ST_AUTOHSCROLL},
    {kClampEdit, CtrlKind::Edit, "", 120, 130, 30, 12, T | platform::ST_BORDER},
    {kEnumerate, CtrlKind::Button, "&Enumerate", 290, 110, 50, 14, T},
    {IDOK, CtrlKind::DefButton, "E&xit", 290, 130, 50, 14, T},
    {kHiddenButton, CtrlKind::Button, "Hidden", 220, 130, 50, 14, T | platform::ST_HIDDEN},
    {kDisabledButton, CtrlKind::Button, "Off", 220, 150, 50, 14, T | platform::ST_DISABLED},
};

// Initial contents for the combo: a single entry for kCombo.
const platform::ComboInit kCombos[] = {{kCombo, "IPv4"}};

// The item count is derived from kItems, so adding a row needs no change here; the trailing 1
// matches the single entry in kCombos.
const platform::DialogTemplate kTemplate = {
    kTemplateId,
    "Platform test",
    0,
    0,
    350,
    170,
    "MS Sans Serif",
    8,
    platform::DS_CENTER | platform::DS_SYSMENU | platform::DS_MINIMIZEBOX,
    kItems,
    static_cast<int>(sizeof kItems / sizeof kItems[0]),
    kCombos,
    1};

}  // namespace

void RegisterTestTemplate() {
    // The static flag turns repeat calls into no-ops, so every test fixture can call this in its
    // setup.
    static bool registered = false;
    if (!registered)
        platform::RegisterDialogTemplate(&kTemplate);
    registered = true;
}

// clang-format off
MESSAGE_MAP_BEGIN(TestDlg)
    ON_SYSCOMMAND_MSG()
    ON_DESTROY_MSG()
    ON_NOTIFY_FROM(NM_CUSTOMDRAW, kList, OnCustomDraw)
    ON_CLICKED(kRadioA, OnClickA)
    ON_CLICKED(kRadioB, OnClickB)
    ON_CLICKED(kRadioC, OnClickC)
    ON_CLICKED(kRadioD, OnClickD)
    ON_CLICKED(kRadioE, OnClickE)
    ON_CLICKED(kEnumerate, OnClickEnumerate)
    ON_CLICKED(kHiddenButton, OnClickHidden)
    ON_CLICKED(kDisabledButton, OnClickDisabled)
    ON_NOTIFY_FROM(NM_CLICK, kList, OnClickList)
    ON_CLOSE_MSG()
    ON_NOTIFY_FROM(LVN_ITEMCHANGED, kList, OnItemChanged)
    ON_NOTIFY_FROM(HDN_ITEMCLICK, 0, OnHeaderClick)
    ON_SELCHANGE(kCombo, OnSelChangeCombo)
    ON_CHANGED(kEdit, OnChangeEdit)
    ON_CHANGED(kClampEdit, OnChangeClamp)
MESSAGE_MAP_END()
// clang-format on

BOOL TestDlg::OnInitDialog() {
    // The base class runs first and the three columns are inserted next; with endInInit set,
    // EndDialog(IDCANCEL) is called only after "init" is logged and the columns exist, and TRUE is
    // still returned.
    CDialog::OnInitDialog();
    log.push_back("init");
    ListInsertColumn(kList, 0, "Name", 80);
    ListInsertColumn(kList, 1, "Address", 120);
    ListInsertColumn(kList, 2, "Extra", 60);
    if (endInInit)
        EndDialog(IDCANCEL);
    return TRUE;
}

// Logs the ID with radios A, B and C shown in that order as "x" for checked or "." otherwise, e.g.
// "clicked 9021 [.x.]" when only B is checked; the group D to E never appears.
void TestDlg::logClick(int id) {
    // The check states as the handler finds them.
    std::string s = "clicked " + std::to_string(id) + " [";
    for (int r : {kRadioA, kRadioB, kRadioC})
        s += IsDlgButtonChecked(r) ? "x" : ".";
    log.push_back(s + "]");
}

void TestDlg::OnChangeEdit() {
    log.push_back("change " + GetDlgItemText(kEdit));
}

// Logs the raw text first, then reads it as a signed number: "-5" is rewritten to 0, "300" to 128,
// and "64" is left as typed.
void TestDlg::OnChangeClamp() {
    log.push_back("clamp " + GetDlgItemText(kClampEdit));
    const int value = static_cast<int>(GetDlgItemInt(kClampEdit, nullptr, TRUE));
    if (value < 0)
        SetDlgItemInt(kClampEdit, 0, FALSE);
    if (value > 128)
        SetDlgItemInt(kClampEdit, 128, FALSE);
}

void TestDlg::OnSelChangeCombo() {
    log.push_back("selchange");
}

// Only changes that include a state change with the selected bit in the new state are logged, so
// deselections and other item changes leave no line.
void TestDlg::OnItemChanged(NMHDR* header, LRESULT* result) {
    auto* nm = static_cast<NMLISTVIEW*>(header);
    if ((nm->uChanged & LVIF_STATE) && (nm->uNewState & LVIS_SELECTED))
        log.push_back("selected " + std::to_string(nm->iItem));
    *result = 0;
}

void TestDlg::OnClickList(NMHDR* header, LRESULT* result) {
    log.push_back("nmclick " + std::to_string(static_cast<NMITEMACTIVATE*>(header)->iItem));
    *result = 0;
}

// The map takes HDN_ITEMCLICK from control ID 0, so idFrom is logged to show which control
// actually sent it.
void TestDlg::OnHeaderClick(NMHDR* header, LRESULT* result) {
    auto* nm = static_cast<NMHEADER*>(header);
    log.push_back("header " + std::to_string(nm->iItem) + " from " + std::to_string(nm->idFrom));
    *result = 0;
}

// At prepaint the call is counted and prepaintAnswer is returned; the default CDRF_NOTIFYITEMDRAW
// requests the per-item notifications that reach the CDDS_ITEMPREPAINT branch. Per row, a colour
// from rowColours replaces the text or background unless it is CLR_DEFAULT; rows without an entry
// keep both.
void TestDlg::OnCustomDraw(NMHDR* header, LRESULT* result) {
    auto* cd = static_cast<NMLVCUSTOMDRAW*>(header);
    if (cd->dwDrawStage == CDDS_PREPAINT) {
        ++prepaintCount;
        *result = prepaintAnswer;
        return;
    }
    if (cd->dwDrawStage == CDDS_ITEMPREPAINT) {
        auto it = rowColours.find(static_cast<int>(cd->dwItemSpec));
        if (it != rowColours.end()) {
            if (it->second.text != CLR_DEFAULT)
                cd->clrText = it->second.text;
            if (it->second.back != CLR_DEFAULT)
                cd->clrTextBk = it->second.back;
        }
    }
    *result = CDRF_DODEFAULT;
}

// The command is logged before the default handling, so it shows even when the default closes the
// dialog.
void TestDlg::OnSysCommand(UINT id, LPARAM lParam) {
    log.push_back("syscommand " + std::to_string(id));
    DefaultSysCommand(id, lParam);
}

void TestDlg::OnClose() {
    // With busy set the close is logged as refused and DefaultClose is skipped, so the dialog
    // stays open.
    log.push_back(busy ? "close refused" : "close");
    if (!busy)
        DefaultClose();
}

void TestDlg::OnDestroy() {
    log.push_back("destroy");
}

}  // namespace platformtest
