// The window's messages and questions: short modal boxes with the program's name as their
// title. Tests answer them through a handler instead of a box.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace netvane::ui {

struct PromptHandler {
    // An OK box with the warning icon.
    std::function<void(const QString& text)> message;
    // A Yes/No box with the question icon and No as its default; true for Yes.
    std::function<bool(const QString& text)> ask;
};

// While a handler is set, every message and question goes to it and no box is shown.
void setPromptHandler(PromptHandler handler);

void showMessage(QWidget* parent, const QString& text);
bool askYesNo(QWidget* parent, const QString& text);

}  // namespace netvane::ui
