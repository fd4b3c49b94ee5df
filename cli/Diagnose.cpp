/*
 * Gathers host-side facts for explaining empty results: link flags through an ioctl on a
 * short-lived socket, the effective rp_filter value from proc files, and the drop or reject points
 * in the nftables ruleset. ReadFirewall runs nft and passes its JSON output to ReadFirewallJson.
 * ReadFirewallJson first maps every chain to its hook and only then checks rules against that map,
 * so chains are indexed before any rule is judged. Interface names pass InterfaceNameProblem
 * before they reach an ioctl or a path. Failures come back as an all-false state, -1, or a report
 * with Why set.
 */
#include "cli/Diagnose.h"

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

#include "engine/InterfaceName.h"
#include "engine/TerminalText.h"

namespace netvane::cli {

namespace {

bool readLine(const std::string& path, std::string& out) {
    std::ifstream f(path);
    // Returns false when the file cannot be opened or has no line; only the first line is kept,
    // without its newline.
    return static_cast<bool>(std::getline(f, out));
}

bool readInt(const std::string& path, int& out) {
    std::string s;
    if (!readLine(path, s))
        return false;
    try {
        // Base 0 lets stoi accept decimal, 0x-prefixed hex or octal with a leading 0, and it stops
        // at the first non-digit, so "2 x" gives 2; any exception (no digits, out of range)
        // becomes a false return.
        out = std::stoi(s, nullptr, 0);
    } catch (...) {
        return false;
    }
    return true;
}

// Turns one rule's expression list into short text: "udp sport 18768 drop".
std::string describe(const QJsonArray& expr) {
    QStringList parts;
    for (const auto& e : expr) {
        const QJsonObject o = e.toObject();
        if (o.contains("match")) {
            const QJsonObject m = o["match"].toObject();
            const QJsonObject left = m["left"].toObject();
            const QJsonObject payload = left["payload"].toObject();
            // With no payload, the first key of left names the field, e.g. {"meta":{...}} gives
            // "meta"; with a payload it is protocol plus field, e.g. "udp sport".
            QString field = payload.isEmpty() ? left.keys().value(0)
                                              : payload["protocol"].toString() + " " +
                                                    payload["field"].toString();
            const QJsonValue right = m["right"];
            // Numbers and strings print as they are; anything else, such as a set, is serialized
            // compactly inside a one-element array and the outer brackets are cut off, leaving the
            // value's own JSON text.
            QString value =
                right.isDouble() ? QString::number(right.toInt())
                : right.isString()
                    ? right.toString()
                    : QString::fromUtf8(
                          QJsonDocument(QJsonArray{right}).toJson(QJsonDocument::Compact))
                          .mid(1)
                          .chopped(1);
            parts << (field + " " + value).trimmed();
        } else if (!o.isEmpty()) {
            // Statements other than matches, such as verdicts or counters, are named by their
            // single key, e.g. "drop".
            parts << o.keys().value(0);
        }
    }
    return parts.join(' ').toStdString();
}

}  // namespace

LinkState ReadLinkState(const std::string& interfaceName) {
    LinkState s;
    // An invalid name yields the all-false state, the same as an interface that does not exist.
    if (!InterfaceNameProblem(interfaceName).empty())
        return s;
    // An ioctl, not /sys: sysfs shows the namespace that mounted it, not necessarily ours.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return s;
    ifreq request{};
    // The name's terminator comes from the value-initialised request, not from the copy.
    std::memcpy(request.ifr_name, interfaceName.c_str(), interfaceName.size());
    // A failing ioctl, e.g. for a missing device, leaves Exists false.
    if (::ioctl(fd, SIOCGIFFLAGS, &request) == 0) {
        s.Exists = true;
        s.Up = (request.ifr_flags & IFF_UP) != 0;
        // Carrier is set only when the link is also up, so a down link never shows a carrier.
        s.Carrier = s.Up && (request.ifr_flags & IFF_RUNNING) != 0;
    }
    ::close(fd);
    return s;
}

int ReadRpFilter(const std::string& interfaceName, const std::string& procRoot) {
    // The name goes into a path: "../" must not lead out of conf/.
    if (!InterfaceNameProblem(interfaceName).empty())
        return -1;
    const std::string base = procRoot + "/sys/net/ipv4/conf/";
    int all = 0;
    int own = 0;
    // Both files must be readable; if either is missing, e.g. for an interface absent from this
    // proc tree, the result is -1.
    if (!readInt(base + "all/rp_filter", all) || !readInt(base + interfaceName + "/rp_filter", own))
        return -1;
    // all=0 with own=2 gives 2; all=1 with own=0 gives 1.
    return std::max(all, own);
}

FirewallReport ReadFirewallJson(const std::string& json) {
    FirewallReport report;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    // Valid JSON whose top level is not an object is also treated as unreadable.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        report.Why = "the ruleset is not readable JSON";
        return report;
    }
    report.Readable = true;
    // Chains by family/table/name: which hook they sit on.
    std::map<std::string, std::string> hooks;
    // A missing "nftables" key gives an empty array, so the report is readable with no drops.
    const QJsonArray items = doc.object()["nftables"].toArray();
    auto key = [](const QJsonObject& o) {
        return (o["family"].toString() + " " + o["table"].toString() + " " + o["name"].toString())
            .toStdString();
    };
    for (const auto& v : items) {
        const QJsonObject chain = v.toObject()["chain"].toObject();
        if (chain.isEmpty())
            continue;
        const QString hook = chain["hook"].toString();
        // Chains without a hook are stored with an empty hook, so rules in them are skipped later
        // and jumps into them are not followed.
        hooks[key(chain)] = hook.toStdString();
        if ((hook == "input" || hook == "prerouting") && chain["policy"].toString() == "drop")
            report.Drops.push_back(TerminalText("chain " + key(chain) + " (hook " +
                                                hook.toStdString() + "): policy drop"));
    }
    for (const auto& v : items) {
        const QJsonObject rule = v.toObject()["rule"].toObject();
        if (rule.isEmpty())
            continue;
        // Rules name their chain under "chain" while chains use "name", so the key is rebuilt in
        // the chain's form to find its hook.
        QJsonObject chainKey{
            {"family", rule["family"]}, {"table", rule["table"]}, {"name", rule["chain"]}};
        const auto hook = hooks.find(key(chainKey));
        // Rules whose chain was never listed or sits on another hook, such as output or forward,
        // are ignored.
        if (hook == hooks.end() || (hook->second != "input" && hook->second != "prerouting"))
            continue;
        bool drops = false;
        for (const auto& e : rule["expr"].toArray()) {
            const QJsonObject o = e.toObject();
            // Any drop or reject statement in the list counts, whatever matches come before it.
            drops = drops || o.contains("drop") || o.contains("reject");
        }
        if (drops)
            report.Drops.push_back(TerminalText("chain " + key(chainKey) + " (hook " +
                                                hook->second +
                                                "): " + describe(rule["expr"].toArray())));
    }
    return report;
}

FirewallReport ReadFirewall() {
    QProcess nft;
    nft.start("nft", {"-j", "list", "ruleset"});
    FirewallReport report;
    // Any failure to start within 5 seconds is reported as nft not being installed.
    if (!nft.waitForStarted(5000)) {
        report.Why = "nft is not installed";
        return report;
    }
    nft.waitForFinished(10000);
    if (nft.exitStatus() != QProcess::NormalExit || nft.exitCode() != 0) {
        const QString err = QString::fromLocal8Bit(nft.readAllStandardError()).trimmed();
        // Only the first line of stderr is kept, e.g. a permission message.
        report.Why = err.isEmpty() ? "nft failed" : err.section('\n', 0, 0).toStdString();
        return report;
    }
    return ReadFirewallJson(nft.readAllStandardOutput().toStdString());
}

}  // namespace netvane::cli
