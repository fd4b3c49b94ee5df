// Replays a fuzz target's seed corpus and every saved crash input through the entry function the
// fuzzer uses, so that a fixed crash stays fixed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace netvane::testing {

inline std::vector<std::filesystem::path> FuzzInputsIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::is_directory(dir))
        return files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.is_regular_file() && e.path().filename().string()[0] != '.')
            files.push_back(e.path());
    }
    return files;
}

// `root` holds corpus/TARGET (which must not be empty) and regressions/TARGET.
inline void ReplayFuzzInputs(const std::filesystem::path& root, const char* target,
                             int (*entry)(const std::uint8_t*, std::size_t)) {
    const auto corpus = FuzzInputsIn(root / "corpus" / target);
    EXPECT_FALSE(corpus.empty()) << "no seed corpus for " << target;
    auto all = corpus;
    for (const auto& p : FuzzInputsIn(root / "regressions" / target))
        all.push_back(p);
    for (const auto& path : all) {
        SCOPED_TRACE(path.string());
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        // Exact-size copy, as libFuzzer hands it over.
        std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), copy.get());
        EXPECT_EQ(entry(copy.get(), bytes.size()), 0);
    }
}

}  // namespace netvane::testing
