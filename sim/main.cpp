// netvane-sim: plays simulated devices of the three kinds on one network interface.
#include <cstdio>
#include <string>

#include "engine/Text.h"
#include "protocol/DeviceInfo.h"
#include "sim/DeviceModel.h"
#include "sim/DeviceSockets.h"
#include "sim/Options.h"
#include "sim/Simulator.h"
#include "sim/Text.h"

using namespace netvane::sim;
using netvane::DottedQuad;

namespace {

// The devices of the file, then the generated ones. False when the program ends here with
// `exitStatus` after a message.
bool makeDevices(Options& opt, DeviceSet& devices, int& exitStatus) {
    // Records the status and gives false, so each failure below is one return.
    auto stop = [&exitStatus](int status) {
        exitStatus = status;
        return false;
    };
    if (!opt.configFile.empty()) {
        std::string error;
        // LoadFile reports its own error text, which is escaped before printing.
        if (!devices.LoadFile(opt.configFile, error)) {
            std::fprintf(stderr, "netvane-sim: %s\n", Printable(error).c_str());
            return stop(EXIT_USAGE);
        }
    }
    // At most 3 × 4096, so the sum cannot overflow.
    const int quick = opt.b4 + opt.b6 + opt.a;
    const std::size_t fromFile = devices.Devices().size();
    // Counts the file's devices and the generated ones against DEVICES_MAX together.
    if (fromFile + static_cast<std::size_t>(quick) > static_cast<std::size_t>(DEVICES_MAX)) {
        return stop(UsageError("too many devices: " + std::to_string(fromFile) +
                               " from the file and " + std::to_string(quick) +
                               " generated, at most " + std::to_string(DEVICES_MAX) + " in all"));
    }
    // An interface address is needed only when devices are generated and --first-ip is absent.
    if (quick > 0) {
        if (!opt.haveFirst) {
            std::uint32_t own = 0;
            if (!InterfaceAddress(opt.interfaceName, own)) {
                return stop(UsageError("interface " + opt.interfaceName +
                                       " has no IPv4 address; give --first-ip"));
            }
            opt.first = own + 1;
        }
        // Room for the devices and the .0 and .255 left out on the way.
        const std::uint64_t room = static_cast<std::uint64_t>(quick) + 2 * (quick / 254 + 2);
        // Done in 64 bits so that the sum cannot wrap past 255.255.255.255.
        if (static_cast<std::uint64_t>(opt.first) + room > 0xFFFFFFFFull) {
            return stop(
                UsageError("--first-ip: not enough addresses after " + DottedQuad(opt.first)));
        }
        // Each Generate call returns the address after its last device, so the kinds take
        // consecutive ranges in the order b4, b6, a.
        std::uint32_t next = opt.first;
        // The seed keeps generated MAC addresses apart from one run of the kinds to the next.
        next = devices.Generate(netvane::KIND_B4, opt.b4, next, 1);
        next = devices.Generate(netvane::KIND_B6, opt.b6, next, 2);
        devices.Generate(netvane::KIND_A, opt.a, next, 3);
        auto& all = devices.Devices();
        // The generated devices follow the file's, so index fromFile is the first generated one
        // and back() is the last.
        const std::uint32_t firstTaken = netvane::PackIpv4(all[fromFile].Config().ip);
        const std::uint32_t lastTaken = netvane::PackIpv4(all.back().Config().ip);
        // The note is printed only when the last generated address lies outside the /24 of the
        // first.
        if ((lastTaken & 0xFFFFFF00u) != (opt.first & 0xFFFFFF00u)) {
            std::fprintf(stderr,
                         "netvane-sim: note: generated devices take %s to %s, beyond %s/24 "
                         "(the .0 and .255 of each /24 left out)\n",
                         DottedQuad(firstTaken).c_str(), DottedQuad(lastTaken).c_str(),
                         DottedQuad(opt.first & 0xFFFFFF00u).c_str());
        }
        if (opt.broadcastReplies) {
            // Only the generated devices are rebuilt with answerByBroadcast set. Devices from the
            // file keep their own setting.
            for (std::size_t k = fromFile; k < all.size(); ++k) {
                DeviceConfig c = all[k].Config();
                c.answerByBroadcast = true;
                all[k] = Device(c);
            }
        }
    }
    if (devices.Devices().empty())
        return stop(UsageError("no devices: give --config FILE or --b4/--b6/--a N"));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    int exitStatus = 0;
    // ReadOptions has already printed its help, version or error text, so only the status is
    // returned.
    if (!ReadOptions(argc, argv, opt, exitStatus))
        return exitStatus;
    // Checked here because ReadOptions leaves the interface to its caller.
    if (!InterfaceExists(opt.interfaceName))
        return UsageError("no interface '" + opt.interfaceName + "'");
    DeviceSet devices;
    if (!makeDevices(opt, devices, exitStatus))
        return exitStatus;

    // Installed before Run, so SIGINT and SIGTERM set the stop flag instead of killing the
    // process.
    StopOnSignals();
    Impairment impairment;
    impairment.lossPercent = opt.lossPercent;
    impairment.duplicatePercent = opt.duplicatePercent;
    impairment.jitterMs = opt.jitterMs;
    // The same seed replays the same sequence of loss, duplicate and jitter choices.
    impairment.random.seed(opt.seed);
    Simulator simulator(devices, opt.log, impairment);
    // Open has already printed its message. Status 1 marks a socket failure.
    if (!simulator.Open(opt.interfaceName))
        return 1;
    const std::size_t count = devices.Devices().size();
    // Printed only once both sockets are open, and flushed, so a program reading the output knows
    // when the devices listen.
    std::printf("netvane-sim: %zu %s on %s\n", count, count == 1 ? "device" : "devices",
                Printable(opt.interfaceName).c_str());
    std::fflush(stdout);
    const int rc = simulator.Run();
    if (opt.log)
        std::printf("netvane-sim: stopped\n");
    return rc;
}
