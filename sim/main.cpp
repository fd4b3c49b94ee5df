// netvane-sim: plays simulated devices of the three kinds on one network interface.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "protocol/DeviceInfo.h"
#include "protocol/Framing.h"
#include "res/VersionInfo.h"
#include "sim/DeviceModel.h"
#include "sim/Text.h"

namespace {

using netvane::sim::DEVICES_MAX;
using netvane::sim::DeviceSet;
using netvane::sim::Outgoing;
using netvane::sim::Printable;

constexpr int EXIT_USAGE = 2;
constexpr int QUICK_MAX = 4096;

const char USAGE[] =
    "Usage: netvane-sim --interface IF [--config FILE] [--b4 N] [--b6 N] [--a N]\n"
    "                   [--first-ip A.B.C.D] [--broadcast-replies] [--log]\n"
    "                   [--loss P] [--duplicate P] [--jitter MS] [--seed N]\n"
    "\n"
    "Plays simulated network devices on the interface IF: family-B devices (kinds b4 and b6)\n"
    "on UDP port 18768, family-A devices (kind a) on UDP port 22848. Each answers discovery\n"
    "requests and configuration requests addressed to its MAC address.\n"
    "\n"
    "  --interface IF       the interface the devices sit on (required)\n"
    "  --config FILE        devices from an INI file of [device] sections (at most 16 MiB,\n"
    "                       lines of at most 64 KiB)\n"
    "  --b4 N, --b6 N, --a N\n"
    "                       N generated devices of that kind (0 to 4096 each)\n"
    "  --first-ip A.B.C.D   address of the first generated device; the others follow it,\n"
    "                       leaving out the .0 and .255 of each /24\n"
    "                       (default: the interface's IPv4 address + 1)\n"
    "  --broadcast-replies  generated devices answer by broadcast to the requester's port\n"
    "  --log                print one line per datagram taken and sent\n"
    "  --loss P             a poor network: drop each datagram taken or sent with P percent\n"
    "                       probability (0 to 100)\n"
    "  --duplicate P        take or send each datagram twice with P percent probability\n"
    "  --jitter MS          delay each datagram sent by a random 0 to MS milliseconds, so\n"
    "                       that they may overtake one another\n"
    "  --seed N             seed of the random choices above (default 1)\n"
    "  --help               show this help\n"
    "  --version            show the version\n"
    "\n"
    "At most 4096 devices in all, from the file and generated. Generated devices that do not\n"
    "fit in the /24 of the first address go on in the next /24, and a note on standard error\n"
    "says so.\n"
    "\n"
    "Prints \"netvane-sim: N devices on IF\" once the devices listen; SIGINT or SIGTERM\n"
    "ends it. Exit status 2 for a bad option or device file, 1 for a socket failure.\n";

volatile sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

std::uint64_t nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000 +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000;
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "netvane-sim: %s\nTry 'netvane-sim --help'.\n",
                 Printable(message).c_str());
    return EXIT_USAGE;
}

std::string addressText(std::uint32_t hostOrder) {
    in_addr a{};
    a.s_addr = htonl(hostOrder);
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

bool parseCount(const std::string& v, int& out) {
    if (v.empty() || v.size() > 5)
        return false;
    int n = 0;
    for (char ch : v) {
        if (ch < '0' || ch > '9')
            return false;
        n = n * 10 + (ch - '0');
    }
    if (n > QUICK_MAX)
        return false;
    out = n;
    return true;
}

// A decimal number from 0 to `most` (at most five digits).
bool parseNumber(const std::string& v, int most, int& out) {
    if (v.empty() || v.size() > 5)
        return false;
    int n = 0;
    for (char ch : v) {
        if (ch < '0' || ch > '9')
            return false;
        n = n * 10 + (ch - '0');
    }
    if (n > most)
        return false;
    out = n;
    return true;
}

// First IPv4 address of the interface, host order; false when it has none.
bool interfaceAddress(const std::string& name, std::uint32_t& out) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (ifaddrs* p = list; p != nullptr && !found; p = p->ifa_next) {
        if (p->ifa_addr == nullptr || p->ifa_addr->sa_family != AF_INET)
            continue;
        if (name != p->ifa_name)
            continue;
        out = ntohl(reinterpret_cast<const sockaddr_in*>(p->ifa_addr)->sin_addr.s_addr);
        found = true;
    }
    freeifaddrs(list);
    return found;
}

struct Options {
    std::string interfaceName;
    std::string configFile;
    int b4 = 0, b6 = 0, a = 0;
    bool haveFirst = false;
    std::uint32_t first = 0;
    bool broadcastReplies = false;
    bool log = false;
    int lossPercent = 0;
    int duplicatePercent = 0;
    int jitterMs = 0;
    std::uint32_t seed = 1;
};

// What a poor network does to the datagrams: loss, duplication and varying delay.
struct Impairment {
    int lossPercent = 0;
    int duplicatePercent = 0;
    int jitterMs = 0;
    std::mt19937 random{1};

    bool chance(int percent) { return percent > 0 && static_cast<int>(random() % 100) < percent; }
    std::uint32_t jitter() {
        return jitterMs > 0 ? random() % static_cast<std::uint32_t>(jitterMs + 1) : 0;
    }
};

// A device's datagram waiting for its time, with the socket that sends it.
struct Pending {
    int fd;
    std::uint16_t localPort;
    Outgoing out;
};

class Simulator {
public:
    Simulator(DeviceSet& devices, bool log, const Impairment& impairment)
        : m_devices(devices), m_log(log), m_start(nowMs()), m_impairment(impairment) {}
    ~Simulator() {
        for (int fd : {m_fdA, m_fdB}) {
            if (fd >= 0)
                close(fd);
        }
    }

    bool Open(const std::string& interfaceName) {
        m_fdA = openSocket(interfaceName, netvane::PORT_A);
        m_fdB = m_fdA < 0 ? -1 : openSocket(interfaceName, netvane::PORT_B);
        return m_fdA >= 0 && m_fdB >= 0;
    }

    int Run() {
        // The stop signals stay blocked except inside ppoll, so none slips in between the
        // check and the wait.
        sigset_t blocked, waiting;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGINT);
        sigaddset(&blocked, SIGTERM);
        sigprocmask(SIG_BLOCK, &blocked, &waiting);
        sigdelset(&waiting, SIGINT);
        sigdelset(&waiting, SIGTERM);

        while (!g_stop) {
            sendDue();
            timespec timeout{};
            timespec* pTimeout = nullptr;
            if (!m_queue.empty()) {
                const std::uint64_t now = nowMs();
                const std::uint64_t due = m_queue.begin()->first;
                const std::uint64_t wait = due > now ? due - now : 0;
                timeout.tv_sec = static_cast<time_t>(wait / 1000);
                timeout.tv_nsec = static_cast<long>(wait % 1000) * 1000000;
                pTimeout = &timeout;
            }
            pollfd fds[2] = {{m_fdA, POLLIN, 0}, {m_fdB, POLLIN, 0}};
            const int ready = ppoll(fds, 2, pTimeout, &waiting);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                std::perror("netvane-sim: poll");
                return 1;
            }
            if (fds[0].revents & POLLIN)
                receive(m_fdA, netvane::PORT_A);
            if (fds[1].revents & POLLIN)
                receive(m_fdB, netvane::PORT_B);
        }
        return 0;
    }

private:
    int openSocket(const std::string& interfaceName, std::uint16_t port) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            std::perror("netvane-sim: socket");
            return -1;
        }
        const int on = 1;
        const char* step = nullptr;
        if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
            step = "SO_REUSEADDR";
        } else if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            step = "SO_BROADCAST";
        } else if (setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0) {
            step = "IP_PKTINFO";
        } else if (setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, interfaceName.c_str(),
                              static_cast<socklen_t>(interfaceName.size())) != 0) {
            step = "SO_BINDTODEVICE";
        } else {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = htonl(INADDR_ANY);
            local.sin_port = htons(port);
            if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
                step = "bind";
            }
        }
        if (step != nullptr) {
            std::fprintf(stderr, "netvane-sim: %s on %s, port %u: %s\n", step,
                         interfaceName.c_str(), port, std::strerror(errno));
            close(fd);
            return -1;
        }
        return fd;
    }

    void receive(int fd, std::uint16_t localPort) {
        for (;;) {
            std::uint8_t data[65536];
            sockaddr_in from{};
            iovec iov{data, sizeof data};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
            msghdr msg{};
            msg.msg_name = &from;
            msg.msg_namelen = sizeof from;
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            const ssize_t n = recvmsg(fd, &msg, MSG_DONTWAIT);
            if (n < 0)
                return;  // nothing more waiting (or a transient error)
            std::uint32_t to = 0xFFFFFFFF;
            for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
                if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                    in_pktinfo info;
                    std::memcpy(&info, CMSG_DATA(c), sizeof info);
                    to = ntohl(info.ipi_addr.s_addr);
                }
            }
            const std::uint32_t src = ntohl(from.sin_addr.s_addr);
            const std::uint16_t srcPort = ntohs(from.sin_port);
            const int length = static_cast<int>(n);
            const std::uint64_t now = nowMs();
            if (m_impairment.chance(m_impairment.lossPercent)) {
                if (m_log)
                    logLine("in ", "from", src, srcPort, data, length, " lost");
                continue;
            }
            const int copies = m_impairment.chance(m_impairment.duplicatePercent) ? 2 : 1;
            for (int copy = 0; copy < copies; ++copy) {
                std::vector<Outgoing> answers =
                    m_devices.Handle(now, data, length, src, srcPort, to, localPort);
                if (m_log) {
                    logLine("in ", "from", src, srcPort, data, length,
                            " to " + addressText(to) + ":" + std::to_string(localPort) +
                                " answers " + std::to_string(answers.size()));
                }
                for (Outgoing& o : answers)
                    queue(now, fd, localPort, std::move(o));
            }
            sendDue();
        }
    }

    // Queues a device's datagram for its time; a poor network may lose it, send it twice or
    // hold it back a little.
    void queue(std::uint64_t now, int fd, std::uint16_t localPort, Outgoing o) {
        if (m_impairment.chance(m_impairment.lossPercent))
            return;
        if (m_impairment.chance(m_impairment.duplicatePercent))
            m_queue.emplace(now + o.delayMs + m_impairment.jitter(), Pending{fd, localPort, o});
        const std::uint64_t due = now + o.delayMs + m_impairment.jitter();
        m_queue.emplace(due, Pending{fd, localPort, std::move(o)});
    }

    void sendDue() {
        const std::uint64_t now = nowMs();
        while (!m_queue.empty() && m_queue.begin()->first <= now) {
            const Pending p = std::move(m_queue.begin()->second);
            m_queue.erase(m_queue.begin());
            send(p);
        }
    }

    // Sends from the device's own address when this namespace holds it; otherwise the kernel
    // picks the interface's address.
    void send(const Pending& p) {
        const Outgoing& o = p.out;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(o.broadcast ? 0xFFFFFFFF : o.address);
        to.sin_port = htons(o.port);
        iovec iov{const_cast<std::uint8_t*>(o.bytes.data()), o.bytes.size()};
        msghdr msg{};
        msg.msg_name = &to;
        msg.msg_namelen = sizeof to;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        ssize_t sent = -1;
        if (o.source != 0 && m_foreign.count(o.source) == 0) {
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            cmsghdr* c = CMSG_FIRSTHDR(&msg);
            c->cmsg_level = IPPROTO_IP;
            c->cmsg_type = IP_PKTINFO;
            c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
            in_pktinfo info{};
            info.ipi_spec_dst.s_addr = htonl(o.source);
            std::memcpy(CMSG_DATA(c), &info, sizeof info);
            sent = sendmsg(p.fd, &msg, 0);
            if (sent < 0 && (errno == EINVAL || errno == EADDRNOTAVAIL)) {
                m_foreign.insert(o.source);
            }
        }
        if (sent < 0) {
            msg.msg_control = nullptr;
            msg.msg_controllen = 0;
            sent = sendmsg(p.fd, &msg, 0);
        }
        if (sent < 0) {
            std::fprintf(stderr, "netvane-sim: send to %s:%u: %s\n",
                         addressText(o.broadcast ? 0xFFFFFFFF : o.address).c_str(), o.port,
                         std::strerror(errno));
        }
        if (m_log) {
            logLine("out", "to  ", o.broadcast ? 0xFFFFFFFF : o.address, o.port, o.bytes.data(),
                    static_cast<int>(o.bytes.size()),
                    " device " + addressText(o.source) + " via port " +
                        std::to_string(p.localPort) + (sent < 0 ? " failed" : ""));
        }
    }

    // "<seconds> in|out from|to <peer>:<port> code 0xXXXX len N <details>"
    void logLine(const char* direction, const char* preposition, std::uint32_t peer,
                 std::uint16_t peerPort, const std::uint8_t* data, int length,
                 const std::string& details) {
        std::uint16_t code = 0;
        char codeText[8] = "-";
        if (netvane::ReadHeader(data, length, &code)) {
            std::snprintf(codeText, sizeof codeText, "0x%04X", code);
        }
        const double seconds = static_cast<double>(nowMs() - m_start) / 1000.0;
        std::printf("%.3f %s %s %s:%u code %s len %d%s\n", seconds, direction, preposition,
                    addressText(peer).c_str(), peerPort, codeText, length, details.c_str());
        std::fflush(stdout);
    }

    DeviceSet& m_devices;
    bool m_log;
    std::uint64_t m_start;
    int m_fdA = -1;
    int m_fdB = -1;
    std::multimap<std::uint64_t, Pending> m_queue;  // due time -> datagram, in order
    std::set<std::uint32_t> m_foreign;              // device addresses this host does not hold
    Impairment m_impairment;
};

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool hasValue = false;
        const std::size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
            return true;
        };
        auto noValue = [&]() { return !hasValue; };

        if (arg == "--help" || arg == "-h") {
            if (!noValue())
                return usageError("option " + arg + " takes no value");
            std::fputs(USAGE, stdout);
            return 0;
        } else if (arg == "--version") {
            if (!noValue())
                return usageError("option " + arg + " takes no value");
            std::printf("netvane-sim %s\n", NETVANE_VERSION_TEXT);
            return 0;
        } else if (arg == "--interface" || arg == "--config" || arg == "--first-ip" ||
                   arg == "--b4" || arg == "--b6" || arg == "--a") {
            if (!takeValue())
                return usageError("option " + arg + " needs a value");
            if (arg == "--interface") {
                opt.interfaceName = value;
            } else if (arg == "--config") {
                opt.configFile = value;
            } else if (arg == "--first-ip") {
                in_addr a{};
                if (inet_pton(AF_INET, value.c_str(), &a) != 1) {
                    return usageError("--first-ip: '" + value + "' is not an IPv4 address");
                }
                opt.first = ntohl(a.s_addr);
                opt.haveFirst = true;
                const std::uint32_t low = opt.first & 0xFF;
                if (low == 0 || low == 0xFF) {
                    return usageError("--first-ip: " + value + " is the " +
                                      (low == 0 ? "network" : "broadcast") + " address of " +
                                      addressText(opt.first & 0xFFFFFF00u) + "/24");
                }
            } else {
                int& count = arg == "--b4" ? opt.b4 : arg == "--b6" ? opt.b6 : opt.a;
                if (!parseCount(value, count)) {
                    return usageError(arg + ": '" + value + "' is not a count from 0 to 4096");
                }
            }
        } else if (arg == "--loss" || arg == "--duplicate" || arg == "--jitter" ||
                   arg == "--seed") {
            if (!takeValue())
                return usageError("option " + arg + " needs a value");
            const int most = arg == "--jitter" ? 60000 : arg == "--seed" ? 99999 : 100;
            int n = 0;
            if (!parseNumber(value, most, n)) {
                return usageError(arg + ": '" + value + "' is not a number from 0 to " +
                                  std::to_string(most));
            }
            if (arg == "--loss") {
                opt.lossPercent = n;
            } else if (arg == "--duplicate") {
                opt.duplicatePercent = n;
            } else if (arg == "--jitter") {
                opt.jitterMs = n;
            } else {
                opt.seed = static_cast<std::uint32_t>(n);
            }
        } else if (arg == "--broadcast-replies" || arg == "--log") {
            if (!noValue())
                return usageError("option " + arg + " takes no value");
            (arg == "--log" ? opt.log : opt.broadcastReplies) = true;
        } else {
            return usageError("unknown option '" + args[i] + "'");
        }
    }

    if (opt.interfaceName.empty())
        return usageError("--interface is required");
    if (opt.interfaceName.size() >= IFNAMSIZ || if_nametoindex(opt.interfaceName.c_str()) == 0) {
        return usageError("no interface '" + opt.interfaceName + "'");
    }

    DeviceSet devices;
    if (!opt.configFile.empty()) {
        std::string error;
        if (!devices.LoadFile(opt.configFile, error)) {
            std::fprintf(stderr, "netvane-sim: %s\n", Printable(error).c_str());
            return EXIT_USAGE;
        }
    }
    const int quick = opt.b4 + opt.b6 + opt.a;
    const std::size_t fromFile = devices.Devices().size();
    if (fromFile + static_cast<std::size_t>(quick) > static_cast<std::size_t>(DEVICES_MAX)) {
        return usageError("too many devices: " + std::to_string(fromFile) + " from the file and " +
                          std::to_string(quick) + " generated, at most " +
                          std::to_string(DEVICES_MAX) + " in all");
    }
    if (quick > 0) {
        if (!opt.haveFirst) {
            std::uint32_t own = 0;
            if (!interfaceAddress(opt.interfaceName, own)) {
                return usageError("interface " + opt.interfaceName +
                                  " has no IPv4 address; give --first-ip");
            }
            opt.first = own + 1;
        }
        // Room for the devices and the .0 and .255 left out on the way.
        const std::uint64_t room = static_cast<std::uint64_t>(quick) + 2 * (quick / 254 + 2);
        if (static_cast<std::uint64_t>(opt.first) + room > 0xFFFFFFFFull) {
            return usageError("--first-ip: not enough addresses after " + addressText(opt.first));
        }
        std::uint32_t next = opt.first;
        // The seed keeps generated MAC addresses apart from one run of the kinds to the next.
        next = devices.Generate(netvane::KIND_B4, opt.b4, next, 1);
        next = devices.Generate(netvane::KIND_B6, opt.b6, next, 2);
        devices.Generate(netvane::KIND_A, opt.a, next, 3);
        auto& all = devices.Devices();
        auto addressOf = [](const netvane::sim::Device& d) {
            const std::uint8_t* ip = d.Config().ip;
            return static_cast<std::uint32_t>(ip[0]) << 24 | ip[1] << 16 | ip[2] << 8 | ip[3];
        };
        const std::uint32_t firstTaken = addressOf(all[fromFile]);
        const std::uint32_t lastTaken = addressOf(all.back());
        if ((lastTaken & 0xFFFFFF00u) != (opt.first & 0xFFFFFF00u)) {
            std::fprintf(stderr,
                         "netvane-sim: note: generated devices take %s to %s, beyond %s/24 "
                         "(the .0 and .255 of each /24 left out)\n",
                         addressText(firstTaken).c_str(), addressText(lastTaken).c_str(),
                         addressText(opt.first & 0xFFFFFF00u).c_str());
        }
        if (opt.broadcastReplies) {
            for (std::size_t k = fromFile; k < all.size(); ++k) {
                netvane::sim::DeviceConfig c = all[k].Config();
                c.answerByBroadcast = true;
                all[k] = netvane::sim::Device(c);
            }
        }
    }
    if (devices.Devices().empty()) {
        return usageError("no devices: give --config FILE or --b4/--b6/--a N");
    }

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);

    Impairment impairment;
    impairment.lossPercent = opt.lossPercent;
    impairment.duplicatePercent = opt.duplicatePercent;
    impairment.jitterMs = opt.jitterMs;
    impairment.random.seed(opt.seed);
    Simulator simulator(devices, opt.log, impairment);
    if (!simulator.Open(opt.interfaceName))
        return 1;
    const std::size_t count = devices.Devices().size();
    std::printf("netvane-sim: %zu %s on %s\n", count, count == 1 ? "device" : "devices",
                Printable(opt.interfaceName).c_str());
    std::fflush(stdout);
    const int rc = simulator.Run();
    if (opt.log)
        std::printf("netvane-sim: stopped\n");
    return rc;
}
