// set and apply: one device, or the devices of a plan.
#include "cli/CommandSupport.h"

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
#include "engine/SettingsWarnings.h"
#include "engine/StatusText.h"
#include "net/Host.h"
#include "engine/DeviceText.h"
namespace netvane::cli {

namespace {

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
        if (!ParseIpv4(utf8(p.value(name)), a)) {
            badInput(std::string("--") + name + ": '" + utf8(p.value(name)) +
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
            if (!ParseIpv4(utf8(servers[i]), a)) {
                badInput("--dns: '" + utf8(servers[i]) + "' is not an IPv4 address");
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
        if (!ParseIpv6WithPrefix(utf8(p.value("ipv6")), r.Ipv6Address, r.Ipv6Prefix)) {
            badInput("--ipv6: '" + utf8(p.value("ipv6")) +
                     "' is not an IPv6 address with a prefix length (ADDR/PREFIX)");
            return false;
        }
        r.Ipv6Gateway = utf8(p.value("ipv6-gateway"));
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
        r.Ipv6Dns1 = utf8(servers.value(0));
        r.Ipv6Dns2 = utf8(servers.value(1));
    }
    // The checks of the configuration itself, with their own messages.
    const std::string message = CheckRequest(r);
    if (!message.empty()) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return false;
    }
    return true;
}

}  // namespace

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
        {"force",
         "Send settings that look like a slip (an address in use, a network or "
         "broadcast address, a broken mask, a gateway outside the subnet)."},
    });
    QStringList positional;
    if (!parse(p, args, "set", positional))
        return kBadInput;
    if (positional.size() != 1)
        return badInput("set: give exactly one MAC address");
    std::uint8_t mac[6];
    if (!ParseMac(utf8(positional.front()), mac))
        return badInput("set: '" + utf8(positional.front()) + "' is not a MAC address");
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
    if (!p.isSet("force")) {
        const std::vector<std::string> warnings = slips(device, settings, session.Table());
        for (const std::string& w : warnings)
            std::fprintf(stderr, "%s: %s\n", macText.c_str(), w.c_str());
        if (!warnings.empty()) {
            error("nothing sent; --force sends these settings anyway");
            return kBadInput;
        }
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
    p.addOption({"force", "Send settings that look like a slip (see set --force)."});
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
        return badInput("apply: cannot read " + utf8(path) + ": " + utf8(file.errorString()));
    std::vector<std::string> errors;
    const std::vector<PlanRow> rows = ReadPlan(file.readAll().toStdString(), utf8(path), errors);
    if (rows.empty() && errors.empty())
        errors.push_back(utf8(path) + ":1: the plan names no device");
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
    std::map<std::uint32_t, int> staticLines;  // fixed address -> first plan line giving it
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
        const std::string where = utf8(path) + ":" + std::to_string(row.Line) + ": ";
        if (!message.empty()) {
            errors.push_back(where + message);
            continue;
        }
        if (!p.isSet("force")) {
            for (const std::string& w : slips(*device, settings, session.Table()))
                errors.push_back(where + w + " (--force sends it anyway)");
            // Two rows that give one address to two devices.
            if (settings.Ipv4Mode == IPV4_STATIC) {
                const auto [it, fresh] =
                    staticLines.emplace(PackIpv4(settings.IpAddress), row.Line);
                if (!fresh)
                    errors.push_back(where + "line " + std::to_string(it->second) +
                                     " gives the same IPv4 address to another device" +
                                     " (--force sends it anyway)");
            }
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

}  // namespace netvane::cli
