// The window's neighbour check without a kernel: the test says what the network answers and
// when, in virtual time.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/VirtualTime.h"
#include "ui/NeighbourProbe.h"

namespace netvane::testing {

class FakeNeighbourProbe : public ui::NeighbourProbe {
public:
    explicit FakeNeighbourProbe(VirtualTime& time) : m_time(time) {}

    struct Asked {
        std::string interfaceName;
        std::uint32_t address;
    };

    bool start(const std::string& interfaceName, std::uint32_t address) override {
        return startAll(interfaceName, {address});
    }
    // Each address is answered `delayMs` after the question, by `replies` or `reply`.
    bool startAll(const std::string& interfaceName,
                  const std::vector<std::uint32_t>& addresses) override {
        for (std::uint32_t address : addresses)
            asked.push_back({interfaceName, address});
        if (!canAsk || addresses.empty())
            return false;
        const int generation = ++m_generation;
        m_outstanding = static_cast<int>(addresses.size());
        for (std::uint32_t address : addresses) {
            const auto particular = replies.find(address);
            const std::optional<NeighbourEntry> what =
                particular != replies.end() ? std::optional(particular->second) : reply;
            if (!what)
                continue;
            NeighbourEntry entry = *what;
            entry.Address = address;
            m_time.scheduleIn(delayMs, [this, generation, entry] {
                if (pending() && generation == m_generation)
                    answer(entry);
            });
        }
        return true;
    }
    void cancel() override {
        m_outstanding = 0;
        ++cancels;
    }

    // Answers (one address of) the question under way now.
    void answer(const NeighbourEntry& entry) {
        if (m_outstanding > 0)
            --m_outstanding;
        if (onAnswer)
            onAnswer(entry);
    }
    bool pending() const { return m_outstanding > 0; }

    static NeighbourEntry InUse(const std::uint8_t (&mac)[6]) {
        NeighbourEntry e;
        e.State = NeighbourState::InUse;
        std::copy(mac, mac + 6, e.Mac);
        return e;
    }
    static NeighbourEntry Free() {
        NeighbourEntry e;
        e.State = NeighbourState::Free;
        return e;
    }

    // What the network answers, `delayMs` after the question; none: the test answers itself.
    std::optional<NeighbourEntry> reply = Free();
    // What the network answers for particular addresses, instead of `reply`.
    std::map<std::uint32_t, NeighbourEntry> replies;
    std::uint64_t delayMs = 40;
    // False: the question cannot be asked (no such interface, no socket).
    bool canAsk = true;

    std::vector<Asked> asked;
    int cancels = 0;

private:
    VirtualTime& m_time;
    int m_outstanding = 0;  // addresses of the question under way not answered yet
    int m_generation = 0;
};

}  // namespace netvane::testing
