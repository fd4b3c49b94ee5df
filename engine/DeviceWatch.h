// The events of a watch over repeated discoveries: a device that appears, one whose settings
// changed (which fields, old and new), and one that left (missed in several rounds in a row).
// Only the devices seen lately are kept, so memory stays flat however long the watch runs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "protocol/DeviceInfo.h"

namespace netvane {

// One field of a device as the command line's JSON names it ("ip", "gateway", "dns1", ...),
// with its text before and after.
struct FieldChange {
    std::string Field;
    std::string Old;
    std::string New;
};

// The fields a watch compares, in a fixed order, as text ("" where the kind has no such field).
std::vector<std::pair<std::string, std::string>> WatchedFields(const DEVICE_INFO& device);

// The fields that differ between two records of one device.
std::vector<FieldChange> ChangedFields(const DEVICE_INFO& before, const DEVICE_INFO& after);

struct WatchEvent {
    enum Kind { Appeared, Changed, Left };
    Kind What = Appeared;
    std::string Adapter;
    DEVICE_INFO Device{};              // as seen now; for Left as last seen
    std::vector<FieldChange> Changes;  // Changed only
};

const char* WatchEventName(WatchEvent::Kind kind);  // "appeared", "changed", "left"

// A device seen in one round on one adapter.
struct SeenDevice {
    std::string Adapter;
    DEVICE_INFO Device{};
};

class DeviceWatch {
public:
    // A device is reported as left once it has not been seen in `missedRounds` rounds in a row.
    explicit DeviceWatch(int missedRounds = 3);

    // The devices of one finished round, all adapters together; the events it gives, appeared
    // and changed in the order of `seen`, then the ones that left. The same MAC on one adapter
    // twice in a round counts once (the first record).
    std::vector<WatchEvent> round(const std::vector<SeenDevice>& seen);

    // How many devices are being followed (seen within the last rounds).
    std::size_t tracked() const { return m_devices.size(); }

private:
    struct Followed {
        DEVICE_INFO Device{};
        int Missed = 0;
        std::uint64_t Round = 0;  // the last round it was seen in
    };
    using Key = std::pair<std::string, std::string>;  // adapter, MAC text
    int m_missedRounds;
    std::uint64_t m_round = 0;
    std::map<Key, Followed> m_devices;
};

}  // namespace netvane
