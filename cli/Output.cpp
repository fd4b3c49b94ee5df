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

std::string ipv6Text(const std::uint8_t a[16]) {
    std::string text;
    return Ipv6ToText(a, text) ? text : "";
}

bool hasIpv6(const DEVICE_INFO& d) {
    return d.Kind != KIND_B4 && (d.Flags & FLAG_IPV6) != 0;
}

// A B4 record's name is the stand-in "N/A": such a device has no name.
bool hasName(const DEVICE_INFO& d) {
    return d.Kind != KIND_B4 && !NameCellText(d).empty();
}

// Columns as wide as their longest text in terminal cells. Every cell is untrusted text: its
// control characters are escaped before they reach the terminal.
std::string table(std::vector<std::vector<std::string>> rows) {
    for (auto& row : rows) {
        for (std::string& cell : row)
            cell = TerminalText(cell);
    }
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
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

// A spreadsheet runs a cell that begins with =, +, -, @, tab or CR as a formula; such a cell gets
// a leading ' (the plan reader takes it off again).
std::string csvField(std::string s) {
    if (!s.empty() && std::string("=+-@\t\r").find(s[0]) != std::string::npos)
        s.insert(0, 1, '\'');
    if (s.find_first_of(",\"\n\r") == std::string::npos)
        return s;
    std::string out = "\"";
    for (char c : s)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::vector<std::string> conflictNames(const std::vector<DeviceConflicts>& conflicts,
                                       std::size_t i) {
    return i < conflicts.size() ? ConflictNames(conflicts[i]) : std::vector<std::string>();
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : separator) + p;
    return out;
}

QJsonValue nameJson(const DEVICE_INFO& d) {
    return hasName(d) ? QJsonValue(q(NameCellText(d))) : QJsonValue(QJsonValue::Null);
}

// The settings of a record that a configuration may change, in the fields of `discover --json`.
QJsonObject settingsJson(const DEVICE_INFO& d) {
    QJsonObject o;
    o["ip"] = q(DottedQuad(d.IpAddress));
    o["mask"] = q(DottedQuad(d.SubnetMask));
    o["gateway"] = q(DottedQuad(d.Gateway));
    o["dhcp"] = d.DhcpEnabled != 0;
    if (d.Kind != KIND_A)
        o["auto"] = d.AutoMode == (AUTO_ON | AUTO_OFFERED);
    if (d.Kind != KIND_B4) {
        QJsonObject dns;
        dns["auto"] = (d.Flags & FLAG_IPV4_DNS_AUTO) != 0;
        dns["servers"] = QJsonArray{q(DottedQuad(d.Dns1)), q(DottedQuad(d.Dns2))};
        o["dns"] = dns;
    }
    if (hasIpv6(d)) {
        QJsonObject v6;
        v6["address"] = q(ipv6Text(d.Ipv6Address));
        v6["prefix"] = d.Ipv6PrefixLength;
        v6["gateway"] = q(ipv6Text(d.Ipv6Gateway));
        v6["dhcp"] = (d.Flags & FLAG_IPV6_DHCP) != 0;
        QJsonObject dns;
        dns["auto"] = (d.Flags & FLAG_IPV6_DNS_AUTO) != 0;
        dns["servers"] = QJsonArray{q(ipv6Text(d.Ipv6Dns1)), q(ipv6Text(d.Ipv6Dns2))};
        v6["dns"] = dns;
        o["ipv6"] = v6;
    }
    return o;
}

QJsonObject deviceJson(const DEVICE_INFO& d, const std::vector<std::string>& conflicts) {
    QJsonObject o = settingsJson(d);
    QJsonArray names;
    for (const std::string& c : conflicts)
        names.append(q(c));
    o["conflicts"] = names;
    o["mac"] = q(MacText(d.Mac));
    o["kind"] = KindText(d);
    o["name"] = nameJson(d);
    o["model"] = q(ModelCellText(d));
    o["locked"] = d.Locked != 0;
    if (d.Kind != KIND_A)
        o["auto_offered"] = (d.AutoMode & AUTO_OFFERED) != 0;
    return o;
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

QJsonObject adapterJson(const AdapterInfo& a) {
    QJsonObject o;
    o["interface"] = q(a.Interface);
    o["mac"] = q(a.Mac);
    o["ipv4"] = q(a.Ipv4);
    return o;
}

std::string text(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace

const char* KindText(const DEVICE_INFO& device) {
    switch (device.Kind) {
        case KIND_B4:
            return "B4";
        case KIND_A:
            return "A";
        default:
            return "B6";
    }
}

std::string DevicesTable(const std::vector<DEVICE_INFO>& devices,
                         const std::vector<DeviceConflicts>& conflicts,
                         const std::vector<std::string>& adapterOf) {
    bool anyConflict = false;
    for (const DeviceConflicts& c : conflicts)
        anyConflict = anyConflict || c.Any();
    std::vector<std::vector<std::string>> rows = {
        {"Device Name", "Model Name", "MAC Address", "IP Address", "Kind"}};
    if (!adapterOf.empty())
        rows.front().push_back("Adapter");
    if (anyConflict)
        rows.front().push_back("Conflicts");
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const DEVICE_INFO& d = devices[i];
        rows.push_back(
            {NameCellText(d), ModelCellText(d), MacCellText(d), IpCellText(d), KindText(d)});
        if (!adapterOf.empty())
            rows.back().push_back(adapterOf.at(i));
        if (anyConflict)
            rows.back().push_back(joined(conflictNames(conflicts, i), ", "));
    }
    return table(rows);
}

std::string DevicesJson(const AdapterInfo& adapter, const std::vector<DEVICE_INFO>& devices,
                        const std::vector<DeviceConflicts>& conflicts) {
    QJsonArray list;
    for (std::size_t i = 0; i < devices.size(); ++i)
        list.append(deviceJson(devices[i], conflictNames(conflicts, i)));
    QJsonObject doc;
    doc["adapter"] = adapterJson(adapter);
    doc["devices"] = list;
    return text(doc);
}

std::string DevicesJson(const std::vector<AdapterInfo>& adapters,
                        const std::vector<DEVICE_INFO>& devices,
                        const std::vector<std::string>& adapterOf,
                        const std::vector<DeviceConflicts>& conflicts) {
    QJsonArray list;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        QJsonObject o = deviceJson(devices[i], conflictNames(conflicts, i));
        o["adapter"] = q(adapterOf.at(i));
        list.append(o);
    }
    QJsonArray adapterList;
    for (const AdapterInfo& a : adapters)
        adapterList.append(adapterJson(a));
    QJsonObject doc;
    doc["adapters"] = adapterList;
    doc["devices"] = list;
    return text(doc);
}

std::string DevicesCsv(const std::vector<DEVICE_INFO>& devices,
                       const std::vector<DeviceConflicts>& conflicts,
                       const std::vector<std::string>& adapterOf) {
    std::string out =
        "mac,kind,name,model,ip,mask,gateway,dhcp,locked,dns1,dns2,ipv6,ipv6_prefix,"
        "ipv6_gateway" +
        std::string(adapterOf.empty() ? "" : ",adapter") + ",conflicts\n";
    for (std::size_t index = 0; index < devices.size(); ++index) {
        const DEVICE_INFO& d = devices[index];
        const bool extended = d.Kind != KIND_B4;
        std::vector<std::string> fields = {
            MacText(d.Mac),
            KindText(d),
            hasName(d) ? NameCellText(d) : "",
            ModelCellText(d),
            DottedQuad(d.IpAddress),
            DottedQuad(d.SubnetMask),
            DottedQuad(d.Gateway),
            d.DhcpEnabled != 0 ? "yes" : "no",
            d.Locked != 0 ? "yes" : "no",
            extended ? DottedQuad(d.Dns1) : "",
            extended ? DottedQuad(d.Dns2) : "",
            hasIpv6(d) ? ipv6Text(d.Ipv6Address) : "",
            hasIpv6(d) ? std::to_string(d.Ipv6PrefixLength) : "",
            hasIpv6(d) ? ipv6Text(d.Ipv6Gateway) : "",
        };
        if (!adapterOf.empty())
            fields.push_back(adapterOf.at(index));
        fields.push_back(joined(conflictNames(conflicts, index), ";"));
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i)
            line += (i ? "," : "") + csvField(fields[i]);
        // A last cell that is empty leaves no blanks at the end of its line.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}

std::string SettingsChangeText(const DEVICE_INFO& before, const DEVICE_INFO& after) {
    std::vector<std::pair<std::string, QJsonValue>> was, will;
    leaves(settingsJson(before), "", was);
    leaves(settingsJson(after), "", will);
    std::string out;
    for (const auto& [path, value] : will) {
        QJsonValue old;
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
        changed = changed || r.Outcome == "changed";
        QJsonObject o;
        o["mac"] = q(r.Mac);
        o["name"] = r.Before ? nameJson(*r.Before) : QJsonValue(QJsonValue::Null);
        if (r.Line > 0)
            o["line"] = r.Line;
        o["outcome"] = q(r.Outcome);
        o["result"] = q(r.Result.substr(0, r.Result.find(" (")));
        if (r.Before)
            o["before"] = settingsJson(*r.Before);
        if (r.After)
            o["after"] = settingsJson(*r.After);
        if (r.Acknowledged)
            o["acknowledged"] = *r.Acknowledged;
        if (r.Code)
            o["code"] = *r.Code;
        if (!r.Adapter.empty())
            o["adapter"] = q(r.Adapter);
        list.append(o);
    }
    QJsonObject doc;
    doc["adapter"] = adapterJson(adapter);
    doc["changed"] = changed;
    doc["dry_run"] = dryRun;
    doc["devices"] = list;
    return text(doc);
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
        list.append(adapterJson(a));
    QJsonObject doc;
    doc["adapters"] = list;
    return text(doc);
}

QJsonObject DeviceJsonObject(const DEVICE_INFO& device) {
    QJsonObject o = deviceJson(device, {});
    o.remove("conflicts");
    return o;
}

}  // namespace netvane::cli
