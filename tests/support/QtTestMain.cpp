#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "tests/support/NetNs.h"

int main(int argc, char** argv) {
    netvane::testing::EnterPrivateNetworkNamespace();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
