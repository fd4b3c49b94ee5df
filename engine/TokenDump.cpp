#include "engine/TokenDump.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/Text.h"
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

    // The name is 8-bit text; the file system takes UTF-8. An existing file of that name, or a
    // symbolic link, is left alone and nothing is written.
    const std::string fileName = Latin1ToUtf8(name) + DUMP_EXTENSION;
    const int fd =
        ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    if (done == text.size() && closed)
        return true;
    ::unlink(fileName.c_str());  // ours, just created: no half-written list stays behind
    return false;
}

}  // namespace netvane
