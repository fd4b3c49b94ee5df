/*
 * Turns DEVICE_INFO records into the list's cell texts, row paints, sort orders and status labels.
 * Eight-bit text fields are decoded to UTF-8 through the table below. A name whose first byte is
 * zero is read instead as UTF-16 starting at byte 1. SortDevices sorts the first four columns on
 * raw bytes and the rest on text or byte keys. ListedStatusName and ListedDevices add the MAC to a
 * label that more than one listed record shares.
 */
#include "engine/DeviceText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "engine/Ipv6Text.h"
#include "engine/StatusText.h"
#include "engine/Text.h"

namespace netvane {
namespace {

// This is U+FFFD, written for lone surrogates in UTF-16 names.
constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 for the bytes 0x80-0x9F; the five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) show as U+FFFD rather than as invisible C1 controls.
// Every other byte is its own code point (ISO 8859-1).
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,  // 88-8F
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,  // 98-9F
};

// This is standard UTF-8 encoding in one to four bytes; for example, U+00E9 becomes 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The UTF-16 form of a name starts at byte 1, an odd offset, so its units are put together
// from single bytes. Reading stops at the first zero unit and never runs past the field.
std::string utf16NameToUtf8(const std::uint8_t* name) {
    std::string out;
    // Units are little-endian: the byte at an odd offset is the low half, so 0x41 0x00 reads as
    // 'A'.
    auto unitAt = [name](int k) -> char32_t {
        const int at = 1 + 2 * k;
        return static_cast<char32_t>(name[at] | (name[at + 1] << 8));
    };
    // The last unit read ends at byte 2 * units, which stays inside the NAME_SIZE field whether
    // NAME_SIZE is even or odd.
    const int units = (NAME_SIZE - 1) / 2;  // whole units that fit after the first byte
    for (int k = 0; k < units; ++k) {
        const char32_t unit = unitAt(k);
        if (unit == 0)
            break;
        // A high surrogate followed by a low one is combined: 0xD83D and 0xDE00 give 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < units) {
            const char32_t low = unitAt(k + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++k;
                continue;
            }
        }
        // A surrogate without its partner is written as U+FFFD.
        appendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
    return out;
}

int compareBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    return std::memcmp(a, b, n);  // memcmp compares as unsigned char
}

}  // namespace

std::string EightBitToUtf8(const std::uint8_t* text, int maxLength) {
    std::string out;
    // Reading stops at a zero byte or after maxLength bytes, so the field needs no terminator.
    for (int i = 0; i < maxLength && text[i] != 0; ++i) {
        const std::uint8_t byte = text[i];
        // Only bytes 0x80-0x9F go through the table; every other byte is used as its own code
        // point.
        appendUtf8(out, byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : byte);
    }
    return out;
}

std::string NameCellText(const DEVICE_INFO& device) {
    // A zero first byte selects the UTF-16 reading.
    if (device.Name[0] != 0)
        return EightBitToUtf8(device.Name, NAME_SIZE);
    return utf16NameToUtf8(device.Name);
}

std::string ModelCellText(const DEVICE_INFO& device) {
    // At most MODEL_SIZE - 1 bytes are read.
    return EightBitToUtf8(device.Model, MODEL_SIZE - 1);
}

std::string MacCellText(const DEVICE_INFO& device) {
    const std::uint8_t* m = device.Mac;
    char text[32];
    std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", m[0], m[1], m[2], m[3], m[4],
                  m[5]);
    return text;
}

std::string IpCellText(const DEVICE_INFO& device) {
    std::string cell = DottedQuad(device.IpAddress);
    // Only the extended kinds carry IPv6 settings; a B4 record's Flags byte means nothing.
    if (device.Kind != KIND_B4 && (device.Flags & FLAG_IPV6) != 0) {
        std::string ipv6;
        if (!Ipv6ToText(device.Ipv6Address, ipv6))
            ipv6 = "???";
        cell += " (" + ipv6 + ")";
    }
    return cell;
}

// Any kind other than B4 and A is named B6.
const char* KindName(const DEVICE_INFO& device) {
    switch (device.Kind) {
        case KIND_B4:
            return "B4";
        case KIND_A:
            return "A";
        default:
            return "B6";
    }
}

std::string KindCellText(const DEVICE_INFO& device) {
    return KindName(device);
}

std::string MaskCellText(const DEVICE_INFO& device) {
    return DottedQuad(device.SubnetMask);
}

std::string GatewayCellText(const DEVICE_INFO& device) {
    return DottedQuad(device.Gateway);
}

std::string DhcpCellText(const DEVICE_INFO& device) {
    return device.DhcpEnabled != 0 ? "yes" : "no";
}

std::string LockedCellText(const DEVICE_INFO& device) {
    return device.Locked != 0 ? "yes" : "no";
}

std::string ConflictsCellText(const DeviceConflicts& conflicts) {
    std::string text;
    for (const std::string& name : ConflictNames(conflicts))
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The checks run in precedence order: selection, then locked, configured and failed. A locked
// record that is also configured is therefore painted grey.
RowPaint RowPaintFor(const DEVICE_INFO& device) {
    if (device.Status & STATUS_SELECTED)
        return RowPaint::Highlight;
    if (device.Locked != 0)
        return RowPaint::Grey;
    if (device.Status & STATUS_CONFIGURED)
        return RowPaint::Green;
    if (device.Status & STATUS_FAILED)
        return RowPaint::Red;
    return RowPaint::Default;
}

int CompareNameAscending(const DEVICE_INFO& a, const DEVICE_INFO& b) {
    // Names are ordered by raw bytes, not by decoded text, so a UTF-16 name, whose first byte is
    // zero, sorts before any eight-bit name.
    return compareBytes(a.Name, b.Name, NAME_SIZE);
}
int CompareNameDescending(const DEVICE_INFO& a, const DEVICE_INFO& b) {
    // The descending comparators swap their arguments instead of negating the result.
    return CompareNameAscending(b, a);
}
int CompareModelAscending(const DEVICE_INFO& a, const DEVICE_INFO& b) {
    return compareBytes(a.Model, b.Model, MODEL_SIZE - 1);
}
int CompareModelDescending(const DEVICE_INFO& a, const DEVICE_INFO& b) {
    return CompareModelAscending(b, a);
}
int CompareMacAscending(const DEVICE_INFO& a, const DEVICE_INFO& b) {
    return compareBytes(a.Mac, b.Mac, sizeof a.Mac);
}
int CompareMacDescending(const DEVICE_INFO& a, const DEVICE_INFO& b) {
    return CompareMacAscending(b, a);
}
int CompareIpAscending(const DEVICE_INFO& a, const DEVICE_INFO& b) {
    return compareBytes(a.IpAddress, b.IpAddress, sizeof a.IpAddress);
}
int CompareIpDescending(const DEVICE_INFO& a, const DEVICE_INFO& b) {
    return CompareIpAscending(b, a);
}

void SortDevices(DEVICE_INFO* devices, int count, int column, bool ascending,
                 const AdapterAddresses& adapter) {
    using Comparator = int (*)(const DEVICE_INFO&, const DEVICE_INFO&);
    static const Comparator kComparators[4][2] = {
        {CompareNameAscending, CompareNameDescending},
        {CompareModelAscending, CompareModelDescending},
        {CompareMacAscending, CompareMacDescending},
        {CompareIpAscending, CompareIpDescending},
    };
    // A column outside 0-9, or fewer than two records, leaves the array as it is.
    if (column < 0 || column >= CDeviceTable::SortColumns || count < 2)
        return;
    // std::sort is not stable, so records with equal bytes in columns 0-3 may change places.
    if (column < 4) {
        const Comparator compare = kComparators[column][ascending ? 0 : 1];
        std::sort(devices, devices + count, [compare](const DEVICE_INFO& a, const DEVICE_INFO& b) {
            return compare(a, b) < 0;
        });
        return;
    }
    // Each record's key beside its place, so that the conflicts, which depend on the whole
    // list, are worked out once, before anything moves.
    const std::vector<DeviceConflicts> conflicts =
        column == 9 ? FindConflicts(devices, count, adapter) : std::vector<DeviceConflicts>();
    // Each key carries its record's original index, so the records can be gathered once, after
    // sorting.
    std::vector<std::pair<std::string, int>> keys;
    keys.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const DEVICE_INFO& d = devices[i];
        std::string key;
        switch (column) {
            case 4:
                key = KindCellText(d);
                break;
            case 5:
                key.assign(d.SubnetMask, d.SubnetMask + 4);
                break;
            case 6:
                key.assign(d.Gateway, d.Gateway + 4);
                break;
            case 7:
                // "no" sorts before "yes", so an ascending sort lists the records without DHCP
                // first.
                key = DhcpCellText(d);
                break;
            case 8:
                key = LockedCellText(d);
                break;
            default:
                // Column 9 is the only column that reaches the default. A record without marks has
                // an empty key, which sorts first when ascending.
                key = ConflictsCellText(conflicts[static_cast<std::size_t>(i)]);
                break;
        }
        keys.emplace_back(std::move(key), i);
    }
    // std::string compares its chars as unsigned char, so address bytes sort as numbers.
    std::stable_sort(keys.begin(), keys.end(), [ascending](const auto& a, const auto& b) {
        // Descending swaps the operands instead of reversing the result, so stable_sort keeps
        // equal keys in their original order in both directions.
        return ascending ? a.first < b.first : b.first < a.first;
    });
    // The records are gathered into a copy first, because filling `devices` in place would
    // overwrite records not yet read.
    std::vector<DEVICE_INFO> sorted;
    sorted.reserve(keys.size());
    for (const auto& key : keys)
        sorted.push_back(devices[key.second]);
    std::copy(sorted.begin(), sorted.end(), devices);
}

namespace {

std::string statusNameOf(const DEVICE_INFO& device) {
    return DeviceStatusName(NameCellText(device), MacCellText(device));
}

// The status name with the MAC added when `sameNames` records (itself included) bear it.
std::string withMacWhenShared(const DEVICE_INFO& device, const std::string& name, int sameNames) {
    const std::string mac = MacCellText(device);
    // The MAC is added only when the name is not already the MAC itself, so a record labelled by
    // its MAC is not doubled.
    return sameNames > 1 && name != mac ? name + " (" + mac + ")" : name;
}

}  // namespace

std::string ListedStatusName(const CDeviceTable& table, int index) {
    if (index < 0 || index >= table.m_nDeviceCount)
        return std::string();
    // Every record's name is rebuilt for each call, so the comparison sees the list as it is now.
    const std::string name = statusNameOf(table.At(index));
    int same = 0;
    // The record itself is counted, so `same` is at least 1, and a name borne by a single record
    // stays bare.
    for (int i = 0; i < table.m_nDeviceCount; ++i)
        same += statusNameOf(table.At(i)) == name ? 1 : 0;
    return withMacWhenShared(table.At(index), name, same);
}

std::vector<ListedDevice> ListedDevices(const CDeviceTable& table) {
    std::vector<std::string> names;
    // All counts are taken in one pass, so each label needs only a lookup instead of a rescan of
    // the list.
    std::map<std::string, int> counts;
    for (int i = 0; i < table.m_nDeviceCount; ++i) {
        names.push_back(statusNameOf(table.At(i)));
        ++counts[names.back()];
    }
    std::vector<ListedDevice> listed;
    listed.reserve(names.size());
    for (int i = 0; i < table.m_nDeviceCount; ++i) {
        const DEVICE_INFO& d = table.At(i);
        ListedDevice l;
        l.Label = withMacWhenShared(d, names[std::size_t(i)], counts[names[std::size_t(i)]]);
        std::memcpy(l.Mac, d.Mac, sizeof l.Mac);
        std::memcpy(l.IpAddress, d.IpAddress, sizeof l.IpAddress);
        listed.push_back(std::move(l));
    }
    return listed;
}

}  // namespace netvane
