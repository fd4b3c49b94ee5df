// A front end for the engine's runs that the test controls: a clock that moves only when a run
// waits, a transport that records every datagram with its time, and events the test schedules
// (a reply enters the table, an acknowledgement is read) that happen while a run waits.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Run.h"

namespace netvane::testing {

struct SentDatagram {
    std::uint64_t timeMs;  // since the host was made
    std::vector<std::uint8_t> bytes;
    std::uint32_t address;
    std::uint16_t port;
};

class FakeRunHost : public ITransport, public IClock, public IRunWait, public IRunSink {
public:
    // The tick starts just below its wrap-around, so every run here crosses it.
    explicit FakeRunHost(std::uint32_t firstTick = 0xFFFFFF00u) : m_firstTick(firstTick) {}

    std::uint64_t Now() const { return m_now; }
    const std::vector<SentDatagram>& Sent() const { return m_sent; }
    const std::vector<std::string>& Log() const { return m_log; }

    // Runs `fn` when a wait reaches `atMs` (time since the host was made).
    void At(std::uint64_t atMs, std::function<void()> fn) {
        m_events.emplace(std::make_pair(atMs, m_seq++), std::move(fn));
    }
    // Called with each datagram as it is sent (e.g. to schedule a device's answer).
    void OnSend(std::function<void(const SentDatagram&)> fn) { m_onSend = std::move(fn); }
    // What the intake does when it reads an acknowledgement of the device being configured.
    void Acknowledge(int result) { m_ack = result; }

    void Send(const std::uint8_t* bytes, int length, std::uint32_t address,
              std::uint16_t port) override {
        m_sent.push_back({m_now, std::vector<std::uint8_t>(bytes, bytes + length), address, port});
        if (m_onSend)
            m_onSend(m_sent.back());
    }

    std::uint32_t TickMs() override { return m_firstTick + static_cast<std::uint32_t>(m_now); }

    void Pump(std::uint32_t ms) override {
        if (ms == 0)
            return;
        RunUntil(m_now + ms, [] { return false; });
    }

    void ResetAcknowledgement() override { m_ack.reset(); }

    bool WaitForAcknowledgement(std::uint32_t ms, int& result) override {
        if (ms == 0)
            return false;
        if (!RunUntil(m_now + ms, [this] { return m_ack.has_value(); }))
            return false;
        result = *m_ack;
        return true;
    }

    void OnSweepHost(DiscoveryPass pass, int host, int hosts) override {
        Note(std::string("sweep ") + (pass == DiscoveryPass::A ? "A " : "B ") +
             std::to_string(host) + "/" + std::to_string(hosts));
    }
    void OnPassesDone() override { Note("passes done"); }
    void OnRestartBegin(int steps) override { Note("restart " + std::to_string(steps)); }
    void OnRestartStep(int step, int steps) override {
        Note("step " + std::to_string(step) + "/" + std::to_string(steps));
    }

private:
    void Note(const std::string& what) { m_log.push_back(std::to_string(m_now) + " " + what); }

    // Runs the events due up to `deadline` in order; stops early (true) once `done` holds after
    // an event, else ends at the deadline (false).
    template <class Done>
    bool RunUntil(std::uint64_t deadline, Done done) {
        if (done())
            return true;
        while (!m_events.empty() && m_events.begin()->first.first <= deadline) {
            auto it = m_events.begin();
            m_now = it->first.first;
            auto fn = std::move(it->second);
            m_events.erase(it);
            fn();
            if (done())
                return true;
        }
        m_now = deadline;
        return false;
    }

    std::uint32_t m_firstTick;
    std::uint64_t m_now = 0;
    std::uint64_t m_seq = 0;
    std::multimap<std::pair<std::uint64_t, std::uint64_t>, std::function<void()>> m_events;
    std::function<void(const SentDatagram&)> m_onSend;
    std::optional<int> m_ack;
    std::vector<SentDatagram> m_sent;
    std::vector<std::string> m_log;
};

}  // namespace netvane::testing
