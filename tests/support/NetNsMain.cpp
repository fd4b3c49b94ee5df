#include <gtest/gtest.h>

#include "tests/support/NetNs.h"

int main(int argc, char** argv) {
    netvane::testing::EnterPrivateNetworkNamespace();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
