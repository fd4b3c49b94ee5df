// Modal message boxes: the text, one OK button, the warning icon, the application's title.
#pragma once

#include <functional>
#include <string>

#include "platform/Types.h"

// Shows the box and returns when the user has closed it (IDOK).
int AfxMessageBox(const std::string& text, UINT type = MB_OK);

namespace platform {

struct MessageBoxInfo {
    std::string text;
    std::string title;
    UINT type = MB_OK;
};

// Tests install a handler that records and answers boxes without a window; nullptr restores
// the real box. The handler's return value is what AfxMessageBox returns.
using MessageBoxHandler = std::function<int(const MessageBoxInfo&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace platform
