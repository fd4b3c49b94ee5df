// The program: the command line, the application object, the host checks and the window.
#include <sys/socket.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/CommandLine.h"
#include "ui/IpAddressEdit.h"
#include "ui/MainDialog.h"
#include "ui/Prompt.h"
#include "ui/RunIo.h"
#include "ui/StatusLine.h"

namespace {

QAccessibleInterface* accessibleFactory(const QString&, QObject* object) {
    if (QAccessibleInterface* address = netvane::ui::accessibleIpAddressFor(object))
        return address;
    return netvane::ui::accessibleStatusLineFor(object);
}

// Why no datagram socket can be made ("" when one can); nothing is sent.
QString socketLayerProblem() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        close(fd);
        return QString();
    }
    return QStringLiteral(
               "Network sockets cannot be used: this system refused to create a UDP "
               "socket (%1).")
        .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

int main(int argc, char** argv) {
    bool explicitPlatform = false;
    std::string display;
    const int handled = netvane::HandleCommandLine(argc, argv, &explicitPlatform, &display);
    if (handled >= 0)
        return handled;
    if (!netvane::DisplayAvailable(explicitPlatform, display)) {
        std::fputs("netvane: cannot open a display; set DISPLAY or WAYLAND_DISPLAY\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(netvane);  // the icons, from the window's static library
    QCoreApplication::setOrganizationName(QStringLiteral("Netvane"));
    QCoreApplication::setApplicationName(QStringLiteral("netvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("netvane"));
    QAccessible::installFactory(accessibleFactory);

    const QString problem = socketLayerProblem();
    if (!problem.isEmpty()) {
        netvane::ui::showMessage(nullptr, problem);
        return 0;
    }

    netvane::ui::SocketLink link;
    netvane::ui::PreciseRunTimer timer;
    netvane::ui::MainDialog window(link, timer);
    window.checkHost();
    // The window shows at once; the start-up discovery runs in it, as Enumerate's does.
    window.show();
    window.start();
    QObject::connect(&window, &QDialog::finished, &app, &QCoreApplication::quit);
    if (!window.isVisible())
        return 0;  // the socket could not be opened: the window has ended already
    return app.exec();
}
