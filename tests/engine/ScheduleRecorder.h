// A transport and progress sink for walking a schedule by hand on a plain integer clock: the test
// sets `now` before each advance(), and every datagram and report is kept with that tick, in the
// order it happened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Run.h"

namespace netvane::testing {

struct RecordedSend {
    std::uint32_t tick;
    std::vector<std::uint8_t> bytes;
    std::uint32_t address;
    std::uint16_t port;
};

class ScheduleRecorder : public ITransport, public IRunSink {
public:
    std::uint32_t now = 0;  // the tick of the advance() under way

    const std::vector<RecordedSend>& Sent() const { return m_sent; }
    // "<ms after origin> <what>", sends included, in order.
    const std::vector<std::string>& Log() const { return m_log; }
    // Ticks in the log are written relative to `origin`.
    void SetOrigin(std::uint32_t origin) { m_origin = origin; }

    void Send(const std::uint8_t* bytes, int length, std::uint32_t address,
              std::uint16_t port) override {
        m_sent.push_back({now, std::vector<std::uint8_t>(bytes, bytes + length), address, port});
        Note("send " + std::to_string(address) + ":" + std::to_string(port));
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
    void Note(const std::string& what) {
        m_log.push_back(std::to_string(now - m_origin) + " " + what);
    }

    std::uint32_t m_origin = 0;
    std::vector<RecordedSend> m_sent;
    std::vector<std::string> m_log;
};

}  // namespace netvane::testing
