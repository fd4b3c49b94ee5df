// What a front end gives the engine's runs: a way to send, a clock, a way to wait while received
// datagrams keep reaching the intake, and a sink for progress. The window implements them over
// its socket and message pump; a front end without widgets over its own event loop.
#pragma once

#include <cstdint>

namespace netvane {

// IPv4 addresses are host-order 32-bit values here: the first dotted field in the most
// significant byte.
constexpr std::uint32_t BROADCAST_ADDRESS = 0xFFFFFFFFu;

class ITransport {
public:
    virtual ~ITransport() = default;
    // Sends one datagram; whether it left is not examined (a lost send shows as no answer).
    virtual void Send(const std::uint8_t* bytes, int length, std::uint32_t address,
                      std::uint16_t port) = 0;
};

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds as a 32-bit count that wraps around; take differences as unsigned values.
    virtual std::uint32_t TickMs() = 0;
};

// While a run waits, the front end keeps taking in datagrams: every one it receives goes to the
// intake (IntakeDatagram), which adds records to the table and reads acknowledgements.
class IRunWait {
public:
    virtual ~IRunWait() = default;
    // Takes in datagrams until `ms` milliseconds have passed; returns at once for 0.
    virtual void Pump(std::uint32_t ms) = 0;
    // Forgets an acknowledgement taken in before; called right before each configuration send.
    virtual void ResetAcknowledgement() = 0;
    // Takes in datagrams until an acknowledgement from the device being configured has been
    // read (true; `result` is its result byte, or -1 for a damaged one) or `ms` milliseconds
    // have passed (false). Returns false at once for 0.
    virtual bool WaitForAcknowledgement(std::uint32_t ms, int& result) = 0;
    // True when the user has asked for a new discovery: the closing wait then ends early.
    virtual bool NewDiscoveryRequested() { return false; }
};

enum class DiscoveryPass { A, B };

// Progress of the runs. Every call may be ignored.
class IRunSink {
public:
    virtual ~IRunSink() = default;
    // Sweep mode: host `host` (1..hosts) of the /24 is about to be asked in `pass`.
    virtual void OnSweepHost(DiscoveryPass, int /*host*/, int /*hosts*/) {}
    // Both discovery passes have been sent; the closing wait follows.
    virtual void OnPassesDone() {}
    // Restart wait after an accepted configuration: `steps` steps start at 0.
    virtual void OnRestartBegin(int /*steps*/) {}
    // Step `step` (0..steps-1) of the restart wait has passed.
    virtual void OnRestartStep(int /*step*/, int /*steps*/) {}
};

}  // namespace netvane
