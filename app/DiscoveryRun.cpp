// The discovery run: "&Enumerate", the dialog's start-up, and the end of a configuration.
#include "app/NetvaneDlg.h"
#include "engine/Wait.h"
#include "protocol/Framing.h"

using namespace netvane;

namespace {

constexpr std::uint32_t BROADCAST_ADDRESS = 0xFFFFFFFFu;
constexpr int BROADCAST_REQUESTS = 3;
constexpr DWORD BROADCAST_PUMP_MS = 150;
constexpr int SWEEP_HOSTS = 255;
constexpr int SWEEP_REQUESTS_A = 2;
constexpr int SWEEP_REQUESTS_B = 3;
constexpr DWORD SWEEP_PUMP_MS = 10;
constexpr int CLOSING_PERIODS = 20;
constexpr DWORD CLOSING_PERIOD_MS = 200;

}  // namespace

void CNetvaneDlg::OnBnClickedEnumerate() {
    if (!OpenSocket())
        return;

    m_nSelected = -1;
    m_bBusy = 1;
    EnableControls(FALSE);

    const DWORD address = GetAddress(1128);
    const DWORD mask = GetAddress(1131);
    DumpDeviceToken(address, mask);

    // 192.168.1.0 with mask 0.0.0.0 asks for a sweep of 192.168.1.1 to 192.168.1.255.
    const bool sweep = (address & 0xFF) == 0 && address != 0 && mask == 0;

    // Clear the settings panel, control by control.
    for (int id : {1021, 1023, 1025})
        GetDlgItem(id)->EnableWindow(FALSE);
    for (int id : {1128, 1131, 1130}) {
        GetDlgItem(id)->EnableWindow(FALSE);
        SetAddress(id, 0);
    }
    for (int id : {1027, 1029})
        GetDlgItem(id)->EnableWindow(FALSE);
    for (int id : {1137, 1138}) {
        GetDlgItem(id)->EnableWindow(FALSE);
        ClearAddress(id);
    }
    GetDlgItem(1032)->EnableWindow(FALSE);
    for (int id : {1022, 1024, 1026, 1028, 1030})
        GetDlgItem(id)->EnableWindow(FALSE);
    for (int id : {1016, 1017, 1020, 1018, 1019})
        GetDlgItem(id)->EnableWindow(FALSE);
    GetDlgItem(1125)->EnableWindow(FALSE);

    m_Table.Clear();
    ListDeleteAllItems(1127);

    struct Pass {
        std::uint16_t code;
        std::uint16_t port;
        int sweepRequests;
    };
    for (const Pass& pass : {Pass{CMD_DISCOVER_A, PORT_A, SWEEP_REQUESTS_A},
                             Pass{CMD_DISCOVER_B, PORT_B, SWEEP_REQUESTS_B}}) {
        std::uint8_t request[DISCOVERY_REQUEST_SIZE];
        BuildDiscoveryRequest(pass.code, request);
        if (sweep) {
            for (int h = 1; h <= SWEEP_HOSTS; ++h) {
                const std::uint32_t host = (address & 0xFFFFFF00u) | static_cast<std::uint32_t>(h);
                for (int n = 0; n < pass.sweepRequests; ++n) {
                    SendToAddress(m_Socket, request, DISCOVERY_REQUEST_SIZE, host, pass.port);
                    PumpMessages(SWEEP_PUMP_MS);
                }
            }
        } else {
            for (int n = 0; n < BROADCAST_REQUESTS; ++n) {
                SendToAddress(m_Socket, request, DISCOVERY_REQUEST_SIZE, BROADCAST_ADDRESS,
                              pass.port);
                PumpMessages(BROADCAST_PUMP_MS);
            }
        }
    }

    GetDlgItem(1125)->EnableWindow(TRUE);
    GetDlgItem(1125)->SetFocus();

    for (int i = 0; i < CLOSING_PERIODS && m_nDeviceCount == 0; ++i)
        PumpMessages(CLOSING_PERIOD_MS);

    if (m_nDeviceCount != 0) {
        ListSetSelectionMark(1127, 0);
        ShowDevice(0);
        EnableControls(TRUE);
        const BOOL editable = m_Devices[0].Locked == 0;
        for (int id : {1132, 1133, 1126})
            GetDlgItem(id)->EnableWindow(editable);
    }
    for (int id : {1, 1124, 1015, 1031})
        GetDlgItem(id)->EnableWindow(TRUE);
    m_bBusy = 0;
}
