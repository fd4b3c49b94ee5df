// What `discover --watch` prints for each event: a line of text, or one JSON object per line.
#pragma once

#include <chrono>
#include <string>

#include "engine/DeviceWatch.h"

namespace netvane::cli {

// "2026-12-16T14:05:51Z": the moment in UTC, ISO 8601, to the second.
std::string IsoTime(std::chrono::system_clock::time_point t);

// "TIME appeared eth0 02:00:00:00:00:01 10.42.0.21 NV-B4 Dock"
// "TIME changed eth0 02:00:00:00:00:01 ip 10.42.0.21 -> 10.42.0.50, gateway ..."
// "TIME left eth0 02:00:00:00:00:01 10.42.0.21 NV-B4 Dock"; ending with a newline.
std::string WatchEventText(const WatchEvent& event, const std::string& time);

// {"event": ..., "time": ..., "adapter": ..., "device": {...}, "changes": {FIELD: {"old": ...,
// "new": ...}}} on one line, ending with a newline.
std::string WatchEventJson(const WatchEvent& event, const std::string& time);

}  // namespace netvane::cli
