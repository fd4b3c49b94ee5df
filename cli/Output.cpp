#include "cli/Output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "cli/Request.h"
#include "engine/DeviceText.h"
#include "engine/Ipv6Text.h"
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

QJsonObject deviceJson(const DEVICE_INFO& d) {
    QJsonObject o;
    o["mac"] = q(MacText(d.Mac));
    o["ip"] = q(DottedQuad(d.IpAddress));
    o["mask"] = q(DottedQuad(d.SubnetMask));
    o["gateway"] = q(DottedQuad(d.Gateway));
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
                         const std::vector<std::string>& adapterOf) {
    std::vector<std::vector<std::string>> rows = {
        {"Device Name", "Model Name", "MAC Address", "IP Address", "Kind"}};
    if (!adapterOf.empty())
        rows.front().push_back("Adapter");
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const DEVICE_INFO& d = devices[i];
        rows.push_back(
            {NameCellText(d), ModelCellText(d), MacCellText(d), IpCellText(d), KindText(d)});
        if (!adapterOf.empty())
            rows.back().push_back(adapterOf.at(i));
    }
    return table(rows);
}

std::string DevicesJson(const AdapterInfo& adapter, const std::vector<DEVICE_INFO>& devices) {
    QJsonArray list;
    for (const DEVICE_INFO& d : devices)
        list.append(deviceJson(d));
    QJsonObject doc;
    doc["adapter"] = adapterJson(adapter);
    doc["devices"] = list;
    return text(doc);
}

std::string DevicesJson(const std::vector<AdapterInfo>& adapters,
                        const std::vector<DEVICE_INFO>& devices,
                        const std::vector<std::string>& adapterOf) {
    QJsonArray list;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        QJsonObject o = deviceJson(devices[i]);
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
                       const std::vector<std::string>& adapterOf) {
    std::string out =
        "mac,kind,name,model,ip,mask,gateway,dhcp,locked,dns1,dns2,ipv6,ipv6_prefix,"
        "ipv6_gateway" +
        std::string(adapterOf.empty() ? "" : ",adapter") + "\n";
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
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i)
            line += (i ? "," : "") + csvField(fields[i]);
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

QJsonObject DeviceJsonObject(const DEVICE_INFO& device) {
    return deviceJson(device);
}

}  // namespace netvane::cli
