// libFuzzer target: arbitrary text as a plan file.
#include <cstddef>
#include <cstdint>

#include "fuzz/CliFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return netvane::fuzz::PlanOne(data, size);
}
