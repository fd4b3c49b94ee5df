/*
 * Reads a batch plan into PlanRows and writes rows back as a plan. ReadPlanFile reads a file, pipe
 * or device within the size and line limits and hands the text to ReadPlan. ReadPlan takes the
 * first line that is not blank, not a comment and splits cleanly as the header, which maps column
 * names to field positions. It then parses each later line into a SettingsRequest and adds every
 * problem to `errors` with its file and line. A row with any error is left out of the result.
 * PlanCsv writes all columns in kColumns order and quotes cells through planCell, so that ReadPlan
 * reads the same rows back.
 */
#include "cli/Plan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>

#include "engine/TerminalText.h"
#include "engine/Text.h"

namespace netvane::cli {

namespace {

// The Column enum below indexes this array, columnOf in ReadPlan and the cells array in PlanCsv,
// so the two must keep the same order and the same count.
constexpr std::array<const char*, 10> kColumns = {
    "mac", "mode", "ip", "mask", "gateway", "dns1", "dns2", "ipv6", "ipv6_prefix", "ipv6_gateway"};
enum Column { Mac, Mode, Ip, Mask, Gateway, Dns1, Dns2, Ipv6, Ipv6Prefix, Ipv6Gateway };

// The two message texts below state these limits, so changing a limit means changing its message
// too.
constexpr std::size_t kFileMax = 16 * 1024 * 1024;
constexpr std::size_t kLineMax = 64 * 1024;
const char kFileTooLarge[] = "larger than the limit of 16 MiB";
const char kLineTooLong[] = "line longer than the limit of 64 KiB";
// Skipped by ReadPlan only when it opens the text.
const char kBom[] = "\xEF\xBB\xBF";

// Removes spaces, tabs and carriage returns at both ends, so CRLF line endings leave no '\r' in
// the last field. For example, " ab\r" gives "ab", and a cell of blanks only gives "".
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// A cell that a spreadsheet would run as a formula is written with a leading ' (see
// cli/Output.cpp); the plan reader takes it off again.
std::string unguard(const std::string& cell) {
    // Only a quote followed by a formula starter is taken off: "'=1" gives "=1", while "'abc" and
    // a lone "'" are kept as they are.
    if (cell.size() >= 2 && cell[0] == '\'' && std::strchr("=+-@\t\r", cell[1]) != nullptr)
        return cell.substr(1);
    return cell;
}

std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// One CSV line: fields separated by `separator`; a field may be quoted with "" for a quote inside.
bool splitLine(const std::string& line, char separator, std::vector<std::string>& fields) {
    fields.clear();
    std::string field;
    bool quoted = false;
    bool wasQuoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote character and consumes both
            // characters.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && trim(field).empty()) {
            quoted = wasQuoted = true;
            field.clear();
        } else if (c == separator) {
            // A quoted field keeps its inner blanks, while an unquoted one is trimmed. Both kinds
            // then pass through unguard.
            fields.push_back(unguard(wasQuoted ? field : trim(field)));
            field.clear();
            wasQuoted = false;
        } else {
            field += c;
        }
    }
    if (quoted)
        return false;
    // The last field is always pushed, so "a," gives ["a", ""] and an empty line gives one empty
    // field.
    fields.push_back(unguard(wasQuoted ? field : trim(field)));
    return true;
}

}  // namespace

std::vector<PlanRow> ReadPlan(const std::string& text, const std::string& fileName,
                              std::vector<std::string>& errors) {
    std::vector<PlanRow> rows;
    // Maps a MAC in MacText form to the line that first planned it, so that a duplicate names the
    // earlier line.
    std::map<std::string, int> macLines;
    // For each Column, its field index in the header, or -1 when the header lacks it. It is filled
    // when the header is read.
    int columnOf[kColumns.size()];
    bool haveHeader = false;
    std::size_t headerWidth = 0;
    int lineNumber = 0;
    std::size_t pos = text.compare(0, 3, kBom) == 0 ? 3 : 0;
    char separator = ',';
    // Captures lineNumber by reference, so each message carries the line being read at that
    // moment.
    auto error = [&](const std::string& message) {
        errors.push_back(
            TerminalText(fileName + ":" + std::to_string(lineNumber) + ": " + message));
    };
    // The `<=` reads a last line that has no newline. Trace "a\n": "a" is read and pos becomes 2;
    // then find returns npos, an empty line is read and skipped, and pos becomes 3, which ends the
    // loop.
    while (pos <= text.size()) {
        const auto end = text.find('\n', pos);
        const std::string line =
            text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() + 1 : end + 1;
        ++lineNumber;
        // Blank and '#' lines are skipped before the header too, and they still count in
        // lineNumber.
        if (trim(line).empty() || trim(line)[0] == '#')
            continue;
        // This repeats ReadPlanFile's check for text that is passed in directly.
        if (line.size() > kLineMax) {
            error(kLineTooLong);
            continue;
        }
        // The header decides the separator: a spreadsheet saving for a locale whose decimal
        // mark is the comma writes semicolons.
        if (!haveHeader && line.find(',') == std::string::npos &&
            line.find(';') != std::string::npos)
            separator = ';';
        std::vector<std::string> fields;
        // A line with an unclosed quote is reported and skipped. If it was meant as the header,
        // the next good line becomes the header instead.
        if (!splitLine(line, separator, fields)) {
            error("a quoted field is not closed");
            continue;
        }
        if (!haveHeader) {
            haveHeader = true;
            headerWidth = fields.size();
            // Every column starts as absent before the header names are matched.
            for (int& c : columnOf)
                c = -1;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                int known = -1;
                // Names match in any letter case. An unknown column is reported but still counts
                // in headerWidth, so each row must still give a field for it.
                for (std::size_t k = 0; k < kColumns.size(); ++k) {
                    if (lower(fields[i]) == kColumns[k])
                        known = static_cast<int>(k);
                }
                if (known < 0)
                    error("unknown column '" + fields[i] + "'");
                else if (columnOf[known] >= 0)
                    error("column '" + fields[i] + "' given twice");
                else
                    columnOf[known] = static_cast<int>(i);
            }
            // Errors for unknown, repeated or missing columns do not stop the reading, so the rows
            // below are still checked and reported.
            if (columnOf[Mac] < 0 || columnOf[Mode] < 0)
                error("the header row needs the columns mac and mode");
            continue;
        }
        // Each row must have exactly as many fields as the header, unknown columns included.
        if (fields.size() != headerWidth) {
            error("expected " + std::to_string(headerWidth) + " fields, found " +
                  std::to_string(fields.size()));
            continue;
        }
        // A column the header lacks reads as an empty cell.
        auto cell = [&](Column c) -> std::string {
            return columnOf[c] >= 0 ? fields[static_cast<std::size_t>(columnOf[c])] : "";
        };
        PlanRow row;
        row.Line = lineNumber;
        // The error count at the start of the row. The row is kept only when it added no error,
        // and some checks below run only while it has added none.
        const std::size_t before = errors.size();
        if (!ParseMac(cell(Mac), row.Mac)) {
            error("mac: '" + cell(Mac) + "' is not a MAC address");
        } else {
            // Duplicates are compared in MacText form, so two spellings of the same six bytes
            // collide.
            const std::string key = MacText(row.Mac);
            const auto seen = macLines.find(key);
            if (seen != macLines.end())
                error("mac " + key + " is already planned on line " + std::to_string(seen->second));
            else
                macLines[key] = lineNumber;
        }
        SettingsRequest& r = row.Request;
        // The mode is lowercased, so "Static" is accepted, and the error quotes the lowercased
        // text.
        const std::string mode = lower(cell(Mode));
        if (mode == "dhcp")
            r.Ipv4Mode = SettingsForm::Ipv4::Dhcp;
        else if (mode == "static")
            r.Ipv4Mode = SettingsForm::Ipv4::Static;
        else if (mode == "auto")
            r.Ipv4Mode = SettingsForm::Ipv4::Auto;
        else
            error("mode: '" + mode + "' is not dhcp, static or auto");
        // An empty cell leaves the optional unset, and a bad address is reported with its column's
        // name.
        auto address = [&](Column c, std::optional<std::uint32_t>& out) {
            const std::string v = cell(c);
            std::uint32_t a = 0;
            if (v.empty())
                return;
            if (ParseIpv4(v, a))
                out = a;
            else
                error(std::string(kColumns[c]) + ": '" + v + "' is not an IPv4 address");
        };
        if (r.Ipv4Mode == SettingsForm::Ipv4::Static) {
            address(Ip, r.Address);
            address(Mask, r.Mask);
            address(Gateway, r.Gateway);
        } else if (errors.size() == before) {
            for (const Column c : {Ip, Mask, Gateway}) {
                if (!cell(c).empty())
                    error(std::string(kColumns[c]) + ": '" + cell(c) +
                          "' goes only with mode static");
            }
        }
        // Either DNS cell turns on manual DNS, and the other may stay unset.
        if (!cell(Dns1).empty() || !cell(Dns2).empty()) {
            r.Dns = SettingsRequest::Choice::Manual;
            address(Dns1, r.Dns1);
            address(Dns2, r.Dns2);
        }
        if (!cell(Ipv6).empty()) {
            r.Ipv6 = SettingsRequest::Choice::Manual;
            // The address and prefix are joined as "ADDR/PREFIX" so that ParseIpv6WithPrefix
            // checks them together.
            const std::string text = cell(Ipv6) + "/" + cell(Ipv6Prefix);
            if (cell(Ipv6Prefix).empty())
                error("ipv6_prefix: a prefix length from 0 to 128 goes with ipv6");
            else if (!ParseIpv6WithPrefix(text, r.Ipv6Address, r.Ipv6Prefix))
                error("ipv6: '" + text + "' is not an IPv6 address with a prefix length");
            // The gateway is taken as text here and is not parsed.
            r.Ipv6Gateway = cell(Ipv6Gateway);
        } else if (!cell(Ipv6Prefix).empty() || !cell(Ipv6Gateway).empty()) {
            error("ipv6_prefix and ipv6_gateway go with ipv6");
        }
        // An empty ip or mask stays as the device has it: such a row is checked against its
        // device only.
        r.KeepUnsetAddressAndMask = true;
        const bool needsDevice =
            r.Ipv4Mode == SettingsForm::Ipv4::Static && (!r.Address || !r.Mask);
        // CheckRequest runs the request through the panel, and only for a row that is otherwise
        // clean, so its message does not repeat earlier ones.
        if (errors.size() == before && !needsDevice) {
            const std::string message = CheckRequest(r);
            if (!message.empty())
                error(message);
        }
        if (errors.size() == before)
            rows.push_back(row);
    }
    // An empty plan is reported only when nothing else was. lineNumber is set to 1 so the message
    // reads "FILE:1: ...".
    if (!haveHeader && errors.empty()) {
        lineNumber = 1;
        error("the plan is empty (a header row and one row per device)");
    }
    return rows;
}

namespace {

// A cell as the reader takes it back: quoted when it holds a separator or a quote, or blanks that
// an unquoted cell would lose.
std::string planCell(const std::string& cell) {
    // Blanks at either end would be trimmed from an unquoted cell, so such a cell is quoted to
    // keep them.
    const bool blankEnd =
        !cell.empty() && (std::strchr(" \t\r", cell.front()) || std::strchr(" \t\r", cell.back()));
    // Commas, semicolons and quotes force quoting whichever separator the reader picks. For
    // example, a"b is written as "a""b".
    if (cell.find_first_of(",;\"") == std::string::npos && !blankEnd)
        return cell;
    std::string quoted = "\"";
    for (const char c : cell)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

std::string PlanCsv(const std::vector<PlanRow>& rows) {
    std::string csv;
    // The header always lists all ten columns, so reading the plan back maps every column.
    for (const char* column : kColumns)
        csv += std::string(csv.empty() ? "" : ",") + column;
    csv += "\n";
    auto address = [](const std::optional<std::uint32_t>& a) {
        return a ? DottedQuad(*a) : std::string();
    };
    for (const PlanRow& row : rows) {
        const SettingsRequest& r = row.Request;
        // ip, mask and gateway are written only for static rows, DNS only for manual DNS and IPv6
        // only for manual IPv6. Other cells stay empty, and ReadPlan reads an empty cell as
        // leaving the setting as the device has it.
        const bool fixed = r.Ipv4Mode == SettingsForm::Ipv4::Static;
        const bool dns = r.Dns == SettingsRequest::Choice::Manual;
        const bool ipv6 = r.Ipv6 == SettingsRequest::Choice::Manual;
        const char* mode = fixed                                    ? "static"
                           : r.Ipv4Mode == SettingsForm::Ipv4::Dhcp ? "dhcp"
                                                                    : "auto";
        // Listed in kColumns order. A static row with an unset address writes an empty ip, which
        // ReadPlan reads back as keeping the device's address.
        const std::string cells[kColumns.size()] = {
            MacText(row.Mac),
            mode,
            fixed ? address(r.Address) : "",
            fixed ? address(r.Mask) : "",
            fixed ? address(r.Gateway) : "",
            dns ? address(r.Dns1) : "",
            dns ? address(r.Dns2) : "",
            ipv6 ? r.Ipv6Address : "",
            ipv6 ? std::to_string(r.Ipv6Prefix) : "",
            ipv6 ? r.Ipv6Gateway : "",
        };
        for (std::size_t i = 0; i < kColumns.size(); ++i)
            csv += (i == 0 ? "" : ",") + planCell(cells[i]);
        csv += "\n";
    }
    return csv;
}

std::vector<PlanRow> ReadPlanFile(const std::string& path, const std::string& fileName,
                                  std::vector<std::string>& errors) {
    // Returns an empty vector, so each failure gives no rows and exactly one error.
    auto fail = [&](const std::string& where, const std::string& message) {
        errors.push_back(TerminalText(fileName + where + ": " + message));
        return std::vector<PlanRow>();
    };
    // Not blocking on a pipe without a writer; reads block again below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // The message carries the system's reason from errno.
    if (fd < 0)
        return fail("", std::string("cannot read: ") + std::strerror(errno));
    // Closes the descriptor on every return path below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail("", std::string("cannot read: ") + std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        return fail("", "is a directory, not a plan");
    // A regular file is refused before reading when it is too large. Other files are checked as
    // they are read.
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > kFileMax)
        return fail("", kFileTooLarge);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    // A pipe or a device (/dev/zero) is read as a stream within the same limits.
    std::string text;
    // The offset in `text` where the line being read begins, which is used to measure lines that
    // span several reads.
    std::size_t lineStart = 0;
    // Counted from 1, as ReadPlan counts, so both number the same line alike.
    int lineNumber = 1;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail("", std::string("cannot read: ") + std::strerror(errno));
        if (n == 0)
            break;
        // Checked before appending, so `text` never grows past kFileMax.
        if (text.size() + static_cast<std::size_t>(n) > kFileMax)
            return fail("", kFileTooLarge);
        const std::size_t from = text.size();
        text.append(buffer, static_cast<std::size_t>(n));
        // Only the bytes just read are scanned for newlines, and lineStart carries over between
        // reads.
        for (std::size_t i = from; i < text.size(); ++i) {
            if (text[i] != '\n')
                continue;
            // i - lineStart is the line's length without its newline. For example, with lineStart
            // 0 and a newline at 65537 the length is 65537, which is over 65536 and fails.
            if (i - lineStart > kLineMax)
                return fail(":" + std::to_string(lineNumber), kLineTooLong);
            ++lineNumber;
            lineStart = i + 1;
        }
        // The unfinished line is checked after each read, so an endless stream without newlines
        // such as /dev/zero stops at 64 KiB instead of at 16 MiB.
        if (text.size() - lineStart > kLineMax)
            return fail(":" + std::to_string(lineNumber), kLineTooLong);
    }
    return ReadPlan(text, fileName, errors);
}

}  // namespace netvane::cli
