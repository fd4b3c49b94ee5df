// Where the window asks for a file to save to: a file dialog opened without waiting for it (the
// answer comes later); tests choose the file through a chooser of their own instead.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace netvane::ui {

// Calls `chosen` with the path once the user has chosen one; never when the dialog is cancelled.
using SaveFileChooser =
    std::function<void(QWidget* parent, std::function<void(const QString& path)> chosen)>;

// While a chooser is set, it is asked instead of a file dialog.
void setSaveFileChooser(SaveFileChooser chooser);

// Opens a save dialog (objectName saveFileDialog) with `title` and the name filters `filters`
// ("CSV files (*.csv);;JSON files (*.json)").
void chooseSaveFile(QWidget* parent, const QString& title, const QString& filters,
                    std::function<void(const QString& path)> chosen);

}  // namespace netvane::ui
