// Resources as data: dialog templates, the string table, icons and the version table.
#pragma once

namespace res {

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
    const struct ComboInit* comboInit;
    int comboInitCount;
};

struct ComboInit {
    int id;
    const char* text;
};

// Looks up a dialog template by number; nullptr when there is none.
const DialogTemplate* FindDialogTemplate(int id);
// Adds a template that FindDialogTemplate finds before the built-in ones (tests only).
void RegisterDialogTemplate(const DialogTemplate* tpl);

// String table; nullptr when the string does not exist.
const char* FindString(int id);

// Icons as XPM images (null-terminated array of lines); nullptr when there is none.
const char* const* FindIconXpm(int id, int size);

// Version table: string values under "\StringFileInfo\<langcp>\<key>".
struct VersionString {
    const char* key;
    const char* value;
};
struct VersionTable {
    const char* languageCodePage;  // e.g. "040904B0"
    const VersionString* strings;
    int count;
};
const VersionTable* GetVersionTable();

}  // namespace res
