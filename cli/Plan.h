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

// Reads and checks a whole plan. Every problem is reported as "FILE:LINE: message" in `errors`
// (all of them, not only the first); the plan is usable only when `errors` is empty.
std::vector<PlanRow> ReadPlan(const std::string& text, const std::string& fileName,
                              std::vector<std::string>& errors);

}  // namespace netvane::cli
