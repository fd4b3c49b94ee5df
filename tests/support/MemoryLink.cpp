/*
 * Keeps the link in memory: open fails for empty or failing names, send records each datagram with
 * its virtual time for the peer, and deliver passes test bytes on only while open.
 */
#include "tests/support/MemoryLink.h"

#include <algorithm>

namespace netvane::testing {

bool MemoryLink::open(const std::string& interfaceName, std::string& error) {
    // Cleared first, so a failed open leaves the link closed rather than on the previous
    // interface.
    m_open.clear();
    if (interfaceName.empty() ||
        std::find(failing.begin(), failing.end(), interfaceName) != failing.end()) {
        error = "cannot open a socket on " + interfaceName;
        return false;
    }
    m_open = interfaceName;
    ++m_opens;
    return true;
}

void MemoryLink::send(const std::uint8_t* bytes, int length, std::uint32_t address,
                      std::uint16_t port) {
    // On a closed link, nothing is recorded and the peer is not called.
    if (m_open.empty() || length < 0)
        return;
    SentDatagram d;
    d.timeMs = m_time.nowMs();
    d.interfaceName = m_open;
    d.address = address;
    d.port = port;
    d.bytes.assign(bytes, bytes + length);
    m_sent.push_back(d);
    if (peer)
        peer(m_sent.back());
}

void MemoryLink::deliver(const std::vector<std::uint8_t>& bytes) {
    if (!m_open.empty() && onDatagram)
        onDatagram(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace netvane::testing
