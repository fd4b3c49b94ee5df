// Entry functions for the command line's readers, shared by their libFuzzer targets and the
// CTest replay of the saved inputs (tests/cli).
#pragma once

#include <cstddef>
#include <cstdint>

namespace netvane::fuzz {

// The input as a plan file (or a report of set and apply, which is read as one): every row read
// is checked to come from a line of the input, every error to name the file and a line, and a
// row that needs no device to read back the same once written again as a report writes it.
int PlanOne(const std::uint8_t* data, std::size_t size);

// The input as an --interface value: checked, and when accepted, looked up as diagnose does
// (link state and the reverse-path filter under a root that does not exist).
int InterfaceNameOne(const std::uint8_t* data, std::size_t size);

// The input as the output of `nft -j list ruleset` that diagnose reads.
int FirewallJsonOne(const std::uint8_t* data, std::size_t size);

}  // namespace netvane::fuzz
