// libFuzzer target: the reply decoders of both families and the acknowledgement reader, one
// per input, chosen by the first byte.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return netvane::fuzz::DecodersOne(data, size);
}
