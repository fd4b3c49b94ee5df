#include "ui/FileChooser.h"

#include <QFileDialog>
#include <utility>

namespace netvane::ui {

namespace {

SaveFileChooser& currentChooser() {
    static SaveFileChooser chooser;
    return chooser;
}

}  // namespace

void setSaveFileChooser(SaveFileChooser chooser) {
    currentChooser() = std::move(chooser);
}

void chooseSaveFile(QWidget* parent, const QString& title, const QString& filters,
                    std::function<void(const QString& path)> chosen) {
    if (currentChooser()) {
        currentChooser()(parent, std::move(chosen));
        return;
    }
    auto* dialog = new QFileDialog(parent, title, QString(), filters);
    dialog->setObjectName(QStringLiteral("saveFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, parent, std::move(chosen));
    dialog->open();
}

}  // namespace netvane::ui
