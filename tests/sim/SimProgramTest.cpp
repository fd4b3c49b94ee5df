// The netvane-sim program itself, on a veth pair between this test's private namespace and a
// peer namespace of its own: it must answer real datagrams and fail cleanly on bad input.
#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/DiscoveryReply.h"
#include "protocol/Framing.h"
#include "protocol/SetIp.h"
#include "tests/support/NetNs.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int WAIT_LIMIT_MS = 10000;  // only bounds a failing test; nothing is timed

std::uint64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A child process with its standard output (and error) read through pipes.
class Child {
public:
    // Starts the program in `argv` with standard output and standard error on pipes; `argv[0]` is
    // looked up on PATH. If a pipe cannot be made, no process starts and Started() is false.
    explicit Child(const std::vector<std::string>& argv) {
        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            return;
        m_pid = fork();
        // In the child, dup2 gives the pipe ends new descriptors without close-on-exec, so they
        // survive execvp. The close-on-exec originals, and the parent's read ends, are closed by
        // the exec.
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            // Exit status 127 marks a failed exec. The tests that refuse bad input expect 2, so a
            // missing binary fails them rather than passing.
            _exit(127);
        }
        // The parent closes its write ends so that a read returns end-of-file once the child and
        // its descendants have exited. Without this, ReadAll would wait out the whole limit.
        close(out[1]);
        close(err[1]);
        m_out = out[0];
        m_err = err[0];
    }
    // A child still running is killed and reaped, so a failed ASSERT does not leave a simulator
    // holding the interface for later tests.
    ~Child() {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            close(m_out);
        if (m_err >= 0)
            close(m_err);
    }

    bool Started() const { return m_pid > 0; }

    // Reads standard output until a whole line has come, or the limit passes.
    std::string ReadLine() {
        const std::uint64_t end = NowMs() + WAIT_LIMIT_MS;
        for (;;) {
            const std::size_t nl = m_outText.find('\n');
            if (nl != std::string::npos) {
                std::string line = m_outText.substr(0, nl);
                m_outText.erase(0, nl + 1);
                return line;
            }
            const std::uint64_t now = NowMs();
            if (now >= end || !readSome(m_out, m_outText, static_cast<int>(end - now)))
                return "";
        }
    }

    // Reads standard output to its end (or until the limit passes).
    std::string ReadAll() {
        const std::uint64_t end = NowMs() + WAIT_LIMIT_MS;
        for (std::uint64_t now = NowMs(); now < end; now = NowMs()) {
            if (!readSome(m_out, m_outText, static_cast<int>(end - now)))
                break;
        }
        std::string all;
        all.swap(m_outText);
        return all;
    }

    void Signal(int sig) { kill(m_pid, sig); }

    // Waits for the end; returns the exit status, or -1 after a signal or the limit.
    int Wait(std::string* err = nullptr) {
        const std::uint64_t end = NowMs() + WAIT_LIMIT_MS;
        std::string errText;
        for (;;) {
            int status = 0;
            // WNOHANG keeps the loop able to check the deadline. Once reaped, m_reaped stops the
            // destructor from killing a pid that may have been reused.
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_reaped = true;
                while (readSome(m_err, errText, 0)) {
                }
                if (err != nullptr)
                    *err = errText;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (NowMs() >= end)
                return -1;
            // At end-of-file poll returns at once and readSome fails. The 10 ms sleep then keeps
            // the loop from spinning until waitpid succeeds.
            if (!readSome(m_err, errText, 50))
                usleep(10000);
        }
    }

private:
    // Waits up to timeoutMs for data, then appends one read of at most 4096 bytes. It returns
    // false on timeout, poll error, read error or end-of-file, and callers treat all of these as
    // "nothing more".
    static bool readSome(int fd, std::string& into, int timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    bool m_reaped = false;
    std::string m_outText;
};

// A socket on the test's side, bound to the veth as the tool binds to its adapter.
class ToolSocket {
public:
    // SO_BROADCAST is needed for sends to 255.255.255.255. SO_BINDTODEVICE makes those sends leave
    // through the veth, whatever the routing table says. Binding to the any-address on port 0
    // takes an ephemeral port and receives broadcast replies as well as unicast ones.
    explicit ToolSocket(const std::string& interfaceName) {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        sockaddr_in any{};
        any.sin_family = AF_INET;
        // The steps short-circuit in order, so m_ok is true only when the socket was made and all
        // three calls succeeded.
        m_ok = m_fd >= 0 && setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 &&
               setsockopt(m_fd, SOL_SOCKET, SO_BINDTODEVICE, interfaceName.c_str(),
                          static_cast<socklen_t>(interfaceName.size())) == 0 &&
               bind(m_fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
    }
    ~ToolSocket() {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Ok() const { return m_ok; }

    // Succeeds only when the whole datagram was sent.
    bool SendTo(const char* address, std::uint16_t port, const std::uint8_t* data, int length) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        inet_pton(AF_INET, address, &to.sin_addr);
        return sendto(m_fd, data, static_cast<std::size_t>(length), 0,
                      reinterpret_cast<sockaddr*>(&to), sizeof to) == length;
    }

    struct Datagram {
        Bytes bytes;
        std::string from;
    };

    // Collects datagrams until `count` have come or the limit passes.
    std::vector<Datagram> Receive(std::size_t count) {
        std::vector<Datagram> got;
        const std::uint64_t end = NowMs() + WAIT_LIMIT_MS;
        while (got.size() < count) {
            const std::uint64_t now = NowMs();
            if (now >= end)
                break;
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(end - now)) <= 0)
                break;
            std::uint8_t buffer[RECEIVE_BUFFER_SIZE_FOR_TEST];
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            // A datagram longer than the 2048-byte buffer is cut to the buffer's length, and `n`
            // is what was copied.
            const ssize_t n = recvfrom(m_fd, buffer, sizeof buffer, 0,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n < 0)
                break;
            char text[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
            got.push_back({Bytes(buffer, buffer + n), text});
        }
        return got;
    }

private:
    static constexpr int RECEIVE_BUFFER_SIZE_FOR_TEST = 2048;
    int m_fd = -1;
    bool m_ok = false;
};

std::string MacText(const std::uint8_t* mac) {
    // Six two-digit fields plus five colons make 17 characters, and the terminating NUL makes 18.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

TEST(SimProgram, AnswersDiscoveryAndConfigurationOnARealInterface) {
    // Five generated devices (2 b4, 1 b6, 2 a) plus the one from the file make the six announced
    // in the start line.
    netvane::testing::PeerNetwork net("10.77.0.1/24", "10.77.0.2/24");
    ASSERT_TRUE(net.Ok());
    // The peer side holds one device's address, so a unicast to it arrives.
    net.AddPeerAddress("10.77.0.14/24");

    const std::string config = ::testing::TempDir() + "netvane-sim-program-test.ini";
    {
        std::ofstream out(config);
        out << "# a device in another subnet that answers by broadcast\n"
               "[device]\n"
               "kind = b6\n"
               "mac = 02:aa:00:00:00:01\n"
               "ip = 192.168.9.20\n"
               "name = far-away\n"
               "reply = broadcast\n";
    }
    // Generated: b4 at .10 and .11, b6 at .12, a at .13 and .14.
    Child sim({"ip", "netns", "exec", net.PeerNamespace(), NETVANE_SIM_PATH, "--interface",
               net.PeerInterface(), "--config", config, "--b4", "2", "--b6", "1", "--a", "2",
               "--first-ip", "10.77.0.10", "--log"});
    ASSERT_TRUE(sim.Started());
    ASSERT_EQ(sim.ReadLine(), "netvane-sim: 6 devices on " + net.PeerInterface());

    ToolSocket tool(net.LocalInterface());
    ASSERT_TRUE(tool.Ok());
    std::uint8_t request[netvane::DISCOVERY_REQUEST_SIZE];

    // Broadcast discovery, family B: four devices, one of them answering by broadcast.
    netvane::BuildDiscoveryRequest(netvane::CMD_DISCOVER_B, request);
    ASSERT_TRUE(tool.SendTo("255.255.255.255", netvane::PORT_B, request, 5));
    // Keying by MAC text means duplicate replies collapse, so a size of 4 proves four distinct
    // devices. These are the two generated b4, the generated b6 and the file's b6.
    std::map<std::string, netvane::DEVICE_INFO> found;
    for (const auto& d : tool.Receive(4)) {
        netvane::DEVICE_INFO info{};
        ASSERT_TRUE(netvane::DecodeDiscoverReplyB(d.bytes.data(), static_cast<int>(d.bytes.size()),
                                                  true, info));
        found[MacText(info.Mac)] = info;
    }
    ASSERT_EQ(found.size(), 4u);
    // A missing key would be default-inserted by operator[] and so compare as empty. The earlier
    // size check keeps these lookups on real replies.
    EXPECT_STREQ(reinterpret_cast<const char*>(found["02:aa:00:00:00:01"].Name), "far-away");
    EXPECT_EQ(found["02:4e:00:01:00:00"].Kind, netvane::KIND_B4);
    EXPECT_EQ(found["02:4e:01:02:00:00"].Kind, netvane::KIND_B6);

    // Family A: two devices with valid tokens.
    netvane::BuildDiscoveryRequest(netvane::CMD_DISCOVER_A, request);
    ASSERT_TRUE(tool.SendTo("255.255.255.255", netvane::PORT_A, request, 5));
    std::vector<netvane::DEVICE_INFO> familyA;
    for (const auto& d : tool.Receive(2)) {
        netvane::DEVICE_INFO info{};
        ASSERT_TRUE(
            netvane::DecodeDiscoverReplyA(d.bytes.data(), static_cast<int>(d.bytes.size()), info));
        familyA.push_back(info);
    }
    ASSERT_EQ(familyA.size(), 2u);

    // A unicast reaches the device at that address, which answers from it. (Were another
    // device to answer as well, its reply would stand where the acknowledgement is read below.)
    ASSERT_TRUE(tool.SendTo("10.77.0.14", netvane::PORT_A, request, 5));
    const auto unicast = tool.Receive(1);
    ASSERT_EQ(unicast.size(), 1u);
    EXPECT_EQ(unicast[0].from, "10.77.0.14");

    // Configuration of the family-A device at .13: acknowledged with result 0.
    const netvane::DEVICE_INFO& target = familyA[0].IpAddress[3] == 13 ? familyA[0] : familyA[1];
    netvane::IP_SETTINGS settings;
    settings.ConfigFlags = netvane::CFG_DHCP;
    const netvane::SetIpRequest setIp = netvane::BuildSetIpRequest(target, settings);
    // The set-IP request is sent by broadcast to whatever port BuildSetIpRequest chose. The reply
    // must carry the family-A set-IP response code and result 0.
    ASSERT_TRUE(tool.SendTo("255.255.255.255", setIp.Port, setIp.Bytes, setIp.Length));
    const auto acks = tool.Receive(1);
    ASSERT_EQ(acks.size(), 1u);
    std::uint16_t code = 0;
    ASSERT_TRUE(
        netvane::ReadHeader(acks[0].bytes.data(), static_cast<int>(acks[0].bytes.size()), &code));
    EXPECT_EQ(code, netvane::RSP_SETIP_A);
    const netvane::AckReading reading = netvane::ReadSetIpAck(
        acks[0].bytes.data(), static_cast<int>(acks[0].bytes.size()), &target);
    EXPECT_EQ(reading.Outcome, netvane::AckOutcome::Result);
    EXPECT_EQ(reading.Result, 0);

    // The log has a line for the first request taken.
    EXPECT_NE(sim.ReadLine().find(" in  from 10.77.0.1:"), std::string::npos);

    sim.Signal(SIGTERM);
    // The test expects SIGTERM to end the simulator with status 0. A death by signal would make
    // Wait return -1.
    EXPECT_EQ(sim.Wait(), 0);
    std::remove(config.c_str());
}

TEST(SimProgram, BadCommandLinesAreRefusedWithAMessage) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;  // the first line on stderr
    };
    // Each case must exit with status 2, and only the first line of standard error is compared.
    const Case cases[] = {
        {"no interface", {"--b4", "1"}, "netvane-sim: --interface is required"},
        {"unknown interface",
         {"--interface", "nosuch0", "--b4", "1"},
         "netvane-sim: no interface 'nosuch0'"},
        {"unknown option",
         {"--interface", "lo", "--b5", "1"},
         "netvane-sim: unknown option '--b5'"},
        {"count not a number",
         {"--interface", "lo", "--b4", "many"},
         "netvane-sim: --b4: 'many' is not a count from 0 to 4096"},
        {"count too large",
         {"--interface", "lo", "--a=5000"},
         "netvane-sim: --a: '5000' is not a count from 0 to 4096"},
        {"value missing", {"--interface"}, "netvane-sim: option --interface needs a value"},
        {"bad first address",
         {"--interface", "lo", "--b6", "1", "--first-ip", "10.1.300.1"},
         "netvane-sim: --first-ip: '10.1.300.1' is not an IPv4 address"},
        {"no devices",
         {"--interface", "lo"},
         "netvane-sim: no devices: give --config FILE or --b4/--b6/--a N"},
        {"missing file",
         {"--interface", "lo", "--config", "/nonexistent/devices.ini"},
         "netvane-sim: /nonexistent/devices.ini: cannot open: No such file or directory"},
        {"first address is a broadcast address",
         {"--interface", "lo", "--b6", "1", "--first-ip", "10.1.2.255"},
         "netvane-sim: --first-ip: 10.1.2.255 is the broadcast address of 10.1.2.0/24"},
        {"first address is a network address",
         {"--interface", "lo", "--b6", "1", "--first-ip", "10.1.2.0"},
         "netvane-sim: --first-ip: 10.1.2.0 is the network address of 10.1.2.0/24"},
        {"too many generated devices",
         {"--interface", "lo", "--b4", "4096", "--a", "1", "--first-ip", "10.1.2.1"},
         "netvane-sim: too many devices: 0 from the file and 4097 generated, at most 4096 in all"},
        {"no addresses left",
         {"--interface", "lo", "--a", "300", "--first-ip", "255.255.255.1"},
         "netvane-sim: --first-ip: not enough addresses after 255.255.255.1"},
        {"control characters in an option",
         {"--interface", "lo", "--b4", "\x1b[2J\x07"},
         "netvane-sim: --b4: '\\x1b[2J\\x07' is not a count from 0 to 4096"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::string> argv{NETVANE_SIM_PATH};
        argv.insert(argv.end(), k.args.begin(), k.args.end());
        Child sim(argv);
        ASSERT_TRUE(sim.Started());
        std::string err;
        EXPECT_EQ(sim.Wait(&err), 2);
        // When standard error has no newline, find returns npos and substr keeps the whole text.
        EXPECT_EQ(err.substr(0, err.find('\n')), k.message);
    }
}

// True when the text has a byte that a terminal would take as a control character, other
// than the newlines that end lines.
bool HasControlCharacters(const std::string& text) {
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\n') || c == 0x7F)
            return true;
    }
    return false;
}

// Binary mode keeps \r\n and embedded NUL bytes as written. The temporary stream closes, and so
// flushes, at the end of the statement.
std::string WriteFile(const std::string& name, const std::string& content) {
    std::string path = ::testing::TempDir() + "netvane-sim-program-" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// `count` devices of kind a, one [device] section of four lines each.
std::string Sections(int count) {
    std::string text;
    // The two last MAC bytes come from the index, so every MAC differs up to 65535. For example, i
    // = 300 gives 01:2c. Every section uses the same ip, so a refusal can only come from the
    // count.
    for (int i = 0; i < count; ++i) {
        char section[96];
        std::snprintf(section, sizeof section,
                      "[device]\nkind = a\nmac = 02:00:00:00:%02x:%02x\nip = 10.1.1.1\n", i >> 8,
                      i & 0xFF);
        text += section;
    }
    return text;
}

TEST(SimProgram, BadDeviceFilesAreRefusedWithAMessage) {
    const std::string device = "[device]\nkind = b6\nmac = 02:00:00:00:00:01\nip = 10.1.1.1\n";
    const std::string dir = ::testing::TempDir() + "netvane-sim-program-dir.ini";
    // A directory left by an earlier run would make mkdir fail, so it is removed first.
    rmdir(dir.c_str());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string large = WriteFile("large.ini", device);
    // The file grows past its four device lines to one byte over 16 MiB, padded with zero bytes.
    ASSERT_EQ(truncate(large.c_str(), 16 * 1024 * 1024 + 1), 0);
    const std::string escape = WriteFile("escape.ini", "[device]\nkind = \x1b]0;owned\x07\n");
    const std::string nul = WriteFile("nul.ini", device + std::string("dhcp = yes\0\x1b[1m\n", 16));
    const std::string longName =
        WriteFile("long-name.ini", device + "name = " + std::string(256, 'n') + "\nmodel = X\n");
    const std::string many = WriteFile("many.ini", Sections(4000));

    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;  // the first line on stderr
    };
    const Case cases[] = {
        // Refused after one read past the line limit, never read to its (missing) end.
        {"endless device",
         {"--config", "/dev/zero"},
         "netvane-sim: /dev/zero:1: line longer than the limit of 64 KiB (a character device)"},
        {"directory",
         {"--config", dir},
         "netvane-sim: " + dir + ": is a directory, not a device file"},
        {"file over 16 MiB",
         {"--config", large},
         "netvane-sim: " + large + ": larger than the limit of 16 MiB"},
        {"control characters",
         {"--config", escape},
         "netvane-sim: " + escape + ":2: bad kind '\\x1b]0;owned\\x07': expected b4, b6 or a"},
        {"embedded NUL",
         {"--config", nul},
         "netvane-sim: " + nul + ":5: bad dhcp 'yes\\x00\\x1b[1m': expected yes or no"},
        {"long name",
         {"--config", longName},
         "netvane-sim: " + longName + ":5: name longer than 255 characters"},
        {"file and generated devices over the limit",
         {"--config", many, "--b4", "96", "--a", "1", "--first-ip", "10.1.2.1"},
         "netvane-sim: too many devices: 4000 from the file and 97 generated, at most 4096 in all"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::string> argv{NETVANE_SIM_PATH, "--interface", "lo"};
        argv.insert(argv.end(), k.args.begin(), k.args.end());
        Child sim(argv);
        ASSERT_TRUE(sim.Started());
        std::string err;
        EXPECT_EQ(sim.Wait(&err), 2);
        EXPECT_EQ(err.substr(0, err.find('\n')), k.message);
        // Every message must be free of raw control bytes, even those that quote the escape and
        // NUL files.
        EXPECT_FALSE(HasControlCharacters(err));
    }
    rmdir(dir.c_str());
    for (const std::string& path : {large, escape, nul, longName, many})
        std::remove(path.c_str());
}

// The start line counts the devices in words that fit the number; nothing else is said when
// the generated devices fit in one /24.
TEST(SimProgram, StartLineCountsTheDevices) {
    const std::string bom = WriteFile(
        "bom.ini",
        "\xEF\xBB\xBF[device]\r\nkind = b4\r\nmac = 02:00:00:00:00:01\r\nip = 10.9.0.9\r\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* line;
    };
    const Case cases[] = {
        {"one device from a file with a byte order mark",
         {"--config", bom},
         "netvane-sim: 1 device on lo"},
        {"one generated device",
         {"--a", "1", "--first-ip", "10.9.0.1"},
         "netvane-sim: 1 device on lo"},
        {"two devices",
         {"--config", bom, "--b6", "1", "--first-ip", "10.9.0.253"},
         "netvane-sim: 2 devices on lo"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::string> argv{NETVANE_SIM_PATH, "--interface", "lo"};
        argv.insert(argv.end(), k.args.begin(), k.args.end());
        Child sim(argv);
        ASSERT_TRUE(sim.Started());
        EXPECT_EQ(sim.ReadLine(), k.line);
        sim.Signal(SIGTERM);
        std::string err;
        EXPECT_EQ(sim.Wait(&err), 0);
        // An empty standard error proves that no note and no warning was printed.
        EXPECT_EQ(err, "");
    }
    std::remove(bom.c_str());
}

TEST(SimProgram, GeneratedDevicesGoOnInTheNext24AndSaySo) {
    netvane::testing::PeerNetwork net("10.77.0.1/24", "10.77.0.2/24");
    ASSERT_TRUE(net.Ok());
    Child sim({"ip", "netns", "exec", net.PeerNamespace(), NETVANE_SIM_PATH, "--interface",
               net.PeerInterface(), "--b4", "2", "--b6", "4", "--first-ip", "10.77.0.250"});
    ASSERT_TRUE(sim.Started());
    ASSERT_EQ(sim.ReadLine(), "netvane-sim: 6 devices on " + net.PeerInterface());

    ToolSocket tool(net.LocalInterface());
    ASSERT_TRUE(tool.Ok());
    std::uint8_t request[netvane::DISCOVERY_REQUEST_SIZE];
    netvane::BuildDiscoveryRequest(netvane::CMD_DISCOVER_B, request);
    // Both b4 and b6 devices are expected to answer family-B discovery, which makes six replies.
    ASSERT_TRUE(tool.SendTo("255.255.255.255", netvane::PORT_B, request, 5));
    std::set<std::string> addresses;
    for (const auto& d : tool.Receive(6)) {
        netvane::DEVICE_INFO info{};
        ASSERT_TRUE(netvane::DecodeDiscoverReplyB(d.bytes.data(), static_cast<int>(d.bytes.size()),
                                                  true, info));
        char text[INET_ADDRSTRLEN];
        // info.IpAddress is read as four bytes in network order.
        inet_ntop(AF_INET, info.IpAddress, text, sizeof text);
        addresses.insert(text);
    }
    EXPECT_EQ(addresses, (std::set<std::string>{"10.77.0.250", "10.77.0.251", "10.77.0.252",
                                                "10.77.0.253", "10.77.0.254", "10.77.1.1"}));

    sim.Signal(SIGTERM);
    std::string err;
    EXPECT_EQ(sim.Wait(&err), 0);
    EXPECT_EQ(err,
              "netvane-sim: note: generated devices take 10.77.0.250 to 10.77.1.1, beyond "
              "10.77.0.0/24 (the .0 and .255 of each /24 left out)\n");
}

// Every option that --help names has a row in the README's table of the simulator, and no row
// names an option the program does not have.
TEST(SimProgram, ReadmeListsEveryOption) {
    // The pattern matches an option as two dashes and a lowercase letter or digit, then letters,
    // digits or dashes.
    const std::regex option("--[a-z0-9][a-z0-9-]*");
    auto optionsIn = [&option](const std::string& text) {
        std::set<std::string> found;
        for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
            found.insert(it->str());
        return found;
    };

    Child help({NETVANE_SIM_PATH, "--help"});
    // Output is read to its end before waiting, so the child never blocks writing help text into a
    // full pipe.
    std::istringstream helpText(help.ReadAll());
    ASSERT_EQ(help.Wait(), 0);
    std::string helpOptions, line;  // the first column of the option lines
    while (std::getline(helpText, line)) {
        // Only lines starting with two spaces and "--" are option lines. Their first 23 characters
        // are kept so that options named in descriptions are not counted.
        if (line.rfind("  --", 0) == 0)
            helpOptions += line.substr(0, 23) + "\n";
    }

    std::ifstream readme(NETVANE_SOURCE_DIR "/README.md");
    ASSERT_TRUE(readme.good());
    std::string tableOptions;
    bool inSection = false;
    while (std::getline(readme, line)) {
        // Each "## " heading starts a section, so rows count only under "## The device simulator".
        if (line.rfind("## ", 0) == 0)
            inSection = line == "## The device simulator";
        if (inSection && line.rfind("| `--", 0) == 0)
            tableOptions += line.substr(0, line.find(" |", 1)) + "\n";
    }
    const std::set<std::string> fromHelp = optionsIn(helpOptions);
    // The lower bound stops a parse that finds nothing from passing as two equal empty sets.
    EXPECT_GE(fromHelp.size(), 14u);
    EXPECT_EQ(optionsIn(tableOptions), fromHelp);
}

TEST(SimProgram, HelpAndVersion) {
    Child help({NETVANE_SIM_PATH, "--help"});
    // rfind(prefix, 0) == 0 checks that the line starts with the prefix.
    EXPECT_EQ(help.ReadLine().rfind("Usage: netvane-sim --interface IF", 0), 0u);
    EXPECT_EQ(help.Wait(), 0);
    Child version({NETVANE_SIM_PATH, "--version"});
    EXPECT_EQ(version.ReadLine().rfind("netvane-sim ", 0), 0u);
    EXPECT_EQ(version.Wait(), 0);
}

}  // namespace
