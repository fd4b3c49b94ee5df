// Robustness support: the dialog with a count of the datagrams it has taken, a UDP socket in
// the peer namespace that plays "anyone on the segment", and process measurements.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "app/NetvaneDlg.h"
#include "tests/support/NetNs.h"

namespace netvane::testing {

using Bytes = std::vector<std::uint8_t>;

// The main dialog, counting every datagram its socket hands to the intake.
class CountingDlg : public CNetvaneDlg {
public:
    void ProcessDatagram(const std::uint8_t* buffer, int length, const std::string& address,
                         unsigned port) override {
        ++m_nTaken;
        CNetvaneDlg::ProcessDatagram(buffer, length, address, port);
    }
    // Port of the tool's socket.
    unsigned SocketPort();
    // Pumps messages until `count` datagrams have been taken in all, or `limitMs` have passed;
    // true when they have.
    bool PumpUntilTaken(long count, int limitMs = 5000);

    long m_nTaken = 0;
};

// The device table as bytes: records, count, selection and sort flags.
Bytes TableBytes(CNetvaneDlg& dlg);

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
