// The neighbour check as a program of its own, so that a test can run it as an ordinary user:
// neighbour_probe IF ADDRESS... prints "ADDRESS free" or "ADDRESS in-use MAC" per address.
#include <arpa/inet.h>

#include <cstdio>
#include <string>
#include <vector>

#include "net/NeighbourCheck.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: neighbour_probe IF ADDRESS...\n");
        return 2;
    }
    std::vector<std::uint32_t> addresses;
    for (int i = 2; i < argc; ++i) {
        in_addr a{};
        if (inet_pton(AF_INET, argv[i], &a) != 1)
            return 2;
        addresses.push_back(ntohl(a.s_addr));
    }
    std::vector<netvane::NeighbourEntry> entries;
    std::string error;
    if (!netvane::CheckNeighbours(argv[1], addresses, entries, error)) {
        std::fprintf(stderr, "neighbour_probe: %s\n", error.c_str());
        return 1;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const netvane::NeighbourEntry& e = entries[i];
        if (e.State == netvane::NeighbourState::InUse)
            std::printf("%s in-use %02x:%02x:%02x:%02x:%02x:%02x\n", argv[i + 2], e.Mac[0],
                        e.Mac[1], e.Mac[2], e.Mac[3], e.Mac[4], e.Mac[5]);
        else
            std::printf("%s free\n", argv[i + 2]);
    }
    return 0;
}
