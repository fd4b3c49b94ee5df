#include "ui/RunIo.h"

#include "protocol/Framing.h"

namespace netvane::ui {

bool SocketLink::open(const std::string& interfaceName, std::string& error) {
    close();
    if (!m_socket.Open(interfaceName, error))
        return false;
    m_notifier = std::make_unique<QSocketNotifier>(m_socket.Descriptor(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readPending(); });
    return true;
}

void SocketLink::close() {
    if (m_notifier) {
        // It may be the notifier whose signal is being handled: deleted once that has returned.
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();
    }
    m_socket.Close();
}

void SocketLink::send(const std::uint8_t* bytes, int length, std::uint32_t address,
                      std::uint16_t port) {
    m_socket.SendTo(bytes, length, address, port);
}

// What is queued now, at most a bounded batch per wake so that a storm cannot starve the
// window; the notifier fires again for the rest.
void SocketLink::readPending() {
    constexpr int kBatch = 64;
    for (int i = 0; i < kBatch && m_socket.IsOpen(); ++i) {
        std::uint8_t buffer[RECEIVE_BUFFER_SIZE];
        const int length = m_socket.Receive(buffer, sizeof buffer, 0);
        if (length == UdpEndpoint::kTimedOut)
            return;
        if (onDatagram)
            onDatagram(buffer, length);  // -1: a failed receive, which the intake ignores
    }
}

PreciseRunTimer::PreciseRunTimer() {
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (onWake)
            onWake();
    });
}

std::uint32_t PreciseRunTimer::now() {
    return static_cast<std::uint32_t>(m_clock.elapsed());
}

void PreciseRunTimer::wakeAt(std::uint32_t deadline) {
    const std::uint32_t current = now();
    // Unsigned difference: a deadline already passed reads as a huge value.
    const std::uint32_t left = deadline - current;
    m_timer.start(left > 0x7FFFFFFFu ? 0 : static_cast<int>(left));
}

void PreciseRunTimer::cancel() {
    m_timer.stop();
}

}  // namespace netvane::ui
