// Text from devices and files on its way to a terminal: such text is untrusted.
#pragma once

#include <cstddef>
#include <string>

namespace netvane {

// `text` with everything that could steer a terminal written as an escape: C0 and C1 control
// characters and DEL as \xHH (of the UTF-8 bytes), bidirectional overrides and isolates as \uHHHH,
// and each byte that is not part of well-formed UTF-8 as \xHH. Everything else is kept.
std::string TerminalText(const std::string& text);

// Terminal cells that well-formed UTF-8 `text` takes: most characters one, East Asian wide and
// full-width characters and emoji two, combining marks and zero-width characters none. A byte
// that is not well-formed UTF-8 counts one.
std::size_t DisplayWidth(const std::string& text);

}  // namespace netvane
