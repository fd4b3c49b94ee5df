// The window's command line: --help, --version and the toolkit's own options, and whether a
// display can be reached at all.
#pragma once

#include <string>

namespace netvane {

// Handles the options; returns the exit status when the program should end now (help,
// version, a bad option), or -1 to go on. `explicitPlatform` tells whether -platform was
// given, `display` the -display value.
int HandleCommandLine(int argc, char** argv, bool* explicitPlatform, std::string* display);

// Whether the toolkit can reach a display server (or was told which platform to use).
bool DisplayAvailable(bool explicitPlatform, const std::string& displayOption);

}  // namespace netvane
