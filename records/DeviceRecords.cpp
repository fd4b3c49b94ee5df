/*
 * Turns decoded device records into JSON and CSV text. deviceJson builds each device object on top
 * of SettingsJson, and the two DevicesJson forms wrap those objects with either one adapter or an
 * adapter list plus a per-device adapter name. The record's Kind decides which fields appear:
 * KIND_B4 records get no DNS, IPv6 or name, and KIND_A records get no auto fields. conflicts is
 * read by index alongside devices and may be shorter than it. adapterOf, when used, must have an
 * entry for each device.
 */
#include "records/DeviceRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include "engine/AddressText.h"
#include "engine/DeviceText.h"
#include "engine/Ipv6Text.h"
#include "engine/Text.h"

namespace netvane {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// An index past the end of conflicts gives an empty list instead of reading out of range.
std::vector<std::string> conflictNames(const std::vector<DeviceConflicts>& conflicts,
                                       std::size_t i) {
    return i < conflicts.size() ? ConflictNames(conflicts[i]) : std::vector<std::string>();
}

// With parts {"a", "b"} and ";" the result is "a;b"; because the test is on out being empty, a
// leading empty part adds no separator, so {"", "b"} gives "b".
std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : separator) + p;
    return out;
}

QJsonObject deviceJson(const DEVICE_INFO& d, const std::vector<std::string>& conflicts) {
    QJsonObject o = SettingsJson(d);
    QJsonArray names;
    for (const std::string& c : conflicts)
        names.append(q(c));
    o["conflicts"] = names;
    o["mac"] = q(MacText(d.Mac));
    o["kind"] = KindText(d);
    o["name"] = NameJson(d);
    o["model"] = q(ModelCellText(d));
    o["locked"] = d.Locked != 0;
    // The family-A decoder sets AutoMode to 0, so the key is left out for KIND_A rather than
    // always reporting false.
    if (d.Kind != KIND_A)
        o["auto_offered"] = (d.AutoMode & AUTO_OFFERED) != 0;
    return o;
}

}  // namespace

std::string Ipv6AddressText(const std::uint8_t address[16]) {
    std::string text;
    // When the conversion reports failure, the field becomes empty text.
    return Ipv6ToText(address, text) ? text : "";
}

bool ShowsIpv6(const DEVICE_INFO& d) {
    // A KIND_B4 record comes from the short reply, which carries no IPv6 block, so only the other
    // kinds can show it.
    return d.Kind != KIND_B4 && (d.Flags & FLAG_IPV6) != 0;
}

bool HasName(const DEVICE_INFO& d) {
    // A KIND_B4 record holds the "N/A" placeholder that the decoder writes, so its kind alone
    // excludes it.
    return d.Kind != KIND_B4 && !NameCellText(d).empty();
}

// For example, "-1" becomes "'-1", "a,b" becomes "\"a,b\"", and say "hi" becomes "\"say
// \"\"hi\"\"\"", with inner quotes doubled.
std::string CsvField(std::string s) {
    if (!s.empty() && std::string("=+-@\t\r").find(s[0]) != std::string::npos)
        s.insert(0, 1, '\'');
    if (s.find_first_of(",\"\n\r") == std::string::npos)
        return s;
    std::string out = "\"";
    for (char c : s)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

QJsonValue NameJson(const DEVICE_INFO& d) {
    // A missing name is written as JSON null, not as an empty string.
    return HasName(d) ? QJsonValue(q(NameCellText(d))) : QJsonValue(QJsonValue::Null);
}

QJsonObject SettingsJson(const DEVICE_INFO& d) {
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
    // The IPv6 object appears only when ShowsIpv6 holds. Its DNS flags come from Flags bits, which
    // the family-A decoder shifts one place up.
    if (ShowsIpv6(d)) {
        QJsonObject v6;
        v6["address"] = q(Ipv6AddressText(d.Ipv6Address));
        v6["prefix"] = d.Ipv6PrefixLength;
        v6["gateway"] = q(Ipv6AddressText(d.Ipv6Gateway));
        v6["dhcp"] = (d.Flags & FLAG_IPV6_DHCP) != 0;
        QJsonObject dns;
        dns["auto"] = (d.Flags & FLAG_IPV6_DNS_AUTO) != 0;
        dns["servers"] = QJsonArray{q(Ipv6AddressText(d.Ipv6Dns1)), q(Ipv6AddressText(d.Ipv6Dns2))};
        v6["dns"] = dns;
        o["ipv6"] = v6;
    }
    return o;
}

QJsonObject AdapterJson(const AdapterInfo& a) {
    QJsonObject o;
    o["interface"] = q(a.Interface);
    o["mac"] = q(a.Mac);
    o["ipv4"] = q(a.Ipv4);
    return o;
}

std::string JsonText(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Indented).toStdString();
}

const char* KindText(const DEVICE_INFO& device) {
    return KindName(device);
}

std::string DevicesJson(const AdapterInfo& adapter, const std::vector<DEVICE_INFO>& devices,
                        const std::vector<DeviceConflicts>& conflicts) {
    QJsonArray list;
    for (std::size_t i = 0; i < devices.size(); ++i)
        list.append(deviceJson(devices[i], conflictNames(conflicts, i)));
    QJsonObject doc;
    doc["adapter"] = AdapterJson(adapter);
    doc["devices"] = list;
    return JsonText(doc);
}

// adapterOf.at throws std::out_of_range when it has fewer entries than devices.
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
        adapterList.append(AdapterJson(a));
    QJsonObject doc;
    doc["adapters"] = adapterList;
    doc["devices"] = list;
    return JsonText(doc);
}

std::string DevicesCsv(const std::vector<DEVICE_INFO>& devices,
                       const std::vector<DeviceConflicts>& conflicts,
                       const std::vector<std::string>& adapterOf) {
    // The adapter column is present only when adapterOf is non-empty. It sits before conflicts,
    // matching the order in which the fields are pushed below.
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
            HasName(d) ? NameCellText(d) : "",
            ModelCellText(d),
            DottedQuad(d.IpAddress),
            DottedQuad(d.SubnetMask),
            DottedQuad(d.Gateway),
            d.DhcpEnabled != 0 ? "yes" : "no",
            d.Locked != 0 ? "yes" : "no",
            extended ? DottedQuad(d.Dns1) : "",
            extended ? DottedQuad(d.Dns2) : "",
            ShowsIpv6(d) ? Ipv6AddressText(d.Ipv6Address) : "",
            ShowsIpv6(d) ? std::to_string(d.Ipv6PrefixLength) : "",
            ShowsIpv6(d) ? Ipv6AddressText(d.Ipv6Gateway) : "",
        };
        if (!adapterOf.empty())
            fields.push_back(adapterOf.at(index));
        // The names are joined with ";" rather than ",", so this cell needs quoting only when a
        // name itself holds a comma, quote or line break.
        fields.push_back(joined(conflictNames(conflicts, index), ";"));
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i)
            line += (i ? "," : "") + CsvField(fields[i]);
        // A last cell that is empty leaves no blanks at the end of its line.
        line.erase(line.find_last_not_of(' ') + 1);
        // Every line ends with a newline, including the last.
        out += line + "\n";
    }
    return out;
}

QJsonObject DeviceJsonObject(const DEVICE_INFO& device) {
    // The "conflicts" key is removed entirely, so a single device object has no such key at all
    // rather than an empty array.
    QJsonObject o = deviceJson(device, {});
    o.remove("conflicts");
    return o;
}

}  // namespace netvane
