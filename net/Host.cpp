// The operating-system test and the IPv6 probe.
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <cstdlib>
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

// Reads a decimal number at `*p` and moves past it; false when there is none.
bool readNumber(const char*& p, long& value) {
    if (*p < '0' || *p > '9')
        return false;
    char* end = nullptr;
    value = std::strtol(p, &end, 10);
    p = end;
    return true;
}

// "6.1.0-13-amd64" -> 6, 1. Anything after the minor number is ignored.
bool parseRelease(const std::string& release, long& major, long& minor) {
    const char* p = release.c_str();
    if (!readNumber(p, major) || *p != '.')
        return false;
    ++p;
    return readNumber(p, minor);
}

}  // namespace

void SetOsReleaseSource(std::function<bool(std::string&)> source) {
    osReleaseSource() = std::move(source);
}

BOOL IsXPOrLater() {
    std::string release;
    const auto& source = osReleaseSource();
    const bool ok = source ? source(release) : unameRelease(release);
    if (!ok)
        return FALSE;
    long major = 0;
    long minor = 0;
    if (!parseRelease(release, major, minor))
        return FALSE;
    // From 5.7 on, SO_BINDTODEVICE needs no privilege on a socket that is not yet bound.
    return (major > 5 || (major == 5 && minor >= 7)) ? TRUE : FALSE;
}

void SetIpv6ProbeOverride(int result) {
    g_ipv6ProbeOverride = result;
}

BOOL ProbeIPv6() {
    if (g_ipv6ProbeOverride >= 0)
        return g_ipv6ProbeOverride ? TRUE : FALSE;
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
    return rc == 0 ? TRUE : FALSE;
}

}  // namespace netvane
