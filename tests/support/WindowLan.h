// A virtual LAN for window tests: the test's clock, the in-memory link, simulated devices on
// it, one adapter (or none), and the window's messages and questions recorded and answered.
#pragma once

#include <QCoreApplication>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "net/Host.h"
#include "sim/DeviceModel.h"
#include "tests/support/MemoryLink.h"
#include "tests/support/VirtualTime.h"
#include "ui/Prompt.h"

namespace netvane::testing {

constexpr std::uint32_t kToolAddress = 0x0A000001;  // 10.0.0.1, the tool's adapter
constexpr std::uint32_t kBroadcast = 0xFFFFFFFFu;

inline std::uint32_t Ip(int a, int b, int c, int d) {
    return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) |
           std::uint32_t(d);
}

inline AdapterRecord TestAdapter(const std::string& name, std::uint8_t lastMacByte,
                                 const std::string& ip) {
    AdapterRecord r;
    r.name = name;
    const std::uint8_t mac[6] = {0x02, 0x00, 0x5e, 0x10, 0x00, lastMacByte};
    std::copy(mac, mac + 6, r.mac);
    r.ipText = ip;
    r.ipv4 = {ip + "/24"};
    return r;
}

class WindowLan {
public:
    explicit WindowLan(bool withAdapter = true) : link(time) {
        if (withAdapter)
            adapters.push_back(TestAdapter("vnet0", 0x01, "10.0.0.1"));
        SetAdapterSource([this](std::vector<AdapterRecord>& out) {
            out = adapters;
            return AdapterEnumResult::Ok;
        });
        ui::PromptHandler handler;
        handler.message = [this](const QString& text) { boxes.push_back(text.toStdString()); };
        handler.ask = [this](const QString& text) {
            questions.push_back(text.toStdString());
            return answer;
        };
        ui::setPromptHandler(handler);
        link.peer = [this](const SentDatagram& d) { onSent(d); };
    }

    ~WindowLan() {
        ui::setPromptHandler({});
        SetAdapterSource(nullptr);
    }

    // Every datagram the tool sends reaches the simulated devices; their answers come back
    // after the delays they ask for.
    void onSent(const SentDatagram& d) {
        auto answers =
            devices.Handle(time.nowMs(), d.bytes.data(), static_cast<int>(d.bytes.size()),
                           kToolAddress, 50000, d.address, d.port);
        for (auto& a : answers) {
            auto bytes = a.bytes;
            time.scheduleIn(a.delayMs, [this, bytes] { link.deliver(bytes); });
        }
    }

    // Hands `bytes` to the tool at absolute virtual time `atMs`.
    void injectAt(std::uint64_t atMs, std::vector<std::uint8_t> bytes) {
        time.scheduleAt(atMs, [this, bytes] { link.deliver(bytes); });
    }

    VirtualTime time;
    MemoryLink link;
    sim::DeviceSet devices;
    std::vector<AdapterRecord> adapters;
    std::vector<std::string> boxes;      // OK boxes
    std::vector<std::string> questions;  // Yes/No boxes, each answered with `answer`
    // Yes by default, so that a run whose request bytes a test checks goes on; tests of the
    // questions set it.
    bool answer = true;
};

}  // namespace netvane::testing
