#include "engine/TokenDump.h"

#include <cstdio>
#include <cstring>

#include "protocol/DeviceToken.h"

namespace netvane {

namespace {

constexpr char DUMP_EXTENSION[] = ".txt";

// The file lands in the current directory and nowhere else: no path separator, no embedded
// NUL (which would cut the name short), and not one of the directory entries "." and "..".
bool isSafeName(const std::string& name) {
    if (name.size() > static_cast<std::size_t>(TOKEN_TEXT_MAX))
        return false;
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    return name != "." && name != "..";
}

}  // namespace

std::string FormatTokenBytes(const std::uint8_t token[32]) {
    std::string text;
    text.reserve(TOKEN_DUMP_TEXT_SIZE);
    char item[8];
    for (int i = 0; i < TOKEN_SIZE; ++i) {
        std::snprintf(item, sizeof item, "0x%02x, ", token[i]);
        text += item;
    }
    return text;
}

bool WriteTokenDump(const std::string& name, std::uint32_t seed) {
    if (!isSafeName(name))
        return false;

    std::uint8_t token[TOKEN_SIZE];
    EncodeDeviceToken(name.c_str(), token, seed);
    const std::string text = FormatTokenBytes(token);

    // Self-check on a copy: a token that does not decode to its name is never written.
    std::uint8_t check[TOKEN_SIZE];
    std::memcpy(check, token, sizeof check);
    if (!DecodeDeviceToken(name.c_str(), check))
        return false;

    const std::string fileName = name + DUMP_EXTENSION;
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    return written && flushed && closed;
}

}  // namespace netvane
