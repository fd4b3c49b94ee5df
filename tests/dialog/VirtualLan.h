// A virtual LAN for dialog tests: a clock the test drives, the in-memory network, simulated
// devices on it, and recorded message boxes. Runs take milliseconds of real time however long
// they wait, and their timing can be asserted exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/Host.h"
#include "platform/MessageBox.h"
#include "sim/DeviceModel.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/VirtualClock.h"
#include "tests/support/VirtualNetwork.h"

namespace netvane::testing {

constexpr std::uint32_t kToolAddress = 0x0A000001;  // 10.0.0.1, the tool's adapter
constexpr std::uint32_t kBroadcast = 0xFFFFFFFFu;

inline std::uint32_t Ip(int a, int b, int c, int d) {
    return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) |
           std::uint32_t(d);
}

class VirtualLan {
public:
    explicit VirtualLan(bool withAdapter = true) {
        clock.Install();
        net.Install();
        net.SetInterface("vnet0", kToolAddress);
        SetAdapterSource([withAdapter](std::vector<AdapterRecord>& out) {
            if (withAdapter) {
                AdapterRecord r;
                r.name = "vnet0";
                const std::uint8_t mac[6] = {0x02, 0x00, 0x5e, 0x10, 0x00, 0x01};
                std::copy(mac, mac + 6, r.mac);
                r.ipText = "10.0.0.1";
                out.push_back(r);
            }
            return AdapterEnumResult::Ok;
        });
        platform::SetMessageBoxHandler([this](const platform::MessageBoxInfo& info) {
            if ((info.type & 0x0F) == MB_YESNO) {
                questions.push_back(info.text);
                return answer;
            }
            boxes.push_back(info.text);
            return IDOK;
        });
        net.SetPeerHandler([this](const platform::testing::SentDatagram& d) { OnSent(d); });
    }

    ~VirtualLan() {
        platform::SetMessageBoxHandler(nullptr);
        SetAdapterSource(nullptr);
        net.Uninstall();
        clock.Uninstall();
    }

    // Every datagram the tool sends reaches the simulated devices; their answers come back
    // after the delays they ask for.
    void OnSent(const platform::testing::SentDatagram& d) {
        auto answers =
            devices.Handle(clock.NowMs(), d.bytes.data(), static_cast<int>(d.bytes.size()),
                           d.from.address, d.from.port, d.to.address, d.to.port);
        for (auto& a : answers) {
            const platform::testing::Endpoint to{a.broadcast ? kBroadcast : a.address, a.port};
            auto bytes = a.bytes;
            clock.ScheduleIn(a.delayMs, [this, to, bytes] {
                net.Deliver({Ip(10, 0, 0, 100), 0}, to, bytes);
            });
        }
    }

    // Sends `bytes` to the tool's socket at absolute virtual time `atMs`.
    void InjectAt(std::uint64_t atMs, std::vector<std::uint8_t> bytes) {
        clock.ScheduleAt(atMs, [this, bytes] {
            for (std::uint16_t port : net.OpenPorts())
                net.Deliver({Ip(10, 0, 0, 200), 9}, {kToolAddress, port}, bytes);
        });
    }

    platform::testing::VirtualClock clock;
    platform::testing::VirtualNetwork net;
    sim::DeviceSet devices;
    std::vector<std::string> boxes;      // OK boxes
    std::vector<std::string> questions;  // Yes/No boxes, each answered with `answer`
    // Yes by default, so that a run whose request bytes a test checks goes on; tests of the
    // questions set it.
    int answer = IDYES;
};

}  // namespace netvane::testing
