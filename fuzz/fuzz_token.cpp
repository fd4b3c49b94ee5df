// libFuzzer target: the device token check and the encode/decode round trip.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return netvane::fuzz::TokenOne(data, size);
}
