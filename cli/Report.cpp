/*
 * Writes plans and configure reports as CSV and manages the --report file. PlanCsv and ReportCsv
 * take their column names from PlanColumns, and cellsOf gives the nine setting cells in the same
 * order after "mac". ReportFile::open is meant to run before anything is sent, so that an
 * unwritable report stops the command early. finish then writes the whole report at once, commits
 * it and drops the file.
 */
#include "cli/Report.h"

#include <chrono>

#include "cli/CommandSupport.h"
#include "cli/Watch.h"
#include "engine/DeviceText.h"

namespace netvane::cli {

namespace {

// The order must match PlanColumns after its first column, "mac", because the headers come from
// there and the cells from here. ReportCsv also relies on there being exactly nine.
std::vector<std::string> cellsOf(const PlanCells& c) {
    return {c.Mode, c.Ip, c.Mask, c.Gateway, c.Dns1, c.Dns2, c.Ipv6, c.Ipv6Prefix, c.Ipv6Gateway};
}

std::string csvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? "," : "") + CsvField(fields[i]);
    return line + "\n";
}

std::string header(const std::vector<std::string>& names) {
    std::string line;
    for (const std::string& n : names)
        line += (line.empty() ? "" : ",") + n;
    return line + "\n";
}

}  // namespace

std::string PlanCsv(const std::vector<DEVICE_INFO>& devices) {
    std::string out = header(PlanColumns());
    for (const DEVICE_INFO& d : devices) {
        std::vector<std::string> fields = {MacText(d.Mac)};
        for (const std::string& cell : cellsOf(PlanCellsOf(d)))
            fields.push_back(cell);
        out += csvLine(fields);
    }
    return out;
}

std::string ReportCsv(const std::vector<ConfigureReport>& reports, const std::string& time) {
    // The columns are mac, name and model, then before_ plus each setting column, then the wanted
    // settings under the plan's own names, then outcome, confirmed and time.
    std::vector<std::string> names = {"mac", "name", "model"};
    const std::vector<std::string>& plan = PlanColumns();
    // Starting at 1 skips "mac", which is already the first column.
    for (std::size_t i = 1; i < plan.size(); ++i)
        names.push_back("before_" + plan[i]);
    names.insert(names.end(), plan.begin() + 1, plan.end());
    names.insert(names.end(), {"outcome", "confirmed", "time"});
    std::string out = header(names);
    for (const ConfigureReport& r : reports) {
        std::vector<std::string> fields = {r.Mac};
        fields.push_back(r.Before && HasName(*r.Before) ? NameCellText(*r.Before) : "");
        fields.push_back(r.Before ? ModelCellText(*r.Before) : "");
        const std::vector<std::string> before =
            r.Before ? cellsOf(PlanCellsOf(*r.Before)) : std::vector<std::string>(9);
        fields.insert(fields.end(), before.begin(), before.end());
        const std::vector<std::string> wanted = cellsOf(r.Wanted);
        fields.insert(fields.end(), wanted.begin(), wanted.end());
        fields.push_back(r.Outcome);
        // Without a Confirmed value (nothing was sent) the cell is empty; otherwise it is "yes" or
        // "no".
        fields.push_back(r.Confirmed ? (*r.Confirmed ? "yes" : "no") : "");
        // The same time is written on every row.
        fields.push_back(time);
        out += csvLine(fields);
    }
    return out;
}

QCommandLineOption reportOption() {
    return {"report",
            "Write a CSV report, one row per device: the settings before and after, the "
            "outcome, whether the rediscovery confirmed it and the time; apply takes it as a "
            "plan.",
            "FILE.csv"};
}

int ReportFile::open(const QCommandLineParser& parser) {
    // Without the option m_file stays null, so wanted() is false and finish returns the status
    // untouched.
    if (!parser.isSet("report"))
        return kOk;
    const QString path = parser.value("report");
    m_file = std::make_unique<QSaveFile>(path);
    // An empty file name fails with its own text. m_file is reset so that a failed open leaves
    // wanted() false.
    if (path.isEmpty() || !m_file->open(QIODevice::WriteOnly)) {
        error("cannot write the report " + utf8(path) + ": " +
              (path.isEmpty() ? std::string("no file name") : utf8(m_file->errorString())) +
              "; nothing sent");
        m_file.reset();
        return kFailed;
    }
    return kOk;
}

int ReportFile::finish(const std::vector<ConfigureReport>& reports, int status) {
    if (!m_file)
        return status;
    // The time is taken when the report is written.
    const std::string text = ReportCsv(reports, IsoTime(std::chrono::system_clock::now()));
    const qint64 size = static_cast<qint64>(text.size());
    // A short write or a failed commit is an error. The QSaveFile is then destroyed without a
    // commit, which leaves any existing file as it was.
    if (m_file->write(text.data(), size) != size || !m_file->commit()) {
        error("cannot write the report " + utf8(m_file->fileName()) + ": " +
              utf8(m_file->errorString()));
        m_file.reset();
        // A command that already failed keeps its own status, and only success becomes kFailed.
        return status == kOk ? kFailed : status;
    }
    // Resetting after the commit makes a second finish return the status without writing again.
    m_file.reset();
    return status;
}

}  // namespace netvane::cli
