// What the desktop offers a program besides windows: the clipboard, the handler that opens web
// addresses, and the user's settings. Qt-free header.
#pragma once

#include <string>

#include "platform/Types.h"

// Puts `text` (UTF-8) on the clipboard.
BOOL SetClipboardText(const std::string& text);
// Opens `url` with the desktop's handler for it (a web browser for http://); returns at once.
BOOL ShellOpenUrl(const std::string& url);

// The user's settings: ~/.config/netvane/netvane.conf (under $XDG_CONFIG_HOME when set), as
// entries in sections. `def` when the entry is missing.
std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& def = std::string());
BOOL WriteProfileString(const std::string& section, const std::string& entry,
                        const std::string& value);

namespace platform {
// Keeps the settings in `path` instead ("" restores the user's file). A seam for tests.
void SetProfileFile(const std::string& path);
}  // namespace platform
