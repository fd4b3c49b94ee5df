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
#include "engine/DeviceText.h"
#include "engine/SettingsCheck.h"
#include "engine/SettingsWarnings.h"
#include "engine/StatusText.h"
#include "engine/SweepSubnet.h"
#include "net/Host.h"
namespace netvane::cli {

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

std::string utf8(const QString& q) {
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
        badInput(command.toStdString() + ": " + utf8(parser.errorText()));
        return false;
    }
    positional = parser.positionalArguments();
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
        if (a.name == utf8(requested)) {
            out = a;
            return kOk;
        }
    }
    error(utf8(requested) +
          " is not a usable adapter (see 'netvane-cli adapters'; "
          "'netvane-cli diagnose --interface " +
          utf8(requested) + "' tells why)");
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
    std::vector<DEVICE_INFO> devices;
    devices.reserve(static_cast<std::size_t>(table.m_nDeviceCount));
    for (int i = 0; i < table.m_nDeviceCount; ++i)
        devices.push_back(table.At(i));
    return devices;
}

const DEVICE_INFO* findMac(const CDeviceTable& table, const std::uint8_t mac[6]) {
    for (int i = 0; i < table.m_nDeviceCount; ++i) {
        if (std::memcmp(table.At(i).Mac, mac, 6) == 0)
            return &table.At(i);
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
    // The window's own reading of the subnet, with its refusals.
    const std::string refused = ReadSweepSubnet(utf8(p.value("sweep")), base);
    if (!refused.empty()) {
        badInput("--sweep " + utf8(p.value("sweep")) + ": " + refused);
        return false;
    }
    return true;
}

// Settings that pass every check but are almost certainly a slip (an address another device
// uses, a network or broadcast address, a broken mask, a gateway outside the subnet): the window
// asks about each; a script gets them as errors unless it says --force.
std::vector<std::string> slips(const DEVICE_INFO& device, const IP_SETTINGS& settings,
                               const CDeviceTable& table) {
    return SettingsSlips(device, settings, std::to_string(unsigned{settings.Ipv6PrefixLength}),
                         ListedDevices(table));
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

}  // namespace netvane::cli
