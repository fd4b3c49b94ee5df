// The window's datagram link without a kernel: what the runs send is recorded with its virtual
// time and handed to a peer; the test delivers the answers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/VirtualTime.h"
#include "ui/RunController.h"

namespace netvane::testing {

struct SentDatagram {
    std::uint64_t timeMs = 0;
    std::string interfaceName;
    std::uint32_t address = 0;  // host order; 0xFFFFFFFF the limited broadcast
    std::uint16_t port = 0;
    std::vector<std::uint8_t> bytes;
};

class MemoryLink : public ui::DatagramLink {
public:
    explicit MemoryLink(VirtualTime& time) : m_time(time) {}

    bool open(const std::string& interfaceName, std::string& error) override;
    void close() override { m_open.clear(); }
    void send(const std::uint8_t* bytes, int length, std::uint32_t address,
              std::uint16_t port) override;

    // Hands a datagram to the window now, when the link is open.
    void deliver(const std::vector<std::uint8_t>& bytes);

    bool isOpen() const { return !m_open.empty(); }
    const std::string& openInterface() const { return m_open; }
    int opens() const { return m_opens; }
    const std::vector<SentDatagram>& sent() const { return m_sent; }
    void clearSent() { m_sent.clear(); }

    // Interfaces that cannot be opened (the socket fails).
    std::vector<std::string> failing;
    std::function<void(const SentDatagram&)> peer;

private:
    VirtualTime& m_time;
    std::string m_open;
    int m_opens = 0;
    std::vector<SentDatagram> m_sent;
};

}  // namespace netvane::testing
