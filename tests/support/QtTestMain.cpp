#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/App.h"
#include "res/Resources.h"
#include "tests/support/NetNs.h"
#include "tests/support/RefuseBindToDevice.h"

int main(int argc, char** argv) {
    netvane::testing::EnterPrivateNetworkNamespace();
    netvane::testing::RefuseBindToDeviceIfAsked();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::ApplicationScope app(argc, argv);
    res::RegisterResources();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
