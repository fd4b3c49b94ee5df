#include "cli/Output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdio>

#include "cli/Request.h"
#include "engine/DeviceText.h"
#include "engine/Ipv6Text.h"

namespace netvane::cli {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

std::string ipv4Text(const std::uint8_t a[4]) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
    return text;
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

// Columns are as wide as their longest text in terminal cells: most characters take one cell,
// East Asian wide and full-width characters two, combining marks none.
std::size_t cellWidth(char32_t c) {
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F))
        return 0;
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
                      (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                      (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
                      (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

std::size_t width(const std::string& s) {
    std::size_t n = 0;
    for (const char32_t c : QString::fromStdString(s).toStdU32String())
        n += cellWidth(c);
    return n;
}

std::string table(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], width(row[i]));
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size())
                line += std::string(widths[i] - width(row[i]) + 2, ' ');
        }
        // A last cell that is empty leaves no blanks at the end of its line.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}

std::string csvField(const std::string& s) {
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

QJsonObject deviceJson(const DEVICE_INFO& d, const std::vector<std::string>& conflicts) {
    QJsonObject o;
    QJsonArray names;
    for (const std::string& c : conflicts)
        names.append(q(c));
    o["conflicts"] = names;
    o["mac"] = q(MacText(d.Mac));
    o["ip"] = q(ipv4Text(d.IpAddress));
    o["mask"] = q(ipv4Text(d.SubnetMask));
    o["gateway"] = q(ipv4Text(d.Gateway));
    o["kind"] = KindText(d);
    o["name"] = hasName(d) ? QJsonValue(q(NameCellText(d))) : QJsonValue(QJsonValue::Null);
    o["model"] = q(ModelCellText(d));
    o["locked"] = d.Locked != 0;
    o["dhcp"] = d.DhcpEnabled != 0;
    if (d.Kind != KIND_A) {
        o["auto_offered"] = (d.AutoMode & AUTO_OFFERED) != 0;
        o["auto"] = d.AutoMode == (AUTO_ON | AUTO_OFFERED);
    }
    if (d.Kind != KIND_B4) {
        QJsonObject dns;
        dns["auto"] = (d.Flags & FLAG_IPV4_DNS_AUTO) != 0;
        dns["servers"] = QJsonArray{q(ipv4Text(d.Dns1)), q(ipv4Text(d.Dns2))};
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
                         const std::vector<DeviceConflicts>& conflicts) {
    bool anyConflict = false;
    for (const DeviceConflicts& c : conflicts)
        anyConflict = anyConflict || c.Any();
    std::vector<std::vector<std::string>> rows = {
        {"Device Name", "Model Name", "MAC Address", "IP Address", "Kind"}};
    if (anyConflict)
        rows.front().push_back("Conflicts");
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const DEVICE_INFO& d = devices[i];
        rows.push_back(
            {NameCellText(d), ModelCellText(d), MacCellText(d), IpCellText(d), KindText(d)});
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

std::string DevicesCsv(const std::vector<DEVICE_INFO>& devices,
                       const std::vector<DeviceConflicts>& conflicts) {
    std::string out =
        "mac,kind,name,model,ip,mask,gateway,dhcp,locked,dns1,dns2,ipv6,ipv6_prefix,"
        "ipv6_gateway,conflicts\n";
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const DEVICE_INFO& d = devices[i];
        const bool extended = d.Kind != KIND_B4;
        const std::vector<std::string> fields = {
            MacText(d.Mac),
            KindText(d),
            hasName(d) ? NameCellText(d) : "",
            ModelCellText(d),
            ipv4Text(d.IpAddress),
            ipv4Text(d.SubnetMask),
            ipv4Text(d.Gateway),
            d.DhcpEnabled != 0 ? "yes" : "no",
            d.Locked != 0 ? "yes" : "no",
            extended ? ipv4Text(d.Dns1) : "",
            extended ? ipv4Text(d.Dns2) : "",
            hasIpv6(d) ? ipv6Text(d.Ipv6Address) : "",
            hasIpv6(d) ? std::to_string(d.Ipv6PrefixLength) : "",
            hasIpv6(d) ? ipv6Text(d.Ipv6Gateway) : "",
            joined(conflictNames(conflicts, i), ";"),
        };
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i)
            line += (i ? "," : "") + csvField(fields[i]);
        // A last cell that is empty leaves no blanks at the end of its line.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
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

}  // namespace netvane::cli
