// The netvane-sim command line.
#pragma once

#include <cstdint>
#include <string>

namespace netvane::sim {

constexpr int EXIT_USAGE = 2;

struct Options {
    std::string interfaceName;
    std::string configFile;
    int b4 = 0, b6 = 0, a = 0;
    bool haveFirst = false;
    std::uint32_t first = 0;  // host order
    bool broadcastReplies = false;
    bool log = false;
    int lossPercent = 0;
    int duplicatePercent = 0;
    int jitterMs = 0;
    std::uint32_t seed = 1;
};

// Reads the options. False when the program ends here with `exitStatus`: 0 after --help or
// --version (printed), EXIT_USAGE after a bad option (a message on standard error). Whether the
// interface exists is the caller's to check.
bool ReadOptions(int argc, char** argv, Options& options, int& exitStatus);

// Writes "netvane-sim: MESSAGE" and where to find help on standard error; EXIT_USAGE.
int UsageError(const std::string& message);

}  // namespace netvane::sim
