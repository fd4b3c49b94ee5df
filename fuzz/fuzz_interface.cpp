// libFuzzer target: arbitrary bytes as an --interface name.
#include <cstddef>
#include <cstdint>

#include "fuzz/CliFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return netvane::fuzz::InterfaceNameOne(data, size);
}
