#include "cli/CommandSupport.h"

#include <QCommandLineParser>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cli/Diagnose.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "engine/DropReason.h"
#include "net/Host.h"

namespace netvane::cli {

namespace {

const char* const kUsage =
    "Usage: netvane-cli COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  adapters [--json]                      the adapters the window lists\n"
    "  discover [--interface IF] [--sweep A.B.C.0/24] [--json | --csv]\n"
    "                                         find the devices\n"
    "  set MAC (--dhcp | --auto | --ip A --mask M [--gateway G])\n"
    "      [--dns A [--dns B] | --dns-auto]\n"
    "      [--ipv6 ADDR/PREFIX [--ipv6-gateway G] | --ipv6-dhcp]\n"
    "      [--ipv6-dns A [--ipv6-dns B] | --ipv6-dns-auto]\n"
    "      [--interface IF] [--sweep A.B.C.0/24] [--no-verify] [--force]\n"
    "                                         configure one device\n"
    "  apply PLAN.csv [--interface IF] [--sweep A.B.C.0/24] [--dry-run] [--force] [--json]\n"
    "                                         configure the devices of a plan\n"
    "  diagnose [--interface IF]              explain an empty or partial discovery\n"
    "\n"
    "Exit status: 0 success, 1 nothing found or some devices failed, 2 bad arguments or plan\n"
    "(nothing sent), 3 refused by the device, 4 no answer, 5 damaged acknowledgement,\n"
    "6 the socket or adapter could not be used.\n"
    "'netvane-cli COMMAND --help' shows the options of a command; see netvane-cli(1).\n";

}  // namespace

// ---- adapters -------------------------------------------------------------------------------

const CommandDescription& adaptersCommand() {
    static const CommandDescription command{
        "adapters",
        "adapters [--json]",
        "Lists the adapters the window lists: interface, MAC address and "
        "IPv4 address.",
        {{"json", "Print one JSON document."}}};
    return command;
}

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
    static const CommandDescription command = [] {
        CommandDescription s{
            "discover", "discover [--interface IF] [--sweep A.B.C.0/24] [--json | --csv]",
            "One discovery run, with the window's requests and timing: broadcasts, or "
            "with --sweep\nthe 255 hosts of a /24 network. Prints a table, one JSON "
            "document or CSV.",
            commonOptions(true)};
        s.Options.append(
            {{"json", "Print one JSON document."}, {"csv", "Print CSV with a header row."}});
        return s;
    }();
    return command;
}

int cmdDiscover(const QStringList& args) {
    QCommandLineParser p;
    QStringList positional;
    if (const int rc = parseCommand(p, discoverCommand(), args, positional); rc >= 0)
        return rc;
    if (!positional.isEmpty())
        return badInput("discover: unexpected argument '" + utf8(positional.front()) + "'");
    if (p.isSet("json") && p.isSet("csv"))
        return badInput("discover: --json and --csv exclude each other");
    std::uint32_t sweep = 0;
    if (!readSweep(p, sweep))
        return kBadInput;
    AdapterRecord adapter;
    if (const int rc = chooseAdapter(p.value("interface"), adapter))
        return rc;
    Session session(progressWanted());
    if (const int rc = openSession(session, adapter))
        return rc;
    session.Discover(sweep);
    if (const int rc = sendTrouble(session, adapter))
        return rc;
    const auto devices = devicesOf(session.Table());
    const std::vector<DeviceConflicts> conflicts =
        FindConflicts(devices.data(), static_cast<int>(devices.size()), addressesOf(adapter));
    if (p.isSet("json"))
        print(DevicesJson(infoOf(adapter), devices, conflicts));
    else if (p.isSet("csv"))
        print(DevicesCsv(devices, conflicts));
    else
        print(DevicesTable(devices, conflicts));
    if (session.Drops()[static_cast<std::size_t>(DropReason::TableFull)] > 0)
        error("the list is full: only the first " + std::to_string(devices.size()) +
              " devices that answered are listed");
    if (devices.empty())
        error("no device answered on " + adapter.name + " ('netvane-cli diagnose --interface " +
              adapter.name + "' tells why)");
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

int cmdDiagnose(const QStringList& args) {
    QCommandLineParser p;
    QStringList positional;
    if (const int rc = parseCommand(p, diagnoseCommand(), args, positional); rc >= 0)
        return rc;
    if (!positional.isEmpty())
        return badInput("diagnose: unexpected argument '" + utf8(positional.front()) + "'");

    // Any interface may be diagnosed, also one that the adapter list leaves out.
    std::vector<AdapterRecord> all;
    EnumerateAdapters(all);
    AdapterRecord adapter;
    std::string name = utf8(p.value("interface"));
    if (name.empty()) {
        const auto listed = ListedAdapters();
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
    if (!link.Up)
        findings.push_back("the interface " + name + " is down ('ip link set " + name + " up')");
    else if (!link.Carrier)
        findings.push_back("the interface " + name + " has no carrier (cable or peer missing)");
    print("ipv4: " + (adapter.ipText.empty() ? std::string("none") : adapter.ipText) + "\n");
    if (adapter.ipText.empty())
        findings.push_back("the interface " + name + " has no IPv4 address, so it is not listed");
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
    if (!link.Up || adapter.ipText.empty()) {
        print("discovery: not run\n");
    } else {
        Session session(progressWanted());
        std::string why;
        if (!session.Open(name, why)) {
            print("discovery: cannot open a socket: " + why + "\n");
            findings.push_back("the socket cannot be opened on " + name + ": " + why);
        } else {
            session.Discover(0);
            devices = session.Table().m_nDeviceCount;
            int rejected = 0;
            std::string reasons;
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
            const int dropped =
                rejected - session.Drops()[static_cast<std::size_t>(DropReason::Duplicate)];
            if (dropped > 0)
                findings.push_back(std::to_string(dropped) +
                                   " datagrams arrived but were rejected: " + reasons);
            if (devices >= session.Table().Capacity())
                findings.push_back("the list was full: only the first " + std::to_string(devices) +
                                   " devices are listed");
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
        {"diagnose", {cmdDiagnose, diagnoseCommand}},
    };
    const QString command = args.value(1);
    if (command.isEmpty())
        return finishOutput(badInput("no command given"));
    if (command == "--help" || command == "-h") {
        print(kUsage);
        return finishOutput(kOk);
    }
    if (command == "help") {
        const auto it = commands.find(args.value(2));
        if (args.size() > 2 && it == commands.end())
            return finishOutput(badInput("help: unknown command '" + utf8(args.value(2)) + "'"));
        print(args.size() > 2 ? HelpText(it->second.description()) : std::string(kUsage));
        return finishOutput(kOk);
    }
    if (command == "--version") {
        print("netvane-cli " NETVANE_VERSION "\n");
        return finishOutput(kOk);
    }
    const auto it = commands.find(command);
    if (it == commands.end())
        return finishOutput(badInput("unknown command '" + utf8(command) + "'"));
    return finishOutput(it->second.run(args));
}

}  // namespace netvane::cli
