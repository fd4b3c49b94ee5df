/*
 * Builds status-line sentences from counts, names and run outcomes. Each function only joins text
 * and numbers and keeps no state between calls. The texts for work still going on end in the
 * one-character ellipsis.
 */
#include "engine/StatusText.h"

#include "engine/Text.h"

namespace netvane {

namespace {

// U+2026, a single ellipsis character written as UTF-8.
const char kEllipsis[] = "\u2026";

}  // namespace

std::string DiscoveryDoneText(int deviceCount, int refusedForCapacity, const std::string& iface,
                              const std::string& address) {
    // Refusals are tested first, so 0 listed and 3 refused gives "0 devices listed; more devices
    // answered…" rather than the advice for no answer.
    if (refusedForCapacity > 0)
        return std::to_string(deviceCount) +
               " devices listed; more devices answered than the list can hold.";
    if (deviceCount == 0)
        return "No device answered on " + iface +
               ". Check the adapter and the firewall, or sweep the subnet.";
    // The singular is used only for exactly 1. For example, 2 gives "2 devices found on " followed
    // by the interface and the address in parentheses.
    const std::string what = deviceCount == 1 ? " device" : " devices";
    return std::to_string(deviceCount) + what + " found on " + iface + " (" + address + ").";
}

std::string DiscoveringText() {
    return std::string("Discovering") + kEllipsis;
}

std::string FilterCountText(int shown, int listed) {
    return "Showing " + std::to_string(shown) + " of " + std::to_string(listed) + " devices.";
}

std::string SweepingText(std::uint32_t host, int n, int of) {
    return "Sweeping " + DottedQuad(host) + " (" + std::to_string(n) + " of " + std::to_string(of) +
           ")" + kEllipsis;
}

std::string SendingSettingsText(const std::string& name) {
    return "Sending settings to " + name + kEllipsis;
}

std::string RestartingText(const std::string& name, int seconds) {
    return name + " accepted the settings; it restarts (" + std::to_string(seconds) + " s)" +
           kEllipsis;
}

std::string ConfigOutcomeText(const std::string& name, const ConfigResult& result,
                              int attemptsSent) {
    // With NoAnswer and 1 attempt the text ends "(1 request sent).". Pending leaves the switch and
    // shows the sending text.
    switch (result.Outcome) {
        case ConfigOutcome::Accepted:
            return name + " accepted the settings.";
        case ConfigOutcome::Refused:
            return name + " refused the settings (code " + std::to_string(result.Code) + ").";
        case ConfigOutcome::NoAnswer:
            return name + " did not answer (" + std::to_string(attemptsSent) +
                   (attemptsSent == 1 ? " request sent)." : " requests sent).");
        case ConfigOutcome::Damaged:
            return name + " sent a damaged acknowledgement.";
        case ConfigOutcome::Pending:
            break;
    }
    return SendingSettingsText(name);
}

// An empty name cell and "N/A" are treated alike; both fall back to the MAC text.
std::string DeviceStatusName(const std::string& nameCell, const std::string& macCell) {
    return nameCell.empty() || nameCell == "N/A" ? macCell : nameCell;
}

}  // namespace netvane
