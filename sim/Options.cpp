/*
 * Reads the netvane-sim command line into an Options value, checking each value's form and range.
 * A failed check prints a message and ends the read with an exit status. Options take their value
 * after "=" or as the next argument. A later occurrence of an option overwrites an earlier one.
 * The interface is required, and is checked only after all arguments have been read.
 */
#include "sim/Options.h"

#include <cstdio>
#include <vector>

#include "engine/AddressText.h"
#include "engine/Text.h"
#include "res/VersionInfo.h"
#include "sim/Text.h"

namespace netvane::sim {

namespace {

// The most generated devices of one kind that --b4, --b6 or --a accept.
constexpr int QUICK_MAX = 4096;

// The help text printed by --help. Its ranges and limits match the checks below.
const char USAGE[] =
    "Usage: netvane-sim --interface IF [--config FILE] [--b4 N] [--b6 N] [--a N]\n"
    "                   [--first-ip A.B.C.D] [--broadcast-replies] [--log]\n"
    "                   [--loss P] [--duplicate P] [--jitter MS] [--seed N]\n"
    "\n"
    "Plays simulated network devices on the interface IF: family-B devices (kinds b4 and b6)\n"
    "on UDP port 18768, family-A devices (kind a) on UDP port 22848. Each answers discovery\n"
    "requests and configuration requests addressed to its MAC address.\n"
    "\n"
    "  --interface IF       the interface the devices sit on (required)\n"
    "  --config FILE        devices from an INI file of [device] sections (at most 16 MiB,\n"
    "                       lines of at most 64 KiB)\n"
    "  --b4 N, --b6 N, --a N\n"
    "                       N generated devices of that kind (0 to 4096 each)\n"
    "  --first-ip A.B.C.D   address of the first generated device; the others follow it,\n"
    "                       leaving out the .0 and .255 of each /24\n"
    "                       (default: the interface's IPv4 address + 1)\n"
    "  --broadcast-replies  generated devices answer by broadcast to the requester's port\n"
    "  --log                print one line per datagram taken and sent\n"
    "  --loss P             a poor network: drop each datagram taken or sent with P percent\n"
    "                       probability (0 to 100)\n"
    "  --duplicate P        take or send each datagram twice with P percent probability\n"
    "  --jitter MS          delay each datagram sent by a random 0 to MS milliseconds, so\n"
    "                       that they may overtake one another\n"
    "  --seed N             seed of the random choices above (default 1)\n"
    "  --help               show this help\n"
    "  --version            show the version\n"
    "\n"
    "At most 4096 devices in all, from the file and generated. Generated devices that do not\n"
    "fit in the /24 of the first address go on in the next /24, and a note on standard error\n"
    "says so.\n"
    "\n"
    "Prints \"netvane-sim: N devices on IF\" once the devices listen; SIGINT or SIGTERM\n"
    "ends it. Exit status 2 for a bad option or device file, 1 for a socket failure.\n";

// Reads a generated-device count from 0 to QUICK_MAX. Leading zeros are allowed, so "04096" gives
// 4096, while "4097", "-1" and "" are refused. `out` is written only on success.
bool parseCount(const std::string& v, int& out) {
    // At most five digits keeps `n` within 99999, so the sum below cannot overflow an int.
    if (v.empty() || v.size() > 5)
        return false;
    int n = 0;
    for (char ch : v) {
        if (ch < '0' || ch > '9')
            return false;
        n = n * 10 + (ch - '0');
    }
    if (n > QUICK_MAX)
        return false;
    out = n;
    return true;
}

// A decimal number from 0 to `most` (at most five digits).
bool parseNumber(const std::string& v, int most, int& out) {
    if (v.empty() || v.size() > 5)
        return false;
    int n = 0;
    for (char ch : v) {
        if (ch < '0' || ch > '9')
            return false;
        n = n * 10 + (ch - '0');
    }
    if (n > most)
        return false;
    out = n;
    return true;
}

}  // namespace

int UsageError(const std::string& message) {
    std::fprintf(stderr, "netvane-sim: %s\nTry 'netvane-sim --help'.\n",
                 Printable(message).c_str());
    return EXIT_USAGE;
}

bool ReadOptions(int argc, char** argv, Options& opt, int& exitStatus) {
    auto stop = [&exitStatus](int status) {
        exitStatus = status;
        return false;
    };
    // Skips argv[0], the program name.
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool hasValue = false;
        // Only the first "=" splits, so "--config=a=b" gives option "--config" with value "a=b".
        const std::size_t eq = arg.find('=');
        // The split applies only to arguments that begin with "--". A short option such as "-h=1"
        // is matched whole and is reported as unknown.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        // Takes the inline value if there is one, else consumes the next argument whatever it
        // looks like. "--config --log" thus sets the config file to "--log". Fails only when the
        // option is the last argument.
        auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
            return true;
        };
        // Options without values refuse an inline value, so "--log=1" is an error rather than
        // being ignored.
        auto noValue = [&]() { return !hasValue; };

        if (arg == "--help" || arg == "-h") {
            if (!noValue())
                return stop(UsageError("option " + arg + " takes no value"));
            std::fputs(USAGE, stdout);
            // Help and version end the run with status 0 before the check for --interface, so they
            // work without it.
            return stop(0);
        } else if (arg == "--version") {
            if (!noValue())
                return stop(UsageError("option " + arg + " takes no value"));
            std::printf("netvane-sim %s\n", NETVANE_VERSION_TEXT);
            return stop(0);
        } else if (arg == "--interface" || arg == "--config" || arg == "--first-ip" ||
                   arg == "--b4" || arg == "--b6" || arg == "--a") {
            if (!takeValue())
                return stop(UsageError("option " + arg + " needs a value"));
            if (arg == "--interface") {
                opt.interfaceName = value;
            } else if (arg == "--config") {
                opt.configFile = value;
            } else if (arg == "--first-ip") {
                // On failure opt.first may already be written, but the run ends here anyway.
                if (!ParseIpv4(value, opt.first)) {
                    return stop(UsageError("--first-ip: '" + value + "' is not an IPv4 address"));
                }
                opt.haveFirst = true;
                const std::uint32_t low = opt.first & 0xFF;
                if (low == 0 || low == 0xFF) {
                    return stop(UsageError("--first-ip: " + value + " is the " +
                                           (low == 0 ? "network" : "broadcast") + " address of " +
                                           DottedQuad(opt.first & 0xFFFFFF00u) + "/24"));
                }
            } else {
                // Binds straight to the counter for this option, so parseCount writes the right
                // field. A refused value leaves it unchanged.
                int& count = arg == "--b4" ? opt.b4 : arg == "--b6" ? opt.b6 : opt.a;
                if (!parseCount(value, count)) {
                    return stop(
                        UsageError(arg + ": '" + value + "' is not a count from 0 to 4096"));
                }
            }
        } else if (arg == "--loss" || arg == "--duplicate" || arg == "--jitter" ||
                   arg == "--seed") {
            if (!takeValue())
                return stop(UsageError("option " + arg + " needs a value"));
            // Upper bound for each option: jitter up to 60000 ms, seed up to 99999, loss and
            // duplicate as percentages up to 100.
            const int most = arg == "--jitter" ? 60000 : arg == "--seed" ? 99999 : 100;
            int n = 0;
            if (!parseNumber(value, most, n)) {
                return stop(UsageError(arg + ": '" + value + "' is not a number from 0 to " +
                                       std::to_string(most)));
            }
            if (arg == "--loss") {
                opt.lossPercent = n;
            } else if (arg == "--duplicate") {
                opt.duplicatePercent = n;
            } else if (arg == "--jitter") {
                opt.jitterMs = n;
            } else {
                opt.seed = static_cast<std::uint32_t>(n);
            }
        } else if (arg == "--broadcast-replies" || arg == "--log") {
            if (!noValue())
                return stop(UsageError("option " + arg + " takes no value"));
            (arg == "--log" ? opt.log : opt.broadcastReplies) = true;
        } else {
            // Quotes the argument as given, including any "=value", rather than the split name.
            return stop(UsageError("unknown option '" + args[i] + "'"));
        }
    }
    // Checked after the loop, so --interface may come anywhere on the line.
    if (opt.interfaceName.empty())
        return stop(UsageError("--interface is required"));
    return true;
}

}  // namespace netvane::sim
