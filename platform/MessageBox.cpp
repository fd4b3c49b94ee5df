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
    // An OK-only box without an icon of its own gets the warning icon.
    info.type = (type & 0xF0) == 0 ? (type | MB_ICONEXCLAMATION) : type;
    if (platform::g_handler)
        return platform::g_handler(info);

    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s: %s\n", info.title.c_str(), info.text.c_str());
        return IDOK;
    }
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(info.title),
                    QString::fromStdString(info.text), QMessageBox::Ok,
                    QApplication::activeModalWidget());
    box.exec();
    return IDOK;
}
