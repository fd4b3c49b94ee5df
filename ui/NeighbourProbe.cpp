#include "ui/NeighbourProbe.h"

#include <QSocketNotifier>
#include <algorithm>

namespace netvane::ui {

SystemNeighbourProbe::SystemNeighbourProbe() {
    m_timer.setSingleShot(false);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
}

SystemNeighbourProbe::~SystemNeighbourProbe() {
    cancel();
}

bool SystemNeighbourProbe::start(const std::string& interfaceName, std::uint32_t address) {
    return startAll(interfaceName, {address});
}

bool SystemNeighbourProbe::startAll(const std::string& interfaceName,
                                    const std::vector<std::uint32_t>& addresses) {
    cancel();
    if (addresses.empty())
        return false;
    auto check = std::make_unique<NeighbourCheck>();
    std::string error;
    if (!check->Start(interfaceName, addresses, error))
        return false;
    m_check = std::move(check);
    m_told.assign(addresses.size(), false);
    m_elapsed.start();
    m_notifier = std::make_unique<QSocketNotifier>(m_check->Descriptor(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        if (!m_check)
            return;
        m_check->Read();
        deliver();
    });
    // An entry the kernel knew already answers at the first turn of the event loop.
    const std::vector<NeighbourEntry>& entries = m_check->Entries();
    const bool known = std::any_of(entries.begin(), entries.end(), [](const NeighbourEntry& e) {
        return e.State != NeighbourState::Pending;
    });
    m_timer.start(known ? 0 : NeighbourCheck::kAskMs);
    return true;
}

void SystemNeighbourProbe::cancel() {
    ++m_generation;
    m_timer.stop();
    if (m_notifier) {
        // It may be the notifier whose signal is being handled: deleted once that has returned.
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();
    }
    m_check.reset();
}

void SystemNeighbourProbe::tick() {
    if (!m_check)
        return;
    m_timer.setInterval(NeighbourCheck::kAskMs);
    if (!m_check->Done()) {
        if (m_elapsed.elapsed() >= NeighbourCheck::kWaitMs)
            m_check->Finish();
        else
            m_check->Ask();
    }
    deliver();
}

// Tells each answer known now that was not told yet; the check ends with the last one. An
// answer's handler may start anew or cancel: what was under way then tells no more.
void SystemNeighbourProbe::deliver() {
    if (!m_check)
        return;
    std::vector<NeighbourEntry> answers;
    const std::vector<NeighbourEntry>& entries = m_check->Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!m_told[i] && entries[i].State != NeighbourState::Pending) {
            m_told[i] = true;
            answers.push_back(entries[i]);
        }
    }
    if (std::all_of(m_told.begin(), m_told.end(), [](bool told) { return told; }))
        cancel();
    const int generation = m_generation;
    for (const NeighbourEntry& answer : answers) {
        if (generation != m_generation || !onAnswer)
            return;
        onAnswer(answer);
    }
}

}  // namespace netvane::ui
