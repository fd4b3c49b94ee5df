/*
 * Builds the sweep prompt: a labelled field seeded with the caller's text, a note, and OK and
 * Cancel. OK runs the overridden accept, which closes the box only when ParseSweepSubnet succeeds,
 * and stores the /24 for subnet().
 */
#include "ui/SweepDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/SweepSubnet.h"
#include "ui/Prompt.h"

namespace netvane::ui {

SweepDialog::SweepDialog(const QString& subnet, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("sweepDialog"));
    setWindowTitle(QStringLiteral("Sweep Subnet"));
    auto* label = new QLabel(QStringLiteral("&Subnet to sweep (A.B.C.0/24 or A.B.C.0):"), this);
    m_field = new QLineEdit(subnet, this);
    m_field->setObjectName(QStringLiteral("subnetEdit"));
    // With the buddy set, the label's Alt+S mnemonic moves focus to the field.
    label->setBuddy(m_field);
    auto* note = new QLabel(
        QStringLiteral("Each of its 255 host addresses is asked in turn (about 13 s)."), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    // OK goes through the overridden accept so the field is checked first, while Cancel closes at
    // once and leaves m_subnet at 0.
    connect(buttons, &QDialogButtonBox::accepted, this, &SweepDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_field);
    layout->addWidget(note);
    layout->addWidget(buttons);
    m_field->setFocus();
}

void SweepDialog::accept() {
    std::uint32_t subnet = 0;
    // On refusal, m_subnet keeps its old value and focus returns to the field for correction.
    if (!ParseSweepSubnet(m_field->text().toStdString(), subnet)) {
        showMessage(this, QString::fromUtf8(kSweepSubnetRefused));
        m_field->setFocus();
        return;
    }
    m_subnet = subnet;
    QDialog::accept();
}

}  // namespace netvane::ui
