// set and apply: one device, or the devices of a plan.
#include "cli/CommandSupport.h"

#include <QCommandLineParser>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/Output.h"
#include "cli/Plan.h"
#include "cli/Request.h"
#include "cli/Session.h"
#include "engine/BatchConfig.h"
#include "engine/SettingsCheck.h"
#include "engine/VerificationRun.h"

namespace netvane::cli {

namespace {

// Returns nullopt when the option is absent. When its value does not parse, `problem` is assigned
// and the value is still returned, so callers must check `problem` first. Because each failure
// overwrites the last, with --ip and --mask both bad, only the --mask message remains.
std::optional<std::uint32_t> addressOption(const QCommandLineParser& p, const char* name,
                                           std::string& problem) {
    std::uint32_t a = 0;
    if (!p.isSet(name))
        return std::nullopt;
    if (!ParseIpv4(utf8(p.value(name)), a))
        problem =
            std::string("--") + name + ": '" + utf8(p.value(name)) + "' is not an IPv4 address";
    return a;
}

// What the device shows after the command, as far as it is known: its answer to the
// verification; what it was asked to take once it accepted without being verified; its present
// settings once it refused them.
std::optional<DEVICE_INFO> afterOf(const DEVICE_INFO& device, const IP_SETTINGS& settings,
                                   const JobVerdict& verdict, const VerifiedDevice* verified) {
    // The order matters. The device's own answer to the verification comes first. Next, an
    // accepted but unverified change is assumed to have taken the settings. A refusal leaves the
    // device as it was. For any other outcome (no answer, damaged, not confirmed), what the device
    // shows is unknown.
    if (verified != nullptr && verified->Answered)
        return verified->Shown;
    if (verdict.Outcome == "changed")
        return DeviceWithSettings(device, settings);
    if (verdict.Outcome == "refused")
        return device;
    return std::nullopt;
}

// A device found with nothing sent to it yet: "locked", "not-found", "unchanged", or (dry) what
// would change.
ConfigureReport unsentReport(const std::uint8_t mac[6], int line, const DEVICE_INFO* device,
                             const std::string& outcome) {
    // Before and After are the same device, so the report shows no change; with no device (not
    // found), both stay unset.
    ConfigureReport r;
    r.Mac = MacText(mac);
    r.Line = line;
    r.Outcome = outcome;
    r.Result = outcome == "not-found" ? "not found" : outcome;
    if (device != nullptr) {
        r.Before = *device;
        r.After = *device;
    }
    return r;
}

ConfigureReport dryReport(const DEVICE_INFO& device, int line, const IP_SETTINGS& settings) {
    // Carries the outcome "changed", so that a dry run counts as a success in applyRows.
    ConfigureReport r = unsentReport(device.Mac, line, &device, "changed");
    r.After = DeviceWithSettings(device, settings);
    // An empty text means the difference lies only in fields that discovery does not show.
    r.Result = SettingsChangeText(device, *r.After);
    if (r.Result.empty())  // a request that differs only where discovery does not show it
        r.Result = "would configure";
    return r;
}

ConfigureReport sentReport(const DEVICE_INFO& device, int line, const IP_SETTINGS& settings,
                           const ConfigResult& result, const VerifiedDevice* verified) {
    // The verdict gives the outcome and exit, whether the change was acknowledged, and, together
    // with afterOf, what the device shows afterwards.
    const JobVerdict verdict = verdictOf(result, verified);
    ConfigureReport r;
    r.Mac = MacText(device.Mac);
    r.Line = line;
    r.Outcome = verdict.Outcome;
    // A refusal's Result is the bare word, and its code goes in Code: the text output of applyRows
    // appends it, for example "refused (code 5)".
    r.Result = result.Outcome == ConfigOutcome::Refused ? "refused" : verdict.Text;
    r.Before = device;
    r.After = afterOf(device, settings, verdict, verified);
    r.Acknowledged = verdict.Acknowledged;
    if (result.Outcome == ConfigOutcome::Refused)
        r.Code = result.Code;
    return r;
}

}  // namespace

// ---- set ------------------------------------------------------------------------------------

QList<QCommandLineOption> setOptions() {
    // The help lists them in this order; the third field is the value's name in the help ("A",
    // "M", ...).
    return {
        {"dhcp", "IPv4 address by DHCP."},
        {"auto", "IPv4 in the device's Auto mode (for a device that offers it)."},
        {"ip", "Fixed IPv4 address.", "A"},
        {"mask", "Subnet mask (with --ip).", "M"},
        {"gateway", "Default gateway (with --ip; without it, none).", "G"},
        {"dns", "IPv4 DNS server (twice for the alternate one).", "A"},
        {"dns-auto", "IPv4 DNS servers obtained automatically (with an address by DHCP)."},
        {"ipv6", "Fixed IPv6 address with its prefix length.", "ADDR/PREFIX"},
        {"ipv6-gateway", "IPv6 default gateway (with --ipv6).", "G"},
        {"ipv6-dhcp", "IPv6 address by DHCP."},
        {"ipv6-dns", "IPv6 DNS server (twice for the alternate one).", "A"},
        {"ipv6-dns-auto",
         "IPv6 DNS servers obtained automatically (with an IPv6 address by DHCP)."},
    };
}

// `usage` stays true for every refusal up to CheckRequest, since those concern only the form of
// the options; it is false only for the value checks.
std::string readSetRequest(const QCommandLineParser& p, SettingsRequest& r, bool& usage) {
    using Choice = SettingsRequest::Choice;
    usage = true;
    const int modes =
        (p.isSet("dhcp") ? 1 : 0) + (p.isSet("auto") ? 1 : 0) + (p.isSet("ip") ? 1 : 0);
    if (modes != 1)
        return "set: give one of --dhcp, --auto or --ip A --mask M";
    std::string problem;
    if (p.isSet("dhcp")) {
        r.Ipv4Mode = SettingsForm::Ipv4::Dhcp;
    } else if (p.isSet("auto")) {
        r.Ipv4Mode = SettingsForm::Ipv4::Auto;
    } else {
        r.Ipv4Mode = SettingsForm::Ipv4::Static;
        // All three are read before any failure is returned, so `problem` ends up holding the last
        // bad value among --ip, --mask and --gateway.
        r.Address = addressOption(p, "ip", problem);
        r.Mask = addressOption(p, "mask", problem);
        r.Gateway = addressOption(p, "gateway", problem);
    }
    if (!problem.empty())
        return problem;
    // This can only be true with --dhcp or --auto, since --ip takes the other branch.
    if ((p.isSet("mask") || p.isSet("gateway")) && !p.isSet("ip"))
        return "set: --mask and --gateway go with --ip";
    if (p.isSet("dns") && p.isSet("dns-auto"))
        return "set: --dns and --dns-auto exclude each other";
    if (p.isSet("dns-auto")) {
        r.Dns = Choice::Auto;
    } else if (p.isSet("dns")) {
        // values gives one entry per occurrence of --dns; a third one is refused.
        const QStringList servers = p.values("dns");
        if (servers.size() > 2)
            return "set: at most two --dns servers";
        r.Dns = Choice::Manual;
        for (int i = 0; i < servers.size(); ++i) {
            std::uint32_t a = 0;
            if (!ParseIpv4(utf8(servers[i]), a))
                return "--dns: '" + utf8(servers[i]) + "' is not an IPv4 address";
            (i == 0 ? r.Dns1 : r.Dns2) = a;
        }
    }
    if (p.isSet("ipv6") && p.isSet("ipv6-dhcp"))
        return "set: --ipv6 and --ipv6-dhcp exclude each other";
    if (p.isSet("ipv6-gateway") && !p.isSet("ipv6"))
        return "set: --ipv6-gateway goes with --ipv6";
    if (p.isSet("ipv6-dhcp")) {
        r.Ipv6 = Choice::Auto;
    } else if (p.isSet("ipv6")) {
        r.Ipv6 = Choice::Manual;
        if (!ParseIpv6WithPrefix(utf8(p.value("ipv6")), r.Ipv6Address, r.Ipv6Prefix))
            return "--ipv6: '" + utf8(p.value("ipv6")) +
                   "' is not an IPv6 address with a prefix length (ADDR/PREFIX)";
        // Kept as text, empty without --ipv6-gateway; this function does not parse it.
        r.Ipv6Gateway = utf8(p.value("ipv6-gateway"));
    }
    if (p.isSet("ipv6-dns") && p.isSet("ipv6-dns-auto"))
        return "set: --ipv6-dns and --ipv6-dns-auto exclude each other";
    if (p.isSet("ipv6-dns-auto")) {
        r.Ipv6Dns = Choice::Auto;
    } else if (p.isSet("ipv6-dns")) {
        const QStringList servers = p.values("ipv6-dns");
        if (servers.size() > 2)
            return "set: at most two --ipv6-dns servers";
        r.Ipv6Dns = Choice::Manual;
        // With a single --ipv6-dns, value(1) is empty, and so is Ipv6Dns2.
        r.Ipv6Dns1 = utf8(servers.value(0));
        r.Ipv6Dns2 = utf8(servers.value(1));
    }
    // What no device takes (automatic DNS with a fixed address), and the window's checks of the
    // values, in its words.
    usage = false;
    return CheckRequest(r);
}

const CommandDescription& setCommand() {
    // Built once, because commonOptions, --restart-wait and the command's own flags are appended
    // after setOptions.
    static const CommandDescription command = [] {
        CommandDescription s{
            "set",
            "set MAC (--dhcp | --auto | --ip A --mask M [--gateway G])\n"
            "           [--dns A [--dns B] | --dns-auto]\n"
            "           [--ipv6 ADDR/PREFIX [--ipv6-gateway G] | --ipv6-dhcp]\n"
            "           [--ipv6-dns A [--ipv6-dns B] | --ipv6-dns-auto]\n"
            "           [--interface IF] [--sweep A.B.C.0/24] [--restart-wait SECONDS]\n"
            "           [--no-verify] [--dry-run] [--force] [--json]",
            "Finds the device by a discovery run and sends it what the window sends for the same\n"
            "choices in its settings panel; what is not given stays as the panel shows it. Then\n"
            "rediscovers every 500 ms until the device, back from its restart, shows the new\n"
            "settings; not back by the restart wait, it gets one full discovery before it is\n"
            "reported \"not confirmed\". A device that already has the settings is reported\n"
            "\"unchanged\" and nothing is sent to it.",
            setOptions()};
        s.Options.append(commonOptions(true));
        s.Options.append(restartWaitOption());
        s.Options.append(
            {{"no-verify", "Do not wait for the restart and rediscover."},
             {"dry-run", "Print \"unchanged\" or what would change; send no configuration."},
             {"json", "Print the result as JSON."},
             {"force",
              "Send settings that look like a slip (an address another device or host uses, a "
              "network or broadcast address, a broken mask, a gateway outside the subnet, this "
              "computer's own, a loopback, multicast or broadcast address)."}});
        return s;
    }();
    return command;
}

// Checks everything that needs no device first, then discovers, finds the one device by its MAC,
// checks the settings against it and its neighbours, and then sends them, verifies and reports.
// Every refusal before the send returns without sending anything.
int cmdSet(const QStringList& args) {
    QCommandLineParser p;
    QStringList positional;
    if (const int rc = parseCommand(p, setCommand(), args, positional); rc >= 0)
        return rc;
    if (positional.size() != 1)
        return badInput("set: give exactly one MAC address");
    std::uint8_t mac[6];
    if (!ParseMac(utf8(positional.front()), mac))
        return badInput("set: '" + utf8(positional.front()) + "' is not a MAC address");
    SettingsRequest request;
    bool usage = false;
    // A form problem points to the command's help through badInput; a refused value is only said.
    // Both end with kBadInput.
    if (const std::string refused = readSetRequest(p, request, usage); !refused.empty()) {
        if (usage)
            return badInput(refused);
        error(refused);
        return kBadInput;
    }
    std::uint32_t sweep = 0;
    if (!readSweep(p, sweep))
        return kBadInput;
    if (p.isSet("no-verify") && p.isSet("restart-wait"))
        return badInput("set: --no-verify and --restart-wait exclude each other");
    std::uint32_t restartWait = 0;
    if (!readRestartWait(p, restartWait))
        return kBadInput;
    // Without --interface (and --sweep) the device is looked for on every adapter and
    // configured through the one it answers on.
    AdapterSessions opened;
    // With neither --interface nor --sweep, a session is opened on every interface that is up.
    // With --sweep alone, only the first listed adapter is used.
    if (const int rc =
            openSessions(p.value("interface"), !p.isSet("interface") && !p.isSet("sweep"),
                         progressWanted(), opened))
        return rc;
    DiscoverTogether(opened.all(), sweep, WaitSignals{});
    // Send trouble ends the command only when there is a single session; with several, it is only
    // said, and the device may still have answered on another.
    for (std::size_t i = 0; i < opened.Sessions.size(); ++i) {
        if (const int rc = sendTrouble(*opened.Sessions[i], opened.Adapters[i]);
            rc != kOk && opened.Sessions.size() == 1)
            return rc;
    }
    const std::string macText = MacText(mac);
    const bool json = p.isSet("json");
    const bool dry = p.isSet("dry-run");
    std::size_t which = 0;
    // kFailed when no session found the MAC, kBadInput when more than one did. Only the not-found
    // case prints a JSON report, which uses the first adapter's description.
    if (const int rc = adapterOfMac(opened, mac, which)) {
        if (rc == kFailed && json)
            print(ConfigureJson(infoOf(opened.Adapters.front()), dry,
                                {unsentReport(mac, 0, nullptr, "not-found")}));
        return rc;
    }
    Session& session = *opened.Sessions[which];
    const AdapterRecord& adapter = opened.Adapters[which];
    const AdapterInfo where = infoOf(adapter);
    // Cannot be null: adapterOfMac found the MAC in this session's table.
    const DEVICE_INFO device = *findMac(session.Table(), mac);
    // A locked device ends the command with kRefused before any settings are built or sent.
    if (device.Locked != 0) {
        error(macText + ": the device is locked; nothing sent");
        if (json) {
            ConfigureReport locked = unsentReport(mac, 0, &device, "locked");
            locked.Adapter = adapter.name;
            print(ConfigureJson(where, dry, {locked}));
        }
        return kRefused;
    }
    IP_SETTINGS settings;
    // Combines the request with the device's present settings, so that what is not given stays as
    // the device shows it. A refusal here is a value problem, not a form one.
    if (const std::string refused = SettingsFor(device, request, settings); !refused.empty()) {
        error(macText + ": " + refused);
        return kBadInput;
    }
    ConfigureReport report;
    int exit = kOk;
    // A device that already shows the settings gets no slip check, no neighbour check and no send;
    // it is reported "unchanged" with status kOk.
    if (DeviceShowsSettings(device, settings)) {
        report = unsentReport(mac, 0, &device, "unchanged");
    } else {
        if (!p.isSet("force")) {
            std::vector<std::string> warnings = slips(device, settings, session.Table(), adapter);
            // The network is asked only about settings that nothing else holds back.
            if (warnings.empty()) {
                // A single device and settings pair gives a single entry, hence front().
                const std::string inUse = addressesInUse(adapter, {device}, {settings}).front();
                if (!inUse.empty())
                    warnings.push_back(inUse);
            }
            for (const std::string& w : warnings)
                error(macText + ": " + w);
            if (!warnings.empty()) {
                error("nothing sent; --force sends these settings anyway");
                return kBadInput;
            }
        }
        // A dry run comes after every check, so it refuses the same settings a real run would.
        if (dry) {
            report = dryReport(device, 0, settings);
        } else {
            CBatchConfig batch;
            batch.Add(device, settings);
            session.Configure(batch);
            // The only job of the batch carries the configuration's result.
            const ConfigResult result = batch.Jobs().front().Schedule.Result();
            // Verification runs only when the outcome may have changed the device, and not with
            // --no-verify.
            const bool verify = MayHaveTakenSettings(result.Outcome) && !p.isSet("no-verify");
            std::optional<VerificationSchedule> verification;
            if (verify)
                verification.emplace(verifyBatch(session, batch, sweep, restartWait));
            // nullptr when there was no verification, or when it has no entry for the device.
            const VerifiedDevice* verified = verification ? verification->find(mac) : nullptr;
            report = sentReport(device, 0, settings, result, verified);
            // This replaces sentReport's bare "refused" with the verdict's text, so a refusal
            // prints with its code; the verdict also gives the exit status.
            report.Result = verdictOf(result, verified).Text;
            exit = verdictOf(result, verified).Exit;
            // Send trouble is checked only when no verification confirmed the change. It then
            // returns kNoAdapter (or another status) before the report is printed.
            if (!verify || report.Outcome != "changed") {
                if (const int rc = sendTrouble(session, adapter))
                    return rc;
            }
        }
    }
    report.Adapter = adapter.name;
    if (json)
        print(ConfigureJson(where, dry, {report}));
    else
        print(macText + ": " + report.Result + "\n");
    // kOk for "unchanged" and for a dry run; otherwise the verdict's status.
    return exit;
}

// ---- apply ----------------------------------------------------------------------------------

const CommandDescription& applyCommand() {
    static const CommandDescription command = [] {
        CommandDescription s{
            "apply",
            "apply PLAN.csv [--interface IF] [--sweep A.B.C.0/24] [--restart-wait SECONDS]\n"
            "           [--dry-run] [--force] [--json]",
            "Configures the devices of a plan (a CSV file with the header row\n"
            "mac,mode,ip,mask,gateway,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway): every "
            "row is\nchecked first, then the devices are configured at the same time and "
            "verified by\nrediscovery as soon as they are back (see set --help). A device that "
            "already has\nthe settings of its row is reported \"unchanged\" and nothing is sent "
            "to it.",
            commonOptions(true)};
        s.Options.append(restartWaitOption());
        s.Options.append(
            {{"dry-run",
              "Check the plan against the devices found and print, per device, \"unchanged\" "
              "or what would change; send no configuration."},
             {"force", "Send settings that look like a slip (see set --help)."},
             {"json", "Print the report as JSON."}});
        return s;
    }();
    return command;
}

// Reads and checks the whole plan before any socket is opened, then discovers on the opened
// sessions and leaves the rest to applyRows.
int cmdApply(const QStringList& args) {
    QCommandLineParser p;
    QStringList positional;
    if (const int rc = parseCommand(p, applyCommand(), args, positional); rc >= 0)
        return rc;
    if (positional.size() != 1)
        return badInput("apply: give exactly one plan file");
    std::uint32_t sweep = 0;
    if (!readSweep(p, sweep))
        return kBadInput;
    std::uint32_t restartWait = 0;
    if (!readRestartWait(p, restartWait))
        return kBadInput;
    const QString path = positional.front();
    std::vector<std::string> errors;
    // The path is passed encoded for the file system, to open the file, and as UTF-8, to name it
    // in "FILE:LINE: message".
    const std::vector<PlanRow> rows =
        ReadPlanFile(QFile::encodeName(path).toStdString(), utf8(path), errors);
    if (rows.empty() && errors.empty())
        errors.push_back(utf8(path) + ":1: the plan names no device");
    if (!errors.empty()) {
        for (const std::string& e : errors)
            error(e);
        return kBadInput;
    }
    // Without --interface (and --sweep) each device is looked for on every adapter and
    // configured through the one it answers on.
    AdapterSessions opened;
    if (const int rc =
            openSessions(p.value("interface"), !p.isSet("interface") && !p.isSet("sweep"),
                         progressWanted(), opened))
        return rc;
    if (const int rc = discoverForConfiguration(opened, sweep))
        return rc;
    // AddressesAsked stays false, so applyRows makes the neighbour check.
    ApplyRun run;
    run.Source = utf8(path);
    run.Sweep = sweep;
    run.RestartWaitMs = restartWait;
    run.DryRun = p.isSet("dry-run");
    run.Force = p.isSet("force");
    run.Json = p.isSet("json");
    return applyRows(opened, rows, run);
}

// Discovers on all sessions together. Send trouble ends the command only when a single session was
// opened; with several, it is only said.
int discoverForConfiguration(AdapterSessions& opened, std::uint32_t sweep) {
    DiscoverTogether(opened.all(), sweep, WaitSignals{});
    for (std::size_t i = 0; i < opened.Sessions.size(); ++i) {
        if (const int rc = sendTrouble(*opened.Sessions[i], opened.Adapters[i]);
            rc != kOk && opened.Sessions.size() == 1)
            return rc;
    }
    return kOk;
}

// In two passes: first every row is checked against its device and every error is collected, so
// that all problems are reported together and nothing is sent when there is any. Then the batches
// are sent (or dry-run), verified, and reported per row in plan order.
int applyRows(AdapterSessions& opened, const std::vector<PlanRow>& rows, const ApplyRun& run) {
    std::vector<std::string> errors;
    const std::uint32_t sweep = run.Sweep;
    const std::uint32_t restartWait = run.RestartWaitMs;

    // Every row against its device before anything is sent.
    std::vector<ConfigureReport> reports(rows.size());
    std::vector<DEVICE_INFO> deviceOfRow(rows.size());
    std::vector<IP_SETTINGS> settingsOfRow(rows.size());
    std::vector<CBatchConfig> batches(opened.Sessions.size());
    // Per adapter, the settings of each job and its device.
    std::vector<std::vector<IP_SETTINGS>> wanted(opened.Sessions.size());
    std::vector<std::vector<DEVICE_INFO>> targets(opened.Sessions.size());
    // The row's index among its adapter's jobs, or -1 when no job was made for it. Index j of
    // wanted[a] and of targets[a] is batches[a].Jobs()[j], since all three grow together.
    std::vector<int> jobOfRow(rows.size(), -1);
    // Stays 0 for rows that were not found; the report loop below skips those rows by their
    // outcome.
    std::vector<std::size_t> adapterOfRow(rows.size(), 0);
    std::map<std::uint32_t, int> staticLines;  // fixed address -> first plan line giving it
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PlanRow& row = rows[i];
        std::vector<std::size_t> answered;
        // Rows are looked up on every session, so a device may be seen on more than one adapter.
        for (std::size_t a = 0; a < opened.Sessions.size(); ++a) {
            if (findMac(opened.Sessions[a]->Table(), row.Mac) != nullptr)
                answered.push_back(a);
        }
        // Not an error: the other rows are still sent, but this row's outcome makes the run end
        // with kFailed.
        if (answered.empty()) {
            reports[i] = unsentReport(row.Mac, row.Line, nullptr, "not-found");
            continue;
        }
        // The message names only the first two adapters that answered.
        if (answered.size() > 1) {
            errors.push_back(run.Source + ":" + std::to_string(row.Line) + ": " + MacText(row.Mac) +
                             " answered on " + opened.Adapters[answered[0]].name + " and " +
                             opened.Adapters[answered[1]].name +
                             ": the device is ambiguous (--interface chooses the adapter)");
            continue;
        }
        adapterOfRow[i] = answered.front();
        Session& session = *opened.Sessions[answered.front()];
        CBatchConfig& batch = batches[answered.front()];
        const AdapterRecord& adapter = opened.Adapters[answered.front()];
        const DEVICE_INFO* device = findMac(session.Table(), row.Mac);
        // Locked devices are reported, not refused, so they do not stop the plan; their outcome
        // makes the exit kFailed.
        if (device->Locked != 0) {
            reports[i] = unsentReport(row.Mac, row.Line, device, "locked");
            continue;
        }
        IP_SETTINGS& settings = settingsOfRow[i];
        const std::string message = SettingsFor(*device, row.Request, settings);
        const std::string where = run.Source + ":" + std::to_string(row.Line) + ": ";
        if (!message.empty()) {
            errors.push_back(where + message);
            continue;
        }
        // A device that already has what its row asks is left alone; what it has is no slip.
        const bool unchanged = DeviceShowsSettings(*device, settings);
        if (!run.Force) {
            if (!unchanged) {
                for (const std::string& w : slips(*device, settings, session.Table(), adapter))
                    errors.push_back(where + w + " (--force sends it anyway)");
            }
            // Two rows that give one address to two devices.
            if (settings.Ipv4Mode == IPV4_STATIC) {
                // emplace keeps the first line that gives the address, so every later line is
                // reported against that one.
                const auto [it, fresh] =
                    staticLines.emplace(PackIpv4(settings.IpAddress), row.Line);
                if (!fresh)
                    errors.push_back(where + "line " + std::to_string(it->second) +
                                     " gives the same IPv4 address to another device" +
                                     " (--force sends it anyway)");
            }
        }
        if (unchanged) {
            reports[i] = unsentReport(row.Mac, row.Line, device, "unchanged");
            continue;
        }
        deviceOfRow[i] = *device;
        // Taken before Add, so it is the index of the job about to be added.
        jobOfRow[i] = static_cast<int>(batch.Jobs().size());
        wanted[answered.front()].push_back(settings);
        targets[answered.front()].push_back(*device);
        batch.Add(*device, settings);
    }
    // The network is asked about the addresses of a plan that nothing else holds back, all at
    // once (unless the plan was made with its answers).
    for (std::size_t a = 0; a < opened.Sessions.size(); ++a) {
        if (!errors.empty() || run.Force || run.AddressesAsked || wanted[a].empty())
            break;
        // One entry per job of this adapter, in job order.
        const std::vector<std::string> inUse =
            addressesInUse(opened.Adapters[a], targets[a], wanted[a]);
        // Maps each job's answer back to its plan row, through the adapter and job index.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (adapterOfRow[i] == a && jobOfRow[i] >= 0 &&
                !inUse[static_cast<std::size_t>(jobOfRow[i])].empty())
                errors.push_back(run.Source + ":" + std::to_string(rows[i].Line) + ": " +
                                 inUse[static_cast<std::size_t>(jobOfRow[i])] +
                                 " (--force sends it anyway)");
        }
    }
    // Any error refuses the whole plan with kBadInput; nothing is sent, not even for the rows that
    // passed.
    if (!errors.empty()) {
        for (const std::string& e : errors)
            error(e);
        return kBadInput;
    }
    const bool dry = run.DryRun;
    if (dry) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Only rows with a job get a dry report; not-found, locked and unchanged rows keep the
            // reports they already have.
            if (jobOfRow[i] >= 0)
                reports[i] = dryReport(deviceOfRow[i], rows[i].Line, settingsOfRow[i]);
        }
    } else {
        // Every adapter's batch is sent first, so that all devices restart together; then each
        // adapter's devices are verified.
        for (std::size_t a = 0; a < batches.size(); ++a) {
            if (!batches[a].Jobs().empty())
                opened.Sessions[a]->Configure(batches[a]);
        }
        std::vector<VerificationSchedule> verifications;
        for (std::size_t a = 0; a < batches.size(); ++a) {
            // An empty batch still gets an unused schedule, so that verifications[a] stays aligned
            // with batches[a].
            verifications.push_back(
                batches[a].Jobs().empty()
                    ? VerificationSchedule(DiscoveryPlanFor(sweep), restartWait)
                    : verifyBatch(*opened.Sessions[a], batches[a], sweep, restartWait));
            if (batches[a].Jobs().empty())
                continue;
            // Send trouble on any adapter with jobs ends the command with its status before the
            // report is printed.
            if (const int rc = sendTrouble(*opened.Sessions[a], opened.Adapters[a]))
                return rc;
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (jobOfRow[i] < 0)
                continue;
            const CBatchConfig& batch = batches[adapterOfRow[i]];
            const VerificationSchedule& verification = verifications[adapterOfRow[i]];
            const BatchJob& job = batch.Jobs()[static_cast<std::size_t>(jobOfRow[i])];
            // find returns nullptr for a device without a verification entry, and sentReport then
            // falls back on the configuration's result alone.
            reports[i] = sentReport(deviceOfRow[i], rows[i].Line, settingsOfRow[i],
                                    job.Schedule.Result(), verification.find(job.Device.Mac));
        }
    }

    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows that were not found have no adapter; their adapterOfRow is only the default 0.
        if (reports[i].Outcome != "not-found")
            reports[i].Adapter = opened.Adapters[adapterOfRow[i]].name;
    }
    bool allOk = true;
    for (const ConfigureReport& r : reports)
        allOk = allOk && (r.Outcome == "changed" || r.Outcome == "unchanged");
    if (run.Json) {
        // The JSON report carries the first adapter's description, even when the rows went through
        // several adapters.
        print(ConfigureJson(infoOf(opened.Adapters.front()), dry, reports));
    } else {
        for (const ConfigureReport& r : reports) {
            std::string text = r.Result;
            // Code is set only for refusals, for example "refused (code 5)".
            if (r.Code)
                text += " (code " + std::to_string(*r.Code) + ")";
            print(r.Mac + "  " + text + "\n");
        }
    }
    return allOk ? kOk : kFailed;
}

}  // namespace netvane::cli
