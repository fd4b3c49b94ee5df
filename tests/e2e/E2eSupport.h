// End-to-end support: the devices' side of a private test network (a namespace of its own with
// netvane-sim on it), and packet capture on the tool's side.
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/support/NetNs.h"

namespace netvane::testing {

// netvane-sim running in the peer namespace of `net` with the devices of an INI text.
class SimProcess {
public:
    SimProcess(PeerNetwork& net, const std::string& iniText, const std::string& extraArgs = "");
    ~SimProcess();
    bool Started() const { return m_started; }

private:
    pid_t m_pid = -1;
    bool m_started = false;
    std::string m_configPath;
};

// tcpdump on an interface of the caller's namespace, writing a capture file.
class Capture {
public:
    explicit Capture(const std::string& interfaceName);
    ~Capture();
    // Stops the capture and counts the UDP datagrams that match a pcap filter.
    int Count(const std::string& filter);

private:
    void Stop();
    pid_t m_pid = -1;
    std::string m_path;
};

}  // namespace netvane::testing
