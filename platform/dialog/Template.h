// Dialog templates and icons as data, and the registry the dialog code finds them in. The
// program registers its own at start (res/); tests may add theirs.
#pragma once

namespace platform {

enum class CtrlKind {
    Static,    // static text
    ListView,  // report list view
    Progress,  // progress bar
    Combo,     // drop-down list combo box
    GroupBox,
    Radio,      // automatic radio button
    IpAddress,  // four-field IPv4 address control
    Edit,
    Button,     // push button
    DefButton,  // default push button
    Icon,       // static icon; `text` holds the icon resource number as decimal text
    BlackRect,  // static black rectangle (a rule)
    Status,     // one-line status strip; assistive tools read its text as its name
};

// Control styles (bits).
enum : unsigned {
    ST_GROUP = 0x0001,  // starts a group (radio groups; tab groups)
    ST_TABSTOP = 0x0002,
    ST_DISABLED = 0x0004,
    ST_HIDDEN = 0x0008,
    ST_BORDER = 0x0010,
    ST_AUTOHSCROLL = 0x0020,  // edits
    ST_SORTED = 0x0040,       // combo boxes
    ST_VSCROLL = 0x0080,
    ST_SINGLESEL = 0x0100,  // list views
    ST_SMOOTH = 0x0200,     // progress bars
};

struct DialogItem {
    int id;  // control number; -1 for anonymous controls
    CtrlKind kind;
    const char* text;  // caption ("&" marks the mnemonic)
    short x, y, w, h;  // dialog units
    unsigned style;
};

// Dialog styles (bits).
enum : unsigned {
    DS_CENTER = 0x0001,  // placed at 0,0: centre on screen
    DS_MINIMIZEBOX = 0x0002,
    DS_SYSMENU = 0x0004,
    DS_APPWINDOW = 0x0008,  // shown on the task bar
};

struct ComboInit {
    int id;
    const char* text;
};

struct DialogTemplate {
    int id;
    const char* caption;
    short x, y, w, h;  // dialog units
    const char* fontFace;
    int fontPointSize;
    unsigned style;
    const DialogItem* items;  // in tab order
    int itemCount;
    // Initialisation data: items for combo boxes, as (control number, text) pairs.
    const ComboInit* comboInit;
    int comboInitCount;
};

// Adds a template (not owned); a later registration of the same number wins.
void RegisterDialogTemplate(const DialogTemplate* tpl);
// The template with this number; nullptr when there is none.
const DialogTemplate* FindDialogTemplate(int id);

// Adds an icon as XPM images (null-terminated arrays of lines) of 32 and 16 pixels; either
// may be nullptr.
void RegisterIcon(int id, const char* const* xpm32, const char* const* xpm16);
// The icon's image of `size` pixels (32 or 16); nullptr when there is none.
const char* const* FindIconXpm(int id, int size);

}  // namespace platform
