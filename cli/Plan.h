// The plan of a batch configuration: a CSV file, one device per row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/Request.h"

namespace netvane::cli {

// The cells of one plan row after its mac, in the columns `apply` reads; "" for an empty cell.
struct PlanCells {
    std::string Mode, Ip, Mask, Gateway, Dns1, Dns2, Ipv6, Ipv6Prefix, Ipv6Gateway;
};

// The settings the device shows, as the row that asks for them: its mode; address, mask and
// gateway with a fixed address; its DNS servers when they are not obtained automatically; its
// IPv6 address when it is fixed. A plan of such rows leaves every device unchanged.
PlanCells PlanCellsOf(const DEVICE_INFO& device);
// The request as a row asks for it (automatic DNS has no cell: left empty, it is kept).
PlanCells PlanCellsOf(const SettingsRequest& request);

// The names of the columns, in the order a plan is written: "mac", "mode", "ip", ...
const std::vector<std::string>& PlanColumns();
// The other columns of a report of `set` or `apply` (see cli/Report.h): the plan reader skips
// them, so that a report is a plan of what each device should have.
const std::vector<std::string>& ReportOnlyColumns();

struct PlanRow {
    int Line = 0;  // 1-based line in the file
    std::uint8_t Mac[6] = {};
    SettingsRequest Request;
};

// Reads and checks a whole plan. A UTF-8 byte order mark is skipped; header names are read in any
// case; the columns of a report (ReportOnlyColumns) are skipped; the header's separator (a comma,
// or a semicolon when it has no comma) separates every row; a leading ' that guards a cell from a
// spreadsheet is taken off. Every problem is reported as "FILE:LINE: message" in `errors` (all of
// them, not only the first); the plan is usable only when `errors` is empty.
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
