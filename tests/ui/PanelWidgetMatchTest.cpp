// The settings panel widget beside this dialog's panel: for every shape of record, shown and
// then after a mouse click on each radio button that can be used, every control shows the same
// values and the same enabled, checked and shown states in both.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "tests/ui/PanelFixture.h"
#include "ui/IpAddressEdit.h"
#include "ui/SettingsPanelWidget.h"

namespace netvane::testing {
namespace {

using platform::testing::Click;

// Each control of the dialog's panel and the widget's control of the same place.
const std::pair<int, const char*> kControls[] = {
    {1033, "ipv4Group"},         {1132, "ipv4DhcpRadio"},    {1133, "ipv4StaticRadio"},
    {1134, "ipv4AutoRadio"},     {1021, "ipv4AddressLabel"}, {1128, "ipv4AddressEdit"},
    {1023, "subnetMaskLabel"},   {1131, "subnetMaskEdit"},   {1025, "ipv4GatewayLabel"},
    {1130, "ipv4GatewayEdit"},   {1135, "ipv4DnsAutoRadio"}, {1136, "ipv4DnsManualRadio"},
    {1027, "ipv4Dns1Label"},     {1137, "ipv4Dns1Edit"},     {1029, "ipv4Dns2Label"},
    {1138, "ipv4Dns2Edit"},      {1032, "ipv6Group"},        {1139, "ipv6DhcpRadio"},
    {1140, "ipv6StaticRadio"},   {1022, "ipv6AddressLabel"}, {1016, "ipv6AddressEdit"},
    {1024, "prefixLengthLabel"}, {1017, "prefixLengthEdit"}, {1026, "ipv6GatewayLabel"},
    {1020, "ipv6GatewayEdit"},   {1144, "ipv6DnsAutoRadio"}, {1145, "ipv6DnsManualRadio"},
    {1028, "ipv6Dns1Label"},     {1018, "ipv6Dns1Edit"},     {1030, "ipv6Dns2Label"},
    {1019, "ipv6Dns2Edit"},
};
// The radio buttons the test clicks, taken from kControls so NameOf can give each one's widget
// name.
constexpr int kRadios[] = {1132, 1133, 1134, 1135, 1136, 1139, 1140, 1144, 1145};

// One line per control: enabled, checked, text. A hidden "Auto" says only that it is hidden.
std::string DialogView(CDialog& dlg) {
    std::string out;
    for (const auto& [id, name] : kControls) {
        // Inspect's kind decides the text: only "ipaddress" and "edit" controls carry one, and
        // every other control shows "".
        const auto info = Inspect(dlg, id);
        std::string text;
        if (info.kind == "ipaddress")
            text = AddressText(dlg, id);
        else if (info.kind == "edit")
            text = dlg.GetDlgItemText(id);
        // A hidden control prints only " hidden", so its enabled, checked and text values take no
        // part in the comparison. A shown one prints " on"/" off", " checked" and its quoted text.
        out += std::string(name) +
               (!info.visible ? " hidden"
                              : std::string(info.enabled ? " on" : " off") +
                                    (info.checked ? " checked" : "") + " \"" + text + "\"") +
               "\n";
    }
    // The final line reads control 1126 from the dialog and prints it as "setIp", to match
    // WidgetView's last line.
    return out + "setIp " + (Inspect(dlg, 1126).enabled ? "on" : "off") + "\n";
}

std::string WidgetView(const ui::SettingsPanelWidget& panel) {
    std::string out;
    for (const auto& [id, name] : kControls) {
        const auto* w = panel.findChild<QWidget*>(QString::fromLatin1(name));
        std::string text;
        // Uses the same blank rule as AddressText, so a blank address control reads "" on both
        // sides.
        if (const auto* address = qobject_cast<const ui::IpAddressEdit*>(w))
            text = address->isBlank() ? "" : address->text().toStdString();
        else if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            text = edit->text().toStdString();
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        // Widgets that are not buttons count as unchecked, just as DialogView prints no " checked"
        // for them.
        const bool checked = button != nullptr && button->isChecked();
        out += std::string(name) +
               (w->isHidden() ? " hidden"
                              : std::string(w->isEnabled() ? " on" : " off") +
                                    (checked ? " checked" : "") + " \"" + text + "\"") +
               "\n";
    }
    // As in DialogView, "setIp" comes last and is read from the panel's state because the panel
    // has no such widget.
    return out + "setIp " + (panel.state().setIpEnabled ? "on" : "off") + "\n";
}

void MouseClick(ui::SettingsPanelWidget& panel, const char* name) {
    // The widget is clicked only after the dialog's Click has succeeded. If the widget's button
    // cannot be used there, the press does nothing, and the next comparison shows the difference.
    auto* button = panel.findChild<QAbstractButton*>(QString::fromLatin1(name));
    QStyleOptionButton option;
    option.initFrom(button);
    const QRect indicator =
        button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

const char* NameOf(int id) {
    for (const auto& [control, name] : kControls) {
        if (control == id)
            return name;
    }
    // An unknown id gives "", which no control in kControls is named.
    return "";
}

class PanelWidgetMatch : public DialogFixture {};

TEST_F(PanelWidgetMatch, EveryRecordShapeShownAndClicked) {
    // The fixture is given one record, and each case below overwrites it in m_Devices[0] before
    // showing it.
    Add(SampleRecord(1));
    AsAfterDiscovery();
    // A panel of its own, shown beside the dialog and given the same records, so both can be read
    // after the same steps.
    ui::SettingsPanelWidget panel;
    panel.show();
    QApplication::setActiveWindow(&panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    int compared = 0;
    // 3 kinds × 2 locked × 4 AutoMode × 2 DHCP × 16 flags gives 768 record shapes, each compared
    // once as shown and once more after each usable radio click.
    for (std::uint8_t kind : {KIND_B4, KIND_B6, KIND_A}) {
        for (std::uint8_t locked = 0; locked <= 1; ++locked) {
            for (std::uint8_t autoMode = 0; autoMode <= 3; ++autoMode) {
                for (std::uint8_t dhcp = 0; dhcp <= 1; ++dhcp) {
                    for (std::uint8_t flags = 0; flags < 16; ++flags) {
                        DEVICE_INFO r = SampleRecord(1);
                        r.Kind = kind;
                        r.Locked = locked;
                        r.AutoMode = autoMode;
                        r.DhcpEnabled = dhcp;
                        r.Flags = flags;
                        // Flags 0 to 15 give prefix lengths 100 to 250. All fit in a byte, and
                        // each flags value shows a different prefix text.
                        r.Ipv6PrefixLength = static_cast<std::uint8_t>(100 + 10 * flags);
                        // Both sides are shown the same record again, so each click below starts
                        // from the freshly shown state rather than the previous click's.
                        auto show = [&] {
                            dlg.m_Devices[0] = r;
                            dlg.ShowDevice(0);
                            panel.showRecord(r);
                        };
                        SCOPED_TRACE("kind " + std::to_string(kind) + " locked " +
                                     std::to_string(locked) + " AutoMode " +
                                     std::to_string(autoMode) + " DHCP " + std::to_string(dhcp) +
                                     " flags " + std::to_string(flags));
                        show();
                        // ASSERT_EQ stops at the first mismatch, and the traces name the record
                        // shape and click that produced it.
                        ASSERT_EQ(WidgetView(panel), DialogView(dlg));
                        ++compared;
                        for (int id : kRadios) {
                            show();
                            // A radio button the dialog will not let the user click is skipped on
                            // both sides, and that step is not counted.
                            if (!Click(dlg, id))
                                continue;
                            SCOPED_TRACE(std::string("click on ") + NameOf(id));
                            MouseClick(panel, NameOf(id));
                            ASSERT_EQ(WidgetView(panel), DialogView(dlg));
                            ++compared;
                        }
                    }
                }
            }
        }
    }
    // The count printed is the number of panel states that were compared and matched.
    std::printf("%d panels compared\n", compared);
}

}  // namespace
}  // namespace netvane::testing
