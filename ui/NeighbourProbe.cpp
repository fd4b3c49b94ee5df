#include "ui/NeighbourProbe.h"

#include <QSocketNotifier>

namespace netvane::ui {

SystemNeighbourProbe::SystemNeighbourProbe() {
    m_timer.setSingleShot(false);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
}

SystemNeighbourProbe::~SystemNeighbourProbe() {
    cancel();
}

bool SystemNeighbourProbe::start(const std::string& interfaceName, std::uint32_t address) {
    cancel();
    auto check = std::make_unique<NeighbourCheck>();
    std::string error;
    if (!check->Start(interfaceName, {address}, error))
        return false;
    m_check = std::move(check);
    m_elapsed.start();
    m_notifier = std::make_unique<QSocketNotifier>(m_check->Descriptor(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        if (!m_check)
            return;
        m_check->Read();
        if (m_check->Done())
            deliver();
    });
    // An entry the kernel knew already answers at the first turn of the event loop.
    m_timer.start(m_check->Done() ? 0 : NeighbourCheck::kAskMs);
    return true;
}

void SystemNeighbourProbe::cancel() {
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
    if (m_check->Done())
        deliver();
}

void SystemNeighbourProbe::deliver() {
    const NeighbourEntry answer = m_check->Entries().front();
    cancel();
    if (onAnswer)
        onAnswer(answer);
}

}  // namespace netvane::ui
