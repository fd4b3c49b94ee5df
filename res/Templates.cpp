// Dialog templates 102 (main dialog) and 100 (About box) as data.
#include "res/Resources.h"

namespace res {

namespace {

// Styles that recur in the templates.
constexpr unsigned kLabel = ST_GROUP;
// A radio that opens a group carries ST_GROUP, and the radios after it carry only ST_TABSTOP
// (kRadio), so they stay in that group until the next control that has ST_GROUP.
constexpr unsigned kFirstRadio = ST_GROUP | ST_TABSTOP;
constexpr unsigned kRadio = ST_TABSTOP;
// Each field and button starts a group of its own and takes the tab key. kEdit adds a border and
// horizontal scrolling for typed text such as IPv6 addresses.
constexpr unsigned kField = ST_GROUP | ST_TABSTOP;
constexpr unsigned kEdit = ST_GROUP | ST_TABSTOP | ST_BORDER | ST_AUTOHSCROLL;

// Main dialog, in tab order. Every control that follows the last radio button of a group
// starts a new group, so each radio group ends where the next labelled field begins.
const DialogItem kMainItems[] = {
    {1036, CtrlKind::Static, "Device list:", 7, 7, 36, 8, kLabel},
    {1127, CtrlKind::ListView, "", 7, 16, 387, 110,
     ST_GROUP | ST_TABSTOP | ST_SINGLESEL | ST_BORDER},
    {1129, CtrlKind::Progress, "", 7, 134, 387, 6, ST_GROUP | ST_SMOOTH | ST_BORDER},
    {1034, CtrlKind::Static, "Protocol: ", 7, 150, 31, 8, kLabel},
    {1031, CtrlKind::Combo, "", 40, 148, 33, 101, kField | ST_VSCROLL | ST_SORTED},
    {1035, CtrlKind::Static, "Network adapter: ", 96, 150, 56, 8, kLabel},
    {1015, CtrlKind::Combo, "", 155, 148, 239, 101, kField | ST_VSCROLL},
    // IPv4 settings
    {1033, CtrlKind::GroupBox, "IPv4 settings", 7, 165, 185, 153, ST_GROUP},
    {-1, CtrlKind::GroupBox, "", 13, 188, 173, 60, ST_GROUP},
    {1132, CtrlKind::Radio, "Obtain an IP address automatically", 17, 176, 125, 10,
     kFirstRadio | ST_DISABLED},
    {1133, CtrlKind::Radio, "Use the following IP address:", 17, 188, 107, 10,
     kRadio | ST_DISABLED},
    {1134, CtrlKind::Radio, "Auto", 155, 176, 31, 10, ST_HIDDEN},
    {1021, CtrlKind::Static, "IP address:", 19, 203, 72, 8, kLabel},
    {1128, CtrlKind::IpAddress, "", 93, 200, 88, 12, kField},
    {1023, CtrlKind::Static, "Subnet mask:", 19, 218, 72, 8, kLabel},
    {1131, CtrlKind::IpAddress, "", 93, 215, 88, 12, kField},
    {1025, CtrlKind::Static, "Default gateway:", 19, 233, 72, 8, kLabel},
    {1130, CtrlKind::IpAddress, "", 93, 230, 88, 12, kField},
    {-1, CtrlKind::GroupBox, "", 13, 266, 173, 46, ST_GROUP},
    {1135, CtrlKind::Radio, "Obtain DNS server address automatically", 17, 254, 145, 10,
     kFirstRadio | ST_DISABLED},
    {1136, CtrlKind::Radio, "Use the following DNS server addresses:", 17, 266, 145, 10,
     kRadio | ST_DISABLED},
    {1027, CtrlKind::Static, "Preferred DNS server:", 19, 282, 72, 8, kLabel},
    {1137, CtrlKind::IpAddress, "", 93, 279, 88, 12, kField},
    {1029, CtrlKind::Static, "Alternate DNS server:", 19, 297, 72, 8, kLabel},
    {1138, CtrlKind::IpAddress, "", 93, 294, 88, 12, kField},
    // IPv6 settings
    {1032, CtrlKind::GroupBox, "IPv6 settings", 204, 165, 250, 153, ST_GROUP},
    {-1, CtrlKind::GroupBox, "", 210, 188, 237, 60, ST_GROUP},
    {1139, CtrlKind::Radio, "Obtain an IPv6 address automatically (DHCP)", 214, 176, 159, 10,
     kFirstRadio | ST_DISABLED},
    {1140, CtrlKind::Radio, "Use the following IPv6 address:", 214, 187, 115, 10,
     kRadio | ST_DISABLED},
    {1022, CtrlKind::Static, "IPv6 address:", 216, 203, 72, 8, kLabel},
    {1016, CtrlKind::Edit, "", 290, 200, 151, 12, kEdit},
    {1024, CtrlKind::Static, "Subnet prefix length:", 216, 218, 72, 8, kLabel},
    {1017, CtrlKind::Edit, "", 290, 215, 23, 12, kEdit},
    {1026, CtrlKind::Static, "Default gateway:", 216, 233, 72, 8, kLabel},
    {1020, CtrlKind::Edit, "", 290, 230, 151, 12, kEdit},
    {-1, CtrlKind::GroupBox, "", 210, 266, 237, 46, ST_GROUP},
    {1144, CtrlKind::Radio, "Obtain DNS server address automatically", 214, 253, 145, 10,
     kFirstRadio | ST_DISABLED},
    {1145, CtrlKind::Radio, "Use the following DNS server addresses:", 214, 266, 145, 10,
     kRadio | ST_DISABLED},
    {1028, CtrlKind::Static, "Preferred DNS server:", 216, 282, 72, 8, kLabel},
    {1018, CtrlKind::Edit, "", 290, 279, 151, 12, kEdit},
    {1030, CtrlKind::Static, "Alternate DNS server:", 216, 297, 72, 8, kLabel},
    {1019, CtrlKind::Edit, "", 290, 294, 151, 12, kEdit},
    // Buttons
    {1125, CtrlKind::Button, "&Enumerate", 407, 127, 47, 14, kField},
    {1146, CtrlKind::Button, "S&weep...", 407, 107, 47, 14, kField},
    {1126, CtrlKind::Button, "&Set IP", 407, 147, 47, 14, kField | ST_DISABLED},
    {1, CtrlKind::DefButton, "E&xit", 407, 16, 47, 14, kField},
    {1124, CtrlKind::Button, "&About", 407, 35, 47, 14, kField},
    // The status line: the dialog grows by its height.
    {1147, CtrlKind::Status, "", 0, 330, 461, 12, 0},
};

// Initial content of the Protocol combo box (1031). The main template passes this array with its
// count, and the combo is marked sorted.
const ComboInit kMainComboInit[] = {
    {1031, "IPv4"},
};

// The statics 400 to 404 hold version-table key names as their text. The icon item's text "133"
// names the icon that RegisterResources registers under that number.
const DialogItem kAboutItems[] = {
    {1, CtrlKind::DefButton, "OK", 177, 10, 50, 14, ST_GROUP | ST_TABSTOP},
    {-1, CtrlKind::Icon, "133", 10, 10, 21, 20, 0},
    {400, CtrlKind::Static, "CompanyName", 36, 14, 137, 8, kLabel},
    {401, CtrlKind::Static, "FileDescription", 36, 28, 137, 8, kLabel},
    {402, CtrlKind::Static, "FileVersion", 36, 42, 191, 8, kLabel},
    {403, CtrlKind::Static, "LegalCopyright", 36, 56, 191, 8, kLabel},
    {-1, CtrlKind::BlackRect, "", 33, 70, 193, 1, 0},
    {404, CtrlKind::Static, "LegalTrademarks", 36, 75, 191, 23, kLabel},
};

// Takes the element count from the array type at compile time, so an item added to any of these
// arrays needs no count edited by hand.
template <typename T, int N>
constexpr int countOf(const T (&)[N]) {
    return N;
}

// Holds every template that FindDialogTemplate can return and RegisterResources registers. The
// last element is a copy of kSweepTemplate, so a lookup of 104 returns this copy's address, not
// kSweepTemplate's.
const DialogTemplate kBuiltIn[] = {
    {102, "Network Device Netvane", 0, 0, 461, 342, "MS Sans Serif", 8,
     DS_CENTER | DS_MINIMIZEBOX | DS_SYSMENU | DS_APPWINDOW, kMainItems, countOf(kMainItems),
     kMainComboInit, countOf(kMainComboInit)},
    // Placed relative to the owner's client area, not centred.
    {100, "About Netvane", 22, 17, 237, 113, "MS Sans Serif", 8, DS_SYSMENU, kAboutItems,
     countOf(kAboutItems), nullptr, 0},
    kSweepTemplate,
};

}  // namespace

// Searches linearly in kBuiltIn order (102, 100, 104). The pointer refers into a static array, so
// it stays valid for the whole run. An unknown number such as 103 gives nullptr.
const DialogTemplate* FindDialogTemplate(int id) {
    for (const DialogTemplate& tpl : kBuiltIn) {
        if (tpl.id == id)
            return &tpl;
    }
    return nullptr;
}

void RegisterResources() {
    // The flag is set before anything is registered, so a second call returns at once, even one
    // made during registration.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Each template is handed over by address, and the addresses stay valid because kBuiltIn is
    // static.
    for (const DialogTemplate& tpl : kBuiltIn)
        platform::RegisterDialogTemplate(&tpl);
    // Icon 128 has both sizes, but FindIconXpm(133, 16) is nullptr. The About icon is therefore
    // registered with a 32-pixel image and a null 16-pixel one.
    for (int id : {128, 133})
        platform::RegisterIcon(id, FindIconXpm(id, 32), FindIconXpm(id, 16));
    // The version table supplies the values behind the key names that the About box statics 400 to
    // 404 start with.
    platform::SetVersionTable(GetVersionTable());
}

}  // namespace res
