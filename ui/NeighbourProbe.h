// Whether a host holds an address, asked for the window without blocking it: the kernel's
// neighbour check (net/NeighbourCheck.h) driven by the event loop, or a test's answers.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/NeighbourCheck.h"

class QSocketNotifier;

namespace netvane::ui {

class NeighbourProbe {
public:
    virtual ~NeighbourProbe() = default;
    // Starts asking whether a host on `interfaceName` holds `address` (host order). False when
    // it cannot be asked: nothing follows, and the address counts as free. Otherwise onAnswer
    // follows once, from the event loop and never from within start(), unless cancel() comes
    // first.
    virtual bool start(const std::string& interfaceName, std::uint32_t address) = 0;
    // Starts asking about several addresses at once: onAnswer follows once for each of them,
    // as its answer is known, on the same terms. False when they cannot be asked together
    // (nothing follows); a probe that asks about one address at a time takes one only.
    virtual bool startAll(const std::string& interfaceName,
                          const std::vector<std::uint32_t>& addresses) {
        return addresses.size() == 1 && start(interfaceName, addresses.front());
    }
    // Ends the questions under way: nothing more follows.
    virtual void cancel() = 0;
    std::function<void(const NeighbourEntry& answer)> onAnswer;
};

// The kernel's answer: its reports through a socket notifier, the entries read again every
// NeighbourCheck::kAskMs by a timer, and an end after NeighbourCheck::kWaitMs at the latest. A
// host that answers is told at once; the addresses nobody answered for, together at the end.
class SystemNeighbourProbe : public NeighbourProbe {
public:
    SystemNeighbourProbe();
    ~SystemNeighbourProbe() override;
    bool start(const std::string& interfaceName, std::uint32_t address) override;
    bool startAll(const std::string& interfaceName,
                  const std::vector<std::uint32_t>& addresses) override;
    void cancel() override;

private:
    void tick();
    void deliver();

    std::unique_ptr<NeighbourCheck> m_check;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    std::vector<bool> m_told;  // per entry: onAnswer has followed
    int m_generation = 0;      // a new start or a cancel ends what was under way
};

}  // namespace netvane::ui
