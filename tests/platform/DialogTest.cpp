// Dialogs built from a template, driven as a user would drive them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/App.h"
#include "platform/MessageBox.h"
#include "tests/platform/TestDialog.h"
#include "tests/support/DialogDriver.h"

using namespace platformtest;
namespace pt = platform::testing;

namespace {

class DialogTest : public ::testing::Test {
protected:
    // Each test gets a shown modeless dialog built from the registered template. The log is
    // cleared after creation so that messages from initialisation do not appear in what the tests
    // compare.
    void SetUp() override {
        RegisterTestTemplate();
        dlg = std::make_unique<TestDlg>();
        ASSERT_TRUE(dlg->CreateModeless(TRUE));
        dlg->log.clear();
    }
    void TearDown() override {
        dlg->DestroyWindow();
        // Both handlers are global, so they are reset here to keep one test's modal or message-box
        // handler from answering in later tests.
        pt::SetModalHandler(nullptr);
        platform::SetMessageBoxHandler(nullptr);
    }
    std::string checks() {
        std::string s;
        // One character per radio button, A to E in order: "x" if checked, "." if not.
        for (int id : {kRadioA, kRadioB, kRadioC, kRadioD, kRadioE})
            s += dlg->IsDlgButtonChecked(id) ? "x" : ".";
        return s;
    }
    std::unique_ptr<TestDlg> dlg;
};

TEST_F(DialogTest, RadioButtonsFollowAutomaticSemantics) {
    enum Op { Check, Uncheck, Click, Hide };
    struct Step {
        Op op;
        int id;
        bool accepted;  // for Click: whether the control takes the click
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* checks;  // A B C D E
        std::vector<std::string> log;
    };
    // Buttons A, B and C form one group, and D and E another. D is disabled by the template. The
    // bracket in each log entry shows the first group's three buttons as the click handler saw
    // them. "[x..]" after a click on A therefore proves that B and C were already cleared before
    // the notification.
    const Case cases[] = {
        {"a click checks the button, clears its group, then notifies",
         {{Check, kRadioB, true}, {Check, kRadioC, true}, {Click, kRadioA, true}},
         "x....",
         {"clicked 9020 [x..]"}},
        {"a click on the checked button keeps it checked",
         {{Click, kRadioB, true}, {Click, kRadioB, true}},
         ".x...",
         {"clicked 9021 [.x.]", "clicked 9021 [.x.]"}},
        {"a check from code touches that one button and does not notify",
         {{Check, kRadioA, true}, {Check, kRadioB, true}},
         "xx...",
         {}},
        {"a group can be left with nothing checked",
         {{Click, kRadioA, true}, {Uncheck, kRadioA, true}},
         ".....",
         {"clicked 9020 [x..]"}},
        {"a click leaves other groups alone",
         {{Check, kRadioE, true}, {Click, kRadioC, true}},
         "..x.x",
         {"clicked 9022 [..x]"}},
        {"a disabled radio button ignores the click",
         {{Check, kRadioE, true}, {Click, kRadioD, false}},
         "....x",
         {}},
        {"a hidden radio button ignores the click",
         {{Hide, kRadioC, true}, {Click, kRadioC, false}},
         ".....",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one dialog, so every button is unchecked and shown again before each
        // case.
        for (int id : {kRadioA, kRadioB, kRadioC, kRadioD, kRadioE}) {
            dlg->CheckDlgButton(id, BST_UNCHECKED);
            dlg->GetDlgItem(id)->ShowWindow(SW_SHOW);
        }
        dlg->log.clear();
        for (const Step& s : c.steps) {
            switch (s.op) {
                case Check:
                    dlg->CheckDlgButton(s.id, BST_CHECKED);
                    break;
                case Uncheck:
                    dlg->CheckDlgButton(s.id, BST_UNCHECKED);
                    break;
                case Click:
                    // Click returns whether the control took the click. A disabled or hidden
                    // button refuses it and logs nothing.
                    EXPECT_EQ(s.accepted, pt::Click(*dlg, s.id)) << s.id;
                    break;
                case Hide:
                    dlg->GetDlgItem(s.id)->ShowWindow(SW_HIDE);
                    break;
            }
        }
        EXPECT_EQ(c.checks, checks());
        EXPECT_EQ(c.log, dlg->log);
    }
}

TEST_F(DialogTest, ArrowKeysMoveWithinARadioGroup) {
    ASSERT_TRUE(pt::Click(*dlg, kRadioA));
    dlg->GetDlgItem(kRadioA)->SetFocus();
    dlg->log.clear();
    // Each arrow move checks the next button and notifies it as a click. Down goes from A to B, Up
    // goes back to A, and a second Up wraps to C.
    pt::PressKey(*dlg, "Down");
    EXPECT_EQ(".x...", checks());
    pt::PressKey(*dlg, "Up");
    pt::PressKey(*dlg, "Up");  // wraps round to the last of the group
    EXPECT_EQ("..x..", checks());
    EXPECT_EQ((std::vector<std::string>{"clicked 9021 [.x.]", "clicked 9020 [x..]",
                                        "clicked 9022 [..x]"}),
              dlg->log);
}

TEST_F(DialogTest, IpAddressControl) {
    enum Op { Fresh, Set, Clear, Type };
    struct Case {
        const char* name;
        Op op;
        DWORD value;
        const char* fields[4];
        bool blank;
        DWORD address;
        const char* text;
    };
    const Case cases[] = {
        {"a new control is blank and reads 0", Fresh, 0, {}, true, 0, "0.0.0.0"},
        {"set shows four decimal fields", Set, 0xC0A80114u, {}, false, 0xC0A80114u, "192.168.1.20"},
        {"set 0 is not blank", Set, 0, {}, false, 0, "0.0.0.0"},
        {"clear blanks all four fields", Clear, 0, {}, true, 0, "0.0.0.0"},
        {"an empty field reads 0", Type, 0, {"10", "", "5", ""}, false, 0x0A000500u, "10.0.5.0"},
        {"a field above 255 becomes 255",
         Type,
         0,
         {"300", "1", "2", "3"},
         false,
         0xFF010203u,
         "255.1.2.3"},
        {"all fields empty is blank", Type, 0, {"", "", "", ""}, true, 0, "0.0.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->SetAddress(kAddress, 0x01020304u);
        switch (c.op) {
            case Fresh: {
                // This case uses its own unshown dialog to see the initial state, then skips the
                // checks on the shared one.
                TestDlg fresh;
                ASSERT_TRUE(fresh.CreateModeless(FALSE));
                EXPECT_EQ(c.blank, fresh.IsAddressBlank(kAddress) != FALSE);
                EXPECT_EQ(c.address, fresh.GetAddress(kAddress));
                fresh.DestroyWindow();
                continue;
            }
            case Set:
                dlg->SetAddress(kAddress, c.value);
                break;
            case Clear:
                dlg->ClearAddress(kAddress);
                break;
            case Type:
                ASSERT_TRUE(pt::TypeAddress(*dlg, kAddress, c.fields[0], c.fields[1], c.fields[2],
                                            c.fields[3]));
                break;
        }
        EXPECT_EQ(c.blank, dlg->IsAddressBlank(kAddress) != FALSE);
        EXPECT_EQ(c.address, dlg->GetAddress(kAddress));
        EXPECT_EQ(c.text, dlg->GetDlgItemText(kAddress));
    }
}

TEST_F(DialogTest, IpAddressDotMovesToTheNextField) {
    dlg->ClearAddress(kAddress);
    dlg->GetDlgItem(kAddress)->SetFocus();
    // Trace: "1" and "0" fill the first field with 10, and the dot moves on. "7" goes into the
    // second field, and the dot moves on. The next dot, in the still empty third field, does not
    // move, so "3" lands there. The last dot leaves the fourth field empty, which reads 0, giving
    // 10.7.3.0.
    for (const char* key : {"1", "0", ".", "7", ".", ".", "3", "."})
        pt::PressKey(*dlg, key);
    EXPECT_EQ(0x0A070300u, dlg->GetAddress(kAddress));
}

TEST_F(DialogTest, GetDlgItemIntParsesLeadingNumber) {
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    };
    // Leading spaces are skipped and parsing stops at the first non-digit ("12ab" gives 12). A
    // lone minus, or a minus when unsigned, fails. Signed values run from -2147483648 to
    // 2147483647, and unsigned values up to 4294967295. One past either limit fails with 0.
    const Case cases[] = {
        {"  42", TRUE, 42, TRUE},
        {"-5", TRUE, static_cast<UINT>(-5), TRUE},
        {"-5", FALSE, 0, FALSE},
        {"abc", TRUE, 0, FALSE},
        {"", TRUE, 0, FALSE},
        {"-", TRUE, 0, FALSE},
        {"12ab", TRUE, 12, TRUE},
        {"999", TRUE, 999, TRUE},
        {" 0", FALSE, 0, TRUE},
        {"2147483647", TRUE, 2147483647u, TRUE},
        {"2147483648", TRUE, 0, FALSE},
        {"-2147483648", TRUE, 0x80000000u, TRUE},
        {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" signed=" + std::to_string(c.isSigned));
        dlg->SetDlgItemText(kEdit, c.text);
        // -1 is neither TRUE nor FALSE, so the check also fails if GetDlgItemInt never writes the
        // flag.
        BOOL translated = -1;
        EXPECT_EQ(c.value, dlg->GetDlgItemInt(kEdit, &translated, c.isSigned));
        EXPECT_EQ(c.translated, translated);
    }
}

TEST_F(DialogTest, SetDlgItemIntFormatsDecimal) {
    struct Case {
        UINT value;
        BOOL isSigned;
        const char* text;
    };
    // Unsigned formatting reads the same bits as 2^32 - 5 = 4294967291.
    const Case cases[] = {
        {128, TRUE, "128"},
        {static_cast<UINT>(-5), TRUE, "-5"},
        {static_cast<UINT>(-5), FALSE, "4294967291"},
        {0, FALSE, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dlg->SetDlgItemInt(kEdit, c.value, c.isSigned);
        EXPECT_EQ(c.text, dlg->GetDlgItemText(kEdit));
    }
}

TEST_F(DialogTest, EditReportsEveryChangeIncludingTextSetByCode) {
    dlg->SetDlgItemText(kEdit, "abc");
    dlg->SetDlgItemText(kEdit, "abc");  // the same text again still notifies
    ASSERT_TRUE(pt::TypeText(*dlg, kEdit, "12"));
    // Setting identical text from code notifies again. TypeText first empties the edit, which logs
    // "change " with nothing after it, then logs one change per character.
    EXPECT_EQ(
        (std::vector<std::string>{"change abc", "change abc", "change ", "change 1", "change 12"}),
        dlg->log);
}

TEST_F(DialogTest, HandlerRewritingItsEditSeesTheRewrite) {
    struct Case {
        const char* name;
        bool typed;
        const char* text;
        const char* result;
    };
    // The handler on this edit rewrites its own text into 0 to 128. The text read afterwards is
    // the rewritten one whether it came from code or typing. An empty text is left empty.
    const Case cases[] = {
        {"set from code above the range", false, "200", "128"},
        {"typed above the range", true, "999", "128"},
        {"typed minus five", true, "-5", "0"},
        {"in range", true, "64", "64"},
        {"empty", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.typed)
            ASSERT_TRUE(pt::TypeText(*dlg, kClampEdit, c.text));
        else
            dlg->SetDlgItemText(kClampEdit, c.text);
        EXPECT_EQ(c.result, dlg->GetDlgItemText(kClampEdit));
    }
}

TEST_F(DialogTest, LimitRestrainsTypingButNotCode) {
    dlg->LimitText(kEdit, 3);
    dlg->SetDlgItemText(kEdit, "abcdef");
    // Code may set text longer than the limit; only typing is cut to three characters. TypeText
    // replaces the old text, which is why the result is "uvw".
    EXPECT_EQ("abcdef", dlg->GetDlgItemText(kEdit));
    EXPECT_EQ(3, pt::Inspect(*dlg, kEdit).maxLength);
    ASSERT_TRUE(pt::TypeText(*dlg, kEdit, "uvwxyz"));
    EXPECT_EQ("uvw", dlg->GetDlgItemText(kEdit));
}

TEST_F(DialogTest, ListNotificationsReachTheMap) {
    for (int row = 0; row < 3; ++row) {
        // ListInsertItem returns the index of the new row. Subitem 1 sits in the column titled
        // "Address".
        EXPECT_EQ(row, dlg->ListInsertItem(kList, row, "row" + std::to_string(row)));
        dlg->ListSetItemText(kList, row, 1, "10.0.0." + std::to_string(row));
    }
    EXPECT_EQ(3, dlg->ListGetItemCount(kList));
    EXPECT_EQ("10.0.0.2", dlg->ListGetItemText(kList, 2, 1));
    EXPECT_EQ("Address", dlg->ListGetColumnText(kList, 1));
    EXPECT_EQ(120, dlg->ListGetColumnWidth(kList, 1));

    ASSERT_TRUE(pt::ClickListRow(*dlg, kList, 1));
    ASSERT_TRUE(pt::ClickListRow(*dlg, kList, 1));  // already selected: only the click
    ASSERT_TRUE(pt::ClickListRow(*dlg, kList, -1));
    ASSERT_TRUE(pt::ClickListHeader(*dlg, kList, 2));
    // Only the first click on row 1 changes the selection and so logs "selected". A repeat click
    // or a click on row -1 (no row) logs only the click.
    EXPECT_EQ((std::vector<std::string>{"selected 1", "nmclick 1", "nmclick 1", "nmclick -1",
                                        "header 2 from 0"}),
              dlg->log);

    // Emptying the list notifies nothing.
    dlg->log.clear();
    dlg->ListDeleteAllItems(kList);
    EXPECT_EQ(0, dlg->ListGetItemCount(kList));
    EXPECT_EQ(-1, dlg->ListGetSelectedItem(kList));
    EXPECT_TRUE(dlg->log.empty());
}

TEST_F(DialogTest, DisabledListTakesNoClicks) {
    dlg->ListInsertItem(kList, 0, "row");
    dlg->GetDlgItem(kList)->EnableWindow(FALSE);
    // A disabled list refuses both row and header clicks and notifies nothing.
    EXPECT_FALSE(pt::ClickListRow(*dlg, kList, 0));
    EXPECT_FALSE(pt::ClickListHeader(*dlg, kList, 0));
    EXPECT_TRUE(dlg->log.empty());
}

TEST_F(DialogTest, ListRowColoursComeFromCustomDraw) {
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const COLORREF windowText = GetSysColor(COLOR_WINDOWTEXT);
    for (int row = 0; row < 4; ++row)
        dlg->ListInsertItem(kList, row, "row");
    // Each entry is {text, background}, with CLR_DEFAULT meaning the window colour. COLORREF
    // stores red in the low byte, so 0x0000FF equals RGB(255, 0, 0).
    dlg->rowColours[0] = {CLR_DEFAULT, RGB(0, 255, 0)};
    dlg->rowColours[1] = {CLR_DEFAULT, 0x0000FFu};  // red
    dlg->rowColours[2] = {RGB(255, 255, 255), RGB(0, 0, 128)};
    struct Case {
        const char* name;
        LRESULT prepaint;
        int row;
        COLORREF back;
        COLORREF text;
    };
    const Case cases[] = {
        {"green background", CDRF_NOTIFYITEMDRAW, 0, RGB(0, 255, 0), windowText},
        {"red background", CDRF_NOTIFYITEMDRAW, 1, RGB(255, 0, 0), windowText},
        {"both colours", CDRF_NOTIFYITEMDRAW, 2, RGB(0, 0, 128), RGB(255, 255, 255)},
        {"defaults are the window colours", CDRF_NOTIFYITEMDRAW, 3, window, windowText},
        {"rows are not announced without NOTIFYITEMDRAW", CDRF_DODEFAULT, 0, window, windowText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog's answer to the prepaint stage decides whether rows are announced. With
        // CDRF_DODEFAULT even row 0 keeps the window colours.
        dlg->prepaintAnswer = c.prepaint;
        EXPECT_EQ(c.back, pt::ListRowBackground(*dlg, kList, c.row));
        EXPECT_EQ(c.text, pt::ListRowText(*dlg, kList, c.row));
    }
    // Restored so that the selection check below sees per-row colours again.
    dlg->prepaintAnswer = CDRF_NOTIFYITEMDRAW;

    // The list's own selection is not painted: a selected row with default colours keeps
    // the window colours.
    ASSERT_TRUE(pt::ClickListRow(*dlg, kList, 3));
    EXPECT_EQ(3, dlg->ListGetSelectedItem(kList));
    EXPECT_EQ(window, pt::ListRowBackground(*dlg, kList, 3));
    EXPECT_EQ(windowText, pt::ListRowText(*dlg, kList, 3));
}

TEST_F(DialogTest, CloseBoxIsIgnoredUnlessTheHandlerEndsTheDialog) {
    struct Case {
        const char* name;
        bool busy;
        bool viaMenu;
        bool ends;
        std::vector<std::string> log;
    };
    // The close box and the system menu's Close reach the same handler; the menu path first logs
    // the command (SC_CLOSE in decimal). While busy the handler refuses to close and the dialog
    // stays open. Otherwise it ends with IDCANCEL.
    const Case cases[] = {
        {"close box while busy", true, false, false, {"close refused"}},
        {"system menu Close while busy", true, true, false, {"syscommand 61536", "close refused"}},
        {"close box while idle", false, false, true, {"close"}},
        {"system menu Close while idle", false, true, true, {"syscommand 61536", "close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh dialog, because an ended dialog cannot be driven again.
        TestDlg d;
        ASSERT_TRUE(d.CreateModeless(TRUE));
        d.log.clear();
        d.busy = c.busy;
        if (c.viaMenu)
            pt::SystemMenuCommand(d, SC_CLOSE);
        else
            pt::CloseBox(d);
        int result = 0;
        EXPECT_EQ(c.ends, pt::DialogEnded(d, &result));
        if (c.ends) {
            EXPECT_EQ(IDCANCEL, result);
        }
        EXPECT_EQ(c.log, d.log);
        d.DestroyWindow();
    }
}

TEST_F(DialogTest, KeysAndDefaultCommands) {
    struct Case {
        const char* name;
        std::function<void(TestDlg&)> act;
        bool ends;
        int result;
        std::vector<std::string> log;
    };
    // Escape ends with IDCANCEL, and Return presses the default button, OK. A BN_CLICKED for IDOK
    // ends with IDOK even though the message map has no entry for it. Mnemonics come from the "&"
    // in a control's text: Alt+E clicks Enumerate and Alt+A checks Alpha, neither ending the
    // dialog.
    const Case cases[] = {
        {"Escape cancels", [](TestDlg& d) { pt::PressKey(d, "Escape"); }, true, IDCANCEL, {}},
        {"Enter presses the default button",
         [](TestDlg& d) { pt::PressKey(d, "Return"); },
         true,
         IDOK,
         {}},
        {"the default button is OK", [](TestDlg& d) { pt::Click(d, IDOK); }, true, IDOK, {}},
        {"OK with no entry in the map",
         [](TestDlg& d) { d.Dispatch(WM_COMMAND, BN_CLICKED, IDOK); },
         true,
         IDOK,
         {}},
        {"a mnemonic clicks its button",
         [](TestDlg& d) { pt::PressKey(d, "Alt+E"); },
         false,
         0,
         {"clicked 9050 [...]"}},
        {"a radio mnemonic checks its button",
         [](TestDlg& d) { pt::PressKey(d, "Alt+A"); },
         false,
         0,
         {"clicked 9020 [x..]"}},
        {"a hidden button takes no click",
         [](TestDlg& d) { pt::Click(d, kHiddenButton); },
         false,
         0,
         {}},
        {"a disabled button takes no click",
         [](TestDlg& d) { pt::Click(d, kDisabledButton); },
         false,
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDlg d;
        ASSERT_TRUE(d.CreateModeless(TRUE));
        d.log.clear();
        c.act(d);
        int result = 0;
        EXPECT_EQ(c.ends, pt::DialogEnded(d, &result));
        if (c.ends) {
            EXPECT_EQ(c.result, result);
        }
        EXPECT_EQ(c.log, d.log);
        d.DestroyWindow();
    }
}

TEST_F(DialogTest, ControlsAreBuiltFromTheTemplate) {
    double dux = 0, duy = 0;
    pt::DialogUnitSize(*dlg, &dux, &duy);
    ASSERT_GT(dux, 0);
    ASSERT_GT(duy, 0);
    struct Case {
        int id;
        const char* kind;
        const char* text;
        bool enabled, visible, tabStop;
        int x, y, w;
    };
    // Positions and widths are in dialog units and are compared in pixels, within one pixel, after
    // scaling by the measured unit size.
    const Case cases[] = {
        {kLabel, "static", "Device list:", true, true, false, 7, 7, 60},
        {kList, "listview", "", true, true, true, 7, 16, 200},
        {kProgress, "progress", "", true, true, false, 7, 100, 200},
        {kRadioA, "radio", "&Alpha", true, true, true, 226, 18, 100},
        {kRadioD, "radio", "Delta", false, true, true, 226, 60, 100},
        {kAddress, "ipaddress", "0.0.0.0", true, true, true, 100, 110, 88},
        {kEnumerate, "button", "&Enumerate", true, true, true, 290, 110, 50},
        {IDOK, "defbutton", "E&xit", true, true, true, 290, 130, 50},
        {kHiddenButton, "button", "Hidden", true, false, true, 220, 130, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const pt::ControlInfo info = pt::Inspect(*dlg, c.id);
        ASSERT_TRUE(info.exists);
        EXPECT_EQ(c.kind, info.kind);
        EXPECT_EQ(c.text, info.text);
        EXPECT_EQ(c.enabled, info.enabled);
        EXPECT_EQ(c.visible, info.visible);
        EXPECT_EQ(c.tabStop, info.tabStop);
        EXPECT_NEAR(c.x * dux, info.x, 1.0);
        EXPECT_NEAR(c.y * duy, info.y, 1.0);
        EXPECT_NEAR(c.w * dux, info.w, 1.0);
    }
    EXPECT_FALSE(pt::Inspect(*dlg, 4242).exists);
    EXPECT_EQ(nullptr, dlg->GetDlgItem(4242));
    EXPECT_EQ(pt::Inspect(*dlg, kRadioA).radioGroup, pt::Inspect(*dlg, kRadioC).radioGroup);
    EXPECT_NE(pt::Inspect(*dlg, kRadioA).radioGroup, pt::Inspect(*dlg, kRadioD).radioGroup);
    // The tab order follows the template and holds only tab-stop controls. It leaves out the label
    // and the progress bar but keeps the hidden and disabled buttons.
    EXPECT_EQ(
        (std::vector<int>{kList, kCombo, kRadioA, kRadioB, kRadioC, kRadioD, kRadioE, kAddress,
                          kEdit, kClampEdit, kEnumerate, IDOK, kHiddenButton, kDisabledButton}),
        pt::TabOrder(*dlg));
    // The combo box keeps its initialisation item without a selection.
    EXPECT_EQ(1, dlg->ComboGetCount(kCombo));
    EXPECT_EQ(-1, dlg->ComboGetCurSel(kCombo));
    EXPECT_EQ(1, dlg->ComboAddString(kCombo, "second"));
    EXPECT_EQ(-1, dlg->ComboGetCurSel(kCombo));
    dlg->ComboSetCurSel(kCombo, 1);
    EXPECT_EQ("second", dlg->GetDlgItemText(kCombo));
    EXPECT_TRUE(dlg->log.empty());  // no selection change is reported for code
}

TEST_F(DialogTest, VisibilityIsTheControlsOwnFlagBeforeTheDialogIsShown) {
    TestDlg hidden;
    ASSERT_TRUE(hidden.CreateModeless(FALSE));
    // Before the dialog is shown, IsWindowVisible reports each control's own flag, and ShowWindow
    // changes that flag.
    EXPECT_TRUE(hidden.GetDlgItem(kEnumerate)->IsWindowVisible());
    EXPECT_FALSE(hidden.GetDlgItem(kHiddenButton)->IsWindowVisible());
    hidden.GetDlgItem(kHiddenButton)->ShowWindow(SW_SHOWNORMAL);
    EXPECT_TRUE(hidden.GetDlgItem(kHiddenButton)->IsWindowVisible());
    EXPECT_FALSE(hidden.GetDlgItem(kDisabledButton)->IsWindowEnabled());
    hidden.DestroyWindow();
}

TEST_F(DialogTest, BoldFontOnOneControl) {
    CFont font;
    // A negative height asks for a character height in pixels. At 96 dpi, MulDiv(96, 8, 72) =
    // 10.67 rounds to 11, giving -11 for 8 points. A weight of 700 is bold.
    ASSERT_TRUE(font.CreateFont(-MulDiv(GetScreenDpiY(), 8, 72), 700));
    dlg->GetDlgItem(kLabel)->SetFont(&font, FALSE);
    EXPECT_TRUE(pt::Inspect(*dlg, kLabel).bold);
    EXPECT_FALSE(pt::Inspect(*dlg, kEnumerate).bold);
}

TEST_F(DialogTest, SystemMenuCommands) {
    CMenu* menu = dlg->GetSystemMenu(FALSE);
    ASSERT_NE(nullptr, menu);
    // The system menu starts with three items, Close at index 2. A separator reads as ID 0.
    ASSERT_EQ(3, menu->GetMenuItemCount());
    EXPECT_EQ(static_cast<UINT>(SC_CLOSE), menu->GetMenuItemID(2));
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, 0x10, "&About...");
    ASSERT_EQ(5, menu->GetMenuItemCount());
    EXPECT_EQ(0u, menu->GetMenuItemID(3));
    EXPECT_EQ("&About...", menu->GetMenuString(4));
    // A command that is not Close is only logged (0x13 as 19) and does not end the dialog.
    pt::SystemMenuCommand(*dlg, 0x13);
    EXPECT_EQ((std::vector<std::string>{"syscommand 19"}), dlg->log);
    EXPECT_FALSE(pt::DialogEnded(*dlg, nullptr));
}

TEST_F(DialogTest, DoModalRunsInitHandlerAndDestroy) {
    struct Case {
        const char* name;
        bool endInInit;
        int handlerCalls;
        intptr_t result;
        std::vector<std::string> log;
    };
    // With a modal handler set, DoModal creates the window, runs initialisation, and returns the
    // handler's value, then destroys the window. If initialisation ends the dialog, the handler is
    // never called and the result is IDCANCEL.
    const Case cases[] = {
        {"the handler answers", false, 1, 42, {"init", "destroy"}},
        {"ended during initialisation", true, 0, IDCANCEL, {"init", "destroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        pt::SetModalHandler([&calls](CDialog& d) {
            ++calls;
            EXPECT_TRUE(d.IsWindowCreated());
            EXPECT_EQ("Platform test", d.GetWindowText());
            return 42;
        });
        TestDlg d;
        d.endInInit = c.endInInit;
        EXPECT_EQ(c.result, d.DoModal());
        EXPECT_EQ(c.handlerCalls, calls);
        EXPECT_EQ(c.log, d.log);
        EXPECT_FALSE(d.IsWindowCreated());
    }
}

TEST_F(DialogTest, RealModalLoopsNestAndEndOnEndDialog) {
    // The outer dialog's Enumerate handler is not in play here: the inner dialog is opened
    // from a timer while the outer one runs its own loop, and each is ended by a click.
    TestDlg outer;
    TestDlg inner;
    intptr_t innerResult = -1;
    // This runs inside outer's modal loop. The Escape for inner must be scheduled before
    // inner.DoModal, because that call blocks until inner ends. Only after it returns is OK
    // clicked on outer.
    pt::RunAfter(10, [&] {
        pt::RunAfter(10, [&] { pt::PressKey(inner, "Escape"); });
        innerResult = inner.DoModal();
        pt::Click(outer, IDOK);
    });
    EXPECT_EQ(IDOK, outer.DoModal());
    EXPECT_EQ(IDCANCEL, innerResult);
    EXPECT_EQ((std::vector<std::string>{"init", "destroy"}), inner.log);
    EXPECT_EQ((std::vector<std::string>{"init", "destroy"}), outer.log);
}

TEST_F(DialogTest, MessageBoxHandlerSeesTextTitleAndIcon) {
    std::vector<platform::MessageBoxInfo> boxes;
    platform::SetMessageBoxHandler([&boxes](const platform::MessageBoxInfo& info) {
        boxes.push_back(info);
        return 7;
    });
    // Without a type, the box gets MB_OK with the exclamation icon and the application name as its
    // title. The handler's return value is passed back unchanged.
    EXPECT_EQ(7, AfxMessageBox("Socket Initialization failure"));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Socket Initialization failure", boxes[0].text);
    EXPECT_EQ("platform_tests", boxes[0].title);
    EXPECT_EQ(AfxGetAppName(), boxes[0].title);
    EXPECT_EQ(MB_OK | MB_ICONEXCLAMATION, boxes[0].type);
}

TEST_F(DialogTest, ScreenshotIsWritten) {
    const std::string path = ::testing::TempDir() + "platform_dialog.png";
    EXPECT_TRUE(pt::SaveScreenshot(*dlg, path));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, f);
    unsigned char magic[4] = {};
    EXPECT_EQ(4u, std::fread(magic, 1, 4, f));
    std::fclose(f);
    // These are the first two bytes of the PNG signature.
    EXPECT_EQ(0x89, magic[0]);
    EXPECT_EQ('P', magic[1]);
}

}  // namespace
