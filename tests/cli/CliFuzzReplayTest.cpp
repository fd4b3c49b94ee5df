// Replays the seed corpus and every saved crash input of the command line's fuzz targets
// (plan, interface, firewall) through the entry functions the fuzzers use.
#include <gtest/gtest.h>

#include "fuzz/CliFuzzEntries.h"
#include "tests/support/FuzzReplay.h"

namespace netvane {
namespace {

TEST(CliFuzzReplay, Plan) {
    testing::ReplayFuzzInputs(NETVANE_FUZZ_DIR, "plan", &fuzz::PlanOne);
}
TEST(CliFuzzReplay, Interface) {
    testing::ReplayFuzzInputs(NETVANE_FUZZ_DIR, "interface", &fuzz::InterfaceNameOne);
}
TEST(CliFuzzReplay, Firewall) {
    testing::ReplayFuzzInputs(NETVANE_FUZZ_DIR, "firewall", &fuzz::FirewallJsonOne);
}

}  // namespace
}  // namespace netvane
