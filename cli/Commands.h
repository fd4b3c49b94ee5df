// The commands of netvane-cli. Each checks all of its arguments before it opens a socket and
// returns the program's exit status.
#pragma once

#include <QStringList>

namespace netvane::cli {

enum Exit {
    kOk = 0,
    kFailed = 1,    // nothing found, or some devices failed
    kBadInput = 2,  // bad arguments or plan; nothing sent
    kRefused = 3,   // refused by the device (or locked)
    kNoAnswer = 4,
    kDamaged = 5,    // damaged acknowledgement
    kNoAdapter = 6,  // the socket or adapter could not be used
};

// `args` as the program got them, program name first.
int RunCommand(const QStringList& args);

}  // namespace netvane::cli
