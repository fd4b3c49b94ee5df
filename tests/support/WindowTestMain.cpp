// gtest main for window suites: the offscreen platform, settings of the test run's own, and the
// accessibility interfaces the program installs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>

#include "tests/support/NetNs.h"
#include "tests/support/RefuseBindToDevice.h"
#include "ui/IpAddressEdit.h"
#include "ui/StatusLine.h"

namespace {
QAccessibleInterface* accessibleFactory(const QString&, QObject* object) {
    if (QAccessibleInterface* address = netvane::ui::accessibleIpAddressFor(object))
        return address;
    return netvane::ui::accessibleStatusLineFor(object);
}
}  // namespace

int main(int argc, char** argv) {
    netvane::testing::EnterPrivateNetworkNamespace();
    // NV_TEST_REFUSE_BINDTODEVICE=1: the kernel refuses SO_BINDTODEVICE as old ones do.
    netvane::testing::RefuseBindToDeviceIfAsked();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(netvane);  // the icons, from the window's static library
    QCoreApplication::setApplicationName(QStringLiteral("netvane"));
    QAccessible::installFactory(accessibleFactory);
    // Settings of the test run's own, never the user's.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
