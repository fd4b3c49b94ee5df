// The plan of a batch configuration: a CSV file, one device per row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/Request.h"

namespace netvane::cli {

struct PlanRow {
    int Line = 0;  // 1-based line in the file
    std::uint8_t Mac[6] = {};
    SettingsRequest Request;
};

// Reads and checks a whole plan. A UTF-8 byte order mark is skipped; header names are read in any
// case; the header's separator (a comma, or a semicolon when it has no comma) separates every
// row; a leading ' that guards a cell from a spreadsheet is taken off. Every problem is reported
// as "FILE:LINE: message" in `errors`
// (all of them, not only the first); the plan is usable only when `errors` is empty.
std::vector<PlanRow> ReadPlan(const std::string& text, const std::string& fileName,
                              std::vector<std::string>& errors);

// The same from the file at `path` (named `fileName` in messages), read within limits: at most
// 16 MiB, lines of at most 64 KiB; a pipe or a device is read as a stream. An unreadable or too
// large file is one error, "FILE: why" or "FILE:LINE: why".
std::vector<PlanRow> ReadPlanFile(const std::string& path, const std::string& fileName,
                                  std::vector<std::string>& errors);

// The rows as a plan that ReadPlan reads back to the same rows: the header row, then one line per
// row. What a plan cannot say is left out: IPv6 by DHCP and DNS choices other than manual
// servers (the device keeps them), the line numbers (the rows are numbered from line 2).
std::string PlanCsv(const std::vector<PlanRow>& rows);

}  // namespace netvane::cli
