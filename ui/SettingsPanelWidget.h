// The settings panel: the "IPv4 settings" and "IPv6 settings" group boxes. It shows one record,
// applies the states that PanelRules gives for the record, the radio choices and the run phase,
// and reads back what the user has set.
#pragma once

#include <QString>
#include <QWidget>
#include <QtGlobal>
#include <array>

#include "engine/PanelRules.h"
#include "engine/SettingsCheck.h"
#include "protocol/DeviceInfo.h"

class QLineEdit;

namespace netvane::ui {

class IpAddressEdit;
class RadioButton;

class SettingsPanelWidget : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPanelWidget(QWidget* parent = nullptr);

    // Fills every field from `record` and takes the choices it shows with; later edits of the
    // caller's record do not reach the panel.
    void showRecord(const DEVICE_INFO& record);
    // As a discovery starts: no record shown, every control disabled, the IPv4 address, mask and
    // gateway 0.0.0.0, the IPv4 DNS fields blank; the IPv6 fields and the radio checks stay.
    void clear();
    void setRunning(bool running);

    const PanelState& state() const { return m_state; }
    const PanelChoices& choices() const { return m_choices; }

    // What the fields hold, and what "&Set IP" reads (readPanelForm).
    PanelFields fields() const;
    SettingsForm readForm() const;
    QString ipv6AddressText() const;
    QString prefixLengthText() const;
    quint32 ipv4Address() const;
    quint32 subnetMask() const;
    void setIpv4Address(quint32 address);
    void setSubnetMask(quint32 mask);

signals:
    // The state has changed; "&Set IP" follows state().setIpEnabled.
    void stateChanged();
    // Return or Enter in any of the panel's fields or radio buttons; the dialog presses
    // "&Set IP" when it is enabled. The key goes no further.
    void submitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void radioClicked(PanelRadio radio);
    void moveInGroup(PanelRadio from, bool forward);
    void correctPrefixLength();
    void apply();
    QWidget* control(PanelControl c) const { return m_controls[std::size_t(c)]; }
    RadioButton* radio(PanelRadio r) const;
    IpAddressEdit* address(PanelControl c) const;
    QLineEdit* edit(PanelControl c) const;

    std::array<QWidget*, kPanelControlCount> m_controls{};
    DEVICE_INFO m_record{};
    bool m_hasRecord = false;
    bool m_opening = true;  // no record shown and no discovery has cleared the panel yet
    PanelChoices m_choices;
    RunPhase m_phase = RunPhase::Idle;
    PanelState m_state;
};

}  // namespace netvane::ui
