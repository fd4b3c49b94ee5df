/*
 * Describes a message box with the application's name as title and fills in a default icon. It
 * then hands the box to the installed handler, or prints it to standard error when there is no
 * widget application, or shows a QMessageBox parented to the active modal widget. The handler is
 * one global set by SetMessageBoxHandler, so the last one installed answers every box.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <utility>

#include "platform/App.h"

namespace platform {

namespace {
MessageBoxHandler g_handler;
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
    g_handler = std::move(handler);
}

}  // namespace platform

int AfxMessageBox(const std::string& text, UINT type) {
    platform::MessageBoxInfo info;
    info.text = text;
    info.title = AfxGetAppName();
    const bool yesNo = (type & 0x0F) == MB_YESNO;
    // A box without an icon of its own gets the warning icon, a question the question icon.
    if ((type & 0xF0) == 0)
        type |= yesNo ? MB_ICONQUESTION : MB_ICONEXCLAMATION;
    // The handler sees `type` with the filled-in icon: plain MB_YESNO arrives with MB_ICONQUESTION
    // added.
    info.type = type;
    if (platform::g_handler)
        return platform::g_handler(info);

    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s: %s\n", info.title.c_str(), info.text.c_str());
        return yesNo ? IDNO : IDOK;  // nobody can answer: the safe answer
    }
    const QMessageBox::Icon icon =
        (type & 0xF0) == MB_ICONQUESTION ? QMessageBox::Question : QMessageBox::Warning;
    if (!yesNo) {
        QMessageBox box(icon, QString::fromStdString(info.title), QString::fromStdString(info.text),
                        QMessageBox::Ok, QApplication::activeModalWidget());
        box.exec();
        return IDOK;
    }
    QMessageBox box(icon, QString::fromStdString(info.title), QString::fromStdString(info.text),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeModalWidget());
    // Only MB_DEFBUTTON2 in the default-button bits makes No the default; any other value there
    // leaves Yes.
    const QMessageBox::StandardButton byDefault =
        (type & 0xF00) == MB_DEFBUTTON2 ? QMessageBox::No : QMessageBox::Yes;
    box.setDefaultButton(byDefault);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
}
