// Modal dialogs built from registered templates (platform/dialog/Template.h), controls
// addressed by number, and message maps that bind notifications to handlers. Qt-free header;
// the widgets live in platform/dialog/ and platform/widgets/.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace platform {
class DialogImpl;
}

// ---- Messages and notifications --------------------------------------------------------

// Window messages a message map can bind.
enum : UINT {
    WM_COMMAND = 0x0111,
    WM_NOTIFY = 0x004E,
    WM_SYSCOMMAND = 0x0112,
    WM_CLOSE = 0x0010,
    WM_DESTROY = 0x0002,
    WM_PAINT = 0x000F,
    WM_QUERYDRAGICON = 0x0037,
};

// WM_COMMAND notification codes. A menu command arrives as WM_COMMAND with code 0, like a
// button's BN_CLICKED.
enum : UINT { BN_CLICKED = 0, EN_CHANGE = 0x0300, CBN_SELCHANGE = 1 };

// Standard commands: the copy key (Ctrl+C) in a report list view sends ID_EDIT_COPY.
enum : int { ID_EDIT_COPY = 0xE122 };

// WM_NOTIFY codes.
enum : UINT {
    NM_CLICK = static_cast<UINT>(-2),
    NM_RCLICK = static_cast<UINT>(-5),
    NM_CUSTOMDRAW = static_cast<UINT>(-12),
    LVN_ITEMCHANGED = static_cast<UINT>(-101),
    LVN_GETINFOTIP = static_cast<UINT>(-158),
    HDN_ITEMCLICK = static_cast<UINT>(-322),
};

// System commands.
enum : UINT { SC_CLOSE = 0xF060, SC_MINIMIZE = 0xF020, SC_RESTORE = 0xF120 };

// List view item states.
enum : UINT { LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2, LVIF_STATE = 0x8 };

// Header item formats: the sort arrows.
enum : int { HDF_SORTDOWN = 0x0200, HDF_SORTUP = 0x0400 };

// Custom draw stages and answers.
enum : DWORD {
    CDDS_PREPAINT = 0x1,
    CDDS_ITEM = 0x10000,
    CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT,
};
enum : LRESULT { CDRF_DODEFAULT = 0x0, CDRF_NOTIFYITEMDRAW = 0x20 };

// System colours.
enum { COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_WINDOW = 5, COLOR_WINDOWTEXT = 8 };
COLORREF GetSysColor(int index);

struct NMHDR {
    int idFrom = 0;
    UINT code = 0;
};
struct NMLISTVIEW : NMHDR {  // LVN_ITEMCHANGED
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
};
struct POINT {
    int x = 0;
    int y = 0;
};
struct NMITEMACTIVATE : NMHDR {  // NM_CLICK, NM_RCLICK
    int iItem = -1;
    int iSubItem = 0;
    // NM_RCLICK: where, in screen coordinates, and whether the menu key (or Shift+F10) sent it
    // rather than the mouse.
    POINT ptAction;
    BOOL byKeyboard = FALSE;
};
// LVN_GETINFOTIP: the list asks for a cell's tooltip, which is also the accessible description
// of the cell. `text` comes filled with the cell's whole text when the column shows it cut
// short (dwFlags 0), empty otherwise (dwFlags LVGIT_UNFOLDED); the dialog may append to it.
enum : DWORD { LVGIT_UNFOLDED = 0x1 };
struct NMLVGETINFOTIP : NMHDR {
    DWORD dwFlags = 0;
    std::string text;
    int iItem = -1;
    int iSubItem = 0;
};
struct NMHEADER : NMHDR {  // HDN_ITEMCLICK, sent with control number 0
    int iItem = -1;
};
struct NMLVCUSTOMDRAW : NMHDR {  // NM_CUSTOMDRAW
    DWORD dwDrawStage = 0;
    std::uintptr_t dwItemSpec = 0;  // row
    COLORREF clrText = CLR_DEFAULT;
    COLORREF clrTextBk = CLR_DEFAULT;
};

class CDialog;

// One message-map entry: message, notification code and control number select the handler.
struct MessageMapEntry {
    UINT message;
    UINT code;
    int id;
    void (*invoke)(CDialog* dialog, WPARAM wParam, LPARAM lParam, NMHDR* header, LRESULT* result);
};

// clang-format off
#define DECLARE_MESSAGE_MAP() \
protected:                    \
    const MessageMapEntry* GetMessageMap() const override;

#define MESSAGE_MAP_BEGIN(theClass)                                        \
    const MessageMapEntry* theClass::GetMessageMap() const {               \
        using ThisClass [[maybe_unused]] = theClass;                       \
        static const MessageMapEntry s_entries[] = {
#define MESSAGE_MAP_END()                    \
    { 0, 0, 0, nullptr }                     \
    }                                        \
    ;                                        \
    return s_entries;                        \
    }

#define NV_HANDLER(body) [](CDialog* d_, WPARAM w_, LPARAM l_, NMHDR* h_, LRESULT* r_) { \
    (void)w_; (void)l_; (void)h_; (void)r_; body; }
#define ON_CLICKED(id, fn) \
    {WM_COMMAND, BN_CLICKED, id, NV_HANDLER(static_cast<ThisClass*>(d_)->fn())},
#define ON_CHANGED(id, fn) \
    {WM_COMMAND, EN_CHANGE, id, NV_HANDLER(static_cast<ThisClass*>(d_)->fn())},
#define ON_SELCHANGE(id, fn) \
    {WM_COMMAND, CBN_SELCHANGE, id, NV_HANDLER(static_cast<ThisClass*>(d_)->fn())},
#define ON_NOTIFY_FROM(code, id, fn) \
    {WM_NOTIFY, code, id, NV_HANDLER(static_cast<ThisClass*>(d_)->fn(h_, r_))},
#define ON_SYSCOMMAND_MSG()                                                       \
    {WM_SYSCOMMAND, 0, 0,                                                         \
     NV_HANDLER(static_cast<ThisClass*>(d_)->OnSysCommand(static_cast<UINT>(w_), l_))},
#define ON_CLOSE_MSG() {WM_CLOSE, 0, 0, NV_HANDLER(static_cast<ThisClass*>(d_)->OnClose())},
#define ON_DESTROY_MSG() {WM_DESTROY, 0, 0, NV_HANDLER(static_cast<ThisClass*>(d_)->OnDestroy())},
#define ON_PAINT_MSG() {WM_PAINT, 0, 0, NV_HANDLER(static_cast<ThisClass*>(d_)->OnPaint())},
#define ON_QUERYDRAGICON_MSG() \
    {WM_QUERYDRAGICON, 0, 0, NV_HANDLER(*r_ = static_cast<ThisClass*>(d_)->OnQueryDragIcon())},
// clang-format on

// ---- Small handle types ------------------------------------------------------------------

// A registered icon (opaque).
struct IconData;
using HICON = const IconData*;
HICON LoadAppIcon(int resourceId);  // nullptr when missing

// A font made by the dialog code (lives as long as the object).
class CFont {
public:
    CFont();
    ~CFont();
    // Character height in device units when negative (cell height when positive), weight
    // 400 normal / 700 bold; empty face: the platform's default face.
    BOOL CreateFont(int height, int weight, const char* face = "");
    bool IsCreated() const;
    int Height() const;
    int Weight() const;
    struct Impl;
    Impl* impl() const { return m_impl.get(); }

private:
    std::unique_ptr<Impl> m_impl;
};

// Vertical screen resolution in dots per inch (LOGPIXELSY).
int GetScreenDpiY();

// Menu flags.
enum : UINT { MF_STRING = 0x0, MF_SEPARATOR = 0x800 };
// TrackPopupMenu flags.
enum : UINT { TPM_LEFTALIGN = 0x0, TPM_RIGHTBUTTON = 0x2 };

// A menu. Made with an owner it is that dialog's system menu: the commands the window manager's
// own window menu and title bar send (WM_SYSCOMMAND), starting with the standard "&Restore",
// "Mi&nimize", "&Close"; items appended to it are kept, but nothing in the window opens it (the
// window manager draws its own). Made without one, after CreatePopupMenu, it is a pop-up menu
// that TrackPopupMenu shows.
class CMenu {
public:
    CMenu() : m_owner(nullptr) {}
    explicit CMenu(CDialog* owner) : m_owner(owner) {}
    BOOL CreatePopupMenu();
    BOOL AppendMenu(UINT flags, UINT id = 0, const char* text = nullptr);
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int pos) const;  // 0 for a separator
    std::string GetMenuString(int pos) const;
    // Shows the pop-up menu at x, y (screen coordinates) and returns at once; the item the user
    // picks reaches `wnd` as WM_COMMAND with code 0 and the item's number. FALSE when there is
    // nothing to show.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CDialog* wnd);

    struct Item {
        UINT id;
        std::string text;
        bool separator;
    };

private:
    CDialog* m_owner;
    bool m_popup = false;
    std::vector<Item> m_items;  // a pop-up menu's items
};

// A control of a dialog, reached by number. Returned by CDialog::GetDlgItem.
class CWnd {
public:
    BOOL EnableWindow(BOOL enable);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int cmd);      // SW_SHOW / SW_SHOWNORMAL / SW_HIDE
    BOOL IsWindowVisible() const;  // the control's own visibility flag
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    void SetFocus();
    void SetFont(CFont* font, BOOL redraw = TRUE);
    int GetDlgCtrlID() const { return m_id; }

private:
    friend class platform::DialogImpl;
    CWnd(platform::DialogImpl* dlg, int id) : m_dlg(dlg), m_id(id) {}
    platform::DialogImpl* m_dlg;
    int m_id;
};

class CDataExchange {
public:
    explicit CDataExchange(CDialog* dlg, BOOL save) : m_pDlgWnd(dlg), m_bSaveAndValidate(save) {}
    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};
void DDX_Text(CDataExchange* pDX, int id, std::string& value);

// ---- The dialog ------------------------------------------------------------------------

class CDialog {
public:
    explicit CDialog(UINT templateId, CDialog* parent = nullptr);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Builds the window from the template, runs OnInitDialog, shows it and runs its modal
    // loop until EndDialog. Returns the value given to EndDialog.
    virtual intptr_t DoModal();

    // Builds the window and runs OnInitDialog without a modal loop (tests drive the dialog
    // this way). `show` makes it visible (offscreen platforms included).
    BOOL CreateModeless(BOOL show = FALSE);
    // Destroys the window (WM_DESTROY is dispatched first). Safe to call twice.
    void DestroyWindow();
    BOOL IsWindowCreated() const;

    void EndDialog(int result);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Control access by number. GetDlgItem returns nullptr for a number the template lacks.
    CWnd* GetDlgItem(int id);
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;
    // Leading blanks skipped, optional '-' when signed, the leading digits; *translated is
    // FALSE (and the result 0) when the text holds no number or it overflows.
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void LimitText(int id, int maxChars);  // edits

    // IP address controls. The packed value has the first field in the most significant
    // byte; empty fields read as 0.
    BOOL IsAddressBlank(int id) const;
    DWORD GetAddress(int id) const;
    void SetAddress(int id, DWORD address);
    void ClearAddress(int id);

    // Combo boxes.
    int ComboAddString(int id, const std::string& text);
    int ComboGetCount(int id) const;
    int ComboGetCurSel(int id) const;
    void ComboSetCurSel(int id, int index);
    std::string ComboGetText(int id, int index) const;

    // Report list views.
    void ListInsertColumn(int id, int column, const std::string& text, int width);
    void ListDeleteAllItems(int id);
    int ListInsertItem(int id, int row, const std::string& text);  // returns the row
    void ListSetItemText(int id, int row, int subItem, const std::string& text);
    int ListGetItemCount(int id) const;
    std::string ListGetItemText(int id, int row, int subItem) const;
    std::string ListGetColumnText(int id, int column) const;
    int ListGetColumnWidth(int id, int column) const;
    int ListGetColumnCount(int id) const;
    void ListSetSelectionMark(int id, int row);
    int ListGetSelectedItem(int id) const;  // -1 when none
    void ListInvalidate(int id, BOOL erase);
    // The sort arrow of a column header: HDF_SORTUP (ascending), HDF_SORTDOWN (descending) or 0
    // (none). Setting one on a column clears it on the others.
    void ListSetSortArrow(int id, int column, int arrow);
    int ListGetSortArrow(int id, int column) const;

    // Progress bars.
    void ProgressSetRange(int id, int low, int high);
    void ProgressSetPos(int id, int pos);
    int ProgressGetPos(int id) const;

    // Tooltip of a control ("" removes it).
    void SetDlgItemToolTip(int id, const std::string& text);
    std::string GetDlgItemToolTip(int id) const;

    // Window-level operations.
    CMenu* GetSystemMenu(BOOL revert);
    void SetIcon(HICON icon, BOOL bigIcon);
    std::string GetWindowText() const;  // caption
    void GetClientSize(int* width, int* height) const;

    // Sends a message through the message map (as the platform does for user input).
    // Returns TRUE when an entry handled it. What no entry handles gets the default
    // processing: BN_CLICKED of IDOK -> OnOK, of IDCANCEL -> OnCancel, WM_CLOSE ->
    // DefaultClose, WM_SYSCOMMAND -> DefaultSysCommand.
    BOOL Dispatch(UINT message, UINT code, int id, WPARAM wParam = 0, LPARAM lParam = 0,
                  NMHDR* header = nullptr, LRESULT* result = nullptr);

    UINT GetTemplateId() const { return m_templateId; }
    CDialog* GetParent() const { return m_parent; }
    platform::DialogImpl* impl() const { return m_impl.get(); }

protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();      // UpdateData(TRUE), then EndDialog(IDOK)
    virtual void OnCancel();  // EndDialog(IDCANCEL)
    // Default processing for messages the map lets through (WM_CLOSE -> OnCancel,
    // WM_SYSCOMMAND SC_CLOSE -> WM_CLOSE, SC_MINIMIZE/SC_RESTORE).
    void DefaultSysCommand(UINT id, LPARAM lParam);
    void DefaultClose();
    virtual const MessageMapEntry* GetMessageMap() const;

private:
    friend class platform::DialogImpl;
    UINT m_templateId;
    CDialog* m_parent;
    std::unique_ptr<platform::DialogImpl> m_impl;
};

namespace platform {
// While set, DoModal builds the dialog, runs OnInitDialog, shows it and calls the hook instead
// of running a modal loop; the hook's return value is the result. nullptr restores real modal
// loops. A seam for tests.
void SetModalHook(std::function<int(CDialog&)> hook);
}  // namespace platform
