// Replays the seed corpus and every saved crash input of the command line's fuzz targets
// (plan, interface, firewall) through the entry functions the fuzzers use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/CliFuzzEntries.h"

namespace netvane {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsIn(const fs::path& dir) {
    std::vector<fs::path> files;
    if (!fs::is_directory(dir))
        return files;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.is_regular_file() && e.path().filename().string()[0] != '.')
            files.push_back(e.path());
    }
    return files;
}

void replay(const char* target, int (*entry)(const std::uint8_t*, std::size_t)) {
    const fs::path root = NETVANE_FUZZ_DIR;
    const auto corpus = inputsIn(root / "corpus" / target);
    EXPECT_FALSE(corpus.empty()) << "no seed corpus for " << target;
    auto all = corpus;
    for (const auto& p : inputsIn(root / "regressions" / target))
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

TEST(CliFuzzReplay, Plan) {
    replay("plan", &fuzz::PlanOne);
}
TEST(CliFuzzReplay, Interface) {
    replay("interface", &fuzz::InterfaceNameOne);
}
TEST(CliFuzzReplay, Firewall) {
    replay("firewall", &fuzz::FirewallJsonOne);
}

}  // namespace
}  // namespace netvane
