// Running netvane-cli from the end-to-end tests, and what they read in its output.
#pragma once

#include <string>
#include <vector>

namespace netvane::testing {

struct CliResult {
    int Code = -1;
    std::string Out, Err;
};

// The program with `args`, its exit status and both outputs. `stdoutTo` replaces the capture of
// standard output (">/dev/full", ">&-").
CliResult RunCli(const std::string& args, const std::string& stdoutTo = "");
std::string Slurp(const std::string& path);
std::vector<std::string> Lines(const std::string& text);
// "2026-12-16T14:05:51Z"
bool IsIsoTime(const std::string& t);

// Configuration requests are longer than the 5-byte discovery requests.
inline const char* const kConfigFilter = "udp and dst port (18768 or 22848) and udp[4:2] > 13";

}  // namespace netvane::testing
