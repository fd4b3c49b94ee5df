/*
 * Moves the test process into its own network namespace and builds veth-joined peer namespaces by
 * running ip through the shell. PeerNetwork aborts unless the process has moved first. Commands
 * from Run act in the caller's namespace, and RunInPeer switches only a short-lived thread into
 * the peer's.
 */
#include "tests/support/NetNs.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace netvane::testing {

namespace {
bool g_inPrivate = false;
std::atomic<int> g_counter{0};
}  // namespace

void EnterPrivateNetworkNamespace() {
    if (g_inPrivate)
        return;
    if (unshare(CLONE_NEWNET) != 0) {
        std::perror("unshare(CLONE_NEWNET)");
        std::fprintf(stderr,
                     "FATAL: this test opens sockets and must run in a private network "
                     "namespace, which could not be created (run it as root).\n");
        std::abort();
    }
    // A new namespace has only loopback, and it starts down; ip runs in a child that inherits the
    // new namespace.
    if (Run("ip link set lo up") != 0) {
        std::fprintf(stderr, "FATAL: cannot bring up loopback in the private namespace\n");
        std::abort();
    }
    // Set only after both steps succeed, so later calls return at once.
    g_inPrivate = true;
}

bool InPrivateNetworkNamespace() {
    return g_inPrivate;
}

int Run(const std::string& command) {
    const int rc = std::system((command + " >/dev/null 2>&1").c_str());
    // Gives -1 when the shell cannot be started, and otherwise the command's exit status, with its
    // output discarded.
    return rc == -1 ? -1 : WEXITSTATUS(rc);
}

PeerNetwork::PeerNetwork(const std::string& localCidr, const std::string& peerCidr) {
    if (!g_inPrivate) {
        std::fprintf(stderr, "FATAL: PeerNetwork outside a private network namespace\n");
        std::abort();
    }
    const int n = g_counter++;
    // The process id plus a per-process counter keeps names distinct between processes and between
    // instances in one process.
    const std::string tag = std::to_string(getpid()) + "x" + std::to_string(n);
    m_ns = "nvt" + tag;
    m_local = "nva" + tag;
    m_peer = "nvb" + tag;
    // Removes a namespace left over under the same name; a failure here is ignored.
    Run("ip netns del " + m_ns);
    // The && chain stops at the first failing command, leaving m_ok false.
    m_ok = Run("ip netns add " + m_ns) == 0 &&
           Run("ip link add " + m_local + " type veth peer name " + m_peer) == 0 &&
           Run("ip link set " + m_peer + " netns " + m_ns) == 0 &&
           Run("ip addr add " + localCidr + " dev " + m_local) == 0 &&
           Run("ip link set " + m_local + " up") == 0 &&
           Run("ip -n " + m_ns + " addr add " + peerCidr + " dev " + m_peer) == 0 &&
           Run("ip -n " + m_ns + " link set " + m_peer + " up") == 0 &&
           Run("ip -n " + m_ns + " link set lo up") == 0;
}

PeerNetwork::~PeerNetwork() {
    // Deleting one end of a veth pair removes both ends.
    Run("ip link del " + m_local);
    Run("ip netns del " + m_ns);
}

void PeerNetwork::AddPeerAddress(const std::string& cidr) {
    Run("ip -n " + m_ns + " addr add " + cidr + " dev " + m_peer);
}

void PeerNetwork::PeerCommand(const std::string& ipArgs) {
    Run("ip -n " + m_ns + " " + ipArgs);
}

void PeerNetwork::RunInPeer(const std::function<void()>& fn) {
    // A separate thread joins the namespace, so the caller's thread keeps its own; the join keeps
    // the captured references alive.
    std::thread t([&] {
        const std::string path = "/var/run/netns/" + m_ns;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) {
            std::fprintf(stderr, "FATAL: cannot join namespace %s\n", m_ns.c_str());
            std::abort();
        }
        close(fd);
        fn();
    });
    t.join();
}

}  // namespace netvane::testing
