// The events of `discover --watch` over rounds of discovery: appeared, changed, left.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "cli/Watch.h"
#include "engine/DeviceWatch.h"

using namespace netvane;

namespace {

DEVICE_INFO Device(std::uint8_t last, std::uint8_t ipLast, std::uint8_t kind = KIND_B6) {
    DEVICE_INFO d{};
    const std::uint8_t mac[6] = {0x02, 0, 0, 0, 0, last};
    std::memcpy(d.Mac, mac, 6);
    const std::uint8_t ip[4] = {10, 42, 0, ipLast};
    std::memcpy(d.IpAddress, ip, 4);
    const std::uint8_t mask[4] = {255, 255, 255, 0};
    std::memcpy(d.SubnetMask, mask, 4);
    d.Kind = kind;
    std::memcpy(d.Model, "NV-CAM6", 7);
    return d;
}

// Writes each event as "what adapter/last MAC byte", then each change as " field:old->new", and
// ends it with ";". A round without events gives "", and two events join as "appeared
// eth0/1;appeared eth1/1;".
std::string Summary(const std::vector<WatchEvent>& events) {
    std::string s;
    for (const WatchEvent& e : events) {
        s += std::string(WatchEventName(e.What)) + " " + e.Adapter + "/" +
             std::to_string(e.Device.Mac[5]);
        for (const FieldChange& c : e.Changes)
            s += " " + c.Field + ":" + c.Old + "->" + c.New;
        s += ";";
    }
    return s;
}

}  // namespace

// Each case feeds its rounds in order to one watch and compares the events of every round with the
// expected string of that round.
TEST(DeviceWatch, ReportsEachEventOnceInItsRound) {
    struct Case {
        const char* What;
        std::vector<std::vector<SeenDevice>> Rounds;
        std::vector<std::string> Events;  // per round
    };
    // Only the last address byte (21 to 50) and the last gateway byte (0 to 254) differ from
    // Device(1, 21), so the expected change lists ip and then gateway.
    DEVICE_INFO moved = Device(1, 21);
    moved.IpAddress[3] = 50;
    moved.Gateway[3] = 254;
    DEVICE_INFO renamed = Device(1, 21);
    std::memcpy(renamed.Name, "Dock", 4);
    const std::vector<Case> cases = {
        {"a device seen every round appears once",
         {{{"eth0", Device(1, 21)}}, {{"eth0", Device(1, 21)}}, {{"eth0", Device(1, 21)}}},
         {"appeared eth0/1;", "", ""}},
        {"a change names its fields, old and new",
         {{{"eth0", Device(1, 21)}}, {{"eth0", moved}}, {{"eth0", moved}}},
         {"appeared eth0/1;",
          "changed eth0/1 ip:10.42.0.21->10.42.0.50 gateway:0.0.0.0->0.0.0.254;", ""}},
        {"the name is a field too",
         {{{"eth0", Device(1, 21)}}, {{"eth0", renamed}}},
         {"appeared eth0/1;", "changed eth0/1 name:->Dock;"}},
        {"left after three missed rounds in a row, not before",
         {{{"eth0", Device(1, 21)}}, {}, {}, {}, {}},
         {"appeared eth0/1;", "", "", "left eth0/1;", ""}},
        {"two missed rounds and back: nothing; then it appears again only after leaving",
         {{{"eth0", Device(1, 21)}},
          {},
          {},
          {{"eth0", Device(1, 21)}},
          {},
          {},
          {},
          {{"eth0", Device(1, 21)}}},
         {"appeared eth0/1;", "", "", "", "", "", "left eth0/1;", "appeared eth0/1;"}},
        {"the same MAC on two adapters is two devices",
         {{{"eth0", Device(1, 21)}, {"eth1", Device(1, 21)}}, {{"eth1", Device(1, 21)}}, {}, {}},
         {"appeared eth0/1;appeared eth1/1;", "", "", "left eth0/1;"}},
        {"a second record of a MAC in one round counts once",
         {{{"eth0", Device(1, 21)}, {"eth0", Device(1, 22)}}, {{"eth0", Device(1, 21)}}},
         {"appeared eth0/1;", ""}},
        {"a kind that has no such fields shows none",
         {{{"eth0", Device(3, 23, KIND_B4)}}, {{"eth0", Device(3, 24, KIND_B4)}}},
         {"appeared eth0/3;", "changed eth0/3 ip:10.42.0.23->10.42.0.24;"}},
    };
    // A new watch for each case, so no device tracked in one case carries into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        DeviceWatch watch;
        // Equal sizes keep c.Events[r] in range for every round.
        ASSERT_EQ(c.Rounds.size(), c.Events.size());
        for (std::size_t r = 0; r < c.Rounds.size(); ++r) {
            SCOPED_TRACE("round " + std::to_string(r + 1));
            EXPECT_EQ(c.Events[r], Summary(watch.round(c.Rounds[r])));
        }
    }
}

// Four hours of rounds every 5 s with devices coming and going: only those seen lately are kept.
TEST(DeviceWatch, KeepsOnlyTheDevicesSeenLately) {
    DeviceWatch watch;
    int appeared = 0, left = 0, changed = 0;
    // 420 groups of 50 devices, each group present for 7 rounds: 2940 rounds, which at 5 s a round
    // is 14700 s, about four hours.
    constexpr int kRounds = 7 * 420;
    const auto count = [&](const std::vector<WatchEvent>& events) {
        for (const WatchEvent& e : events) {
            appeared += e.What == WatchEvent::Appeared;
            changed += e.What == WatchEvent::Changed;
            left += e.What == WatchEvent::Left;
        }
    };
    for (int round = 0; round < kRounds; ++round) {
        std::vector<SeenDevice> seen;
        // 50 devices present at a time, each for 7 rounds, one of them moving every round.
        for (int i = 0; i < 50; ++i) {
            // The group number times 50 plus the index; for example round 7, i = 3 gives id 53.
            // Ids reach 419 * 50 + 49 = 20999, beyond one byte.
            const int id = (round / 7) * 50 + i;
            DEVICE_INFO d = Device(static_cast<std::uint8_t>(id), 1);
            // The id is spread over the last three MAC bytes so that every id has its own MAC.
            d.Mac[4] = static_cast<std::uint8_t>(id >> 8);
            d.Mac[3] = static_cast<std::uint8_t>(id >> 16);
            // The group's first device takes address byte round % 7, which runs 0 to 6 across its
            // 7 rounds, so it differs from the round before in each round but its first: 6 changes
            // per group.
            if (i == 0)
                d.IpAddress[3] = static_cast<std::uint8_t>(round % 7);
            seen.push_back({"eth0", d});
        }
        count(watch.round(seen));
        // The 50 present and, for up to three rounds, the 50 before them.
        ASSERT_LE(watch.tracked(), 100u) << "round " << round;
    }
    // Three empty rounds let the last group, seen last in round 2939, miss three rounds in a row
    // and leave, so nothing is tracked and every appearance has its departure.
    for (int round = 0; round < 3; ++round)
        count(watch.round({}));
    EXPECT_EQ(0u, watch.tracked());
    EXPECT_EQ(420 * 50, appeared);
    EXPECT_EQ(appeared, left);
    EXPECT_EQ(420 * 6, changed);  // the moving device, in every round but its first
}

// What the watch prints for an event: a line of text, or one JSON object on one line.
TEST(DeviceWatch, PrintsEachEventAsALineOrOneJsonObject) {
    DeviceWatch watch;
    DEVICE_INFO d = Device(7, 21);
    std::memcpy(d.Name, "Gate", 4);
    // Changing the address and setting the DNS flag before the second round gives one Changed
    // event with two changes.
    const auto appeared = watch.round({{"eth1", d}});
    d.IpAddress[3] = 50;
    d.Flags |= FLAG_IPV4_DNS_AUTO;
    const auto changed = watch.round({{"eth1", d}});
    ASSERT_EQ(1u, appeared.size());
    ASSERT_EQ(1u, changed.size());
    const std::string time = netvane::cli::IsoTime(std::chrono::system_clock::time_point{} +
                                                   std::chrono::seconds(1797429951));
    EXPECT_EQ("2026-12-16T14:05:51Z", time);
    EXPECT_EQ("2026-12-16T14:05:51Z appeared eth1 02:00:00:00:00:07 10.42.0.21 NV-CAM6 Gate\n",
              netvane::cli::WatchEventText(appeared.front(), time));
    EXPECT_EQ(
        "2026-12-16T14:05:51Z changed eth1 02:00:00:00:00:07 ip 10.42.0.21 -> 10.42.0.50, "
        "dns_auto no -> yes\n",
        netvane::cli::WatchEventText(changed.front(), time));
    const std::string json = netvane::cli::WatchEventJson(changed.front(), time);
    // The prefix pins the object's key order: adapter, changes, device, event, time at the top;
    // dns_auto before ip inside changes; new before old inside each change.
    EXPECT_EQ(0u, json.find("{\"adapter\":\"eth1\",\"changes\":{\"dns_auto\":{\"new\":\"yes\","
                            "\"old\":\"no\"},\"ip\":{\"new\":\"10.42.0.50\",\"old\":\"10.42.0."
                            "21\"}},\"device\":{"))
        << json;
    EXPECT_NE(std::string::npos, json.find("\"ip\":\"10.42.0.50\""));
    // These 51 characters are the device object's closing brace, the event and time keys and the
    // final newline.
    EXPECT_EQ("},\"event\":\"changed\",\"time\":\"2026-12-16T14:05:51Z\"}\n",
              json.substr(json.size() - 51));
    // The only newline is the final one, so the object is written on a single line.
    EXPECT_EQ(1u, std::count(json.begin(), json.end(), '\n'));
}
