// Interface names as the kernel takes them, checked before they go into a request or a path.
#pragma once

#include <string>

namespace netvane {

// "" when `name` can name a network interface: 1 to 15 bytes, not "." or "..", no '/', ':',
// whitespace or control character. Otherwise why not, in words for a message.
std::string InterfaceNameProblem(const std::string& name);

}  // namespace netvane
