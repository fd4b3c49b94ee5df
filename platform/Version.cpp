/*
 * Serves version information for the running executable from a table registered in memory. The
 * table is flattened into a tagged block of zero-terminated texts, which is handed out only for
 * the executable's own path. VerQueryValue splits the block back into texts and looks up a key
 * under the matching language/code-page. Prefix, language/code-page and key comparisons ignore
 * ASCII case. Only the table pointer is stored, so the table must outlive its use.
 */
#include "platform/Version.h"

#include <unistd.h>

#include <cctype>
#include <cstring>

namespace platform {

namespace {
const VersionTable* g_table = nullptr;

// The block is the table flattened: a tag, the language/code-page text, then key and value
// pairs, every text ending in a zero byte.
constexpr char kTag[] = "NVVERSION";

std::vector<char> serialize(const VersionTable& table) {
    std::vector<char> block;
    auto put = [&block](const char* text) {
        // A null key or value is written as an empty text, so each field still adds exactly one
        // zero byte and the key/value pairs stay aligned.
        const char* s = text ? text : "";
        block.insert(block.end(), s, s + std::strlen(s) + 1);
    };
    put(kTag);
    put(table.languageCodePage);
    for (int i = 0; i < table.count; ++i) {
        put(table.strings[i].key);
        put(table.strings[i].value);
    }
    return block;
}

bool equalsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

UINT countCharacters(const std::string& utf8) {
    UINT n = 0;
    for (unsigned char c : utf8) {
        // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each multi-byte
        // sequence counts once.
        if ((c & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

}  // namespace

void SetVersionTable(const VersionTable* table) {
    g_table = table;
}

const VersionTable* GetVersionTable() {
    return g_table;
}

}  // namespace platform

std::string GetModuleFileName() {
    char buf[4096];
    // One byte is held back from buf; readlink adds no terminator, so the returned length n is
    // used instead.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::string();
    std::string path(buf, static_cast<size_t>(n));
    const std::string deleted = " (deleted)";
    // Linux appends " (deleted)" when the executable was removed after start; stripping it keeps
    // comparisons with the real path matching.
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path;
}

DWORD GetFileVersionInfoSize(const std::string& path) {
    if (path.empty() || path != GetModuleFileName())
        return 0;
    const platform::VersionTable* table = platform::GetVersionTable();
    if (!table)
        return 0;
    return static_cast<DWORD>(platform::serialize(*table).size());
}

BOOL GetFileVersionInfo(const std::string& path, DWORD size, std::vector<char>& block) {
    if (path.empty() || path != GetModuleFileName())
        return FALSE;
    const platform::VersionTable* table = platform::GetVersionTable();
    if (!table)
        return FALSE;
    std::vector<char> data = platform::serialize(*table);
    if (size < data.size())
        return FALSE;
    // Padding zero bytes decode as empty texts starting at an even index, so they form empty
    // key/value pairs that a non-empty key never matches.
    data.resize(size, '\0');
    block = std::move(data);
    return TRUE;
}

BOOL VerQueryValue(const std::vector<char>& block, const std::string& subBlock, std::string& value,
                   UINT& length) {
    length = 0;
    // Split the block back into its zero-terminated texts.
    std::vector<std::string> texts;
    size_t start = 0;
    // Bytes after the last zero byte form no text and are dropped.
    for (size_t i = 0; i < block.size(); ++i) {
        if (block[i] == '\0') {
            texts.emplace_back(block.data() + start, i - start);
            start = i + 1;
        }
    }
    // The block needs at least the tag and the language/code-page text.
    if (texts.size() < 2 || texts[0] != platform::kTag)
        return FALSE;

    const std::string prefix = "\\StringFileInfo\\";
    if (subBlock.size() <= prefix.size() ||
        !platform::equalsNoCase(subBlock.substr(0, prefix.size()), prefix))
        return FALSE;
    const std::string rest = subBlock.substr(prefix.size());
    const size_t slash = rest.find('\\');
    if (slash == std::string::npos)
        return FALSE;
    const std::string langCp = rest.substr(0, slash);
    const std::string key = rest.substr(slash + 1);
    if (!platform::equalsNoCase(langCp, texts[1]) || key.empty())
        return FALSE;

    for (size_t i = 2; i + 1 < texts.size(); i += 2) {
        if (platform::equalsNoCase(texts[i], key)) {
            value = texts[i + 1];
            const UINT chars = platform::countCharacters(value);
            // The length counts the terminator, so "1.2" gives 4; an empty value gives 0.
            length = chars ? chars + 1 : 0;
            return TRUE;
        }
    }
    return FALSE;
}
