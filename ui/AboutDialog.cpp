/*
 * Builds the About box and supplies the application's window icon. The dialog is a fixed-size
 * grid: an icon label spanning the first four rows, mouse-selectable text labels filled from the
 * version macros, a plain rule, and a bold, wrapped trademarks line. A single default OK button
 * accepts the dialog and holds the focus. applicationIcon is separate from the dialog and gathers
 * one icon from several resource files.
 */
#include "ui/AboutDialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "res/VersionInfo.h"

namespace netvane::ui {

QIcon applicationIcon() {
    QIcon icon;
    // Each size is its own file, from ":/icons/netvane-16.png" to "-128.png", so QIcon can pick
    // the closest file for each size asked.
    for (int size : {16, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icons/netvane-%1.png").arg(size), QSize(size, size));
    return icon;
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QStringLiteral("About Netvane"));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    QIcon picture;
    picture.addFile(QStringLiteral(":/icons/about-32.png"), QSize(32, 32));
    picture.addFile(QStringLiteral(":/icons/about-64.png"), QSize(64, 64));
    // The pixmap is asked for at 32x32 logical pixels with the screen's ratio, so a 2x screen gets
    // the 64-pixel file rather than a scaled-up 32.
    icon->setPixmap(picture.pixmap(QSize(32, 32), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QLatin1String(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    QLabel* company = label("companyLabel", NETVANE_COMPANY);
    QLabel* description = label("descriptionLabel", "Netvane network device configuration tool");
    QLabel* version = label("versionLabel", NETVANE_VERSION_TEXT);
    QLabel* copyright = label("copyrightLabel", NETVANE_COPYRIGHT);
    QLabel* trademarks = label("trademarksLabel", NETVANE_TRADEMARKS);
    trademarks->setWordWrap(true);
    QFont bold = trademarks->font();
    bold.setBold(true);
    trademarks->setFont(bold);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    // The icon spans rows 0 to 3 in column 0. OK sits at the top right beside the company line, so
    // from row 2 down the text spans both columns.
    grid->addWidget(icon, 0, 0, 4, 1);
    grid->addWidget(company, 0, 1);
    grid->addWidget(ok, 0, 2, Qt::AlignTop);
    grid->addWidget(description, 1, 1);
    grid->addWidget(version, 2, 1, 1, 2);
    grid->addWidget(copyright, 3, 1, 1, 2);
    grid->addWidget(rule, 4, 1, 1, 2);
    grid->addWidget(trademarks, 5, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);  // nothing in it would use more room
    setTabOrder(ok, ok);
    ok->setFocus();
}

}  // namespace netvane::ui
