// The device file of netvane-sim: INI text with one [device] section per device.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sim/DeviceModel.h"
#include "sim/Text.h"

namespace netvane::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies n bytes from p into a vector, so that fixed-size arrays in DeviceConfig can be compared
// with EXPECT_EQ and printed when they differ.
Bytes Field(const std::uint8_t* p, int n) {
    return Bytes(p, p + n);
}

// Three sections, one per kind, with '#' and ';' comment lines and blank lines between them. MACs
// use both ':' and '-' as separators. Keys that a section leaves out fall back to defaults, which
// the test checks: the b4 section names no flag, ack or reply key.
const char GOOD[] = R"(# Lab bench
[device]
kind = b4
mac = 00:11:22:33:44:55
ip = 192.168.1.10
gateway = 192.168.1.1
mask = 255.255.255.0
dhcp = yes
locked = yes
auto = 3
model = NV-B100

; a family-B device with IPv6
[device]
kind = b6
mac = 00-11-22-33-44-66
ip = 192.168.1.11
name = "  Büro 2 "
name_form = utf16
dns1 = 192.168.1.2
dns2 = 8.8.8.8
dns_auto = yes
ipv6 = 2001:db8::11
prefix = 48
ipv6_gateway = 2001:db8::1
ipv6_dns1 = 2001:db8::2
ipv6_dns2 = 2001:db8::3
ipv6_dhcp = yes
ipv6_dns_auto = no
reply = broadcast
reply_delay_ms = 150
ack = refuse
refuse_code = 9
restart_delay_ms = 500

[device]
kind = a
mac = 00:11:22:33:44:77
ip = 10.0.0.5
model = NV-A300
name = counterfeit
name_form = invalid
token = invalid
has_ipv6 = no
ack = damaged
ack_delay_ms = 20
)";

// Devices are kept in file order, so indexes 0, 1 and 2 are the b4, b6 and a sections.
TEST(SimDeviceFile, ReadsEveryKey) {
    DeviceSet set;
    std::string error;
    // ASSERT rather than EXPECT, so a failed load prints its message and the indexing below never
    // runs on an empty set.
    ASSERT_TRUE(set.LoadText(GOOD, "lab.ini", error)) << error;
    ASSERT_EQ(set.Devices().size(), 3u);

    const DeviceConfig& b4 = set.Devices()[0].Config();
    EXPECT_EQ(b4.kind, KIND_B4);
    EXPECT_EQ(Field(b4.mac, 6), (Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(Field(b4.ip, 4), (Bytes{192, 168, 1, 10}));
    EXPECT_EQ(Field(b4.gateway, 4), (Bytes{192, 168, 1, 1}));
    EXPECT_EQ(Field(b4.mask, 4), (Bytes{255, 255, 255, 0}));
    EXPECT_TRUE(b4.dhcp);
    EXPECT_TRUE(b4.locked);
    EXPECT_EQ(b4.autoMode, 3);
    EXPECT_EQ(b4.model, "NV-B100");
    // No flag key was given, so flags is 0, ack is Accept and replies go by unicast.
    EXPECT_EQ(b4.flags, 0);
    EXPECT_EQ(b4.ack, AckBehaviour::Accept);
    EXPECT_FALSE(b4.answerByBroadcast);

    const DeviceConfig& b6 = set.Devices()[1].Config();
    EXPECT_EQ(b6.kind, KIND_B6);
    // The '-' separated form reads to the same bytes as the ':' form.
    EXPECT_EQ(Field(b6.mac, 6), (Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x66}));
    // The quotes are stripped but the spaces inside them are kept. The name is held as UTF-8 even
    // though name_form is utf16.
    EXPECT_EQ(b6.name, "  B\xC3\xBCro 2 ");
    EXPECT_EQ(b6.nameForm, NameForm::Utf16);
    EXPECT_EQ(Field(b6.dns1, 4), (Bytes{192, 168, 1, 2}));
    EXPECT_EQ(Field(b6.dns2, 4), (Bytes{8, 8, 8, 8}));
    // IPv6 settings without has_ipv6 mean the device has IPv6.
    EXPECT_EQ(b6.flags, FLAG_IPV4_DNS_AUTO | FLAG_IPV6_DHCP | FLAG_IPV6);
    // "2001:db8::11" expands to the groups 2001, 0db8, five zero groups and 0011, so the bytes are
    // 20 01 0d b8, eleven zero bytes, then 0x11.
    EXPECT_EQ(Field(b6.ipv6, 16),
              (Bytes{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x11}));
    EXPECT_EQ(b6.prefix, 48);
    // The three addresses differ from 2001:db8::11 only in the last byte, so only that byte is
    // checked.
    EXPECT_EQ(b6.ipv6Gateway[15], 0x01);
    EXPECT_EQ(b6.ipv6Dns1[15], 0x02);
    EXPECT_EQ(b6.ipv6Dns2[15], 0x03);
    EXPECT_TRUE(b6.answerByBroadcast);
    EXPECT_EQ(b6.replyDelayMs, 150u);
    EXPECT_EQ(b6.ack, AckBehaviour::Refuse);
    EXPECT_EQ(b6.refuseCode, 9);
    EXPECT_EQ(b6.restartDelayMs, 500u);

    const DeviceConfig& a = set.Devices()[2].Config();
    EXPECT_EQ(a.kind, KIND_A);
    // name_form = invalid and token = invalid are accepted values, and has_ipv6 = no leaves flags
    // at 0 even for kind a.
    EXPECT_EQ(a.nameForm, NameForm::Invalid);
    EXPECT_FALSE(a.validToken);
    EXPECT_EQ(a.flags, 0);
    EXPECT_EQ(a.ack, AckBehaviour::Damaged);
    EXPECT_EQ(a.ackDelayMs, 20u);
}

TEST(SimDeviceFile, LoadFileReadsFromDiskAndNamesMissingFiles) {
    // TempDir ends with a path separator, so the file name is appended directly.
    const std::string path = ::testing::TempDir() + "netvane-sim-devices.ini";
    {
        std::ofstream out(path);
        out << "[device]\nkind = a\nmac = 02:00:00:00:00:01\nip = 10.1.1.1\n";
    }
    DeviceSet set;
    std::string error;
    ASSERT_TRUE(set.LoadFile(path, error)) << error;
    EXPECT_EQ(set.Devices().size(), 1u);
    // The file is removed so that the second LoadFile meets a missing path.
    std::remove(path.c_str());

    EXPECT_FALSE(set.LoadFile(path, error));
    // rfind(prefix, 0) == 0 is a starts-with test: only the path and "cannot open" are pinned, and
    // whatever reason follows them is not.
    EXPECT_EQ(error.rfind(path + ": cannot open", 0), 0u) << error;
}

TEST(SimDeviceFile, BadLinesAreReportedWithTheirLine) {
    const std::string head = "[device]\nkind = b6\nmac = 02:00:00:00:00:01\nip = 10.1.1.1\n";
    struct Case {
        const char* name;
        std::string text;
        std::string message;  // the whole message after "devices.ini:"
    };
    const Case cases[] = {
        {"unknown key", head + "colour = red\n", "5: unknown key 'colour'"},
        {"key before any section", "kind = a\n", "1: 'kind' before the first [device]"},
        {"unknown section", "[devices]\n", "1: unknown section [devices] (only [device] is known)"},
        {"no equals sign", head + "dhcp\n", "5: expected key = value"},
        {"key twice", head + "ip = 10.1.1.2\n", "5: 'ip' given twice"},
        {"bad kind", "[device]\nkind = c\n", "2: bad kind 'c': expected b4, b6 or a"},
        {"bad mac", "[device]\nmac = 00:11:22:33:44\n",
         "2: bad mac '00:11:22:33:44': expected a MAC address such as 00:11:22:33:44:55"},
        {"bad mac digit", "[device]\nmac = 00:11:22:33:44:5g\n",
         "2: bad mac '00:11:22:33:44:5g': expected a MAC address such as 00:11:22:33:44:55"},
        {"bad ip", head + "gateway = 10.1.1\n",
         "5: bad gateway '10.1.1': expected an IPv4 address A.B.C.D"},
        {"bad bool", head + "dhcp = maybe\n", "5: bad dhcp 'maybe': expected yes or no"},
        {"auto out of range", head + "auto = 4\n",
         "5: bad auto '4': expected 0 to 3 (1 = on, 2 = offered, 3 = both)"},
        {"negative delay", head + "reply_delay_ms = -1\n",
         "5: bad reply_delay_ms '-1': expected milliseconds, 0 to 3600000"},
        {"bad ipv6", head + "ipv6 = 2001:db8::g\n",
         "5: bad ipv6 '2001:db8::g': expected an IPv6 address such as 2001:db8::10"},
        {"prefix too long", head + "prefix = 129\n",
         "5: bad prefix '129': expected a prefix length, 0 to 128"},
        {"refuse code 0", head + "refuse_code = 0\n",
         "5: bad refuse_code '0': expected 1 to 255 (0 means accepted)"},
        {"bad ack", head + "ack = maybe\n",
         "5: bad ack 'maybe': expected accept, refuse, damaged or silent"},
        {"bad reply", head + "reply = multicast\n",
         "5: bad reply 'multicast': expected unicast or broadcast"},
        {"bad name form", head + "name_form = utf8\n",
         "5: bad name_form 'utf8': expected ascii, utf16 or invalid"},
        {"model too long", head + "model = 12345678901234567\n",
         "5: bad model '12345678901234567': expected a model name of at most 16 bytes"},
        {"name not UTF-8", head + "name = a\xFF\n", "5: bad name 'a\\xff': expected UTF-8 text"},
        {"missing ip", "[device]\nkind = b4\nmac = 02:00:00:00:00:01\n", "1: device without ip"},
        {"missing mac in the first of two", "[device]\nkind = b4\nip = 1.2.3.4\n" + head,
         "1: device without mac"},
        {"name beyond 8 bits", head + "name = \xE7\xBD\x91\n",
         "5: name has characters beyond 8 bits; use name_form = utf16"},
        {"auto on kind a", "[device]\nkind = a\nmac = 02:00:00:00:00:01\nip = 1.2.3.4\nauto = 1\n",
         "5: auto is for kinds b4 and b6 only"},
        {"token cannot carry a 16-byte model",
         "[device]\nkind = a\nmac = 02:00:00:00:00:01\nip = 1.2.3.4\nmodel = 1234567890123456\n",
         "5: a kind-a model with a valid token has at most 15 bytes"},
        {"same mac twice", head + "\n[device]\nkind = a\nmac = 02:00:00:00:00:01\nip = 1.2.3.5\n",
         "8: mac 02:00:00:00:00:01 already used at line 3"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DeviceSet set;
        std::string error;
        EXPECT_FALSE(set.LoadText(k.text, "devices.ini", error));
        EXPECT_EQ(error, "devices.ini:" + k.message);
        // A failed load keeps no device, not even the sections read correctly before the error.
        EXPECT_TRUE(set.Devices().empty());
    }
}

// The bytes of a message that a terminal would take as control characters.
bool HasControlCharacters(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        // C0 controls (below 0x20) and DEL.
        if (ch < 0x20 || ch == 0x7F)
            return true;
        // 0xC2 followed by 0x80 to 0x9F is the UTF-8 form of a C1 control, which some terminals
        // also obey.
        if (ch == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            return true;  // U+0080 to U+009F
        }
    }
    return false;
}

// `count` devices of kind a, one [device] section of four lines each.
std::string Sections(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // One section is 56 bytes, which fits in 96.
        char section[96];
        std::snprintf(section, sizeof section,
                      "[device]\nkind = a\nmac = 02:00:00:00:%02x:%02x\nip = 10.1.1.1\n", i >> 8,
                      i & 0xFF);
        text += section;
    }
    return text;
}

// `head` followed by comment lines of 1 KiB, `size` bytes in all.
std::string FilledTo(const std::string& head, std::size_t size) {
    std::string text = head;
    // Appends 1023 '#' plus a newline, a 1024-byte comment line, for as long as a whole one still
    // fits.
    while (text.size() + 1024 <= size)
        text += std::string(1023, '#') + "\n";
    // Pads with one shorter comment line so that the total is exactly size. For example, with a
    // 60-byte head and size 2048, one full line brings the text to 1084 bytes, and the rest is 963
    // '#' and a newline. If head is already at least size, nothing is added.
    if (text.size() < size)
        text += std::string(size - text.size() - 1, '#') + "\n";
    return text;
}

constexpr std::size_t MIB = 1024 * 1024;

TEST(SimDeviceFile, HostileTextIsReportedSafelyAtItsLine) {
    const std::string head = "[device]\nkind = b6\nmac = 02:00:00:00:00:01\nip = 10.1.1.1\n";
    struct Case {
        const char* name;
        std::string text;
        std::string fileName;
        std::string error;  // the whole message
    };
    const Case cases[] = {
        {"escape sequence in a value", "[device]\nkind = \x1b]0;owned\x07\n", "d.ini",
         "d.ini:2: bad kind '\\x1b]0;owned\\x07': expected b4, b6 or a"},
        {"escape sequence in a key", head + "\x1b[2Jkind = a\n", "d.ini",
         "d.ini:5: unknown key '\\x1b[2Jkind'"},
        {"NUL inside a value", head + std::string("name = ab\0cd\n", 13), "d.ini",
         "d.ini:5: bad name 'ab\\x00cd': expected text without control characters"},
        {"NUL inside a section line", std::string("[dev\0ice]\n", 10), "d.ini",
         "d.ini:1: unknown section [dev\\x00ice] (only [device] is known)"},
        {"C1 control in a key",
         head + "\xC2\x9B"
                "31mkey = 1\n",
         "d.ini", "d.ini:5: unknown key '\\xc2\\x9b31mkey'"},
        {"DEL in a key", head + "ke\x7Fy = 1\n", "d.ini", "d.ini:5: unknown key 'ke\\x7fy'"},
        {"control character in the file name", "[device]\n", "de\x1b[1mv.ini",
         "de\\x1b[1mv.ini:1: device without kind"},
        {"name of 256 characters, keys after it",
         head + "name = " + std::string(256, 'n') + "\nmodel = X\ndhcp = yes\n", "d.ini",
         "d.ini:5: name longer than 255 characters"},
        {"UTF-16 name of 128 units",
         head + "name_form = utf16\nname = " + std::string(128, 'n') + "\nmodel = X\n", "d.ini",
         "d.ini:6: name longer than 127 UTF-16 code units"},
        {"a byte order mark only opens a file", head + "\xEF\xBB\xBFmodel = X\n", "d.ini",
         "d.ini:5: unknown key '\xEF\xBB\xBFmodel'"},
        {"line over 64 KiB", head + "# " + std::string(64 * 1024, 'x') + "\n", "d.ini",
         "d.ini:5: line longer than the limit of 64 KiB"},
        {"4097 devices", Sections(4097), "d.ini", "d.ini:16385: more than 4096 devices"},
        {"text over 16 MiB", FilledTo(head, 16 * MIB) + "\n", "d.ini",
         "d.ini: larger than the limit of 16 MiB"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DeviceSet set;
        std::string error;
        EXPECT_FALSE(set.LoadText(k.text, k.fileName, error));
        EXPECT_EQ(error, k.error);
        // Every message, whatever the input, must come out with its control bytes escaped.
        EXPECT_FALSE(HasControlCharacters(error));
        EXPECT_TRUE(set.Devices().empty());
    }
}

// Each case sits exactly on a limit from the test above, one step short of the rejected case.
TEST(SimDeviceFile, TheLimitsThemselvesAreAccepted) {
    const std::string head = "[device]\nkind = b6\nmac = 02:00:00:00:00:01\nip = 10.1.1.1\n";
    struct Case {
        const char* name;
        std::string text;
        std::size_t devices;
    };
    // A byte order mark at the very start is skipped, and CRLF endings are read as line ends. The
    // 64 KiB line is '#' plus 65535 'x', 65536 bytes before its newline. 16 MiB is FilledTo
    // without the extra newline.
    const Case cases[] = {
        {"byte order mark", "\xEF\xBB\xBF" + head, 1},
        {"byte order mark and CRLF",
         "\xEF\xBB\xBF[device]\r\nkind = a\r\nmac = 02:00:00:00:00:02\r\n"
         "ip = 10.1.1.2\r\n",
         1},
        {"line of 64 KiB", head + "#" + std::string(64 * 1024 - 1, 'x') + "\n", 1},
        {"name of 255 characters", head + "name = " + std::string(255, 'n') + "\n", 1},
        {"4096 devices", Sections(4096), 4096},
        {"16 MiB", FilledTo(head, 16 * MIB), 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DeviceSet set;
        std::string error;
        EXPECT_TRUE(set.LoadText(k.text, "d.ini", error)) << error;
        EXPECT_EQ(set.Devices().size(), k.devices);
    }
}

TEST(SimDeviceFile, TheDeviceLimitCountsDevicesAddedBefore) {
    DeviceSet set;
    // 4095 devices already in the set count toward the same limit of 4096.
    set.Generate(KIND_B4, 4095, 0x0A010101, 1);
    std::string error;
    EXPECT_FALSE(set.LoadText(Sections(2), "d.ini", error));
    EXPECT_EQ(error, "d.ini:5: more than 4096 devices");
    // The failed load added nothing, so one more section brings the set to exactly 4096.
    ASSERT_TRUE(set.LoadText(Sections(1), "d.ini", error)) << error;
    EXPECT_EQ(set.Devices().size(), 4096u);
}

TEST(SimDeviceFile, PrintableEscapesOnlyWhatATerminalWouldObey) {
    // Valid UTF-8, including non-ASCII letters, passes unchanged, and so does a literal backslash
    // sequence.
    EXPECT_EQ(Printable("plain text, B\xC3\xBCro \xE7\xBD\x91 \\x1b"),
              "plain text, B\xC3\xBCro \xE7\xBD\x91 \\x1b");
    // The length 9 keeps the NUL. Each control byte becomes \x and two lowercase hex digits.
    EXPECT_EQ(Printable(std::string("a\0b\tc\r\n\x1b\x7F", 9)),
              "a\\x00b\\x09c\\x0d\\x0a\\x1b\\x7f");
    // A C1 control is escaped byte by byte, while U+00A0, which is not a control, is kept.
    EXPECT_EQ(Printable("\xC2\x85\xC2\xA0"), "\\xc2\\x85\xC2\xA0");    // NEL escaped, NBSP kept
    // Bytes that do not form valid UTF-8 are each escaped.
    EXPECT_EQ(Printable("\x9B\xFF\xE7\xBD"), "\\x9b\\xff\\xe7\\xbd");  // not UTF-8
}

// Files of every kind through LoadFile: refused with a clear message, or read within the
// limits without reading more.
class SimDeviceFileKinds : public ::testing::Test {
protected:
    // Removes every path that TempPath handed out, including the FIFO and the directory.
    void TearDown() override {
        for (const std::string& path : m_paths)
            std::remove(path.c_str());
    }
    // A file left over from an earlier run is removed first, so that mkfifo and mkdir do not fail
    // on an existing path.
    std::string TempPath(const std::string& name) {
        m_paths.push_back(::testing::TempDir() + "netvane-sim-" + name);
        std::remove(m_paths.back().c_str());
        return m_paths.back();
    }
    std::vector<std::string> m_paths;
};

TEST_F(SimDeviceFileKinds, OnlyWhatFitsTheLimitsIsRead) {
    const std::string sparse = TempPath("sparse.ini");
    {
        std::ofstream out(sparse);
        out << "[device]\nkind = a\nmac = 02:00:00:00:00:01\nip = 10.1.1.1\n";
    }
    // truncate extends the file past 16 MiB without writing data, so only its size exceeds the
    // limit.
    ASSERT_EQ(truncate(sparse.c_str(), 16 * MIB + 1), 0);
    const std::string fifo = TempPath("fifo.ini");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string dir = TempPath("dir.ini");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string longLine = TempPath("long.ini");
    {
        std::ofstream out(longLine);
        out << "[device]\nkind = a\nmac = 02:00:00:00:00:01\nip = 10.1.1.1\nname = "
            << std::string(70000, 'n') << "\n";
    }

    struct Case {
        const char* name;
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {"directory", dir, dir + ": is a directory, not a device file"},
        {"endless device without newlines", "/dev/zero",
         "/dev/zero:1: line longer than the limit of 64 KiB (a character device)"},
        {"empty device", "/dev/null", "/dev/null: no [device] section"},
        {"file over 16 MiB", sparse, sparse + ": larger than the limit of 16 MiB"},
        {"pipe without a writer", fifo, fifo + ": no [device] section"},
        {"line over 64 KiB", longLine, longLine + ":5: line longer than the limit of 64 KiB"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DeviceSet set;
        std::string error;
        EXPECT_FALSE(set.LoadFile(k.path, error));
        EXPECT_EQ(error, k.error);
        EXPECT_TRUE(set.Devices().empty());
    }
}

TEST_F(SimDeviceFileKinds, APipeIsReadLikeAFile) {
    int fds[2];
    // fds[0] is the read end and fds[1] the write end.
    ASSERT_EQ(pipe(fds), 0);
    const std::string text = "[device]\nkind = a\nmac = 02:00:00:00:00:01\nip = 10.1.1.1\n";
    // The text is far smaller than a pipe buffer, so the write completes before anyone reads.
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // Closing the write end lets the reader see end of file after the text.
    close(fds[1]);
    DeviceSet set;
    std::string error;
    // The pipe is reached by path through /proc/self/fd, which is Linux-specific.
    EXPECT_TRUE(set.LoadFile("/proc/self/fd/" + std::to_string(fds[0]), error)) << error;
    EXPECT_EQ(set.Devices().size(), 1u);
    close(fds[0]);
}

TEST(SimDeviceFile, EmptyFileHasNoDevices) {
    DeviceSet set;
    std::string error;
    // Comment and blank lines only, so the message carries no line number.
    EXPECT_FALSE(set.LoadText("# nothing here\n\n", "empty.ini", error));
    EXPECT_EQ(error, "empty.ini: no [device] section");
}

}  // namespace
}  // namespace netvane::sim
