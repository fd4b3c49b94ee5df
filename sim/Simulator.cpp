/*
 * Runs the simulation loop. Datagrams arriving on the family-A and family-B sockets go to the
 * device set, and the answers wait in a queue ordered by due time until they are sent. Run waits
 * in ppoll with a timeout taken from the earliest queued answer, then calls receive. receive hands
 * each datagram to DeviceSet::Handle and passes the answers to queue, and sendDue pops whatever is
 * due and sends it. Impairment makes random choices of loss, duplication and jitter on the way in
 * and out. The foreign-address set persists across sends.
 */
#include "sim/Simulator.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/Text.h"
#include "protocol/Framing.h"
#include "sim/DeviceSockets.h"

namespace netvane::sim {

namespace {

// Set only by the signal handler and read by Run's loop. volatile sig_atomic_t is what a handler
// may safely write.
volatile sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

// Milliseconds on the monotonic clock, which wall-clock changes do not move. Due times and log
// times both use it.
std::uint64_t nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000 +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000;
}

}  // namespace

void StopOnSignals() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A failed send is reported through errno instead of killing the process.
    signal(SIGPIPE, SIG_IGN);
}

Simulator::Simulator(DeviceSet& devices, bool log, const Impairment& impairment)
    : m_devices(devices), m_log(log), m_start(nowMs()), m_impairment(impairment) {}

Simulator::~Simulator() {
    for (int fd : {m_fdA, m_fdB}) {
        if (fd >= 0)
            close(fd);
    }
}

bool Simulator::Open(const std::string& interfaceName) {
    m_fdA = OpenDeviceSocket(interfaceName, PORT_A);
    // Family B is not opened when family A failed. If B fails, A stays open until the destructor
    // closes it.
    m_fdB = m_fdA < 0 ? -1 : OpenDeviceSocket(interfaceName, PORT_B);
    return m_fdA >= 0 && m_fdB >= 0;
}

int Simulator::Run() {
    // The stop signals stay blocked except inside ppoll, so none slips in between the check and
    // the wait.
    sigset_t blocked, waiting;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    // The mask in force before blocking goes into `waiting`, which with SIGINT and SIGTERM removed
    // becomes the mask ppoll applies while it waits.
    sigprocmask(SIG_BLOCK, &blocked, &waiting);
    sigdelset(&waiting, SIGINT);
    sigdelset(&waiting, SIGTERM);

    while (!g_stop) {
        sendDue();
        timespec timeout{};
        // With no answers queued, a null timeout lets ppoll wait until a datagram or a signal
        // arrives.
        timespec* pTimeout = nullptr;
        if (!m_queue.empty()) {
            const std::uint64_t now = nowMs();
            const std::uint64_t due = m_queue.begin()->first;
            // An overdue answer gives a zero wait, so ppoll returns at once and the next sendDue
            // sends it.
            const std::uint64_t wait = due > now ? due - now : 0;
            // A wait of 1250 ms becomes 1 s and 250000000 ns.
            timeout.tv_sec = static_cast<time_t>(wait / 1000);
            timeout.tv_nsec = static_cast<long>(wait % 1000) * 1000000;
            pTimeout = &timeout;
        }
        pollfd fds[2] = {{m_fdA, POLLIN, 0}, {m_fdB, POLLIN, 0}};
        const int ready = ppoll(fds, 2, pTimeout, &waiting);
        if (ready < 0) {
            // A stop signal interrupts ppoll with EINTR. Going round again checks g_stop and ends
            // the loop.
            if (errno == EINTR)
                continue;
            std::perror("netvane-sim: poll");
            return 1;
        }
        if (fds[0].revents & POLLIN)
            receive(m_fdA, PORT_A);
        if (fds[1].revents & POLLIN)
            receive(m_fdB, PORT_B);
    }
    return 0;
}

void Simulator::receive(int fd, std::uint16_t localPort) {
    // Drains every datagram waiting on the socket, since ReceiveDatagram does not block.
    for (;;) {
        // Large enough for any UDP payload, so no datagram is cut short.
        std::uint8_t data[65536];
        Received in;
        if (!ReceiveDatagram(fd, data, sizeof data, in))
            return;  // nothing more waiting (or a transient error)
        const std::uint64_t now = nowMs();
        // Loss is drawn once per datagram taken. A lost one never reaches the devices.
        if (m_impairment.chance(m_impairment.lossPercent)) {
            if (m_log)
                logLine("in ", "from", in.from, in.fromPort, data, in.length, " lost");
            continue;
        }
        // A duplicated datagram is handled twice with the same time, as if it had arrived twice,
        // and each handling queues its own answers.
        const int copies = m_impairment.chance(m_impairment.duplicatePercent) ? 2 : 1;
        for (int copy = 0; copy < copies; ++copy) {
            std::vector<Outgoing> answers =
                m_devices.Handle(now, data, in.length, in.from, in.fromPort, in.to, localPort);
            if (m_log) {
                logLine("in ", "from", in.from, in.fromPort, data, in.length,
                        " to " + DottedQuad(in.to) + ":" + std::to_string(localPort) + " answers " +
                            std::to_string(answers.size()));
            }
            for (Outgoing& o : answers)
                queue(now, fd, localPort, std::move(o));
        }
        // Sends answers that are already due after each datagram, instead of waiting for the whole
        // backlog to drain.
        sendDue();
    }
}

// Queues a device's datagram for its time; a poor network may lose it, send it twice or hold it
// back a little.
void Simulator::queue(std::uint64_t now, int fd, std::uint16_t localPort, Outgoing o) {
    // Loss is drawn before duplication, so a lost answer sends no copy either.
    if (m_impairment.chance(m_impairment.lossPercent))
        return;
    if (m_impairment.chance(m_impairment.duplicatePercent))
        m_queue.emplace(now + o.delayMs + m_impairment.jitter(), Pending{fd, localPort, o});
    const std::uint64_t due = now + o.delayMs + m_impairment.jitter();
    // Entries with equal due times stay in insertion order in the multimap, so answers without
    // jitter leave in the order they were queued.
    m_queue.emplace(due, Pending{fd, localPort, std::move(o)});
}

void Simulator::sendDue() {
    const std::uint64_t now = nowMs();
    // Uses one `now` for the whole pass. Anything due later waits for the next call.
    while (!m_queue.empty() && m_queue.begin()->first <= now) {
        // The entry is moved out before it is erased, because erase destroys it.
        const Pending p = std::move(m_queue.begin()->second);
        m_queue.erase(m_queue.begin());
        send(p);
    }
}

void Simulator::send(const Pending& p) {
    const Outgoing& o = p.out;
    // The same destination SendDatagram computes, worked out again for the messages.
    const std::uint32_t to = o.broadcast ? 0xFFFFFFFF : o.address;
    const bool sent = SendDatagram(p.fd, o, m_foreign);
    if (!sent) {
        // errno is saved right away, before the calls that build the message can change it.
        const int error = errno;
        std::fprintf(stderr, "netvane-sim: send to %s:%u: %s\n", DottedQuad(to).c_str(), o.port,
                     std::strerror(error));
    }
    if (m_log) {
        logLine("out", "to  ", to, o.port, o.bytes.data(), static_cast<int>(o.bytes.size()),
                " device " + DottedQuad(o.source) + " via port " + std::to_string(p.localPort) +
                    (sent ? "" : " failed"));
    }
}

// "<seconds> in|out from|to <peer>:<port> code 0xXXXX len N <details>"
void Simulator::logLine(const char* direction, const char* preposition, std::uint32_t peer,
                        std::uint16_t peerPort, const std::uint8_t* data, int length,
                        const std::string& details) {
    std::uint16_t code = 0;
    // Stays "-" when ReadHeader does not accept the data. Eight bytes hold "0x" with four hex
    // digits and the NUL.
    char codeText[8] = "-";
    if (ReadHeader(data, length, &code)) {
        std::snprintf(codeText, sizeof codeText, "0x%04X", code);
    }
    // Seconds since the Simulator was built, so 1234 ms prints as 1.234.
    const double seconds = static_cast<double>(nowMs() - m_start) / 1000.0;
    std::printf("%.3f %s %s %s:%u code %s len %d%s\n", seconds, direction, preposition,
                DottedQuad(peer).c_str(), peerPort, codeText, length, details.c_str());
    // Flushed per line so that log lines appear at once when output goes to a pipe or file.
    std::fflush(stdout);
}

}  // namespace netvane::sim
