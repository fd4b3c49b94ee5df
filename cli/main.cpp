// netvane-cli: discovery, configuration, batch provisioning and diagnosis from a terminal.
#include <QCoreApplication>

#include "cli/CommandSupport.h"

int main(int argc, char** argv) {
    netvane::cli::guardStandardStreams();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("netvane-cli");
    return netvane::cli::RunCommand(QCoreApplication::arguments());
}
