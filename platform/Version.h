// The program's version table (registered by the program at start) and its queries.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

namespace platform {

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

// Makes `table` the running program's version information (not owned); nullptr: it has none.
void SetVersionTable(const VersionTable* table);
const VersionTable* GetVersionTable();

}  // namespace platform

// Full path of the running executable.
std::string GetModuleFileName();

// Size of the version information of `path` (the running program's registered table), 0 when
// there is none.
DWORD GetFileVersionInfoSize(const std::string& path);
BOOL GetFileVersionInfo(const std::string& path, DWORD size, std::vector<char>& block);
// Looks up "\StringFileInfo\<langcp>\<key>" in a block. TRUE with the value and its length
// in characters (terminator included) when found.
BOOL VerQueryValue(const std::vector<char>& block, const std::string& subBlock, std::string& value,
                   UINT& length);
