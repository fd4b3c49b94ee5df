// The panel rules of the engine against the settings panel of this dialog: for every shape of
// record, every state that clicks on the radio buttons can reach, and the run phases, the rules
// give each control the enabled, checked and shown state that the dialog's panel gives it.
#include <deque>
#include <set>
#include <utility>

#include "engine/PanelRules.h"
#include "tests/ui/PanelFixture.h"
#include "ui/SettingsPanel.h"

namespace netvane::testing {
namespace {

using platform::testing::Click;

// The dialog's control for each of the rules' controls, in their order.
const int kIds[kPanelControlCount] = {
    1033, 1132, 1133, 1134, 1021, 1128, 1023, 1131, 1025, 1130, 1135, 1136, 1027, 1137, 1029, 1138,
    1032, 1139, 1140, 1022, 1016, 1024, 1017, 1026, 1020, 1144, 1145, 1028, 1018, 1030, 1019};
constexpr int kSetIp = 1126;
const std::pair<PanelRadio, int> kRadios[] = {
    {PanelRadio::Ipv4Dhcp, 1132},      {PanelRadio::Ipv4Static, 1133},
    {PanelRadio::Ipv4Auto, 1134},      {PanelRadio::Ipv4DnsAuto, 1135},
    {PanelRadio::Ipv4DnsManual, 1136}, {PanelRadio::Ipv6Dhcp, 1139},
    {PanelRadio::Ipv6Static, 1140},    {PanelRadio::Ipv6DnsAuto, 1144},
    {PanelRadio::Ipv6DnsManual, 1145},
};

// The dialog's panel as the rules describe it. A hidden "Auto" keeps whatever check and enable
// state it had, which nobody can see or use: it reads as unchecked and disabled.
PanelState DialogState(CDialog& dlg) {
    PanelState s;
    for (std::size_t i = 0; i < kPanelControlCount; ++i) {
        CWnd* w = dlg.GetDlgItem(kIds[i]);
        s.controls[i] = {w->IsWindowEnabled() != FALSE,
                         dlg.IsDlgButtonChecked(kIds[i]) == BST_CHECKED,
                         w->IsWindowVisible() != FALSE};
    }
    if (!s[PanelControl::Ipv4Auto].visible)
        s[PanelControl::Ipv4Auto] = {false, false, false};
    s.setIpEnabled = dlg.GetDlgItem(kSetIp)->IsWindowEnabled() != FALSE;
    return s;
}

std::string Describe(const PanelState& s) {
    std::string out;
    for (std::size_t i = 0; i < kPanelControlCount; ++i) {
        const netvane::ControlState& c = s.controls[i];
        out += !c.visible ? 'h' : c.enabled ? (c.checked ? '*' : 'o') : (c.checked ? '+' : '.');
    }
    return out + (s.setIpEnabled ? " set" : " ---");
}

std::string Name(const DEVICE_INFO& r, const std::vector<PanelRadio>& path) {
    std::string out = "kind " + std::to_string(r.Kind) + " locked " + std::to_string(r.Locked) +
                      " auto " + std::to_string(r.AutoMode) + " dhcp " +
                      std::to_string(r.DhcpEnabled) + " flags " + std::to_string(r.Flags) +
                      ", clicks";
    for (PanelRadio radio : path)
        out += " " + std::to_string(int(radio));
    return out;
}

class PanelRulesMatch : public DialogFixture {};

TEST_F(PanelRulesMatch, OpeningPanelWithoutAdapter) {
    EXPECT_EQ(Describe(openingPanelState()), Describe(DialogState(dlg)));
}

// Every record shape; from each, every panel state that clicks reach, found by walking the
// dialog's own states breadth first.
TEST_F(PanelRulesMatch, EveryRecordShapeAndEveryStateClicksReach) {
    Add(SampleRecord(1));
    AsAfterDiscovery();
    ui::CSettingsPanel panel(dlg, dlg.Table());
    int statesSeen = 0;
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
                        // The dialog after `path`, and the rules' choices after it.
                        auto replay = [&](const std::vector<PanelRadio>& path) {
                            dlg.m_Devices[0] = r;
                            dlg.ShowDevice(0);
                            PanelChoices choices = choicesForRecord(r);
                            for (PanelRadio radio : path) {
                                EXPECT_TRUE(Click(dlg, kIds[std::size_t(controlOf(radio))]));
                                choices = choicesAfterClick(choices, &r, radio);
                            }
                            return choices;
                        };
                        // A state is the dialog's panel with the rules' choices beside it.
                        auto key = [&](const PanelChoices& c) {
                            return Describe(DialogState(dlg)) + char('0' + int(c.ipv4)) +
                                   char('0' + int(c.ipv4Dns)) + char('0' + int(c.ipv6)) +
                                   char('0' + int(c.ipv6Dns)) + char('0' + c.autoOffered) +
                                   char('0' + c.ipv4Picked);
                        };
                        std::set<std::string> seen = {key(replay({}))};
                        std::deque<std::vector<PanelRadio>> queue = {{}};
                        while (!queue.empty()) {
                            const std::vector<PanelRadio> path = queue.front();
                            queue.pop_front();
                            SCOPED_TRACE(Name(r, path));
                            PanelChoices choices = replay(path);
                            const PanelState idle = DialogState(dlg);
                            ASSERT_EQ(Describe(panelState(&r, choices, RunPhase::Idle)),
                                      Describe(idle));
                            ++statesSeen;

                            // A run from here, and a discovery that clears the panel.
                            dlg.EnableControls(FALSE);
                            EXPECT_EQ(Describe(panelState(&r, choices, RunPhase::Running)),
                                      Describe(DialogState(dlg)));
                            panel.Clear();
                            for (RunPhase phase : {RunPhase::Running, RunPhase::Idle})
                                EXPECT_EQ(Describe(panelState(nullptr, choices, phase)),
                                          Describe(DialogState(dlg)));

                            for (const auto& [radio, id] : kRadios) {
                                const netvane::ControlState& c = idle[controlOf(radio)];
                                if (!c.enabled || !c.visible)
                                    continue;
                                std::vector<PanelRadio> longer = path;
                                longer.push_back(radio);
                                if (seen.insert(key(replay(longer))).second)
                                    queue.push_back(longer);
                            }
                        }
                    }
                }
            }
        }
    }
    RecordProperty("states", statesSeen);
    std::printf("%d panel states compared\n", statesSeen);
}

}  // namespace
}  // namespace netvane::testing
