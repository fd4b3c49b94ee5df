// Replays the fuzzers' seed corpus and every saved crash input through the same entry
// functions the fuzzers use, so a fixed crash stays fixed.
#include <gtest/gtest.h>

#include "fuzz/FuzzEntries.h"
#include "tests/support/FuzzReplay.h"

namespace netvane {
namespace {

TEST(FuzzReplay, Decoders) {
    testing::ReplayFuzzInputs(NETVANE_FUZZ_DIR, "decoders", &fuzz::DecodersOne);
}
TEST(FuzzReplay, Intake) {
    testing::ReplayFuzzInputs(NETVANE_FUZZ_DIR, "intake", &fuzz::IntakeOne);
}
TEST(FuzzReplay, Token) {
    testing::ReplayFuzzInputs(NETVANE_FUZZ_DIR, "token", &fuzz::TokenOne);
}

}  // namespace
}  // namespace netvane
