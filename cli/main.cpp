// netvane-cli: discovery, configuration, batch provisioning and diagnosis from a terminal.
#include <QCoreApplication>

#include "cli/Commands.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("netvane-cli");
    return netvane::cli::RunCommand(QCoreApplication::arguments());
}
