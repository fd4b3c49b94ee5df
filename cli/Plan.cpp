#include "cli/Plan.h"

#include <array>
#include <cstring>
#include <map>

namespace netvane::cli {

namespace {

constexpr std::array<const char*, 10> kColumns = {
    "mac", "mode", "ip", "mask", "gateway", "dns1", "dns2", "ipv6", "ipv6_prefix", "ipv6_gateway"};
enum Column { Mac, Mode, Ip, Mask, Gateway, Dns1, Dns2, Ipv6, Ipv6Prefix, Ipv6Gateway };

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// One CSV line: fields separated by commas; a field may be quoted with "" for a quote inside.
bool splitLine(const std::string& line, std::vector<std::string>& fields) {
    fields.clear();
    std::string field;
    bool quoted = false;
    bool wasQuoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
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
        } else if (c == ',') {
            fields.push_back(wasQuoted ? field : trim(field));
            field.clear();
            wasQuoted = false;
        } else {
            field += c;
        }
    }
    if (quoted)
        return false;
    fields.push_back(wasQuoted ? field : trim(field));
    return true;
}

}  // namespace

std::vector<PlanRow> ReadPlan(const std::string& text, const std::string& fileName,
                              std::vector<std::string>& errors) {
    std::vector<PlanRow> rows;
    std::map<std::string, int> macLines;
    int columnOf[kColumns.size()];
    bool haveHeader = false;
    std::size_t headerWidth = 0;
    int lineNumber = 0;
    std::size_t pos = 0;
    auto error = [&](const std::string& message) {
        errors.push_back(fileName + ":" + std::to_string(lineNumber) + ": " + message);
    };
    while (pos <= text.size()) {
        const auto end = text.find('\n', pos);
        const std::string line =
            text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() + 1 : end + 1;
        ++lineNumber;
        if (trim(line).empty() || trim(line)[0] == '#')
            continue;
        std::vector<std::string> fields;
        if (!splitLine(line, fields)) {
            error("a quoted field is not closed");
            continue;
        }
        if (!haveHeader) {
            haveHeader = true;
            headerWidth = fields.size();
            for (int& c : columnOf)
                c = -1;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                int known = -1;
                for (std::size_t k = 0; k < kColumns.size(); ++k) {
                    if (fields[i] == kColumns[k])
                        known = static_cast<int>(k);
                }
                if (known < 0)
                    error("unknown column '" + fields[i] + "'");
                else if (columnOf[known] >= 0)
                    error("column '" + fields[i] + "' given twice");
                else
                    columnOf[known] = static_cast<int>(i);
            }
            if (columnOf[Mac] < 0 || columnOf[Mode] < 0)
                error("the header row needs the columns mac and mode");
            continue;
        }
        if (fields.size() != headerWidth) {
            error("expected " + std::to_string(headerWidth) + " fields, found " +
                  std::to_string(fields.size()));
            continue;
        }
        auto cell = [&](Column c) -> std::string {
            return columnOf[c] >= 0 ? fields[static_cast<std::size_t>(columnOf[c])] : "";
        };
        PlanRow row;
        row.Line = lineNumber;
        const std::size_t before = errors.size();
        if (!ParseMac(cell(Mac), row.Mac)) {
            error("mac: '" + cell(Mac) + "' is not a MAC address");
        } else {
            const std::string key = MacText(row.Mac);
            const auto seen = macLines.find(key);
            if (seen != macLines.end())
                error("mac " + key + " is already planned on line " + std::to_string(seen->second));
            else
                macLines[key] = lineNumber;
        }
        SettingsRequest& r = row.Request;
        const std::string mode = cell(Mode);
        if (mode == "dhcp")
            r.Ipv4Mode = SettingsForm::Ipv4::Dhcp;
        else if (mode == "static")
            r.Ipv4Mode = SettingsForm::Ipv4::Static;
        else if (mode == "auto")
            r.Ipv4Mode = SettingsForm::Ipv4::Auto;
        else
            error("mode: '" + mode + "' is not dhcp, static or auto");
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
        }
        if (!cell(Dns1).empty() || !cell(Dns2).empty()) {
            r.Dns = SettingsRequest::Choice::Manual;
            address(Dns1, r.Dns1);
            address(Dns2, r.Dns2);
        }
        if (!cell(Ipv6).empty()) {
            r.Ipv6 = SettingsRequest::Choice::Manual;
            const std::string text = cell(Ipv6) + "/" + cell(Ipv6Prefix);
            if (cell(Ipv6Prefix).empty())
                error("ipv6_prefix: a prefix length from 0 to 128 goes with ipv6");
            else if (!ParseIpv6WithPrefix(text, r.Ipv6Address, r.Ipv6Prefix))
                error("ipv6: '" + text + "' is not an IPv6 address with a prefix length");
            r.Ipv6Gateway = cell(Ipv6Gateway);
        } else if (!cell(Ipv6Prefix).empty() || !cell(Ipv6Gateway).empty()) {
            error("ipv6_prefix and ipv6_gateway go with ipv6");
        }
        if (errors.size() == before) {
            const std::string message = CheckRequest(r);
            if (!message.empty())
                error(message);
        }
        if (errors.size() == before)
            rows.push_back(row);
    }
    if (!haveHeader) {
        lineNumber = 1;
        error("the plan is empty (a header row and one row per device)");
    }
    return rows;
}

}  // namespace netvane::cli
