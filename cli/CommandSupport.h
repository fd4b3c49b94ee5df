// What the commands of netvane-cli share: messages, option parsing and help, the adapter, the
// session, and the outcome of a configuration as text and exit status.
//
// Results go to standard output; diagnostics to standard error, each line beginning with
// "netvane-cli: ".
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/Plan.h"
#include "cli/Request.h"
#include "cli/Session.h"
#include "engine/ConfigRun.h"
#include "engine/Conflicts.h"
#include "engine/DeviceTable.h"
#include "engine/VerificationRun.h"
#include "net/Host.h"
#include "protocol/SetIp.h"

namespace netvane::cli {

// "netvane-cli: MESSAGE" on standard error.
void error(const std::string& message);

// The message, then where the command's help is; returns kBadInput.
int badInput(const std::string& message);

// Writes to standard output. A write that fails (a full disk, a closed descriptor) is remembered
// for finishOutput, and nothing more is written.
void print(const std::string& text);

// Whether a write to standard output has failed (nothing more is then written).
bool outputFailed();

// Before anything is opened: standard input, output or error that is closed gets /dev/null, so
// that no socket or file takes its descriptor; a closed standard output counts as one that
// cannot be written.
void guardStandardStreams();

// The exit status once everything has been printed: when standard output could not be written,
// says so and turns success into failure (kFailed).
int finishOutput(int status);

bool progressWanted();

std::string utf8(const QString& q);

// One command: its synopsis, what it does, its options.
struct CommandDescription {
    QString Name;
    std::string Synopsis;  // after "netvane-cli "
    std::string Summary;
    QList<QCommandLineOption> Options;
};

// The command's help: synopsis, summary and its options.
std::string HelpText(const CommandDescription& command);

// Parses the arguments of one command (`args` as the program got them). -1 when the command
// goes on, with the arguments after it in `positional`; otherwise the exit status to end with:
// kOk once its help has been printed (--help or -h), kBadInput for an unknown option or a
// missing value.
int parseCommand(QCommandLineParser& parser, const CommandDescription& command,
                 const QStringList& args, QStringList& positional);

AdapterInfo infoOf(const AdapterRecord& a);
// The adapter's interface and IPv4 addresses with their prefixes, for the conflicts.
AdapterAddresses addressesOf(const AdapterRecord& a);

// The adapter named by --interface, or the first listed one; kBadInput with a message when the
// name cannot name an interface, kNoAdapter with a message when there is none to use.
int chooseAdapter(const QString& requested, AdapterRecord& out);

// Every interface that is up with a hardware and an IPv4 address, however many there are (the
// adapter list of the window shows the first five).
std::vector<AdapterRecord> upAdapters();

// Opens the session on the adapter. kNoAdapter with a message when its link is down or has no
// carrier, or the socket cannot be opened.
int openSession(Session& session, const AdapterRecord& adapter);

// One session per adapter, side by side.
struct AdapterSessions {
    std::vector<std::unique_ptr<Session>> Sessions;
    std::vector<AdapterRecord> Adapters;
    std::vector<Session*> all() const;
};

// Opens a session on the adapter of `requested` (or the first listed one) or, with `everyUp`,
// on every interface that is up with an IPv4 address; one of those that cannot be opened is
// said and left out. kNoAdapter with the message when none could be opened.
int openSessions(const QString& requested, bool everyUp, bool progress, AdapterSessions& out);

// The session (index) whose last discovery found the MAC. kFailed when none did, kBadInput when
// more than one did (the device is ambiguous), with the message said.
int adapterOfMac(const AdapterSessions& sessions, const std::uint8_t mac[6], std::size_t& index);

// After a run: says why sends failed, if any did since the last call; kNoAdapter when they found no
// way out of the adapter (the network down or unreachable), kOk otherwise.
int sendTrouble(Session& session, const AdapterRecord& adapter);

std::vector<DEVICE_INFO> devicesOf(const CDeviceTable& table);

const DEVICE_INFO* findMac(const CDeviceTable& table, const std::uint8_t mac[6]);

// --interface, and --sweep where the command takes it.
QList<QCommandLineOption> commonOptions(bool sweep);

// The subnet of --sweep as the window reads it, 0 without --sweep; false with the message shown.
bool readSweep(const QCommandLineParser& p, std::uint32_t& base);

// --restart-wait SECONDS, of the commands that verify what they configured.
QCommandLineOption restartWaitOption();
// The restart deadline in milliseconds: --restart-wait (0 to 3600 s, to the millisecond), or
// DEFAULT_RESTART_WAIT_MS without it; false with the message shown.
bool readRestartWait(const QCommandLineParser& p, std::uint32_t& ms);

// After the batch: verifies every device that may have taken its settings (acknowledged, or no
// acknowledgement) by rounds of rediscovery until each shows them; one that is not back by the
// restart deadline gets one full discovery (the run `sweepBase` asks for) first.
VerificationSchedule verifyBatch(Session& session, const CBatchConfig& batch,
                                 std::uint32_t sweepBase, std::uint32_t restartWaitMs);

// What became of one job of a batch once verified (`verified` nullptr: not verified).
struct JobVerdict {
    std::string Text;     // "ok", "refused (code 5)", "no answer", "not confirmed", ...
    std::string Outcome;  // "changed", "refused", "no-answer", "damaged", "not-confirmed"
    bool Acknowledged = false;
    int Exit = kOk;
};
JobVerdict verdictOf(const ConfigResult& result, const VerifiedDevice* verified);

// The options of `set` and what they ask: "" with the request, or the message that refuses
// them (nothing is then sent). Every check that needs no device is made here.
// `usage` says whether the message is about the form of the options (then the command's help is
// pointed to).
QList<QCommandLineOption> setOptions();
std::string readSetRequest(const QCommandLineParser& p, SettingsRequest& r, bool& usage);

// Settings that pass every check but are almost certainly a slip (an address another device
// uses, a network or broadcast address, a broken mask, a gateway outside the subnet, this
// computer's own address on the adapter, a loopback, multicast, unspecified or broadcast
// address): the window asks about each; a script gets them as errors unless it says --force.
std::vector<std::string> slips(const DEVICE_INFO& device, const IP_SETTINGS& settings,
                               const CDeviceTable& table, const AdapterRecord& adapter);

// The neighbour check of each fixed IPv4 address of `settings` that calls for one
// (NeedsNeighbourCheck: new to its device, on the adapter's subnet, not the adapter's own), all
// at once with one wait of at most a second: for each entry "ADDRESS is in use by another host
// (MAC)." when a host whose MAC is not that of `devices[i]` answers for it, else "". When the
// check cannot be made, says so and counts every address as free.
std::vector<std::string> addressesInUse(const AdapterRecord& adapter,
                                        const std::vector<DEVICE_INFO>& devices,
                                        const std::vector<IP_SETTINGS>& settings);

// The discovery before a configuration, on every opened session at once: kOk, or the status to
// end with when the only adapter found no way out.
int discoverForConfiguration(AdapterSessions& opened, std::uint32_t sweep);

// How the rows of a plan are applied: apply's options, and the name its messages give the plan.
struct ApplyRun {
    std::string Source;  // FILE in "FILE:LINE: message"
    std::uint32_t Sweep = 0;
    std::uint32_t RestartWaitMs = 0;
    bool DryRun = false;
    bool Force = false;
    bool Json = false;
    // The plan's fixed addresses were chosen with the neighbour check's answers: it is not made
    // again.
    bool AddressesAsked = false;
};

// What apply does once the devices are discovered: checks every row against its device (nothing
// is sent when one fails), configures the devices of all rows at once, verifies them by
// rediscovery, prints the report and returns the exit status. Rows whose device did not answer
// are reported "not-found".
int applyRows(AdapterSessions& opened, const std::vector<PlanRow>& rows, const ApplyRun& run);

int exitFor(ConfigOutcome outcome);

std::string outcomeText(const ConfigResult& r);

// The commands.
int cmdAdapters(const QStringList& args);
int cmdDiscover(const QStringList& args);
int cmdSet(const QStringList& args);
int cmdApply(const QStringList& args);
int cmdAssign(const QStringList& args);
int cmdDiagnose(const QStringList& args);

// The descriptions of the commands, for their help.
const CommandDescription& adaptersCommand();
const CommandDescription& discoverCommand();
const CommandDescription& setCommand();
const CommandDescription& applyCommand();
const CommandDescription& assignCommand();
const CommandDescription& diagnoseCommand();

}  // namespace netvane::cli
