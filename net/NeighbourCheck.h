// Is an address free? The kernel's neighbour table answers: one empty UDP datagram to the
// address's discard port makes the kernel resolve the address on the adapter, and a host that
// owns it shows in the neighbour entry (rtnetlink RTM_GETNEIGH) with its MAC within
// milliseconds; a free address stays unresolved. Unprivileged, no raw socket. Only meaningful
// for an address on the adapter's own subnet: elsewhere the kernel resolves a gateway.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace netvane {

enum class NeighbourState {
    Pending,  // not resolved yet
    Free,     // nobody answered (or the kernel gave the address up)
    InUse,    // a host answered with Mac
};

struct NeighbourEntry {
    std::uint32_t Address = 0;  // host order
    NeighbourState State = NeighbourState::Pending;
    std::uint8_t Mac[6] = {};
};

// The check of a few addresses at once, without an event loop of its own: the command line waits
// on Descriptor() with poll(), the window with a socket notifier and a timer.
class NeighbourCheck {
public:
    static constexpr int kWaitMs = 1000;  // the longest wait for an answer
    static constexpr int kAskMs = 100;    // how often the entries are read again meanwhile
    static constexpr std::uint16_t kDiscardPort = 9;

    NeighbourCheck() = default;
    ~NeighbourCheck();
    NeighbourCheck(const NeighbourCheck&) = delete;
    NeighbourCheck& operator=(const NeighbourCheck&) = delete;

    // Listens to the kernel's neighbour reports, sends one empty datagram to each address's
    // discard port from a socket kept to `interfaceName` (net/InterfaceSocket.h), and reads the
    // entries once. False with `error` when the interface or a socket cannot be used; nothing is
    // known then. An address the datagram could not be sent to counts as free.
    bool Start(const std::string& interfaceName, const std::vector<std::uint32_t>& addresses,
               std::string& error);
    // Readable when the kernel has reported something: call Read().
    int Descriptor() const { return m_netlink; }
    // Takes in what the kernel reported, without waiting.
    void Read();
    // Asks the kernel for the entries again (while no earlier answer is still coming), then
    // reads.
    void Ask();
    // Ends the wait: what is still pending counts as free.
    void Finish();

    bool Done() const;
    const std::vector<NeighbourEntry>& Entries() const { return m_entries; }

    // What the kernel's entry state (NUD_*) says of the address.
    static NeighbourState StateOf(unsigned nudState, bool hasMac);

private:
    void close();
    void take(const std::uint8_t* message, std::size_t length);

    int m_netlink = -1;
    unsigned m_index = 0;
    std::uint32_t m_sequence = 0;
    bool m_asking = false;  // a dump of the entries is still arriving
    std::vector<NeighbourEntry> m_entries;
};

// The whole check for the command line: Start, then waiting at most `waitMs` for the answers
// (on the kernel's reports, reading the entries again every kAskMs), then Finish. False with
// `error` when the check could not start.
bool CheckNeighbours(const std::string& interfaceName, const std::vector<std::uint32_t>& addresses,
                     std::vector<NeighbourEntry>& entries, std::string& error,
                     int waitMs = NeighbourCheck::kWaitMs);

}  // namespace netvane
