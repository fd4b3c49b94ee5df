/*
 * Main for the Qt tests: private namespace and optional filter first, then an offscreen
 * application with resources and a throwaway settings file around the whole gtest run.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/App.h"
#include "platform/Shell.h"
#include "res/Resources.h"
#include "tests/support/NetNs.h"
#include "tests/support/RefuseBindToDevice.h"

int main(int argc, char** argv) {
    netvane::testing::EnterPrivateNetworkNamespace();
    netvane::testing::RefuseBindToDeviceIfAsked();
    // The overwrite flag 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::ApplicationScope app(argc, argv);
    res::RegisterResources();
    // Settings of the test run's own, never the user's: a fresh file per run.
    char dir[] = "/tmp/netvane-settings-XXXXXX";
    if (mkdtemp(dir) != nullptr)
        platform::SetProfileFile(std::string(dir) + "/netvane.conf");
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // rmdir removes the directory only once the file in it is gone.
    std::remove((std::string(dir) + "/netvane.conf").c_str());
    rmdir(dir);
    return result;
}
