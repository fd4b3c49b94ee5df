#include "cli/Commands.h"

#include <unistd.h>

#include <QCommandLineParser>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cli/Diagnose.h"
#include "cli/Output.h"
#include "cli/Plan.h"
#include "cli/Request.h"
#include "cli/Session.h"
#include "engine/BatchConfig.h"
#include "engine/SettingsCheck.h"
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
    "      [--interface IF] [--sweep A.B.C.0/24] [--no-verify]\n"
    "                                         configure one device\n"
    "  apply PLAN.csv [--interface IF] [--sweep A.B.C.0/24] [--dry-run] [--json]\n"
    "                                         configure the devices of a plan\n"
    "  diagnose [--interface IF]              explain an empty or partial discovery\n"
    "\n"
    "Exit status: 0 success, 1 nothing found or some devices failed, 2 bad arguments or plan\n"
    "(nothing sent), 3 refused by the device, 4 no answer, 5 damaged acknowledgement,\n"
    "6 the socket or adapter could not be used.\n"
    "See netvane-cli(1).\n";

void error(const std::string& message) {
    std::fprintf(stderr, "netvane-cli: %s\n", message.c_str());
}

int badInput(const std::string& message) {
    error(message);
    std::fprintf(stderr, "Try 'netvane-cli --help'.\n");
    return kBadInput;
}

void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

bool progressWanted() {
    return isatty(STDERR_FILENO) == 1;
}

std::string s(const QString& q) {
    return q.toStdString();
}

// Parses the options of one command; false (with the message shown) on any unknown option or
// missing value. `positional` receives the arguments after the command.
bool parse(QCommandLineParser& parser, const QStringList& args, const QString& command,
           QStringList& positional) {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    QStringList rest = args;
    rest.removeAt(1);  // the command
    if (!parser.parse(rest)) {
        badInput(command.toStdString() + ": " + s(parser.errorText()));
        return false;
    }
    positional = parser.positionalArguments();
    return true;
}

// A.B.C.0/24
bool parseSweep(const QString& text, std::uint32_t& base) {
    if (!text.endsWith("/24"))
        return false;
    std::uint32_t a = 0;
    if (!ParseIpv4(s(text.chopped(3)), a) || (a & 0xFF) != 0 || a == 0)
        return false;
    base = a;
    return true;
}

AdapterInfo infoOf(const AdapterRecord& a) {
    return AdapterInfo{a.name, MacText(a.mac), a.ipText};
}

// The adapter named by --interface, or the first listed one; kNoAdapter with a message when
// there is none to use.
int chooseAdapter(const QString& requested, AdapterRecord& out) {
    const std::vector<AdapterRecord> listed = ListedAdapters();
    if (requested.isEmpty()) {
        if (listed.empty()) {
            error("no network adapter found (an interface with a hardware and an IPv4 address)");
            return kNoAdapter;
        }
        out = listed.front();
        return kOk;
    }
    for (const AdapterRecord& a : listed) {
        if (a.name == s(requested)) {
            out = a;
            return kOk;
        }
    }
    error(s(requested) +
          " is not a usable adapter (see 'netvane-cli adapters'; "
          "'netvane-cli diagnose --interface " +
          s(requested) + "' tells why)");
    return kNoAdapter;
}

int openSession(Session& session, const AdapterRecord& adapter) {
    std::string why;
    if (!session.Open(adapter.name, why)) {
        error("cannot open a socket on " + adapter.name + ": " + why);
        return kNoAdapter;
    }
    return kOk;
}

std::vector<DEVICE_INFO> devicesOf(const CDeviceTable& table) {
    return std::vector<DEVICE_INFO>(table.m_Devices, table.m_Devices + table.m_nDeviceCount);
}

const DEVICE_INFO* findMac(const CDeviceTable& table, const std::uint8_t mac[6]) {
    for (int i = 0; i < table.m_nDeviceCount; ++i) {
        if (std::memcmp(table.m_Devices[i].Mac, mac, 6) == 0)
            return &table.m_Devices[i];
    }
    return nullptr;
}

void addCommonOptions(QCommandLineParser& p, bool sweep) {
    p.addOption({"interface", "The adapter's interface.", "IF"});
    if (sweep)
        p.addOption({"sweep", "Sweep the 255 hosts of a /24 network.", "A.B.C.0/24"});
}

bool readSweep(const QCommandLineParser& p, std::uint32_t& base) {
    base = 0;
    if (!p.isSet("sweep"))
        return true;
    if (!parseSweep(p.value("sweep"), base)) {
        badInput("--sweep: '" + s(p.value("sweep")) + "' is not a network A.B.C.0/24");
        return false;
    }
    return true;
}

// ---- adapters -------------------------------------------------------------------------------

int cmdAdapters(const QStringList& args) {
    QCommandLineParser p;
    p.addOption({"json", "Print JSON."});
    QStringList positional;
    if (!parse(p, args, "adapters", positional))
        return kBadInput;
    if (!positional.isEmpty())
        return badInput("adapters: unexpected argument '" + s(positional.front()) + "'");
    std::vector<AdapterInfo> adapters;
    for (const AdapterRecord& a : ListedAdapters())
        adapters.push_back(infoOf(a));
    print(p.isSet("json") ? AdaptersJson(adapters) : AdaptersTable(adapters));
    return adapters.empty() ? kFailed : kOk;
}

// ---- discover -------------------------------------------------------------------------------

int cmdDiscover(const QStringList& args) {
    QCommandLineParser p;
    addCommonOptions(p, true);
    p.addOption({"json", "Print one JSON document."});
    p.addOption({"csv", "Print CSV with a header row."});
    QStringList positional;
    if (!parse(p, args, "discover", positional))
        return kBadInput;
    if (!positional.isEmpty())
        return badInput("discover: unexpected argument '" + s(positional.front()) + "'");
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
    const auto devices = devicesOf(session.Table());
    if (p.isSet("json"))
        print(DevicesJson(infoOf(adapter), devices));
    else if (p.isSet("csv"))
        print(DevicesCsv(devices));
    else
        print(DevicesTable(devices));
    if (session.SendFailures() > 0)
        error("sending failed: " + std::string(std::strerror(session.LastSendError())));
    return devices.empty() ? kFailed : kOk;
}

// ---- set ------------------------------------------------------------------------------------

// Reads the settings options of `set` into a request; false with the message shown.
bool readRequest(const QCommandLineParser& p, SettingsRequest& r) {
    using Choice = SettingsRequest::Choice;
    const int modes =
        (p.isSet("dhcp") ? 1 : 0) + (p.isSet("auto") ? 1 : 0) + (p.isSet("ip") ? 1 : 0);
    if (modes != 1) {
        badInput("set: give one of --dhcp, --auto or --ip A --mask M");
        return false;
    }
    auto address = [&](const char* name, std::optional<std::uint32_t>& out) {
        if (!p.isSet(name))
            return true;
        std::uint32_t a = 0;
        if (!ParseIpv4(s(p.value(name)), a)) {
            badInput(std::string("--") + name + ": '" + s(p.value(name)) +
                     "' is not an IPv4 address");
            return false;
        }
        out = a;
        return true;
    };
    if (p.isSet("dhcp")) {
        r.Ipv4Mode = SettingsForm::Ipv4::Dhcp;
    } else if (p.isSet("auto")) {
        r.Ipv4Mode = SettingsForm::Ipv4::Auto;
    } else {
        r.Ipv4Mode = SettingsForm::Ipv4::Static;
        if (!address("ip", r.Address) || !address("mask", r.Mask) || !address("gateway", r.Gateway))
            return false;
    }
    if ((p.isSet("mask") || p.isSet("gateway")) && !p.isSet("ip")) {
        badInput("set: --mask and --gateway go with --ip");
        return false;
    }
    if (p.isSet("dns") && p.isSet("dns-auto")) {
        badInput("set: --dns and --dns-auto exclude each other");
        return false;
    }
    if (p.isSet("dns-auto")) {
        r.Dns = Choice::Auto;
    } else if (p.isSet("dns")) {
        const QStringList servers = p.values("dns");
        if (servers.size() > 2) {
            badInput("set: at most two --dns servers");
            return false;
        }
        r.Dns = Choice::Manual;
        for (int i = 0; i < servers.size(); ++i) {
            std::uint32_t a = 0;
            if (!ParseIpv4(s(servers[i]), a)) {
                badInput("--dns: '" + s(servers[i]) + "' is not an IPv4 address");
                return false;
            }
            (i == 0 ? r.Dns1 : r.Dns2) = a;
        }
    }
    if (p.isSet("ipv6") && p.isSet("ipv6-dhcp")) {
        badInput("set: --ipv6 and --ipv6-dhcp exclude each other");
        return false;
    }
    if (p.isSet("ipv6-gateway") && !p.isSet("ipv6")) {
        badInput("set: --ipv6-gateway goes with --ipv6");
        return false;
    }
    if (p.isSet("ipv6-dhcp")) {
        r.Ipv6 = Choice::Auto;
    } else if (p.isSet("ipv6")) {
        r.Ipv6 = Choice::Manual;
        if (!ParseIpv6WithPrefix(s(p.value("ipv6")), r.Ipv6Address, r.Ipv6Prefix)) {
            badInput("--ipv6: '" + s(p.value("ipv6")) +
                     "' is not an IPv6 address with a prefix length (ADDR/PREFIX)");
            return false;
        }
        r.Ipv6Gateway = s(p.value("ipv6-gateway"));
    }
    if (p.isSet("ipv6-dns") && p.isSet("ipv6-dns-auto")) {
        badInput("set: --ipv6-dns and --ipv6-dns-auto exclude each other");
        return false;
    }
    if (p.isSet("ipv6-dns-auto")) {
        r.Ipv6Dns = Choice::Auto;
    } else if (p.isSet("ipv6-dns")) {
        const QStringList servers = p.values("ipv6-dns");
        if (servers.size() > 2) {
            badInput("set: at most two --ipv6-dns servers");
            return false;
        }
        r.Ipv6Dns = Choice::Manual;
        r.Ipv6Dns1 = s(servers.value(0));
        r.Ipv6Dns2 = s(servers.value(1));
    }
    // The checks of the configuration itself, with their own messages.
    const std::string message = CheckRequest(r);
    if (!message.empty()) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return false;
    }
    return true;
}

int exitFor(ConfigOutcome outcome) {
    switch (outcome) {
        case ConfigOutcome::Accepted:
            return kOk;
        case ConfigOutcome::Refused:
            return kRefused;
        case ConfigOutcome::NoAnswer:
            return kNoAnswer;
        case ConfigOutcome::Damaged:
            return kDamaged;
        case ConfigOutcome::Pending:
            break;
    }
    return kFailed;
}

std::string outcomeText(const ConfigResult& r) {
    if (r.Outcome == ConfigOutcome::Refused)
        return "refused (code " + std::to_string(r.Code) + ")";
    return ConfigOutcomeText(r.Outcome);
}

int cmdSet(const QStringList& args) {
    QCommandLineParser p;
    addCommonOptions(p, true);
    p.addOptions({
        {"dhcp", "IPv4 address by DHCP."},
        {"auto", "IPv4 in the device's automatic mode."},
        {"ip", "Fixed IPv4 address.", "A"},
        {"mask", "Subnet mask.", "M"},
        {"gateway", "Default gateway.", "G"},
        {"dns", "IPv4 DNS server (twice for the alternate one).", "A"},
        {"dns-auto", "IPv4 DNS servers obtained automatically."},
        {"ipv6", "Fixed IPv6 address with its prefix length.", "ADDR/PREFIX"},
        {"ipv6-gateway", "IPv6 default gateway.", "G"},
        {"ipv6-dhcp", "IPv6 address by DHCP."},
        {"ipv6-dns", "IPv6 DNS server (twice for the alternate one).", "A"},
        {"ipv6-dns-auto", "IPv6 DNS servers obtained automatically."},
        {"no-verify", "Do not wait for the restart and rediscover."},
    });
    QStringList positional;
    if (!parse(p, args, "set", positional))
        return kBadInput;
    if (positional.size() != 1)
        return badInput("set: give exactly one MAC address");
    std::uint8_t mac[6];
    if (!ParseMac(s(positional.front()), mac))
        return badInput("set: '" + s(positional.front()) + "' is not a MAC address");
    SettingsRequest request;
    if (!readRequest(p, request))
        return kBadInput;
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
    const DEVICE_INFO* found = findMac(session.Table(), mac);
    const std::string macText = MacText(mac);
    if (found == nullptr) {
        error("no device " + macText + " answered on " + adapter.name);
        return kFailed;
    }
    const DEVICE_INFO device = *found;
    if (device.Locked != 0) {
        error(macText + ": the device is locked; nothing sent");
        return kRefused;
    }
    const std::string mismatch = KindMismatch(device, request);
    if (!mismatch.empty()) {
        error(macText + ": " + mismatch + "; nothing sent");
        return kBadInput;
    }
    IP_SETTINGS settings;
    const std::string message =
        CheckSettings(device, FormWithRequest(FormForDevice(device), request), settings);
    if (!message.empty()) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return kBadInput;
    }

    CBatchConfig batch;
    batch.Add(device, settings);
    session.Configure(batch);
    const ConfigResult result = batch.Jobs().front().Schedule.Result();
    if (result.Outcome != ConfigOutcome::Accepted) {
        print(macText + ": " + outcomeText(result) + "\n");
        return exitFor(result.Outcome);
    }
    if (p.isSet("no-verify")) {
        print(macText + ": ok\n");
        return kOk;
    }
    session.RestartWait();
    session.Discover(sweep);
    const DEVICE_INFO* after = findMac(session.Table(), mac);
    if (after == nullptr || !DeviceShowsSettings(*after, settings)) {
        print(macText + ": not verified\n");
        return kFailed;
    }
    print(macText + ": ok\n");
    return kOk;
}

// ---- apply ----------------------------------------------------------------------------------

struct PlanResult {
    const PlanRow* Row;
    std::string Result;  // "ok", "refused", ...
    int Code = -1;
};

int cmdApply(const QStringList& args) {
    QCommandLineParser p;
    addCommonOptions(p, true);
    p.addOption({"dry-run", "Check the plan against the devices found; send no configuration."});
    p.addOption({"json", "Print the report as JSON."});
    QStringList positional;
    if (!parse(p, args, "apply", positional))
        return kBadInput;
    if (positional.size() != 1)
        return badInput("apply: give exactly one plan file");
    std::uint32_t sweep = 0;
    if (!readSweep(p, sweep))
        return kBadInput;
    const QString path = positional.front();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return badInput("apply: cannot read " + s(path) + ": " + s(file.errorString()));
    std::vector<std::string> errors;
    const std::vector<PlanRow> rows = ReadPlan(file.readAll().toStdString(), s(path), errors);
    if (rows.empty() && errors.empty())
        errors.push_back(s(path) + ":1: the plan names no device");
    if (!errors.empty()) {
        for (const std::string& e : errors)
            std::fprintf(stderr, "%s\n", e.c_str());
        return kBadInput;
    }
    AdapterRecord adapter;
    if (const int rc = chooseAdapter(p.value("interface"), adapter))
        return rc;

    Session session(progressWanted());
    if (const int rc = openSession(session, adapter))
        return rc;
    session.Discover(sweep);

    // Every row against its device before anything is sent.
    std::vector<PlanResult> results;
    CBatchConfig batch;
    std::vector<IP_SETTINGS> wanted;
    std::vector<int> jobOfRow(rows.size(), -1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PlanRow& row = rows[i];
        results.push_back({&row, "", -1});
        const DEVICE_INFO* device = findMac(session.Table(), row.Mac);
        if (device == nullptr) {
            results.back().Result = "not found";
            continue;
        }
        if (device->Locked != 0) {
            results.back().Result = "locked";
            continue;
        }
        std::string message = KindMismatch(*device, row.Request);
        IP_SETTINGS settings;
        if (message.empty())
            message = CheckSettings(*device, FormWithRequest(FormForDevice(*device), row.Request),
                                    settings);
        if (!message.empty()) {
            errors.push_back(s(path) + ":" + std::to_string(row.Line) + ": " + message);
            continue;
        }
        jobOfRow[i] = static_cast<int>(wanted.size());
        wanted.push_back(settings);
        batch.Add(*device, settings);
    }
    if (!errors.empty()) {
        for (const std::string& e : errors)
            std::fprintf(stderr, "%s\n", e.c_str());
        return kBadInput;
    }
    if (p.isSet("dry-run")) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (jobOfRow[i] >= 0)
                results[i].Result = "would configure";
        }
    } else if (!batch.Jobs().empty()) {
        session.Configure(batch);
        bool anyAccepted = false;
        for (const BatchJob& job : batch.Jobs())
            anyAccepted = anyAccepted || job.Schedule.Result().Outcome == ConfigOutcome::Accepted;
        if (anyAccepted) {
            session.RestartWait();
            session.Discover(sweep);
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (jobOfRow[i] < 0)
                continue;
            const ConfigResult result =
                batch.Jobs()[static_cast<std::size_t>(jobOfRow[i])].Schedule.Result();
            results[i].Code = result.Code;
            if (result.Outcome != ConfigOutcome::Accepted) {
                results[i].Result = ConfigOutcomeText(result.Outcome);
                continue;
            }
            const DEVICE_INFO* after = findMac(session.Table(), rows[i].Mac);
            results[i].Result =
                after != nullptr &&
                        DeviceShowsSettings(*after, wanted[static_cast<std::size_t>(jobOfRow[i])])
                    ? "ok"
                    : "not verified";
        }
    }

    bool allOk = true;
    for (const PlanResult& r : results)
        allOk = allOk && (r.Result == "ok" || r.Result == "would configure");
    if (p.isSet("json")) {
        QJsonArray list;
        for (const PlanResult& r : results) {
            QJsonObject o;
            o["mac"] = QString::fromStdString(MacText(r.Row->Mac));
            o["line"] = r.Row->Line;
            o["result"] = QString::fromStdString(r.Result);
            if (r.Result == "refused")
                o["code"] = r.Code;
            list.append(o);
        }
        QJsonObject doc;
        doc["adapter"] = QJsonObject{{"interface", QString::fromStdString(adapter.name)},
                                     {"mac", QString::fromStdString(MacText(adapter.mac))},
                                     {"ipv4", QString::fromStdString(adapter.ipText)}};
        doc["devices"] = list;
        print(QJsonDocument(doc).toJson(QJsonDocument::Indented).toStdString());
    } else {
        for (const PlanResult& r : results) {
            std::string text = r.Result;
            if (r.Result == "refused")
                text += " (code " + std::to_string(r.Code) + ")";
            print(MacText(r.Row->Mac) + "  " + text + "\n");
        }
    }
    return allOk ? kOk : kFailed;
}

// ---- diagnose -------------------------------------------------------------------------------

int cmdDiagnose(const QStringList& args) {
    QCommandLineParser p;
    addCommonOptions(p, false);
    QStringList positional;
    if (!parse(p, args, "diagnose", positional))
        return kBadInput;
    if (!positional.isEmpty())
        return badInput("diagnose: unexpected argument '" + s(positional.front()) + "'");

    // Any interface may be diagnosed, also one that the adapter list leaves out.
    std::vector<AdapterRecord> all;
    EnumerateAdapters(all);
    AdapterRecord adapter;
    std::string name = s(p.value("interface"));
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
            if (devices >= MAX_DEVICES)
                findings.push_back("the list was full: only the first " +
                                   std::to_string(MAX_DEVICES) + " devices are listed");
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

}  // namespace

int RunCommand(const QStringList& args) {
    const QString command = args.value(1);
    if (command.isEmpty())
        return badInput("no command given");
    if (command == "--help" || command == "-h" || command == "help") {
        print(kUsage);
        return kOk;
    }
    if (command == "--version") {
        print("netvane-cli " NETVANE_VERSION "\n");
        return kOk;
    }
    if (args.contains("--help") || args.contains("-h")) {
        print(kUsage);
        return kOk;
    }
    const std::map<QString, int (*)(const QStringList&)> commands = {
        {"adapters", cmdAdapters}, {"discover", cmdDiscover}, {"set", cmdSet},
        {"apply", cmdApply},       {"diagnose", cmdDiagnose},
    };
    const auto it = commands.find(command);
    if (it == commands.end())
        return badInput("unknown command '" + s(command) + "'");
    return it->second(args);
}

}  // namespace netvane::cli
