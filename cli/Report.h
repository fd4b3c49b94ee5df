// Plans and reports as files: `discover --plan` and `set`/`apply --report FILE.csv`.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QSaveFile>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "cli/Output.h"
#include "cli/Plan.h"

namespace netvane::cli {

// A plan of the devices with the settings they show (PlanCellsOf): the header row
// mac,mode,ip,mask,gateway,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway, one row per device.
std::string PlanCsv(const std::vector<DEVICE_INFO>& devices);

// The report of `set` or `apply`, one row per device: mac, name, model, the settings before
// (before_mode ... before_ipv6_gateway), the settings it should have in the plan's columns (mode
// ... ipv6_gateway, from ConfigureReport::Wanted), the outcome, whether the rediscovery confirmed
// it ("yes", "no", "" when nothing was sent) and `time` (ISO 8601). `apply` reads it as a plan.
std::string ReportCsv(const std::vector<ConfigureReport>& reports, const std::string& time);

// --report FILE.csv of the commands that configure.
QCommandLineOption reportOption();

// The report file, opened before anything is sent and written once at the end, atomically: the
// file is replaced only when the whole report has been written.
class ReportFile {
public:
    // Without --report, nothing. Otherwise opens its file; kFailed with the message said when it
    // cannot be written (nothing is then sent), else kOk.
    int open(const QCommandLineParser& parser);
    bool wanted() const { return m_file != nullptr; }
    // Writes the report and puts it in place. `status` is the command's exit status; when the
    // report cannot be written it says so and turns success into failure (kFailed).
    int finish(const std::vector<ConfigureReport>& reports, int status);

private:
    std::unique_ptr<QSaveFile> m_file;
};

}  // namespace netvane::cli
