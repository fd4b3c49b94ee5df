/*
 * Renders command-line output: aligned text tables for devices and adapters, a one-line summary of
 * settings changes, and JSON documents for configure and adapter results. The table helper escapes
 * every cell with TerminalText before measuring widths in terminal cells, so alignment is computed
 * on the escaped text. SettingsChangeText flattens the old and new settings into ordered
 * path/value leaves and compares them by path. JSON results are built as QJsonObject trees and
 * turned into text by JsonText.
 */
#include "cli/Output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <utility>

#include "cli/Request.h"
#include "engine/DeviceText.h"
#include "engine/Ipv6Text.h"
#include "engine/TerminalText.h"
#include "engine/Text.h"

namespace netvane::cli {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Columns as wide as their longest text in terminal cells. Every cell is untrusted text: its
// control characters are escaped before they reach the terminal.
std::string table(std::vector<std::vector<std::string>> rows) {
    // Escaping comes first so that widths are measured on the text that is actually printed, which
    // escaping can widen.
    for (auto& row : rows) {
        for (std::string& cell : row)
            cell = TerminalText(cell);
    }
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length; widths grows to the longest row seen, and each new column
        // starts at 0.
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], DisplayWidth(row[i]));
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size())
                line += std::string(widths[i] - DisplayWidth(row[i]) + 2, ' ');
        }
        // A last cell that is empty leaves no blanks at the end of its line.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}

std::string valueText(const QJsonValue& v) {
    if (v.isBool())
        return v.toBool() ? "true" : "false";
    if (v.isDouble())
        return std::to_string(v.toInt());
    if (v.isUndefined() || v.isNull())
        return "none";
    return v.toString().toStdString();
}

// Every leaf of the settings as "path value" pairs, arrays as path[i], in a fixed order.
void leaves(const QJsonValue& v, const std::string& path,
            std::vector<std::pair<std::string, QJsonValue>>& out) {
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        // Only these keys are visited, in this order, so output order is fixed whatever order the
        // object keeps its keys in, and any other key is left out.
        for (const char* key : {"ip", "address", "prefix", "mask", "gateway", "dhcp", "auto",
                                "servers", "dns", "ipv6"}) {
            if (o.contains(key))
                leaves(o[key], path.empty() ? key : path + "." + key, out);
        }
    } else if (v.isArray()) {
        const QJsonArray a = v.toArray();
        for (int i = 0; i < a.size(); ++i)
            leaves(a[i], path + "[" + std::to_string(i) + "]", out);
    } else {
        out.emplace_back(path, v);
    }
}

}  // namespace

std::string DevicesTable(const std::vector<DEVICE_INFO>& devices,
                         const std::vector<DeviceConflicts>& conflicts,
                         const std::vector<std::string>& adapterOf) {
    bool anyConflict = false;
    for (const DeviceConflicts& c : conflicts)
        anyConflict = anyConflict || c.Any();
    std::vector<std::vector<std::string>> rows = {
        {"Device Name", "Model Name", "MAC Address", "IP Address", "Kind"}};
    // The Adapter column appears only when adapterOf is given, and then at() requires an entry for
    // every device.
    if (!adapterOf.empty())
        rows.front().push_back("Adapter");
    // The Conflicts column is added only if some device has a conflict; devices past the end of
    // conflicts get an empty cell.
    if (anyConflict)
        rows.front().push_back("Conflicts");
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const DEVICE_INFO& d = devices[i];
        rows.push_back(
            {NameCellText(d), ModelCellText(d), MacCellText(d), IpCellText(d), KindCellText(d)});
        if (!adapterOf.empty())
            rows.back().push_back(adapterOf.at(i));
        if (anyConflict)
            rows.back().push_back(i < conflicts.size() ? ConflictsCellText(conflicts[i]) : "");
    }
    return table(rows);
}

std::string SettingsChangeText(const DEVICE_INFO& before, const DEVICE_INFO& after) {
    std::vector<std::pair<std::string, QJsonValue>> was, will;
    leaves(SettingsJson(before), "", was);
    leaves(SettingsJson(after), "", will);
    std::string out;
    for (const auto& [path, value] : will) {
        QJsonValue old;
        // A linear search over all old leaves; if a path repeated, the last match would win.
        for (const auto& [p, v] : was) {
            if (p == path)
                old = v;
        }
        if (old == value)
            continue;
        out += (out.empty() ? "" : ", ") + path + " " + valueText(old) + " -> " + valueText(value);
    }
    return out;
}

std::string ConfigureJson(const AdapterInfo& adapter, bool dryRun,
                          const std::vector<ConfigureReport>& devices) {
    QJsonArray list;
    bool changed = false;
    for (const ConfigureReport& r : devices) {
        // The top-level changed flag is true if any device's outcome is "changed".
        changed = changed || r.Outcome == "changed";
        QJsonObject o;
        o["mac"] = q(r.Mac);
        // The name is null when there is no before-state.
        o["name"] = r.Before ? NameJson(*r.Before) : QJsonValue(QJsonValue::Null);
        if (r.Line > 0)
            o["line"] = r.Line;
        o["outcome"] = q(r.Outcome);
        // The result is cut at its first " (", so "ok (took 2s)" becomes "ok"; text without " ("
        // stays whole because find returns npos.
        o["result"] = q(r.Result.substr(0, r.Result.find(" (")));
        if (r.Before)
            o["before"] = SettingsJson(*r.Before);
        if (r.After)
            o["after"] = SettingsJson(*r.After);
        if (r.Acknowledged)
            o["acknowledged"] = *r.Acknowledged;
        if (r.Code)
            o["code"] = *r.Code;
        if (!r.Adapter.empty())
            o["adapter"] = q(r.Adapter);
        list.append(o);
    }
    QJsonObject doc;
    doc["adapter"] = AdapterJson(adapter);
    doc["changed"] = changed;
    doc["dry_run"] = dryRun;
    doc["devices"] = list;
    return JsonText(doc);
}

std::string AdaptersTable(const std::vector<AdapterInfo>& adapters) {
    std::vector<std::vector<std::string>> rows = {{"Interface", "MAC Address", "IPv4 Address"}};
    for (const AdapterInfo& a : adapters)
        rows.push_back({a.Interface, a.Mac, a.Ipv4});
    return table(rows);
}

std::string AdaptersJson(const std::vector<AdapterInfo>& adapters) {
    QJsonArray list;
    for (const AdapterInfo& a : adapters)
        list.append(AdapterJson(a));
    QJsonObject doc;
    doc["adapters"] = list;
    return JsonText(doc);
}

}  // namespace netvane::cli
