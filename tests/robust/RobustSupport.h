// Robustness support: the device table as bytes, a UDP socket in the peer namespace that plays
// "anyone on the segment", and process measurements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/DeviceTable.h"
#include "tests/support/NetNs.h"

namespace netvane::testing {

using Bytes = std::vector<std::uint8_t>;

// The device table as bytes: records, count, selection and sort flags.
Bytes TableBytes(const CDeviceTable& table);

// A UDP socket opened inside the peer namespace (it stays there whatever thread uses it).
class PeerSocket {
public:
    explicit PeerSocket(PeerNetwork& net);
    ~PeerSocket();
    bool Ok() const { return m_fd >= 0; }
    // Sends to address:port (dotted text); false when the send failed.
    bool SendTo(const Bytes& bytes, const std::string& address, unsigned port);
    // Sends until the link takes it (waits while the socket buffer is full).
    void SendBlocking(const Bytes& bytes, const std::string& address, unsigned port);

private:
    int m_fd = -1;
};

// Resident set size of this process in kB (VmRSS).
long ResidentKb();
// CPU time (user + system) of the calling thread, in milliseconds.
double ThreadCpuMs();

}  // namespace netvane::testing
