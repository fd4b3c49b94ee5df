// Modal message boxes with the application's title: the text with one OK button and the warning
// icon, or a question with Yes and No.
#pragma once

#include <functional>
#include <string>

#include "platform/Types.h"

// Shows the box and returns when the user has closed it: IDOK for an OK box. With MB_YESNO the
// box asks a question (question icon unless `type` names another) and returns IDYES or IDNO;
// MB_DEFBUTTON2 makes No the default, and closing the box without an answer is No.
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
