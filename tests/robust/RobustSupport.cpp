/*
 * Gives the robustness tests a byte image of the device table for exact comparison, a UDP sender
 * living in the peer network namespace, and readings of this process's memory and the calling
 * thread's CPU time.
 */
#include "tests/robust/RobustSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace netvane::testing {

// Copies every record slot, used or not, then count and selection as native ints, then the sort
// flags, so two tables match only when all these bytes match.
Bytes TableBytes(const CDeviceTable& t) {
    const auto* records = reinterpret_cast<const std::uint8_t*>(t.m_Devices);
    Bytes bytes(records, records + sizeof t.m_Devices);
    for (int v : {t.m_nDeviceCount, t.m_nSelected}) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof v);
    }
    bytes.insert(bytes.end(), t.m_bSortAscending, t.m_bSortAscending + CDeviceTable::SortColumns);
    return bytes;
}

PeerSocket::PeerSocket(PeerNetwork& net) {
    // Created inside the peer namespace; on failure m_fd stays negative and Ok() reports false.
    net.RunInPeer([this] { m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0); });
}

PeerSocket::~PeerSocket() {
    if (m_fd >= 0)
        close(m_fd);
}

bool PeerSocket::SendTo(const Bytes& bytes, const std::string& address, unsigned port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    return sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                  sizeof to) == static_cast<ssize_t>(bytes.size());
}

void PeerSocket::SendBlocking(const Bytes& bytes, const std::string& address, unsigned port) {
    // Only ENOBUFS or EAGAIN retry, each after at most 1 ms polling for writability, up to 1000
    // tries; other errors return at once.
    for (int tries = 0; tries < 1000 && !SendTo(bytes, address, port); ++tries) {
        if (errno != ENOBUFS && errno != EAGAIN)
            return;
        pollfd p{m_fd, POLLOUT, 0};
        poll(&p, 1, 1);
    }
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

double ThreadCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    // User and system times add per field: 1 s plus 500000 and 250000 µs gives 1750 ms.
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

}  // namespace netvane::testing
