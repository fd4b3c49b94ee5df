#include "app/CommandLine.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "res/VersionInfo.h"

namespace netvane {

namespace {

// The toolkit's own options that every program of it takes, with a value or without.
bool isToolkitOption(const std::string& arg, bool* takesValue) {
    std::string name = arg;
    if (name.rfind("--", 0) == 0)
        name.erase(0, 1);
    static const char* const withValue[] = {"-platform",     "-platformtheme", "-style",
                                            "-stylesheet",   "-display",       "-qwindowgeometry",
                                            "-qwindowtitle", "-qwindowicon",   "-session"};
    static const char* const flags[] = {"-reverse", "-nograb", "-dograb", "-sync"};
    for (const char* o : withValue) {
        if (name == o) {
            *takesValue = true;
            return true;
        }
    }
    for (const char* o : flags) {
        if (name == o) {
            *takesValue = false;
            return true;
        }
    }
    return false;
}

void printHelp(const std::string& name) {
    std::printf(
        "Usage: %s [OPTION]\n"
        "%s.\n"
        "Finds network devices on the local network by UDP discovery and sets their IPv4\n"
        "and IPv6 configuration, in one window.\n"
        "\n"
        "Options:\n"
        "  -h, --help     print this help and exit\n"
        "      --version  print the version and exit\n"
        "\n"
        "The toolkit's own options (-platform, -style, -display, -reverse, ...) are\n"
        "taken as well.\n",
        name.c_str(), "Netvane network device configuration tool");
}

// Whether a connection to the display server can be made: the X server named by DISPLAY (or
// -display) through its local socket, or the Wayland compositor's socket. A remote X display
// is not probed. When the platform is chosen explicitly (QT_QPA_PLATFORM, -platform) the
// toolkit is left to judge.
bool canConnect(const std::string& path) {
    if (path.empty() || path.size() >= sizeof(sockaddr_un::sun_path))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    if (!ok) {
        // The X server's abstract socket, for a server whose file is not visible here.
        sockaddr_un abstract{};
        abstract.sun_family = AF_UNIX;
        std::memcpy(abstract.sun_path + 1, path.data(), path.size());
        ok =
            connect(fd, reinterpret_cast<const sockaddr*>(&abstract),
                    static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0;
    }
    close(fd);
    return ok;
}

bool xDisplayReachable(const std::string& display) {
    if (display.empty())
        return false;
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return false;
    const std::string host = display.substr(0, colon);
    if (!host.empty() && host != "unix" && host.find('/') == std::string::npos)
        return true;  // a remote server: not probed
    std::string number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return canConnect("/tmp/.X11-unix/X" + number);
}

bool waylandReachable() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name)
        return false;
    std::string path = name;
    if (path[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime)
            return false;
        path = std::string(runtime) + "/" + path;
    }
    return canConnect(path);
}

}  // namespace

int HandleCommandLine(int argc, char** argv, bool* explicitPlatform, std::string* display) {
    const std::string name = "netvane";
    *explicitPlatform = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printHelp(name);
            return 0;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", name.c_str(), NETVANE_VERSION_TEXT);
            return 0;
        }
        bool takesValue = false;
        if (isToolkitOption(arg, &takesValue)) {
            if (takesValue && i + 1 >= argc) {
                std::fprintf(stderr, "%s: option %s needs a value\nTry '%s --help'.\n",
                             name.c_str(), arg.c_str(), name.c_str());
                return 2;
            }
            if (arg == "-platform" || arg == "--platform")
                *explicitPlatform = true;
            if (arg == "-display" || arg == "--display")
                *display = argv[i + 1];
            i += takesValue ? 1 : 0;
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-')
            std::fprintf(stderr, "%s: unknown option %s\nTry '%s --help'.\n", name.c_str(),
                         arg.c_str(), name.c_str());
        else
            std::fprintf(stderr, "%s: takes no arguments (%s)\nTry '%s --help'.\n", name.c_str(),
                         arg.c_str(), name.c_str());
        return 2;
    }
    return -1;
}

bool DisplayAvailable(bool explicitPlatform, const std::string& displayOption) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (explicitPlatform || (platform && *platform))
        return true;
    const char* env = std::getenv("DISPLAY");
    const std::string display = !displayOption.empty() ? displayOption : (env ? env : "");
    return xDisplayReachable(display) || waylandReachable();
}

}  // namespace netvane
