// The window's run link and timer: the adapter's socket watched by the event loop, and a
// precise single-shot timer on the steady clock.
#pragma once

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

#include "net/UdpEndpoint.h"
#include "ui/RunController.h"

namespace netvane::ui {

class SocketLink : public DatagramLink {
public:
    bool open(const std::string& interfaceName, std::string& error) override;
    void close() override;
    void send(const std::uint8_t* bytes, int length, std::uint32_t address,
              std::uint16_t port) override;
    // The open socket's descriptor (-1 when closed), for looking at it from outside.
    int descriptor() const { return m_socket.Descriptor(); }

private:
    void readPending();

    UdpEndpoint m_socket;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

class PreciseRunTimer : public RunTimer {
public:
    PreciseRunTimer();
    std::uint32_t now() override;
    void wakeAt(std::uint32_t deadline) override;
    void cancel() override;

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
};

}  // namespace netvane::ui
