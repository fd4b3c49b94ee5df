/*
 * Each message or question goes to the matching function of the handler set by setPromptHandler,
 * or, when that function is empty, to a modal QMessageBox titled with the application's name.
 */
#include "ui/Prompt.h"

#include <QApplication>
#include <QMessageBox>

namespace netvane::ui {

namespace {
PromptHandler g_handler;
}

void setPromptHandler(PromptHandler handler) {
    g_handler = std::move(handler);
}

void showMessage(QWidget* parent, const QString& text) {
    if (g_handler.message)
        return g_handler.message(text);
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text,
                    QMessageBox::Ok, parent);
    box.exec();
}

bool askYesNo(QWidget* parent, const QString& text) {
    if (g_handler.ask)
        return g_handler.ask(text);
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // No is both the default and the escape button, so Return on the box, Escape and closing it
    // all answer No.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace netvane::ui
