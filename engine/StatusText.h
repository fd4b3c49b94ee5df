// The texts of the main dialog's status line, built from what a run reports. Pure text: the
// dialog picks the moment, these say the words.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ConfigRun.h"

namespace netvane {

// After a discovery: how many records the table holds, how many valid replies it refused for
// lack of room, and the adapter it ran on (interface name and dotted IPv4 address).
std::string DiscoveryDoneText(int deviceCount, int refusedForCapacity, const std::string& iface,
                              const std::string& address);

// While a run goes on.
std::string DiscoveringText();
// While a filter narrows the list: "Showing N of M devices."
std::string FilterCountText(int shown, int listed);
// `host` (host order) is the address being asked, `n` its place among `of`.
std::string SweepingText(std::uint32_t host, int n, int of);
std::string SendingSettingsText(const std::string& name);
std::string RestartingText(const std::string& name, int seconds);

// A configuration's outcome; `attemptsSent` is what a NoAnswer reports.
std::string ConfigOutcomeText(const std::string& name, const ConfigResult& result,
                              int attemptsSent);

// The name a status text gives a device: its list name, or its MAC address text when the list
// shows no name ("N/A" or an empty name).
std::string DeviceStatusName(const std::string& nameCell, const std::string& macCell);

}  // namespace netvane
