// Acting on dialogs as a user would, and reading them as a user or an assistive tool sees
// them: clicks and keys through the toolkit's test events, controls, tab order, row colours,
// the accessible tree.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Dialog.h"

namespace platform::testing {

// ---- Acting on dialogs as a user ---------------------------------------------------------

// A user click: buttons click (BN_CLICKED); radio buttons check themselves, clear their group
// and then notify; disabled or hidden controls ignore it (returns false then).
bool Click(CDialog& dlg, int id);
// Replaces an edit's text as typing would (EN_CHANGE follows).
bool TypeText(CDialog& dlg, int id, const std::string& text);
// Types the four fields of an IP address control ("" leaves a field empty).
bool TypeAddress(CDialog& dlg, int id, const std::string& f0, const std::string& f1,
                 const std::string& f2, const std::string& f3);
// Clicks field `field` (0..3) of an IP address control with the mouse, near the end of its text.
bool ClickAddressField(CDialog& dlg, int id, int field);
// Types `text` key by key into whatever has the focus, as PressKey does for each character.
void TypeKeys(CDialog& dlg, const std::string& text);
// Selects a row of a list view as a user would (LVN_ITEMCHANGED, then NM_CLICK); row -1
// clicks below the last row.
bool ClickListRow(CDialog& dlg, int id, int row);
bool ClickListHeader(CDialog& dlg, int id, int column);
// Sends a system-menu command as the window manager's window menu does.
void SystemMenuCommand(CDialog& dlg, UINT command);
// Picks an item of a closed drop-down list with the arrow keys, as a user does (each step
// notifies CBN_SELCHANGE).
bool SelectComboItem(CDialog& dlg, int id, int index);
// A right click on a row of a list view (the press selects, the context-menu event follows);
// row -1 clicks below the last row. False when the list is disabled or the row is not there.
bool RightClickListRow(CDialog& dlg, int id, int row);
// Presses a key with modifiers in a control ("Ctrl+C", "Menu").
bool PressKeyIn(CDialog& dlg, int id, const std::string& key);
// The texts of the pop-up menu that is open ("" for a separator); empty when none is.
std::vector<std::string> OpenPopupMenu();
// Clicks the open pop-up menu's item with this text; false when there is none.
bool ChoosePopupMenuItem(const std::string& text);
// Closes an open pop-up menu with Escape.
void ClosePopupMenu();
// The clipboard's text.
std::string ClipboardText();
void SetClipboardTextForTest(const std::string& text);
// While installed, web addresses the program opens through the desktop are recorded here
// instead of being opened. nullptr restores the desktop's handler.
void CaptureOpenedUrls(std::vector<std::string>* urls);
// The tooltip a list cell shows when the mouse rests on it ("" when none).
std::string ListCellToolTip(CDialog& dlg, int id, int row, int column);
// A list cell's accessible description, as assistive tools read it.
std::string ListCellDescription(CDialog& dlg, int id, int row, int column);
// The pixels of a list cell as the list paints it now, as COLORREF values, row by row.
std::vector<COLORREF> ListCellPixels(CDialog& dlg, int id, int row, int column);
// Resizes the dialog's window as the window manager would (the minimum size holds); returns the
// size it has then.
void ResizeDialog(CDialog& dlg, int width, int height, int* newWidth, int* newHeight);
// Whether a static text shows its whole text: on one line within its width, or wrapped within
// its height.
bool ShowsWholeText(CDialog& dlg, int id);
// Palettes of the desktop: the style's light standard palette, or a dark one. Dialogs follow at
// once.
void UseLightPalette();
void UseDarkPalette();
// Runs `fn` on the UI thread after `ms` milliseconds of real time (while a run pumps messages).
void RunAfter(int ms, std::function<void()> fn);
// True once EndDialog has been called on a dialog (modeless ones included), with its result.
bool DialogEnded(CDialog& dlg, int* result);
// Asks the window to close as the close box does.
void CloseBox(CDialog& dlg);
// Presses a key in the dialog ("Escape", "Return", "Alt+E", ...).
void PressKey(CDialog& dlg, const std::string& key);

// What a control is, as built from the template.
struct ControlInfo {
    bool exists = false;
    std::string kind;  // "static", "listview", "progress", "combo", "groupbox", "radio",
                       // "ipaddress", "edit", "button", "defbutton", "icon", "rect",
                       // "status"
    std::string text;
    bool enabled = false;
    bool visible = false;  // the control's own visibility flag
    bool checked = false;
    bool tabStop = false;
    bool bold = false;
    int x = 0, y = 0, w = 0, h = 0;  // pixels, relative to the dialog's client area
    int maxLength = -1;              // edits
    int radioGroup = -1;             // index of the radio group, -1 when not a radio
    int captionWidth = 0;            // pixels the template caption needs on one line; 0: none
};
ControlInfo Inspect(CDialog& dlg, int id);
// Control numbers in tab order.
std::vector<int> TabOrder(CDialog& dlg);
// Background/text colours of a list row as the dialog's custom draw gives them (defaults
// resolved), as COLORREF; CLR_DEFAULT for a row that does not exist.
COLORREF ListRowBackground(CDialog& dlg, int id, int row);
COLORREF ListRowText(CDialog& dlg, int id, int row);
// The text colour the row is painted in: the dialog's, or one readable on the row's background
// where the dialog's (or the palette's) is not.
COLORREF ListRowPaintedText(CDialog& dlg, int id, int row);
// While installed, CDialog::DoModal builds the dialog, runs OnInitDialog, shows it (offscreen)
// and calls the handler instead of running a modal loop; the handler's return value is the
// result. nullptr restores real modal loops.
void SetModalHandler(std::function<int(CDialog&)> handler);
// Makes AfxSocketInit fail (true) or behave normally again (false).
void ForceSocketInitFailure(bool fail);
// Saves a picture of the dialog as PNG.
bool SaveScreenshot(CDialog& dlg, const std::string& path);
// Pixel size of one dialog unit (x, y) for the dialog's font.
void DialogUnitSize(CDialog& dlg, double* x, double* y);
// The application font's size in points; dialogs built afterwards use it, as they would a
// larger or smaller desktop font.
double ApplicationFontPointSize();
void SetApplicationFontPointSize(double points);
// Control number of the control that has the keyboard focus (a field of an IP address control
// counts as the control), -1 when none of the dialog's controls has it.
int FocusedControl(CDialog& dlg);

// The dialog as assistive tools see it through the toolkit's accessibility interfaces: every
// node of the tree below the window, depth first.
struct AccessibleNode {
    int depth = 0;  // 1 for the window's children
    int id = -1;    // control number when the node is one of the template's controls
    std::string name;
    std::string role;  // "push button", "radio button", "label", "text", "combo box", ...
    std::string value;
    std::string labelledBy;  // name of the label that labels it, if any
    bool enabled = false;
    bool checked = false;
    bool checkable = false;
    bool invisible = false;
    bool focusable = false;
};
std::vector<AccessibleNode> AccessibleTree(CDialog& dlg);

}  // namespace platform::testing
