// libFuzzer target: arbitrary text as the nftables ruleset that diagnose reads.
#include <cstddef>
#include <cstdint>

#include "fuzz/CliFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return netvane::fuzz::FirewallJsonOne(data, size);
}
