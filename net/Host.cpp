// The operating-system test and the IPv6 probe.
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <cstring>
#include <utility>

#include "net/Host.h"

namespace netvane {

namespace {

std::function<bool(std::string&)>& osReleaseSource() {
    static std::function<bool(std::string&)> source;
    return source;
}

int g_ipv6ProbeOverride = -1;

bool unameRelease(std::string& release) {
    utsname info;
    if (uname(&info) != 0)
        return false;
    release = info.release;
    return true;
}

}  // namespace

void SetOsReleaseSource(std::function<bool(std::string&)> source) {
    osReleaseSource() = std::move(source);
}

bool HostHasFullFunction() {
    // Every Linux this program runs on handles IPv6 texts and lets an ordinary user keep a socket
    // to one interface (net/InterfaceSocket.h), so what the release says does not matter.
    std::string release;
    const auto& source = osReleaseSource();
    const bool ok = source ? source(release) : unameRelease(release);
    return ok;
}

void SetIpv6ProbeOverride(int result) {
    g_ipv6ProbeOverride = result;
}

bool ProbeIPv6() {
    if (g_ipv6ProbeOverride >= 0)
        return g_ipv6ProbeOverride != 0;
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_flags = AI_NUMERICHOST;  // "::" is numeric; never ask a name service
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* result = nullptr;
    const int rc = getaddrinfo("::", "", &hints, &result);
    if (result != nullptr)
        freeaddrinfo(result);
    return rc == 0;
}

}  // namespace netvane
