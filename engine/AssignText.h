// The status texts of giving several devices addresses from a pool at once.
#pragma once

#include <string>

namespace netvane {

// While the batch is sent: "Sending new addresses to N devices…" ("1 device").
std::string BatchSendingText(int devices);
// While the devices that accepted restart: "N devices accepted their new addresses; they restart
// (S s)…" ("1 device accepted its new address; it restarts").
std::string BatchRestartingText(int accepted, int seconds);
// The outcome: "N of M devices accepted their new addresses."
std::string BatchOutcomeText(int accepted, int total);

}  // namespace netvane
