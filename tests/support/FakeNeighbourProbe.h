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
        asked.push_back({interfaceName, address});
        if (!canAsk)
            return false;
        const int generation = ++m_generation;
        m_pending = true;
        const auto particular = replies.find(address);
        const std::optional<NeighbourEntry> what =
            particular != replies.end() ? std::optional(particular->second) : reply;
        if (what) {
            NeighbourEntry entry = *what;
            entry.Address = address;
            m_time.scheduleIn(delayMs, [this, generation, entry] {
                if (m_pending && generation == m_generation)
                    answer(entry);
            });
        }
        return true;
    }
    void cancel() override {
        m_pending = false;
        ++cancels;
    }

    // Answers the question under way now.
    void answer(const NeighbourEntry& entry) {
        m_pending = false;
        if (onAnswer)
            onAnswer(entry);
    }
    bool pending() const { return m_pending; }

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
    bool m_pending = false;
    int m_generation = 0;
};

}  // namespace netvane::testing
