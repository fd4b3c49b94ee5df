// What the commands of netvane-cli share: messages, option parsing, the adapter, the session,
// and the outcome of a configuration as text and exit status.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "engine/ConfigRun.h"
#include "engine/DeviceTable.h"
#include "net/Host.h"
#include "protocol/SetIp.h"

namespace netvane::cli {

void error(const std::string& message);

int badInput(const std::string& message);

void print(const std::string& text);

bool progressWanted();

std::string utf8(const QString& q);

// Parses the options of one command; false (with the message shown) on any unknown option or
// missing value. `positional` receives the arguments after the command.
bool parse(QCommandLineParser& parser, const QStringList& args, const QString& command,
           QStringList& positional);

AdapterInfo infoOf(const AdapterRecord& a);

// The adapter named by --interface, or the first listed one; kNoAdapter with a message when
// there is none to use.
int chooseAdapter(const QString& requested, AdapterRecord& out);

int openSession(Session& session, const AdapterRecord& adapter);

std::vector<DEVICE_INFO> devicesOf(const CDeviceTable& table);

const DEVICE_INFO* findMac(const CDeviceTable& table, const std::uint8_t mac[6]);

void addCommonOptions(QCommandLineParser& p, bool sweep);

bool readSweep(const QCommandLineParser& p, std::uint32_t& base);

// Settings that pass every check but are almost certainly a slip (an address another device
// uses, a network or broadcast address, a broken mask, a gateway outside the subnet): the window
// asks about each; a script gets them as errors unless it says --force.
std::vector<std::string> slips(const DEVICE_INFO& device, const IP_SETTINGS& settings,
                               const CDeviceTable& table);

int exitFor(ConfigOutcome outcome);

std::string outcomeText(const ConfigResult& r);

// The commands.
int cmdAdapters(const QStringList& args);
int cmdDiscover(const QStringList& args);
int cmdSet(const QStringList& args);
int cmdApply(const QStringList& args);
int cmdDiagnose(const QStringList& args);

}  // namespace netvane::cli
