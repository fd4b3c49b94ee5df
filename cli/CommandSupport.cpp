/*
 * Shared plumbing for the command-line commands. It writes messages to standard error and text to
 * standard output, keeping a sticky record of the first failed write so that finishOutput can turn
 * it into an exit status. It reads options, renders the help text, picks adapters, opens sessions
 * and maps configuration outcomes to verdicts and exit codes. It also asks the network whether new
 * addresses are held by other hosts. parseCommand sets the command name that badInput's help
 * pointer uses, so it must run first for that pointer to name the command. guardStandardStreams is
 * meant to run before any output, and finishOutput after all of it.
 */
#include "cli/CommandSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/Diagnose.h"
#include "engine/DeviceText.h"
#include "engine/InterfaceName.h"
#include "engine/SettingsWarnings.h"
#include "engine/StatusText.h"
#include "engine/SweepSubnet.h"
#include "engine/TerminalText.h"
#include "net/NeighbourCheck.h"

namespace netvane::cli {

namespace {

// Empty until parseCommand runs; while it is empty, badInput points at the general help instead.
QString g_command;  // the command being run, for the pointer to its help

// Set when standard output was closed at start, so print treats every write as failed (EBADF)
// instead of writing to /dev/null.
bool g_stdoutClosed = false;
// Sticky: after the first failed write, print writes nothing more, and g_outputError keeps the
// errno of that first failure for finishOutput.
bool g_outputFailed = false;
int g_outputError = 0;

}  // namespace

void error(const std::string& message) {
    std::fprintf(stderr, "netvane-cli: %s\n", message.c_str());
}

// Returns kBadInput so that callers can write `return badInput(...)`.
int badInput(const std::string& message) {
    error(message);
    error(g_command.isEmpty() ? std::string("see 'netvane-cli --help'")
                              : "see 'netvane-cli " + utf8(g_command) + " --help'");
    return kBadInput;
}

void print(const std::string& text) {
    // Empty text is skipped entirely, so printing nothing never counts as a failure, even with
    // standard output closed.
    if (g_outputFailed || text.empty())
        return;
    if (g_stdoutClosed) {
        g_outputFailed = true;
        g_outputError = EBADF;
        return;
    }
    // errno is cleared so that a stale value is not blamed. The flush after each write surfaces
    // the error at once, and EIO stands in when the library set no errno.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        g_outputFailed = true;
        g_outputError = errno != 0 ? errno : EIO;
    }
}

bool outputFailed() {
    return g_outputFailed;
}

// For descriptors 0 to 2, fcntl fails with EBADF only when the descriptor is closed. Such a slot
// gets /dev/null, so later-opened files and sockets cannot take that number and receive the
// program's output. open returns the lowest free descriptor, usually the closed one itself, which
// then stays open; otherwise dup2 moves it there.
void guardStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
        g_stdoutClosed = g_stdoutClosed || fd == STDOUT_FILENO;
    }
}

// A failed write turns a successful status into kFailed but keeps an earlier failure status, so
// the first reason for failing wins.
int finishOutput(int status) {
    if (g_outputFailed) {
        error(std::string("cannot write to standard output: ") + std::strerror(g_outputError));
        return status == kOk ? kFailed : status;
    }
    return status;
}

// Progress output is only wanted when standard error is a terminal, so redirected logs stay free
// of it.
bool progressWanted() {
    return isatty(STDERR_FILENO) == 1;
}

std::string utf8(const QString& q) {
    return q.toStdString();
}

// Names get "-" when they are one letter long and "--" otherwise, joined by ", " after a leading
// space. For example, {"h","help"} gives "  -h, --help", 12 columns. Its first word is then padded
// with 12 spaces to start at column 24. A name line already past column 24 continues after one
// space. A word that would end past column 79 starts a new line indented 24 spaces, so lines stay
// within 79 columns unless a single word is longer.
std::string HelpText(const CommandDescription& command) {
    constexpr std::size_t kIndent = 24, kWidth = 79;
    std::string text =
        "Usage: netvane-cli " + command.Synopsis + "\n\n" + command.Summary + "\n\nOptions:\n";
    QList<QCommandLineOption> options = command.Options;
    options.append({{"h", "help"}, "This help."});
    for (const QCommandLineOption& o : options) {
        std::string line = " ";
        for (const QString& name : o.names())
            line += std::string(line.size() > 1 ? ", " : " ") + (name.size() == 1 ? "-" : "--") +
                    utf8(name);
        if (!o.valueName().isEmpty())
            line += " " + utf8(o.valueName());
        // The description from column kIndent on, its words wrapped before kWidth.
        std::size_t column = line.size();
        for (const QString& word : o.description().split(' ')) {
            const std::string w = utf8(word);
            if (column + 1 + w.size() > kWidth || column < kIndent) {
                if (column + 1 > kIndent) {
                    text += line + "\n";
                    line.clear();
                    column = 0;
                }
                line += std::string(kIndent - column, ' ') + w;
            } else {
                line += " " + w;
            }
            column = line.size();
        }
        text += line + "\n";
    }
    return text;
}

// args[0] is the program and args[1] the command, which is removed so that the parser sees the
// program followed by the options. -h or --help anywhere prints the help and returns kOk, even
// where it would be an option's value. A return of -1 means parsing succeeded and the command goes
// on; any other value is the status to exit with.
int parseCommand(QCommandLineParser& parser, const CommandDescription& command,
                 const QStringList& args, QStringList& positional) {
    g_command = command.Name;
    QStringList rest = args;
    rest.removeAt(1);  // the command
    if (rest.contains("--help") || rest.contains("-h")) {
        print(HelpText(command));
        return kOk;
    }
    // This lets "-interface eth0" be read as "--interface eth0".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(command.Options);
    if (!parser.parse(rest))
        return badInput(utf8(command.Name) + ": " + utf8(parser.errorText()));
    positional = parser.positionalArguments();
    return -1;
}

AdapterInfo infoOf(const AdapterRecord& a) {
    return AdapterInfo{a.name, MacText(a.mac), a.ipText};
}

// With no name, the first listed adapter is used. A name is first checked by InterfaceNameProblem,
// and the refusal shows it through TerminalText. After that, only an exact match with a listed
// adapter's name is accepted.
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
    if (const std::string problem = InterfaceNameProblem(utf8(requested)); !problem.empty()) {
        error("--interface '" + TerminalText(utf8(requested)) + "': " + problem);
        return kBadInput;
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

// An adapter counts as up when it has a nonzero MAC, IPv4 text and a link that reads as up. A
// failed enumeration gives an empty list, which openSessions reports as no interface being up.
std::vector<AdapterRecord> upAdapters() {
    std::vector<AdapterRecord> all, up;
    if (EnumerateAdapters(all) != AdapterEnumResult::Ok)
        return up;
    for (const AdapterRecord& a : all) {
        const bool hardware = a.mac[0] | a.mac[1] | a.mac[2] | a.mac[3] | a.mac[4] | a.mac[5];
        if (hardware && !a.ipText.empty() && ReadLinkState(a.name).Up)
            up.push_back(a);
    }
    return up;
}

int openSession(Session& session, const AdapterRecord& adapter) {
    const LinkState link = ReadLinkState(adapter.name);
    // The link checks apply only when the link state could be read; otherwise opening the socket
    // is still tried.
    if (link.Exists && !link.Up) {
        error("the link of " + adapter.name + " is down; nothing sent ('ip link set " +
              adapter.name + " up' brings it up)");
        return kNoAdapter;
    }
    if (link.Exists && !link.Carrier) {
        error(adapter.name + " has no carrier (its cable or peer is missing); nothing sent");
        return kNoAdapter;
    }
    std::string why;
    if (!session.Open(adapter.name, why)) {
        error("cannot open a socket on " + adapter.name + ": " + why);
        return kNoAdapter;
    }
    return kOk;
}

std::vector<Session*> AdapterSessions::all() const {
    std::vector<Session*> list;
    for (const auto& s : Sessions)
        list.push_back(s.get());
    return list;
}

// Sessions and Adapters are pushed together, so index i of each describes the same adapter;
// adapterOfMac relies on this. Progress is shown only when exactly one adapter is chosen. An
// adapter that fails to open is skipped, and kOk is returned if at least one opened; otherwise the
// status of the last failure is returned.
int openSessions(const QString& requested, bool everyUp, bool progress, AdapterSessions& out) {
    std::vector<AdapterRecord> chosen;
    if (everyUp) {
        chosen = upAdapters();
        if (chosen.empty()) {
            error("no interface is up with a hardware and an IPv4 address");
            return kNoAdapter;
        }
    } else {
        AdapterRecord adapter;
        if (const int rc = chooseAdapter(requested, adapter))
            return rc;
        chosen.push_back(adapter);
    }
    int failure = kOk;
    for (const AdapterRecord& a : chosen) {
        auto session = std::make_unique<Session>(progress && chosen.size() == 1);
        if (const int rc = openSession(*session, a)) {
            failure = rc;
            continue;
        }
        out.Sessions.push_back(std::move(session));
        out.Adapters.push_back(a);
    }
    return out.Sessions.empty() ? failure : kOk;
}

// A MAC is resolved to its adapter only when exactly one session's table holds it. Adapter names
// are joined as "eth0", "eth0 and eth1" or "eth0, eth1 and eth2" for the messages.
int adapterOfMac(const AdapterSessions& sessions, const std::uint8_t mac[6], std::size_t& index) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < sessions.Sessions.size(); ++i) {
        if (findMac(sessions.Sessions[i]->Table(), mac) != nullptr)
            found.push_back(i);
    }
    std::string names;
    for (std::size_t i = 0; i < sessions.Adapters.size(); ++i)
        names += (i == 0                              ? ""
                  : i + 1 == sessions.Adapters.size() ? " and "
                                                      : ", ") +
                 sessions.Adapters[i].name;
    if (found.empty()) {
        error("no device " + MacText(mac) + " answered on " + names);
        return kFailed;
    }
    if (found.size() > 1) {
        std::string where;
        for (std::size_t k = 0; k < found.size(); ++k)
            where += (k == 0                  ? ""
                      : k + 1 == found.size() ? " and "
                                              : ", ") +
                     sessions.Adapters[found[k]].name;
        error(MacText(mac) + " answered on " + where +
              ": the device is ambiguous; nothing sent (--interface chooses the adapter)");
        return kBadInput;
    }
    index = found.front();
    return kOk;
}

// The failure count is cleared, so the next call reports only new failures. Only ENETDOWN and
// ENETUNREACH end the command with kNoAdapter; other errors are reported, and kOk lets it go on.
int sendTrouble(Session& session, const AdapterRecord& adapter) {
    if (session.SendFailures() == 0)
        return kOk;
    session.ClearSendFailures();
    const int err = session.LastSendError();
    error("sending on " + adapter.name + " failed: " + std::strerror(err));
    return err == ENETDOWN || err == ENETUNREACH ? kNoAdapter : kOk;
}

// The result holds copies in table order, so indexes into it match the table's indexes when it was
// read.
std::vector<DEVICE_INFO> devicesOf(const CDeviceTable& table) {
    std::vector<DEVICE_INFO> devices;
    devices.reserve(static_cast<std::size_t>(table.m_nDeviceCount));
    for (int i = 0; i < table.m_nDeviceCount; ++i)
        devices.push_back(table.At(i));
    return devices;
}

// Returns a pointer into the table to the first device with that MAC, or nullptr when none has it.
const DEVICE_INFO* findMac(const CDeviceTable& table, const std::uint8_t mac[6]) {
    for (int i = 0; i < table.m_nDeviceCount; ++i) {
        if (std::memcmp(table.At(i).Mac, mac, 6) == 0)
            return &table.At(i);
    }
    return nullptr;
}

QList<QCommandLineOption> commonOptions(bool sweep) {
    QList<QCommandLineOption> options = {
        {"interface", "The adapter's interface (default: the first listed one).", "IF"}};
    if (sweep)
        options.append({"sweep", "Ask the 255 hosts of a /24 network one by one.", "A.B.C.0/24"});
    return options;
}

bool readSweep(const QCommandLineParser& p, std::uint32_t& base) {
    // Without --sweep, base is 0. On refusal the message has already been printed, and false tells
    // the caller to return kBadInput.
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

QCommandLineOption restartWaitOption() {
    return {"restart-wait",
            "How long the devices may take to come back with their new settings before a last "
            "discovery decides (default 12).",
            "SECONDS"};
}

// 0 to 3600 seconds, fractions allowed. The negated comparison also refuses NaN. For example,
// "2.5" gives 2500 ms and "0.0004" rounds to 0 ms.
bool readRestartWait(const QCommandLineParser& p, std::uint32_t& ms) {
    ms = DEFAULT_RESTART_WAIT_MS;
    if (!p.isSet("restart-wait"))
        return true;
    bool ok = false;
    const double seconds = p.value("restart-wait").toDouble(&ok);
    if (!ok || !(seconds >= 0 && seconds <= 3600)) {
        badInput("--restart-wait: '" + utf8(p.value("restart-wait")) +
                 "' is not a number of seconds from 0 to 3600");
        return false;
    }
    ms = static_cast<std::uint32_t>(std::lround(seconds * 1000));
    return true;
}

// Only jobs whose outcome means the device may have taken its settings are rediscovered. The
// returned schedule holds their verification results after Verify.
VerificationSchedule verifyBatch(Session& session, const CBatchConfig& batch,
                                 std::uint32_t sweepBase, std::uint32_t restartWaitMs) {
    VerificationSchedule verification(DiscoveryPlanFor(sweepBase), restartWaitMs);
    for (const BatchJob& job : batch.Jobs()) {
        if (MayHaveTakenSettings(job.Schedule.Result().Outcome))
            verification.add(job.Device, job.Settings);
    }
    session.Verify(verification);
    return verification;
}

// A device that rediscovery shows with its new settings counts as changed, even when no
// acknowledgement arrived; Exit then keeps its default. An Accepted job that was verified but not
// confirmed fails with kFailed. Without verification, Accepted is plain "ok". Pending leaves
// Outcome at its default and exits with kFailed through exitFor.
JobVerdict verdictOf(const ConfigResult& result, const VerifiedDevice* verified) {
    JobVerdict v;
    v.Acknowledged = result.Outcome != ConfigOutcome::NoAnswer;
    // A device whose acknowledgement was lost but that shows its new settings took them: the
    // rediscovery decides.
    if (verified != nullptr && verified->Confirmed) {
        v.Text = v.Acknowledged ? "ok" : "ok (not acknowledged; the device shows the new settings)";
        v.Outcome = "changed";
        return v;
    }
    switch (result.Outcome) {
        case ConfigOutcome::Accepted:
            v.Text = verified != nullptr ? "not confirmed" : "ok";
            v.Outcome = verified != nullptr ? "not-confirmed" : "changed";
            v.Exit = verified != nullptr ? kFailed : kOk;
            return v;
        case ConfigOutcome::Refused:
            v.Outcome = "refused";
            break;
        case ConfigOutcome::NoAnswer:
            v.Outcome = "no-answer";
            break;
        case ConfigOutcome::Damaged:
            v.Outcome = "damaged";
            break;
        case ConfigOutcome::Pending:
            break;
    }
    v.Text = outcomeText(result);
    v.Exit = exitFor(result.Outcome);
    return v;
}

AdapterAddresses addressesOf(const AdapterRecord& a) {
    return AdapterAddressesFrom(a.name, a.ipText, a.ipv4);
}

std::vector<std::string> slips(const DEVICE_INFO& device, const IP_SETTINGS& settings,
                               const CDeviceTable& table, const AdapterRecord& adapter) {
    return SettingsSlips(device, settings, std::to_string(unsigned{settings.Ipv6PrefixLength}),
                         ListedDevices(table), addressesOf(adapter));
}

// The result runs parallel to settings: "" means the address was not asked about, is free, or
// could not be checked. A non-empty entry names the host that answered. askedFor maps the k-th
// answer back to its entry.
std::vector<std::string> addressesInUse(const AdapterRecord& adapter,
                                        const std::vector<DEVICE_INFO>& devices,
                                        const std::vector<IP_SETTINGS>& settings) {
    std::vector<std::string> found(settings.size());
    const AdapterAddresses own = addressesOf(adapter);
    std::vector<std::uint32_t> asked;
    std::vector<std::size_t> askedFor;  // the entry each asked address belongs to
    for (std::size_t i = 0; i < settings.size() && i < devices.size(); ++i) {
        if (!NeedsNeighbourCheck(devices[i], settings[i], own))
            continue;
        asked.push_back(PackIpv4(settings[i].IpAddress));
        askedFor.push_back(i);
    }
    if (asked.empty())
        return found;
    std::vector<NeighbourEntry> answers;
    std::string why;
    if (!CheckNeighbours(adapter.name, asked, answers, why)) {
        error("cannot ask whether the new addresses are free: " + why);
        return found;
    }
    for (std::size_t k = 0; k < answers.size() && k < askedFor.size(); ++k) {
        const NeighbourEntry& answer = answers[k];
        const DEVICE_INFO& device = devices[askedFor[k]];
        // An answer from the device's own MAC means the device already holds that address, so it
        // is not counted as taken.
        if (answer.State == NeighbourState::InUse && std::memcmp(answer.Mac, device.Mac, 6) != 0)
            found[askedFor[k]] = AddressInUseText(answer.Address, MacText(answer.Mac));
    }
    return found;
}

// Pending has no status of its own and falls through to kFailed.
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

// A refusal carries the device's code in its text, for example "refused (code 3)".
std::string outcomeText(const ConfigResult& r) {
    if (r.Outcome == ConfigOutcome::Refused)
        return "refused (code " + std::to_string(r.Code) + ")";
    return ConfigOutcomeText(r.Outcome);
}

}  // namespace netvane::cli
