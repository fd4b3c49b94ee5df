// The About box: the product's name, version, copyright and licence line.
#pragma once

#include <QDialog>

namespace netvane::ui {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

// The window's icon in every size the resources hold.
QIcon applicationIcon();

}  // namespace netvane::ui
