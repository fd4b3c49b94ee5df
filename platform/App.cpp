/*
 * Keeps the application object in a global pointer that its constructor sets, and creates the Qt
 * application around it. It also answers the socket-layer check. A function set through
 * SetSocketInitCheck or an installed socket backend factory can settle that check before a real
 * socket is tried.
 */
#include "platform/App.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>

#include <utility>

#include "platform/SocketBackend.h"
#include "platform/Version.h"

namespace {
// Each CWinApp constructor overwrites this. A destructor clears it only while it still points to
// that object.
CWinApp* g_app = nullptr;
std::function<bool()> g_socketInitCheck;
}  // namespace

CWinApp::CWinApp() {
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

CWinApp* AfxGetApp() {
    return g_app;
}

BOOL AfxSocketInit() {
    if (g_socketInitCheck)
        return g_socketInitCheck() ? TRUE : FALSE;
    // With a backend factory installed, sockets come from the factory, so no kernel socket has to
    // be made.
    if (platform::GetSocketBackendFactory())
        return TRUE;
    // The socket layer is usable when a datagram socket can be made; nothing is sent.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return FALSE;
    close(fd);
    return TRUE;
}

void AfxEnableControlContainer() {}

std::string AfxGetAppName() {
    std::string path = GetModuleFileName();
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A dot at position 0 is kept, so ".tool" stays whole, while "/usr/bin/tool.bin" becomes
    // "tool".
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    // A path ending in '/' or an empty module path leaves no name, and "netvane" is used instead.
    return name.empty() ? std::string("netvane") : name;
}

namespace platform {

void SetSocketInitCheck(std::function<bool()> check) {
    g_socketInitCheck = std::move(check);
}

namespace {
void configureApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("Netvane"));
    QCoreApplication::setApplicationName(QString::fromStdString(AfxGetAppName()));
    QGuiApplication::setDesktopFileName(QStringLiteral("netvane"));
}
}  // namespace

// InitInstance runs only after the application object exists and the names are configured. Its
// result is not used, and the exit code returned here is 0.
int AppMain(int argc, char** argv) {
    QApplication app(argc, argv);
    configureApplication();
    if (CWinApp* theApp = AfxGetApp())
        theApp->InitInstance();
    return 0;
}

ApplicationScope::ApplicationScope(int& argc, char** argv) : m_app(nullptr) {
    // An existing application is left alone and m_app stays null, so the destructor deletes
    // nothing in that case.
    if (!QCoreApplication::instance()) {
        m_app = new QApplication(argc, argv);
        configureApplication();
    }
}

ApplicationScope::~ApplicationScope() {
    delete static_cast<QApplication*>(m_app);
}

}  // namespace platform
