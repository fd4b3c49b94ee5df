// Private network namespaces for tests that open sockets. Every datagram a test sends must
// stay inside namespaces that the test itself made.
#pragma once

#include <functional>
#include <string>

namespace netvane::testing {

// Moves the calling process into a new, empty network namespace (only loopback, brought up).
// Aborts the process with a loud message when that is not possible: a socket test must never
// run in the machine's own namespace. Call it before any thread is started.
void EnterPrivateNetworkNamespace();

// True once EnterPrivateNetworkNamespace has succeeded in this process.
bool InPrivateNetworkNamespace();

// Runs a shell command (in the caller's namespace); returns its exit status.
int Run(const std::string& command);

// A second namespace ("the devices' side") joined to the caller's namespace by a veth pair.
// The caller's end gets `localCidr`, the peer's end `peerCidr` (e.g. "10.77.0.1/24").
// Everything is removed again by the destructor, also after a failed test.
class PeerNetwork {
public:
    PeerNetwork(const std::string& localCidr, const std::string& peerCidr);
    ~PeerNetwork();
    PeerNetwork(const PeerNetwork&) = delete;
    PeerNetwork& operator=(const PeerNetwork&) = delete;

    const std::string& LocalInterface() const { return m_local; }
    const std::string& PeerInterface() const { return m_peer; }
    const std::string& PeerNamespace() const { return m_ns; }  // name for `ip netns exec`
    bool Ok() const { return m_ok; }

    // Adds an address (CIDR) or a route on the peer side.
    void AddPeerAddress(const std::string& cidr);
    void PeerCommand(const std::string& ipArgs);  // runs `ip -n <ns> <ipArgs>`

    // Runs `fn` on a new thread that has joined the peer namespace, and waits for it.
    void RunInPeer(const std::function<void()>& fn);

private:
    std::string m_ns, m_local, m_peer;
    bool m_ok = false;
};

}  // namespace netvane::testing
