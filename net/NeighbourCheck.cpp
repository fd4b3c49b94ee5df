/*
 * Decides which of a set of IPv4 addresses on one interface are in use by watching the kernel's
 * neighbour table over netlink. Start opens a netlink socket subscribed to neighbour reports,
 * sends an empty UDP datagram to each address so the kernel resolves it, and requests a first
 * table dump. Ask sends a new dump request when none is outstanding, and Read drains the socket
 * into take, which parses the messages. take settles each Pending entry once, to InUse with its
 * MAC or to Free. Finish turns any entries still Pending into Free and closes the socket.
 * CheckNeighbours drives this sequence with poll until every entry is decided or the wait runs
 * out.
 */
#include "net/NeighbourCheck.h"

#include <arpa/inet.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "net/InterfaceSocket.h"

namespace netvane {

namespace {

std::string failure(const std::string& step, int err) {
    return step + ": " + std::strerror(err);
}

// Netlink messages are read through copies: a receive buffer is no array of headers.
template <class T>
bool readAt(const std::uint8_t* bytes, std::size_t length, std::size_t offset, T& out) {
    if (offset > length || length - offset < sizeof(T))
        return false;
    std::memcpy(&out, bytes + offset, sizeof(T));
    return true;
}

}  // namespace

NeighbourCheck::~NeighbourCheck() {
    close();
}

// Safe to call repeatedly. Clearing m_asking means the next Start sends a fresh dump request.
void NeighbourCheck::close() {
    if (m_netlink >= 0)
        ::close(m_netlink);
    m_netlink = -1;
    m_asking = false;
}

// NUD_STALE with a link-layer address gives InUse; NUD_INCOMPLETE gives Pending; NUD_FAILED gives
// Free. An owned state without a MAC falls through and ends up Pending unless FAILED is also set.
NeighbourState NeighbourCheck::StateOf(unsigned nudState, bool hasMac) {
    // Resolved, or known from earlier and being confirmed again (stale, delay, probe): the
    // kernel takes that host for the owner of the address.
    constexpr unsigned kOwned =
        NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT | NUD_NOARP;
    if ((nudState & kOwned) != 0 && hasMac)
        return NeighbourState::InUse;
    if ((nudState & NUD_FAILED) != 0)
        return NeighbourState::Free;
    return NeighbourState::Pending;
}

// Entries are rebuilt, each Pending, before anything can fail. Duplicate addresses give duplicate
// entries, and one report settles all of them.
bool NeighbourCheck::Start(const std::string& interfaceName,
                           const std::vector<std::uint32_t>& addresses, std::string& error) {
    close();
    m_entries.clear();
    for (const std::uint32_t a : addresses) {
        NeighbourEntry e;
        e.Address = a;
        m_entries.push_back(e);
    }
    m_index = if_nametoindex(interfaceName.c_str());
    if (m_index == 0) {
        error = "there is no interface " + interfaceName;
        return false;
    }

    // Listening before the datagrams leave, so that no report is missed. A datagram socket
    // suffices for netlink; it needs no privilege.
    m_netlink = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (m_netlink < 0) {
        error = failure("netlink socket", errno);
        return false;
    }
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_NEIGH;
    // If subscribing to RTMGRP_NEIGH is refused, the bind is retried without groups.
    if (::bind(m_netlink, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        // Without the reports the entries are still read every kAskMs.
        local.nl_groups = 0;
        if (::bind(m_netlink, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            error = failure("netlink bind", errno);
            close();
            return false;
        }
    }

    InterfaceRestriction restriction;
    const int udp = OpenInterfaceSocket(interfaceName, SOCK_NONBLOCK, restriction, error);
    if (udp < 0) {
        close();
        return false;
    }
    // A failed sendto marks its entry Free immediately, and take never changes it afterwards
    // because it only updates Pending entries.
    for (NeighbourEntry& e : m_entries) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(kDiscardPort);
        // Address is held in host order, so htonl converts it for the wire.
        to.sin_addr.s_addr = htonl(e.Address);
        // The datagram waits in the kernel until the address is resolved; closing the socket
        // does not stop the resolution.
        if (::sendto(udp, "", 0, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof to) <
            0)
            e.State = NeighbourState::Free;
    }
    ::close(udp);
    // Requests the first dump right away and reads whatever is already queued.
    Ask();
    return true;
}

// Keeps at most one dump outstanding. m_asking is set only after the whole request was sent. It is
// cleared by DONE or ERROR carrying the current sequence, by ENOBUFS, or by close. Read runs
// either way.
void NeighbourCheck::Ask() {
    if (m_netlink < 0)
        return;
    if (!m_asking) {
        struct {
            nlmsghdr header;
            ndmsg neighbour;
        } request{};
        request.header.nlmsg_len = sizeof request;
        request.header.nlmsg_type = RTM_GETNEIGH;
        request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
        // A new sequence per request means that the DONE of an abandoned dump does not clear
        // m_asking.
        request.header.nlmsg_seq = ++m_sequence;
        request.neighbour.ndm_family = AF_INET;
        // take also checks ndm_ifindex, so entries for other interfaces are ignored either way.
        request.neighbour.ndm_ifindex = static_cast<int>(m_index);
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        if (::sendto(m_netlink, &request, sizeof request, 0,
                     reinterpret_cast<const sockaddr*>(&kernel),
                     sizeof kernel) == static_cast<ssize_t>(sizeof request))
            m_asking = true;
    }
    Read();
}

void NeighbourCheck::Read() {
    if (m_netlink < 0)
        return;
    // A message that does not fit is cut off, and take stops at it because its nlmsg_len runs past
    // the data.
    alignas(nlmsghdr) std::uint8_t buffer[32768];
    for (;;) {
        const ssize_t n = ::recv(m_netlink, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // ENOBUFS: reports were lost; a dump under way may be cut short. Ask anew next time.
            if (errno == ENOBUFS) {
                m_asking = false;
                continue;
            }
            return;  // EAGAIN: all read
        }
        if (n == 0)
            return;
        take(buffer, static_cast<std::size_t>(n));
    }
}

// Walks the messages in one buffer, stopping at a header shorter than itself or at one that runs
// past `length`. Each step therefore advances at least a header, so the loop ends.
void NeighbourCheck::take(const std::uint8_t* bytes, std::size_t length) {
    std::size_t offset = 0;
    nlmsghdr header;
    while (readAt(bytes, length, offset, header) && header.nlmsg_len >= sizeof header &&
           header.nlmsg_len <= length - offset) {
        const std::size_t body = offset + NLMSG_HDRLEN;
        const std::size_t end = offset + header.nlmsg_len;
        if (header.nlmsg_type == NLMSG_DONE || header.nlmsg_type == NLMSG_ERROR) {
            if (header.nlmsg_seq == m_sequence)
                m_asking = false;
        } else if (header.nlmsg_type == RTM_NEWNEIGH) {
            ndmsg neighbour;
            if (readAt(bytes, end, body, neighbour) && neighbour.ndm_family == AF_INET &&
                static_cast<unsigned>(neighbour.ndm_ifindex) == m_index) {
                bool hasAddress = false, hasMac = false;
                std::uint32_t address = 0;
                std::uint8_t mac[6] = {};
                // Attributes start after the ndmsg, rounded up to netlink alignment.
                std::size_t at = body + NLMSG_ALIGN(sizeof neighbour);
                rtattr attribute;
                while (readAt(bytes, end, at, attribute) && attribute.rta_len >= sizeof attribute &&
                       attribute.rta_len <= end - at) {
                    // With rta_len 10 for a MAC, payload is 6. Any NDA_DST that is not 4 bytes or
                    // NDA_LLADDR that is not 6 bytes is skipped.
                    const std::size_t payload = attribute.rta_len - RTA_LENGTH(0);
                    const std::uint8_t* data = bytes + at + RTA_LENGTH(0);
                    if (attribute.rta_type == NDA_DST && payload == 4) {
                        std::uint32_t wire;
                        std::memcpy(&wire, data, 4);
                        address = ntohl(wire);
                        hasAddress = true;
                    } else if (attribute.rta_type == NDA_LLADDR && payload == 6) {
                        std::memcpy(mac, data, 6);
                        hasMac = true;
                    }
                    // RTA_ALIGN rounds up to four bytes: rta_len 10 advances 12.
                    at += RTA_ALIGN(attribute.rta_len);
                }
                const NeighbourState state = StateOf(neighbour.ndm_state, hasMac);
                // Only a report with an address and a decided state changes an entry, and only
                // while that entry is still Pending.
                for (NeighbourEntry& e : m_entries) {
                    // The first answer stands.
                    if (!hasAddress || e.Address != address || e.State != NeighbourState::Pending ||
                        state == NeighbourState::Pending)
                        continue;
                    e.State = state;
                    if (state == NeighbourState::InUse)
                        std::memcpy(e.Mac, mac, 6);
                }
            }
        }
        offset += NLMSG_ALIGN(header.nlmsg_len);
    }
}

// Read first, so reports already queued still count. An address that never answered is then taken
// as Free. After the close, Ask and Read do nothing.
void NeighbourCheck::Finish() {
    Read();
    for (NeighbourEntry& e : m_entries) {
        if (e.State == NeighbourState::Pending)
            e.State = NeighbourState::Free;
    }
    close();
}

// True for an empty entry list.
bool NeighbourCheck::Done() const {
    for (const NeighbourEntry& e : m_entries) {
        if (e.State == NeighbourState::Pending)
            return false;
    }
    return true;
}

// Returns false only when Start fails. A timeout still returns true, with the unanswered addresses
// marked Free.
bool CheckNeighbours(const std::string& interfaceName, const std::vector<std::uint32_t>& addresses,
                     std::vector<NeighbourEntry>& entries, std::string& error, int waitMs) {
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    NeighbourCheck check;
    if (!check.Start(interfaceName, addresses, error))
        return false;
    // A negative waitMs counts as zero, so the loop ends at its first clock check unless every
    // entry is already decided.
    const Clock::time_point deadline = Clock::now() + milliseconds(waitMs < 0 ? 0 : waitMs);
    Clock::time_point nextAsk = Clock::now() + milliseconds(NeighbourCheck::kAskMs);
    while (!check.Done()) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            break;
        if (now >= nextAsk) {
            check.Ask();
            nextAsk = now + milliseconds(NeighbourCheck::kAskMs);
            continue;
        }
        // Rounding up keeps poll from waking just before the deadline and spinning: 2.3 ms left
        // waits 3 ms.
        const auto wait = std::chrono::ceil<milliseconds>(std::min(deadline, nextAsk) - now);
        pollfd p{check.Descriptor(), POLLIN, 0};
        // On a timeout or poll error the loop simply checks the clock again.
        if (::poll(&p, 1, static_cast<int>(wait.count())) > 0)
            check.Read();
    }
    check.Finish();
    entries = check.Entries();
    return true;
}

}  // namespace netvane
