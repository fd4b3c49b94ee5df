// The program's version table (compiled in from res/) and its queries.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

namespace res {
struct VersionTable;
}

// Full path of the running executable.
std::string GetModuleFileName();

// Size of the version information of `path` (the running program's compiled-in table), 0 when
// there is none.
DWORD GetFileVersionInfoSize(const std::string& path);
BOOL GetFileVersionInfo(const std::string& path, DWORD size, std::vector<char>& block);
// Looks up "\StringFileInfo\<langcp>\<key>" in a block. TRUE with the value and its length
// in characters (terminator included) when found.
BOOL VerQueryValue(const std::vector<char>& block, const std::string& subBlock, std::string& value,
                   UINT& length);

namespace platform {
// Replaces the compiled-in version table (nullptr: the program has none). Tests only.
void SetVersionTableOverride(const res::VersionTable* table, bool hasTable);
void ClearVersionTableOverride();
}  // namespace platform
