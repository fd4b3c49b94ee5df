/*
 * Implements the adapters, discover and diagnose commands, and RunCommand, which picks a command
 * by the second argument and hands it the whole argument list. Each command parses its own options
 * through parseCommand with its CommandDescription and refuses stray positional arguments before
 * anything is opened. Only then does it open sessions, discover, and print through print and
 * error. Under --watch, discover installs SIGINT and SIGTERM handlers that set the file-wide flag
 * g_stop, which the watch loop and its waits read. Every command's status leaves RunCommand
 * through finishOutput, so a failed write to standard output turns success into failure.
 */
#include "cli/CommandSupport.h"

#include <QCommandLineParser>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/Diagnose.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "cli/Watch.h"
#include "engine/DeviceWatch.h"
#include "engine/DropReason.h"
#include "net/Host.h"

namespace netvane::cli {

namespace {

// Printed for --help, -h and a bare "help". The exit statuses it lists are the values of Exit in
// Commands.h (0 to 6), so the two must change together.
const char* const kUsage =
    "Usage: netvane-cli COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  adapters [--json]                      the adapters the window lists\n"
    "  discover [--interface IF] [--all-adapters] [--sweep A.B.C.0/24] [--json | --csv]\n"
    "      [--watch [--interval SECONDS]]\n"
    "                                         find the devices, or watch them come,\n"
    "                                         change and leave\n"
    "  set MAC (--dhcp | --auto | --ip A --mask M [--gateway G])\n"
    "      [--dns A [--dns B] | --dns-auto]\n"
    "      [--ipv6 ADDR/PREFIX [--ipv6-gateway G] | --ipv6-dhcp]\n"
    "      [--ipv6-dns A [--ipv6-dns B] | --ipv6-dns-auto]\n"
    "      [--interface IF] [--sweep A.B.C.0/24] [--no-verify] [--force]\n"
    "                                         configure one device\n"
    "  apply PLAN.csv [--interface IF] [--sweep A.B.C.0/24] [--dry-run] [--force] [--json]\n"
    "                                         configure the devices of a plan\n"
    "  assign FIRST [--mask M] [--gateway G] [--dns A[,B]] [--interface IF]\n"
    "      [--only-shared | --model PATTERN | MAC ...] [--plan-only] [--dry-run] [--force]\n"
    "      [--json]\n"
    "                                         give devices consecutive free addresses\n"
    "  diagnose [--interface IF]              explain an empty or partial discovery\n"
    "\n"
    "Exit status: 0 success, 1 nothing found or some devices failed, 2 bad arguments or plan\n"
    "(nothing sent), 3 refused by the device, 4 no answer, 5 damaged acknowledgement,\n"
    "6 the socket or adapter could not be used.\n"
    "'netvane-cli COMMAND --help' shows the options of a command; see netvane-cli(1).\n";

// Set only by onStopSignal and read by the watch loop; volatile sig_atomic_t makes the write from
// the handler visible to the loop. Nothing in this file sets it back to 0.
volatile std::sig_atomic_t g_stop = 0;

// Only stores the flag, since a signal handler may do no more than async-signal-safe work.
void onStopSignal(int) {
    g_stop = 1;
}

}  // namespace

// ---- adapters -------------------------------------------------------------------------------

const CommandDescription& adaptersCommand() {
    // A function-local static, built on the first call and then shared by the help text and the
    // parser.
    static const CommandDescription command{
        "adapters",
        "adapters [--json]",
        "Lists the adapters the window lists: interface, MAC address and "
        "IPv4 address.",
        {{"json", "Print one JSON document."}}};
    return command;
}

// The listing is printed even when it is empty (a table or a JSON document), and only then is the
// empty case reported, with kFailed.
int cmdAdapters(const QStringList& args) {
    QCommandLineParser p;
    QStringList positional;
    if (const int rc = parseCommand(p, adaptersCommand(), args, positional); rc >= 0)
        return rc;
    if (!positional.isEmpty())
        return badInput("adapters: unexpected argument '" + utf8(positional.front()) + "'");
    std::vector<AdapterInfo> adapters;
    for (const AdapterRecord& a : ListedAdapters())
        adapters.push_back(infoOf(a));
    print(p.isSet("json") ? AdaptersJson(adapters) : AdaptersTable(adapters));
    if (adapters.empty())
        error("no adapter is listed: no interface has both a hardware and an IPv4 address");
    return adapters.empty() ? kFailed : kOk;
}

// ---- discover -------------------------------------------------------------------------------

const CommandDescription& discoverCommand() {
    // Built once by a lambda, because the command's own options are appended after those that
    // commonOptions(true) gives.
    static const CommandDescription command = [] {
        CommandDescription s{
            "discover",
            "discover [--interface IF] [--all-adapters] [--sweep A.B.C.0/24] [--json | --csv]\n"
            "                    [--watch [--interval SECONDS]]",
            "One discovery run, with the window's requests and timing: broadcasts, or "
            "with --sweep\nthe 255 hosts of a /24 network. Prints a table, one JSON "
            "document or CSV.\nWith --watch the discovery is repeated and each device that "
            "appears, changes or\nleaves (not seen in 3 rounds in a row) is printed as it "
            "happens, one line each\n(one JSON object per line with --json), until SIGINT or "
            "SIGTERM.",
            commonOptions(true)};
        s.Options.append(
            {{"all-adapters",
              "Discover on every interface that is up with an IPv4 address, all at once; each "
              "device is tagged with its adapter."},
             {"json", "Print one JSON document (with --watch: one JSON object per event)."},
             {"csv", "Print CSV with a header row."},
             {"watch", "Repeat the discovery and print what appears, changes and leaves."},
             {"interval",
              "With --watch: begin a discovery every SECONDS (default 5, 0.1 to 86400).",
              "SECONDS"}});
        return s;
    }();
    return command;
}

namespace {

// A device that is missing from this many rounds in a row is reported as having left; with the
// default 5 s interval, that is about 15 s.
constexpr int kWatchMissedRounds = 3;

// Repeats the discovery every `interval` and prints each event, until SIGINT or SIGTERM (which
// are let through only while waiting, so that a line is always printed whole).
int watchDevices(const AdapterSessions& opened, std::uint32_t sweep,
                 std::chrono::milliseconds interval, bool json) {
    const auto& sessions = opened.Sessions;
    const auto& adapters = opened.Adapters;
    // Both signals stay blocked for the whole loop. sigprocmask returns the previous mask in
    // waitMask, and with the two signals removed from it, waitMask becomes the mask that the waits
    // run under. As a result the handler can only run inside a wait, never in the middle of a
    // print.
    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    // Installed after the signals are blocked, so a signal that comes now stays pending until the
    // first wait instead of ending the process with its default action.
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Handed to every wait of the loop: the mask to wait with, and the flag that the handler sets.
    const WaitSignals stopWith{&waitMask, &g_stop};

    const std::vector<Session*> all = opened.all();
    DeviceWatch watch(kWatchMissedRounds);
    std::vector<SeenDevice> seen;
    // The loop also ends once a write to standard output has failed, since nothing more can be
    // printed.
    while (!g_stop && !outputFailed()) {
        // Taken before the discovery, so rounds begin every `interval` from start to start. For
        // example, a 1.2 s discovery with a 5 s interval is followed by about 3.8 s of idling.
        const auto begun = std::chrono::steady_clock::now();
        // A false return ends the watch; the status is still kOk.
        if (!DiscoverTogether(all, sweep, stopWith))
            break;
        seen.clear();
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            // Its status is ignored here: the reason is only said, and the watch goes on.
            sendTrouble(*sessions[i], adapters[i]);
            const CDeviceTable& table = sessions[i]->Table();
            // Every adapter's table is gathered, each device tagged with its adapter's name, so a
            // device that answers on two adapters is seen twice.
            for (int k = 0; k < table.m_nDeviceCount; ++k)
                seen.push_back({adapters[i].name, table.At(k)});
        }
        // One timestamp per round, shared by all of that round's events.
        const std::string time = IsoTime(std::chrono::system_clock::now());
        for (const WatchEvent& e : watch.round(seen))
            print(json ? WatchEventJson(e, time) : WatchEventText(e, time));
        if (!IdleTogether(all, begun + interval, stopWith))
            break;
    }
    // kOk however the loop ended; a failed output becomes a failure later, in finishOutput.
    return kOk;
}

}  // namespace

int cmdDiscover(const QStringList& args) {
    QCommandLineParser p;
    QStringList positional;
    if (const int rc = parseCommand(p, discoverCommand(), args, positional); rc >= 0)
        return rc;
    if (!positional.isEmpty())
        return badInput("discover: unexpected argument '" + utf8(positional.front()) + "'");
    if (p.isSet("json") && p.isSet("csv"))
        return badInput("discover: --json and --csv exclude each other");
    const bool watching = p.isSet("watch");
    if (watching && p.isSet("csv"))
        return badInput("discover: --watch prints lines or JSON, not CSV");
    if (p.isSet("interval") && !watching)
        return badInput("discover: --interval goes with --watch");
    const bool everyAdapter = p.isSet("all-adapters");
    if (everyAdapter && p.isSet("interface"))
        return badInput("discover: --all-adapters and --interface exclude each other");
    if (everyAdapter && p.isSet("sweep"))
        return badInput(
            "discover: --sweep asks the hosts of one adapter's network; it does not "
            "go with --all-adapters");
    // The default interval of 5 s, used with --watch when --interval is not given.
    std::chrono::milliseconds interval(5000);
    if (p.isSet("interval")) {
        bool ok = false;
        const double seconds = p.value("interval").toDouble(&ok);
        if (!ok || !std::isfinite(seconds) || seconds < 0.1 || seconds > 86400)
            return badInput("discover: --interval takes 0.1 to 86400 seconds, not '" +
                            utf8(p.value("interval")) + "'");
        // Rounded to the nearest millisecond: 0.25 gives 250 ms, and 0.1234 gives 123 ms.
        interval = std::chrono::milliseconds(std::llround(seconds * 1000));
    }
    std::uint32_t sweep = 0;
    if (!readSweep(p, sweep))
        return kBadInput;
    AdapterSessions opened;
    // With --all-adapters, a session is opened on every interface that is up; otherwise on
    // --interface or the first listed adapter. Progress output is turned off under --watch.
    if (const int rc =
            openSessions(p.value("interface"), everyAdapter, progressWanted() && !watching, opened))
        return rc;
    const auto& sessions = opened.Sessions;
    const auto& adapters = opened.Adapters;
    if (watching)
        return watchDevices(opened, sweep, interval, p.isSet("json"));

    // An empty WaitSignals: the one-shot run is not cut short by the stop flag.
    DiscoverTogether(opened.all(), sweep, WaitSignals{});
    std::vector<DEVICE_INFO> devices;
    std::vector<std::string> adapterOf;
    std::vector<AdapterInfo> infos;
    std::vector<DeviceConflicts> conflicts;  // each adapter's devices against that adapter
    bool full = false;
    int trouble = kOk;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        // The last adapter's failing status is the one kept.
        if (const int rc = sendTrouble(*sessions[i], adapters[i]))
            trouble = rc;
        const std::vector<DEVICE_INFO> found = devicesOf(sessions[i]->Table());
        // Conflicts are found within each adapter's own devices and against that adapter's
        // addresses, then appended across adapters.
        const std::vector<DeviceConflicts> marks =
            FindConflicts(found.data(), static_cast<int>(found.size()), addressesOf(adapters[i]));
        for (const DEVICE_INFO& d : found) {
            devices.push_back(d);
            adapterOf.push_back(adapters[i].name);
        }
        conflicts.insert(conflicts.end(), marks.begin(), marks.end());
        infos.push_back(infoOf(adapters[i]));
        // Set when any session dropped answers because its device table was full.
        full = full || sessions[i]->Drops()[static_cast<std::size_t>(DropReason::TableFull)] > 0;
    }
    // With a single adapter, send trouble ends the command before anything is printed; with
    // --all-adapters, it is only said, and the other adapters' devices are still printed.
    if (!everyAdapter && trouble != kOk)
        return trouble;
    // Without --all-adapters, the adapter list is emptied, so the outputs carry no adapter per
    // device.
    if (!everyAdapter)
        adapterOf.clear();
    if (p.isSet("json"))
        print(everyAdapter ? DevicesJson(infos, devices, adapterOf, conflicts)
                           : DevicesJson(infos.front(), devices, conflicts));
    else if (p.isSet("csv"))
        print(DevicesCsv(devices, conflicts, adapterOf));
    else
        print(DevicesTable(devices, conflicts, adapterOf));
    if (full)
        error("the list is full: only the first " + std::to_string(kMaxListedDevices) +
              " devices that answered" + (everyAdapter ? " on an adapter" : "") + " are listed");
    // The message names every opened adapter, but the diagnose hint names only the first one.
    if (devices.empty()) {
        std::string names;
        for (const AdapterRecord& a : adapters)
            names += (names.empty() ? "" : ", ") + a.name;
        error("no device answered on " + names + " ('netvane-cli diagnose --interface " +
              adapters.front().name + "' tells why)");
    }
    return devices.empty() ? kFailed : kOk;
}

// ---- diagnose -------------------------------------------------------------------------------

const CommandDescription& diagnoseCommand() {
    static const CommandDescription command{
        "diagnose", "diagnose [--interface IF]",
        "Explains an empty or partial discovery: the link, the IPv4 address, reverse-path\n"
        "filtering, nftables rules that drop the replies, datagrams that arrived but were\n"
        "rejected, a full list.",
        commonOptions(false)};
    return command;
}

// Prints its report line by line to standard output and gathers findings, which are printed last.
// It succeeds only when its own discovery found at least one device.
int cmdDiagnose(const QStringList& args) {
    QCommandLineParser p;
    QStringList positional;
    if (const int rc = parseCommand(p, diagnoseCommand(), args, positional); rc >= 0)
        return rc;
    if (!positional.isEmpty())
        return badInput("diagnose: unexpected argument '" + utf8(positional.front()) + "'");

    // Any interface may be diagnosed, also one that the adapter list leaves out.
    std::vector<AdapterRecord> all;
    // Lists every interface, including those without an IPv4 address that ListedAdapters leaves
    // out, so that any of them can be named or shown.
    EnumerateAdapters(all);
    AdapterRecord adapter;
    std::string name = utf8(p.value("interface"));
    if (name.empty()) {
        const auto listed = ListedAdapters();
        // With nothing listed, it shows every interface's MAC and IPv4 address to explain why, and
        // ends with kNoAdapter.
        if (listed.empty()) {
            print(
                "no adapter is listed: no interface has both a hardware address and an IPv4 "
                "address\n");
            for (const AdapterRecord& a : all)
                print("  " + a.name + ": MAC " + MacText(a.mac) + ", IPv4 " +
                      (a.ipText.empty() ? "none" : a.ipText) + "\n");
            return kNoAdapter;
        }
        adapter = listed.front();
        name = adapter.name;
    } else {
        bool exists = false;
        // The loop does not stop at a match, so with repeated names the last record wins.
        for (const AdapterRecord& a : all) {
            if (a.name == name) {
                adapter = a;
                exists = true;
            }
        }
        if (!exists) {
            error("there is no interface " + name);
            return kNoAdapter;
        }
    }

    std::vector<std::string> findings;
    print("interface: " + name + " (MAC " + MacText(adapter.mac) + ")\n");
    const LinkState link = ReadLinkState(name);
    print(std::string("link: ") + (link.Up ? "up" : "down") +
          (link.Up ? (link.Carrier ? ", carrier" : ", no carrier") : "") + "\n");
    // A down interface is the only finding here; its carrier is checked only when it is up.
    if (!link.Up)
        findings.push_back("the interface " + name + " is down ('ip link set " + name + " up')");
    else if (!link.Carrier)
        findings.push_back("the interface " + name + " has no carrier (cable or peer missing)");
    print("ipv4: " + (adapter.ipText.empty() ? std::string("none") : adapter.ipText) + "\n");
    if (adapter.ipText.empty())
        findings.push_back("the interface " + name + " has no IPv4 address, so it is not listed");
    // A negative value means it could not be read, and is printed as "unknown". Only the strict
    // value 1 becomes a finding.
    const int rp = ReadRpFilter(name);
    print("rp_filter: " + (rp < 0 ? std::string("unknown") : std::to_string(rp)) + "\n");
    if (rp == 1)
        findings.push_back(
            "reverse-path filtering is strict (rp_filter 1): replies from devices in other "
            "subnets than " +
            name + "'s are dropped unless a route to them leads through " + name);
    const FirewallReport firewall = ReadFirewall();
    if (!firewall.Readable) {
        print("firewall: the nftables ruleset cannot be read (" + firewall.Why + ")\n");
    } else if (firewall.Drops.empty()) {
        print("firewall: no rule drops incoming datagrams\n");
    } else {
        print("firewall:\n");
        for (const std::string& d : firewall.Drops)
            print("  " + d + "\n");
        findings.push_back(
            "the firewall drops incoming datagrams and may drop the devices' replies "
            "(UDP from ports 22848 and 18768): see the rules above");
    }

    int devices = 0;
    // When the discovery is not run, devices stays 0 and the exit is kFailed.
    if (!link.Up || adapter.ipText.empty()) {
        print("discovery: not run\n");
    } else {
        Session session(progressWanted());
        std::string why;
        if (!session.Open(name, why)) {
            print("discovery: cannot open a socket: " + why + "\n");
            findings.push_back("the socket cannot be opened on " + name + ": " + why);
        } else {
            // A discovery without a sweep subnet (0).
            session.Discover(0);
            devices = session.Table().m_nDeviceCount;
            int rejected = 0;
            std::string reasons;
            // Counts every drop reason from index 1 upward; index 0 is left out, and reasons that
            // never occurred are skipped.
            for (int i = 1; i < kDropReasonCount; ++i) {
                const int n = session.Drops()[static_cast<std::size_t>(i)];
                if (n == 0)
                    continue;
                rejected += n;
                reasons += std::string(reasons.empty() ? "" : ", ") +
                           DropReasonText(static_cast<DropReason>(i)) + " " + std::to_string(n);
            }
            print("discovery: " + std::to_string(devices) + " devices, " +
                  std::to_string(session.Received()) + " datagrams received, " +
                  std::to_string(rejected) + " rejected" +
                  (reasons.empty() ? "" : " (" + reasons + ")") + "\n");
            if (session.SendFailures() > 0)
                findings.push_back("sending failed: " +
                                   std::string(std::strerror(session.LastSendError())));
            // Duplicates count among the rejected datagrams and stay in the listed reasons, but
            // they do not make a finding. For example, 5 rejected of which 3 are duplicates gives
            // "2 datagrams arrived but were rejected".
            const int dropped =
                rejected - session.Drops()[static_cast<std::size_t>(DropReason::Duplicate)];
            if (dropped > 0)
                findings.push_back(std::to_string(dropped) +
                                   " datagrams arrived but were rejected: " + reasons);
            // A table at capacity means later answers may have been turned away.
            if (devices >= session.Table().Capacity())
                findings.push_back("the list was full: only the first " + std::to_string(devices) +
                                   " devices are listed");
            // Said only when nothing else has already explained the empty result.
            if (devices == 0 && session.Received() == 0 && findings.empty())
                findings.push_back("no device answered and nothing arrived on " + name);
        }
    }
    if (findings.empty()) {
        print("findings: none\n");
    } else {
        print("findings:\n");
        for (const std::string& f : findings)
            print("  - " + f + "\n");
    }
    return devices > 0 ? kOk : kFailed;
}

// args[0] is the program name and args[1] the command. The table maps each name to the command's
// run and description functions.
int RunCommand(const QStringList& args) {
    struct Command {
        int (*run)(const QStringList&);
        const CommandDescription& (*description)();
    };
    const std::map<QString, Command> commands = {
        {"adapters", {cmdAdapters, adaptersCommand}},
        {"discover", {cmdDiscover, discoverCommand}},
        {"set", {cmdSet, setCommand}},
        {"apply", {cmdApply, applyCommand}},
        {"assign", {cmdAssign, assignCommand}},
        {"diagnose", {cmdDiagnose, diagnoseCommand}},
    };
    // QStringList::value gives an empty string when there is no such argument, so a missing
    // command and an empty argument are both "no command given".
    const QString command = args.value(1);
    if (command.isEmpty())
        return finishOutput(badInput("no command given"));
    if (command == "--help" || command == "-h") {
        print(kUsage);
        return finishOutput(kOk);
    }
    if (command == "help") {
        // With no third argument, the lookup of the empty name fails harmlessly, and the general
        // usage is printed. The iterator is dereferenced only when a third argument was found in
        // the table.
        const auto it = commands.find(args.value(2));
        if (args.size() > 2 && it == commands.end())
            return finishOutput(badInput("help: unknown command '" + utf8(args.value(2)) + "'"));
        print(args.size() > 2 ? HelpText(it->second.description()) : std::string(kUsage));
        return finishOutput(kOk);
    }
    if (command == "--version") {
        // NETVANE_VERSION must expand to a string literal, so that it joins the others at compile
        // time.
        print("netvane-cli " NETVANE_VERSION "\n");
        return finishOutput(kOk);
    }
    const auto it = commands.find(command);
    if (it == commands.end())
        return finishOutput(badInput("unknown command '" + utf8(command) + "'"));
    // The command gets the whole argument list, program name and command included, as parseCommand
    // expects.
    return finishOutput(it->second.run(args));
}

}  // namespace netvane::cli
