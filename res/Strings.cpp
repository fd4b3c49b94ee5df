// The string table.
#include "res/Resources.h"

namespace res {

namespace {
struct StringEntry {
    int id;
    const char* text;
};

const StringEntry kStrings[] = {
    {101, "&About Netvane..."},  // system-menu item that opens the About box
    {103, "Windows sockets initialization failed."},
};
}  // namespace

const char* FindString(int id) {
    for (const StringEntry& s : kStrings) {
        if (s.id == id)
            return s.text;
    }
    return nullptr;
}

}  // namespace res
