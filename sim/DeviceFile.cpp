// The device file: INI text with one [device] section per simulated device.
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>

#include "engine/AddressText.h"
#include "protocol/DeviceToken.h"
#include "sim/DeviceModel.h"
#include "sim/Text.h"

namespace netvane::sim {

namespace {

// One hour in milliseconds, the cap on each *_delay_ms key. These three limits must agree with the
// message texts below them.
constexpr unsigned DELAY_MAX_MS = 3600 * 1000;
constexpr std::size_t FILE_MAX = 16 * 1024 * 1024;
constexpr std::size_t LINE_MAX_BYTES = 64 * 1024;
const char FILE_TOO_LARGE[] = "larger than the limit of 16 MiB";
const char LINE_TOO_LONG[] = "line longer than the limit of 64 KiB";
// The three bytes of the UTF-8 byte order mark. The code uses sizeof BOM - 1 to leave out the
// terminating null.
const char BOM[] = "\xEF\xBB\xBF";

std::string trim(const std::string& s) {
    const char* blanks = " \t\r\n";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// Accepts 1 to 10 decimal digits with no sign or blanks, then caps the value at max. Leading zeros
// pass, so "007" gives 7. With max 3600000, "3600001" fails. On failure out is left unchanged.
bool parseUnsigned(const std::string& v, unsigned max, unsigned& out) {
    if (v.empty() || v.size() > 10)
        return false;
    unsigned long value = 0;
    for (char ch : v) {
        if (ch < '0' || ch > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(ch - '0');
    }
    if (value > max)
        return false;
    out = static_cast<unsigned>(value);
    return true;
}

// Case-sensitive, so "Yes" fails. out is written only for one of the eight spellings.
bool parseBool(const std::string& v, bool& out) {
    if (v == "yes" || v == "true" || v == "on" || v == "1") {
        out = true;
        return true;
    }
    if (v == "no" || v == "false" || v == "off" || v == "0") {
        out = false;
        return true;
    }
    return false;
}

// inet_pton returns 1 only for a valid text address, and then it has filled all 16 bytes in
// network order.
bool parseIpv6(const std::string& v, std::uint8_t out[16]) {
    return inet_pton(AF_INET6, v.c_str(), out) == 1;
}

void setFlag(DeviceConfig& c, std::uint8_t flag, bool on) {
    c.flags = static_cast<std::uint8_t>(on ? (c.flags | flag) : (c.flags & ~flag));
}

// One [device] section while it is being read. line is the header's line, and keys maps each key
// given to its line, for spotting duplicates and for placing checkSection's messages.
struct Section {
    int line = 0;
    DeviceConfig config;
    std::map<std::string, int> keys;  // key -> its line
};

// What a file that is not a regular one is, for messages.
const char* fileKind(mode_t mode) {
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// One handler per key: returns an empty text when the value was taken, else what was expected.
using Handler = std::function<std::string(Section&, const std::string&)>;

// Built once, on first use. The factories bind a member pointer or flag bit, so one lambda body
// serves several keys. Each handler returns "" when it stores the value, else the expected form,
// which LoadText quotes.
const std::map<std::string, Handler>& keyTable() {
    auto v4 = [](std::uint8_t(DeviceConfig::*field)[4]) -> Handler {
        return [field](Section& s, const std::string& v) -> std::string {
            return ParseIpv4(v, s.config.*field) ? "" : "an IPv4 address A.B.C.D";
        };
    };
    auto v6 = [](std::uint8_t(DeviceConfig::*field)[16]) -> Handler {
        return [field](Section& s, const std::string& v) -> std::string {
            return parseIpv6(v, s.config.*field) ? "" : "an IPv6 address such as 2001:db8::10";
        };
    };
    // The bit is changed only after the value parses, so a bad value leaves flags as they were.
    auto flag = [](std::uint8_t bit) -> Handler {
        return [bit](Section& s, const std::string& v) -> std::string {
            bool on = false;
            if (!parseBool(v, on))
                return "yes or no";
            setFlag(s.config, bit, on);
            return "";
        };
    };
    auto boolean = [](bool DeviceConfig::*field) -> Handler {
        return [field](Section& s, const std::string& v) -> std::string {
            return parseBool(v, s.config.*field) ? "" : "yes or no";
        };
    };
    // The field is written only when the value parses within 0 to DELAY_MAX_MS.
    auto delay = [](std::uint32_t DeviceConfig::*field) -> Handler {
        return [field](Section& s, const std::string& v) -> std::string {
            unsigned ms = 0;
            if (!parseUnsigned(v, DELAY_MAX_MS, ms))
                return "milliseconds, 0 to 3600000";
            s.config.*field = ms;
            return "";
        };
    };
    static const std::map<std::string, Handler> table = {
        {"kind",
         [](Section& s, const std::string& v) -> std::string {
             if (v == "b4") {
                 s.config.kind = KIND_B4;
             } else if (v == "b6") {
                 s.config.kind = KIND_B6;
             } else if (v == "a") {
                 s.config.kind = KIND_A;
             } else {
                 return "b4, b6 or a";
             }
             return "";
         }},
        {"mac",
         [](Section& s, const std::string& v) -> std::string {
             return ParseMac(v, s.config.mac) ? "" : "a MAC address such as 00:11:22:33:44:55";
         }},
        {"ip", v4(&DeviceConfig::ip)},
        {"gateway", v4(&DeviceConfig::gateway)},
        {"mask", v4(&DeviceConfig::mask)},
        {"dns1", v4(&DeviceConfig::dns1)},
        {"dns2", v4(&DeviceConfig::dns2)},
        {"dhcp", boolean(&DeviceConfig::dhcp)},
        {"locked", boolean(&DeviceConfig::locked)},
        {"auto",
         [](Section& s, const std::string& v) -> std::string {
             // Any value from 0 to 3 is kept here; checkSection later refuses a non-zero value for
             // kind a.
             unsigned mode = 0;
             if (!parseUnsigned(v, 3, mode))
                 return "0 to 3 (1 = on, 2 = offered, 3 = both)";
             s.config.autoMode = static_cast<std::uint8_t>(mode);
             return "";
         }},
        {"model",
         [](Section& s, const std::string& v) -> std::string {
             if (v.size() > 16)
                 return "a model name of at most 16 bytes";
             s.config.model = v;
             return "";
         }},
        {"name",
         [](Section& s, const std::string& v) -> std::string {
             // The name must decode as UTF-8, and every code point below 0x20 is refused, tab
             // included. The length limits depend on name_form and are checked in checkSection.
             std::vector<char32_t> cps;
             if (!DecodeUtf8(v, cps))
                 return "UTF-8 text";
             for (char32_t cp : cps) {
                 if (cp < 0x20)
                     return "text without control characters";
             }
             s.config.name = v;
             return "";
         }},
        {"name_form",
         [](Section& s, const std::string& v) -> std::string {
             if (v == "ascii") {
                 s.config.nameForm = NameForm::Ascii;
             } else if (v == "utf16") {
                 s.config.nameForm = NameForm::Utf16;
             } else if (v == "invalid") {
                 s.config.nameForm = NameForm::Invalid;
             } else {
                 return "ascii, utf16 or invalid";
             }
             return "";
         }},
        {"ipv6", v6(&DeviceConfig::ipv6)},
        {"prefix",
         [](Section& s, const std::string& v) -> std::string {
             unsigned prefix = 0;
             if (!parseUnsigned(v, 128, prefix))
                 return "a prefix length, 0 to 128";
             s.config.prefix = static_cast<std::uint8_t>(prefix);
             return "";
         }},
        {"ipv6_gateway", v6(&DeviceConfig::ipv6Gateway)},
        {"ipv6_dns1", v6(&DeviceConfig::ipv6Dns1)},
        {"ipv6_dns2", v6(&DeviceConfig::ipv6Dns2)},
        {"dns_auto", flag(FLAG_IPV4_DNS_AUTO)},
        {"ipv6_dns_auto", flag(FLAG_IPV6_DNS_AUTO)},
        {"ipv6_dhcp", flag(FLAG_IPV6_DHCP)},
        {"has_ipv6", flag(FLAG_IPV6)},
        {"token",
         [](Section& s, const std::string& v) -> std::string {
             if (v != "valid" && v != "invalid")
                 return "valid or invalid";
             s.config.validToken = v == "valid";
             return "";
         }},
        {"reply",
         [](Section& s, const std::string& v) -> std::string {
             if (v != "unicast" && v != "broadcast")
                 return "unicast or broadcast";
             s.config.answerByBroadcast = v == "broadcast";
             return "";
         }},
        {"reply_delay_ms", delay(&DeviceConfig::replyDelayMs)},
        {"ack_delay_ms", delay(&DeviceConfig::ackDelayMs)},
        {"restart_delay_ms", delay(&DeviceConfig::restartDelayMs)},
        {"ack",
         [](Section& s, const std::string& v) -> std::string {
             if (v == "accept") {
                 s.config.ack = AckBehaviour::Accept;
             } else if (v == "refuse") {
                 s.config.ack = AckBehaviour::Refuse;
             } else if (v == "damaged") {
                 s.config.ack = AckBehaviour::Damaged;
             } else if (v == "silent") {
                 s.config.ack = AckBehaviour::Silent;
             } else {
                 return "accept, refuse, damaged or silent";
             }
             return "";
         }},
        {"refuse_code",
         [](Section& s, const std::string& v) -> std::string {
             unsigned code = 0;
             // 0 is refused as well as anything above 255, so a code stored here is 1 to 255.
             if (!parseUnsigned(v, 255, code) || code == 0)
                 return "1 to 255 (0 means accepted)";
             s.config.refuseCode = static_cast<std::uint8_t>(code);
             return "";
         }},
    };
    return table;
}

// A problem found in a section and the line it is on.
struct Problem {
    int line = 0;
    std::string message;  // empty: none
};

// Checks that need the whole section.
Problem checkSection(Section& s) {
    // Missing keys are reported at the header line, checked in this order, so a section lacking
    // both mac and ip reports mac.
    for (const char* required : {"kind", "mac", "ip"}) {
        if (s.keys.count(required) == 0)
            return {s.line, std::string("device without ") + required};
    }
    // Points a message at the key's own line, or at the header when the key was not given and its
    // default stands.
    auto lineOf = [&s](const char* key) {
        const auto it = s.keys.find(key);
        return it == s.keys.end() ? s.line : it->second;
    };
    DeviceConfig& c = s.config;
    // IPv6 settings given without has_ipv6 mean the device has IPv6.
    if (s.keys.count("has_ipv6") == 0) {
        // When has_ipv6 is absent, any one of these seven keys turns FLAG_IPV6 on. An explicit
        // has_ipv6 = no wins even if ipv6 is given.
        for (const char* key : {"ipv6", "ipv6_gateway", "ipv6_dns1", "ipv6_dns2", "prefix",
                                "ipv6_dhcp", "ipv6_dns_auto"}) {
            if (s.keys.count(key) != 0)
                setFlag(c, FLAG_IPV6, true);
        }
    }
    // Kind a takes no auto mode. With a valid token, its model is bounded by TOKEN_TEXT_MAX rather
    // than the 16 bytes the model key allows.
    if (c.kind == KIND_A) {
        if (c.autoMode != 0)
            return {lineOf("auto"), "auto is for kinds b4 and b6 only"};
        if (c.validToken && c.model.size() > TOKEN_TEXT_MAX) {
            return {lineOf("model"), "a kind-a model with a valid token has at most 15 bytes"};
        }
    }
    switch (c.nameForm) {
        case NameForm::Ascii: {
            // Every code point must fit in 8 bits and there may be at most 255 of them: "Café"
            // passes, but a name holding U+20AC fails.
            std::vector<char32_t> cps;
            DecodeUtf8(c.name, cps);
            for (char32_t cp : cps) {
                if (cp > 0xFF)
                    return {lineOf("name"),
                            "name has characters beyond 8 bits; use name_form = utf16"};
            }
            if (cps.size() > 255)
                return {lineOf("name"), "name longer than 255 characters"};
            break;
        }
        case NameForm::Utf16:
            // A utf16 name is bounded at 127 by Utf16Units instead, and the invalid form gets no
            // length check.
            if (Utf16Units(c.name) > 127)
                return {lineOf("name"), "name longer than 127 UTF-16 code units"};
            break;
        case NameForm::Invalid:
            break;
    }
    return {};
}

}  // namespace

// Every error starts with the path and passes through Printable before it is stored in error.
bool DeviceSet::LoadFile(const std::string& path, std::string& error) {
    auto fail = [&](const std::string& message) {
        error = Printable(path + ": " + message);
        return false;
    };
    // Not blocking on a pipe without a writer; reads block again below.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return fail(std::string("cannot open: ") + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return fail(std::string("cannot read: ") + std::strerror(errno));
    // A directory can be opened read-only without error, so it is refused here by its mode.
    if (S_ISDIR(st.st_mode))
        return fail("is a directory, not a device file");
    const bool regular = S_ISREG(st.st_mode);
    // A pipe or a device is read as a stream, within the same limits.
    const std::string kind = regular ? "" : std::string(" (") + fileKind(st.st_mode) + ")";
    // Only a regular file's size is known in advance. Pipes and devices are bounded while reading,
    // by the check made before each append.
    if (regular && static_cast<std::uint64_t>(st.st_size) > FILE_MAX)
        return fail(FILE_TOO_LARGE);
    // Clearing O_NONBLOCK makes the reads below wait for data instead of failing with EAGAIN.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    std::string text;
    std::size_t lineStart = 0;  // offset of the current line in `text`
    int lineNumber = 1;
    auto failLine = [&](int line) {
        error = Printable(path + ":" + std::to_string(line) + ": " + LINE_TOO_LONG + kind);
        return false;
    };
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(std::string("cannot read: ") + std::strerror(errno) + kind);
        if (n == 0)
            break;
        if (text.size() + static_cast<std::size_t>(n) > FILE_MAX)
            return fail(FILE_TOO_LARGE + kind);
        const std::size_t from = text.size();
        text.append(buffer, static_cast<std::size_t>(n));
        // Only the newly read bytes are scanned. A line's length is the count of bytes before its
        // newline: 65536 passes and 65537 fails, while the file is still being read.
        for (std::size_t i = from; i < text.size(); ++i) {
            if (text[i] != '\n')
                continue;
            if (i - lineStart > LINE_MAX_BYTES)
                return failLine(lineNumber);
            ++lineNumber;
            lineStart = i + 1;
        }
        // The unfinished last line is checked after every read, so a stream with no newline stops
        // soon after 64 KiB instead of filling 16 MiB.
        if (text.size() - lineStart > LINE_MAX_BYTES)
            return failLine(lineNumber);
    }
    // LoadText does the parsing and repeats the size and line checks, using path as the file name
    // in its messages.
    return LoadText(text, path, error);
}

bool DeviceSet::LoadText(const std::string& text, const std::string& fileName, std::string& error) {
    // Sections are gathered here and become devices only at the end, so a file that fails anywhere
    // adds no device.
    std::vector<Section> sections;
    auto fail = [&](int line, const std::string& message) {
        error = Printable(fileName + ":" + std::to_string(line) + ": " + message);
        return false;
    };
    // Checks the section just ended. It is called before each new [device] and after the last
    // line; with no section yet, there is nothing to check.
    auto finish = [&]() -> bool {
        if (sections.empty())
            return true;
        const Problem problem = checkSection(sections.back());
        return problem.message.empty() ? true : fail(problem.line, problem.message);
    };
    if (text.size() > FILE_MAX) {
        error = Printable(fileName + ": " + FILE_TOO_LARGE);
        return false;
    }

    // A byte order mark may open the file.
    const bool bom = text.compare(0, sizeof BOM - 1, BOM) == 0;
    std::istringstream in(bom ? text.substr(sizeof BOM - 1) : text);
    std::string raw;
    int lineNumber = 0;
    // getline splits at LF. A CR before the LF is removed by trim, but it counts toward the limit
    // in raw.
    while (std::getline(in, raw)) {
        ++lineNumber;
        if (raw.size() > LINE_MAX_BYTES)
            return fail(lineNumber, LINE_TOO_LONG);
        const std::string line = trim(raw);
        // A comment starts with # or ; as the first non-blank character; a # later in a line is
        // part of the value.
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // The header must be exactly [device] after trimming, so "[Device]" or "[device] # x"
            // is an error.
            if (line != "[device]")
                return fail(lineNumber, "unknown section " + line + " (only [device] is known)");
            if (!finish())
                return false;
            // Devices from earlier loads count too. Because the check comes before adding, the
            // total never exceeds DEVICES_MAX.
            if (m_devices.size() + sections.size() >= static_cast<std::size_t>(DEVICES_MAX))
                return fail(lineNumber, "more than " + std::to_string(DEVICES_MAX) + " devices");
            sections.emplace_back();
            sections.back().line = lineNumber;
            continue;
        }
        // The line is split at the first '=', so a value may itself contain '='.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            return fail(lineNumber, "expected key = value");
        const std::string key = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        // Quotes come off after trimming, so blanks inside a quoted value are kept. A quote at one
        // end only stays.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (sections.empty())
            return fail(lineNumber, "'" + key + "' before the first [device]");
        const auto& table = keyTable();
        const auto it = table.find(key);
        if (it == table.end())
            return fail(lineNumber, "unknown key '" + key + "'");
        Section& s = sections.back();
        // The key is recorded before its handler runs, so a second occurrence is refused whatever
        // its value.
        if (!s.keys.emplace(key, lineNumber).second)
            return fail(lineNumber, "'" + key + "' given twice");
        const std::string expected = it->second(s, value);
        if (!expected.empty()) {
            return fail(lineNumber, "bad " + key + " '" + value + "': expected " + expected);
        }
    }
    if (!finish())
        return false;
    // An empty file, or one holding only blanks and comments, is refused.
    if (sections.empty()) {
        error = Printable(fileName + ": no [device] section");
        return false;
    }

    // Each device needs a MAC of its own, or the tool could not tell them apart.
    std::map<std::string, int> seen;  // mac -> its line, 0 for a device added before
    for (const Device& d : m_devices)
        seen[MacText(d.Config().mac)] = 0;
    for (const Section& s : sections) {
        const std::string mac = MacText(s.config.mac);
        const int line = s.keys.at("mac");
        const auto it = seen.find(mac);
        if (it != seen.end()) {
            // A duplicate within this file names the earlier line, because the first occurrence
            // keeps its entry.
            return fail(line, "mac " + mac + " already used" +
                                  (it->second > 0 ? " at line " + std::to_string(it->second)
                                                  : std::string(" by another device")));
        }
        seen[mac] = line;
    }
    // Reached only when every section passed, so the devices are added all together or not at all.
    for (const Section& s : sections)
        m_devices.emplace_back(s.config);
    return true;
}

}  // namespace netvane::sim
