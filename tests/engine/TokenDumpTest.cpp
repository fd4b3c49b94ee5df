/*
 * Checks that a device token for a name and seed is written as "<name>.txt" in the current
 * directory, as 32 "0x%02x, " groups totalling 192 characters. The fixture moves each test into a
 * fresh mkdtemp directory and back again. As a result, entries() sees only files the test made,
 * and parse turns a written file back into bytes for DecodeDeviceToken. The cases cover refusing
 * to replace files or links, writing 8-bit names as UTF-8 file names, and rejecting unsafe or
 * overlong names. They also cover a token that fails its own decode and a path that cannot be
 * opened as a file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/TokenDump.h"
#include "protocol/DeviceToken.h"

namespace netvane {
namespace {

namespace fs = std::filesystem;

// Every test runs in a fresh temporary directory of its own, which it leaves afterwards.
class TokenDump : public ::testing::Test {
protected:
    // The old working directory is saved before switching; mkdtemp rewrites the XXXXXX in place,
    // so pattern becomes the new directory's path, and a failure stops the test there.
    void SetUp() override {
        m_previous = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "netvane-dump-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        fs::current_path(m_dir);
    }
    // Leaving the directory before removing it means the removed directory is never the working
    // one; the error_code overload keeps a failed removal from throwing.
    void TearDown() override {
        fs::current_path(m_previous);
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    // Directory iteration order is unspecified, so the tests compare this only with empty or
    // single-name vectors.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir))
            names.push_back(e.path().filename());
        return names;
    }
    // Returns an empty string when the file cannot be opened.
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The 32 bytes back from the "0x%02x, " list.
    static std::vector<std::uint8_t> parse(const std::string& text) {
        std::vector<std::uint8_t> bytes;
        // Each group is six characters; a trailing piece shorter than six is ignored, so 192
        // characters give 32 bytes.
        for (std::size_t i = 0; i + 6 <= text.size(); i += 6) {
            EXPECT_EQ(text.substr(i, 2), "0x");
            EXPECT_EQ(text.substr(i + 4, 2), ", ");
            bytes.push_back(
                static_cast<std::uint8_t>(std::stoul(text.substr(i + 2, 2), nullptr, 16)));
        }
        return bytes;
    }

    fs::path m_previous;
    fs::path m_dir;
};

TEST_F(TokenDump, FormatsEachByteAsHexWithCommaAndBlank) {
    std::uint8_t token[32];
    for (int i = 0; i < 32; ++i)
        token[i] = static_cast<std::uint8_t>(i * 8 + 7);
    const std::string text = FormatTokenBytes(token);
    EXPECT_EQ(text.size(), 192u);
    EXPECT_EQ(text.substr(0, 18), "0x07, 0x0f, 0x17, ");
    EXPECT_EQ(text.substr(186), "0xff, ");
}

TEST_F(TokenDump, FifteenCharacterNameWritesA192ByteFileThatDecodes) {
    // Fifteen characters is the longest name accepted; sixteen is refused further down.
    const std::string name = "0NETVANE-DEVICE";
    for (std::uint32_t seed : {1u, 2u, 3u, 1000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        ASSERT_TRUE(WriteTokenDump(name, seed));
        const std::string text = read(name + ".txt");
        ASSERT_EQ(text.size(), 192u);
        std::vector<std::uint8_t> token = parse(text);
        ASSERT_EQ(token.size(), 32u);
        EXPECT_TRUE(DecodeDeviceToken(name.c_str(), token.data()));
        // Exactly one entry, so no temporary or partial file is left beside the dump.
        EXPECT_EQ(entries(), std::vector<std::string>{name + ".txt"});
        fs::remove(name + ".txt");  // the dump never replaces a file
    }
}

// In every case the write returns false, existing content survives, and a dangling link's target
// is not created, so the dump does not write through the link.
TEST_F(TokenDump, ExistingFileOrLinkOfThatNameIsLeftAlone) {
    const std::string name = "0cam";
    struct Case {
        const char* name;
        bool link;  // a symbolic link named "<name>.txt" to "target"
        bool targetExists;
    };
    const Case cases[] = {
        {"regular file", false, true},
        {"link to a file", true, true},
        {"dangling link", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file whose content must survive: the link's target when there is a link, else the
        // dump's own name.
        const std::string dumpFile = c.link ? "target" : name + ".txt";
        if (c.targetExists) {
            std::ofstream(dumpFile, std::ios::binary) << "keep me";
        }
        if (c.link)
            fs::create_symlink("target", name + ".txt");

        EXPECT_FALSE(WriteTokenDump(name, 5));
        if (c.targetExists) {
            EXPECT_EQ(read(dumpFile), "keep me");
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status("target")));
        }
        EXPECT_EQ(fs::is_symlink(name + ".txt"), c.link);
        fs::remove(name + ".txt");
        fs::remove("target");
    }
}

TEST_F(TokenDump, EightBitNameBecomesAUtf8FileName) {
    // The file name is converted to UTF-8 (E9 becomes C3 A9), while the token still decodes
    // against the original 8-bit name.
    const std::string name = "0Caf\xE9";  // 8-bit text: e with acute accent is one byte
    ASSERT_TRUE(WriteTokenDump(name, 9));
    EXPECT_EQ(entries(), std::vector<std::string>{"0Caf\xC3\xA9.txt"});
    std::vector<std::uint8_t> token = parse(read("0Caf\xC3\xA9.txt"));
    ASSERT_EQ(token.size(), 32u);
    EXPECT_TRUE(DecodeDeviceToken(name.c_str(), token.data()));
}

TEST_F(TokenDump, EmptyNameWritesDotTxt) {
    // An empty name is accepted and gives the file ".txt".
    ASSERT_TRUE(WriteTokenDump("", 42));
    EXPECT_EQ(read(".txt").size(), 192u);
}

TEST_F(TokenDump, UnsafeOrOverlongNamesWriteNothing) {
    struct Case {
        const char* name;
        std::string dumpName;
    };
    const Case cases[] = {
        {"slash", "/"},
        {"parent", ".."},
        {"current", "."},
        {"path into the parent", "../x"},
        {"path into a folder", "sub/x"},
        {"embedded NUL", std::string("ab\0cd", 5)},
        {"16 characters", "0123456789ABCDEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(WriteTokenDump(c.dumpName, 7));
        EXPECT_TRUE(entries().empty());
    }
    EXPECT_FALSE(fs::exists(m_dir.parent_path() / "x.txt"));
}

TEST_F(TokenDump, FailedSelfCheckWritesNothing) {
    // A seed whose offset is 0: the first text byte 'A' then stands on byte 0 and reads as
    // offset 1, so the token does not decode and no file may appear.
    std::uint32_t seed = 1;
    // The loop has no upper bound; it relies on some seed meeting the condition.
    for (;; ++seed) {
        std::uint8_t token[TOKEN_SIZE];
        EncodeDeviceToken("ABC", token, seed);
        if ((token[30] ^ TOKEN_MASK[30]) == 3)
            break;
    }
    EXPECT_FALSE(WriteTokenDump("ABC", seed));
    EXPECT_TRUE(entries().empty());
}

TEST_F(TokenDump, UnopenableFileReportsFailure) {
    fs::create_directory("0busy.txt");  // a folder of that name cannot be opened as a file
    EXPECT_FALSE(WriteTokenDump("0busy", 1));
    // The folder is left in place, not removed or replaced.
    EXPECT_TRUE(fs::is_directory("0busy.txt"));
}

}  // namespace
}  // namespace netvane
