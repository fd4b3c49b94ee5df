// Resources as data: dialog templates, the string table, icons and the version table. The
// data types are the platform's; RegisterResources hands the data to it.
#pragma once

#include "platform/Version.h"
#include "platform/dialog/Template.h"

namespace res {

using platform::ComboInit;
using platform::CtrlKind;
using platform::DialogItem;
using platform::DialogTemplate;
using platform::DS_APPWINDOW;
using platform::DS_CENTER;
using platform::DS_MINIMIZEBOX;
using platform::DS_SYSMENU;
using platform::ST_AUTOHSCROLL;
using platform::ST_BORDER;
using platform::ST_DISABLED;
using platform::ST_GROUP;
using platform::ST_HIDDEN;
using platform::ST_SINGLESEL;
using platform::ST_SMOOTH;
using platform::ST_SORTED;
using platform::ST_TABSTOP;
using platform::ST_VSCROLL;
using platform::VersionString;
using platform::VersionTable;

// The sweep dialog (template 104), in res/SweepTemplate.cpp.
extern const DialogTemplate kSweepTemplate;

// Registers the program's dialog templates, icons and version table with the platform (once;
// before the first dialog is made).
void RegisterResources();

// Looks up one of the program's dialog templates by number; nullptr when there is none.
const DialogTemplate* FindDialogTemplate(int id);

// String table; nullptr when the string does not exist.
const char* FindString(int id);

// Icons as XPM images (null-terminated array of lines); nullptr when there is none.
const char* const* FindIconXpm(int id, int size);

// Version table: string values under "\StringFileInfo\<langcp>\<key>".
const VersionTable* GetVersionTable();

}  // namespace res
