// The simulator's run: datagrams in, the devices' answers out at their time, until a stop signal.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>

#include "sim/DeviceModel.h"

namespace netvane::sim {

// What a poor network does to the datagrams: loss, duplication and varying delay.
struct Impairment {
    int lossPercent = 0;
    int duplicatePercent = 0;
    int jitterMs = 0;
    std::mt19937 random{1};

    bool chance(int percent) { return percent > 0 && static_cast<int>(random() % 100) < percent; }
    std::uint32_t jitter() {
        return jitterMs > 0 ? random() % static_cast<std::uint32_t>(jitterMs + 1) : 0;
    }
};

// SIGINT and SIGTERM end Simulator::Run; SIGPIPE is ignored.
void StopOnSignals();

class Simulator {
public:
    Simulator(DeviceSet& devices, bool log, const Impairment& impairment);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Opens the family-A and family-B ports on the interface; false after a message.
    bool Open(const std::string& interfaceName);
    // Serves the devices until a stop signal: 0, or 1 when waiting failed.
    int Run();

private:
    // A device's datagram waiting for its time, with the socket that sends it.
    struct Pending {
        int fd;
        std::uint16_t localPort;
        Outgoing out;
    };

    void receive(int fd, std::uint16_t localPort);
    void queue(std::uint64_t now, int fd, std::uint16_t localPort, Outgoing o);
    void sendDue();
    void send(const Pending& p);
    void logLine(const char* direction, const char* preposition, std::uint32_t peer,
                 std::uint16_t peerPort, const std::uint8_t* data, int length,
                 const std::string& details);

    DeviceSet& m_devices;
    bool m_log;
    std::uint64_t m_start;
    int m_fdA = -1;
    int m_fdB = -1;
    std::multimap<std::uint64_t, Pending> m_queue;  // due time -> datagram, in order
    std::set<std::uint32_t> m_foreign;              // device addresses this host does not hold
    Impairment m_impairment;
};

}  // namespace netvane::sim
