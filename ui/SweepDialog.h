// Asks for the /24 that "S&weep..." asks host by host.
#pragma once

#include <QDialog>
#include <cstdint>

class QLineEdit;

namespace netvane::ui {

class SweepDialog : public QDialog {
    Q_OBJECT
public:
    // `subnet`: the text the field starts with.
    explicit SweepDialog(const QString& subnet, QWidget* parent = nullptr);
    // The /24 (host order, last octet 0), once accepted.
    std::uint32_t subnet() const { return m_subnet; }

    // OK: a field that names no usable /24 is refused with a message and the box stays open.
    void accept() override;

private:
    QLineEdit* m_field;
    std::uint32_t m_subnet = 0;
};

}  // namespace netvane::ui
