/*
 * Builds the status sentences of a batch address assignment, choosing singular or plural wording
 * from the device count.
 */
#include "engine/AssignText.h"

namespace netvane {

namespace {

const char kEllipsis[] = "\u2026";

std::string devices(int n) {
    return std::to_string(n) + (n == 1 ? " device" : " devices");
}

}  // namespace

std::string BatchSendingText(int count) {
    return "Sending new addresses to " + devices(count) + kEllipsis;
}

std::string BatchRestartingText(int accepted, int seconds) {
    // Example: (1, 30) gives "1 device accepted its new address; it restarts (30 s)…".
    const std::string what = accepted == 1 ? " accepted its new address; it restarts ("
                                           : " accepted their new addresses; they restart (";
    return devices(accepted) + what + std::to_string(seconds) + " s)" + kEllipsis;
}

std::string BatchOutcomeText(int accepted, int total) {
    return std::to_string(accepted) + " of " + std::to_string(total) +
           " devices accepted their new addresses.";
}

}  // namespace netvane
