/*
 * Enters the private namespace, then installs the optional filter, before gtest starts anything.
 */
#include <gtest/gtest.h>

#include "tests/support/NetNs.h"
#include "tests/support/RefuseBindToDevice.h"

int main(int argc, char** argv) {
    netvane::testing::EnterPrivateNetworkNamespace();
    netvane::testing::RefuseBindToDeviceIfAsked();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
