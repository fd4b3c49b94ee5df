/*
 * Formats device-watch events either as a readable line or as one compact JSON object per line,
 * with IsoTime supplying the UTC timestamp both take.
 */
#include "cli/Watch.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <ctime>

#include "cli/Output.h"
#include "engine/AddressText.h"
#include "engine/DeviceText.h"
#include "engine/TerminalText.h"
#include "engine/Text.h"

namespace netvane::cli {

namespace {

std::string shown(const std::string& value) {
    // An empty value prints as "" so a change to or from nothing stays visible.
    return value.empty() ? "\"\"" : value;
}

}  // namespace

std::string IsoTime(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm utc{};
    // gmtime_r converts to UTC without the shared buffer gmtime uses.
    gmtime_r(&seconds, &utc);
    // The formatted time takes 20 characters plus the terminator, well within 32.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string WatchEventText(const WatchEvent& event, const std::string& time) {
    const DEVICE_INFO& d = event.Device;
    std::string line =
        time + " " + WatchEventName(event.What) + " " + event.Adapter + " " + MacText(d.Mac);
    if (event.What == WatchEvent::Changed) {
        std::string changes;
        for (const FieldChange& c : event.Changes)
            changes += (changes.empty() ? " " : ", ") + c.Field + " " + shown(c.Old) + " -> " +
                       shown(c.New);
        line += changes;
    } else {
        line += " " + DottedQuad(d.IpAddress) + " " + ModelCellText(d);
        // KIND_B4 records never show a name, and an empty name adds nothing.
        if (d.Kind != KIND_B4 && !NameCellText(d).empty())
            line += " " + NameCellText(d);
    }
    // Names and models come from the devices: their control characters are escaped.
    return TerminalText(line) + "\n";
}

std::string WatchEventJson(const WatchEvent& event, const std::string& time) {
    QJsonObject changes;
    for (const FieldChange& c : event.Changes) {
        QJsonObject change;
        change["old"] = QString::fromStdString(c.Old);
        change["new"] = QString::fromStdString(c.New);
        // Keyed by field name, so a second change of the same field replaces the first; events
        // without changes get an empty object.
        changes[QString::fromStdString(c.Field)] = change;
    }
    QJsonObject o;
    o["event"] = WatchEventName(event.What);
    o["time"] = QString::fromStdString(time);
    o["adapter"] = QString::fromStdString(event.Adapter);
    o["device"] = DeviceJsonObject(event.Device);
    o["changes"] = changes;
    // Compact output has no newlines, keeping one event per output line.
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

}  // namespace netvane::cli
