// The version table that the About box reads: U.S. English, Unicode (040904B0).
#include "res/Resources.h"
#include "res/VersionInfo.h"

namespace res {

namespace {
const VersionString kStrings[] = {
    {"CompanyName", NETVANE_COMPANY},
    {"FileDescription", "Netvane network device configuration tool"},
    {"FileVersion", NETVANE_VERSION_TEXT},
    {"LegalCopyright", NETVANE_COPYRIGHT},
    {"LegalTrademarks", NETVANE_TRADEMARKS},
};

const VersionTable kTable = {"040904B0", kStrings,
                             static_cast<int>(sizeof kStrings / sizeof kStrings[0])};
}  // namespace

const VersionTable* GetVersionTable() {
    return &kTable;
}

}  // namespace res
