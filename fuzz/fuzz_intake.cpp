// libFuzzer target: arbitrary datagrams through the intake (replies, acknowledgements, rest).
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return netvane::fuzz::IntakeOne(data, size);
}
