/*
 * Checks a candidate interface name rule by rule and returns the first broken rule as message
 * text, or an empty string when all pass.
 */
#include "engine/InterfaceName.h"

namespace netvane {

std::string InterfaceNameProblem(const std::string& name) {
    constexpr std::size_t kMaxBytes = 15;  // IFNAMSIZ less the terminator
    if (name.empty())
        return "an interface name is not empty";
    if (name.size() > kMaxBytes)
        return "an interface name has at most 15 bytes";
    if (name == "." || name == "..")
        return "an interface name is not . or ..";
    for (const char c : name) {
        // The byte cast lets bytes 0x80 and above pass instead of reading as negative control
        // codes.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == ':' || c == ' ' || u < 0x20 || u == 0x7F)
            return "an interface name has no /, :, blank or control character";
    }
    return "";
}

}  // namespace netvane
