/*
 * Carries each call of the engine's runs to the dialog: sends go out through its socket, waits
 * pump its messages, and restart progress moves its progress bar.
 */
#include "app/RunHost.h"

#include "app/NetvaneDlg.h"
#include "app/Wait.h"
#include "platform/Time.h"
#include "res/ResourceIds.h"

void CDialogRunHost::Send(const std::uint8_t* bytes, int length, std::uint32_t address,
                          std::uint16_t port) {
    netvane::SendToAddress(m_dlg.m_Socket, bytes, length, address, port);
}

std::uint32_t CDialogRunHost::TickMs() {
    return GetTickCount();
}

void CDialogRunHost::Pump(std::uint32_t ms) {
    netvane::PumpMessages(ms);
}

void CDialogRunHost::ResetAcknowledgement() {
    ResetEvent(m_dlg.m_hAckEvent);
}

// On timeout false comes back and result stays as the caller left it; otherwise result is read
// from m_nAckResult once the event is seen signalled.
bool CDialogRunHost::WaitForAcknowledgement(std::uint32_t ms, int& result) {
    if (netvane::WaitWithPump(m_dlg.m_hAckEvent, ms) == WAIT_TIMEOUT)
        return false;
    result = m_dlg.m_nAckResult;
    return true;
}

bool CDialogRunHost::NewDiscoveryRequested() {
    // True while m_bEnumerateAgain is set, the mark that Enumerate was clicked during a discovery.
    return m_dlg.m_bEnumerateAgain != 0;
}

void CDialogRunHost::OnPassesDone() {
    m_dlg.GetDlgItem(IDC_ENUMERATE)->EnableWindow(TRUE);
    m_dlg.GetDlgItem(IDC_ENUMERATE)->SetFocus();
}

void CDialogRunHost::OnRestartBegin(int steps) {
    m_dlg.ProgressSetRange(IDC_PROGRESS, 0, steps);
    m_dlg.ProgressSetPos(IDC_PROGRESS, 0);
}

void CDialogRunHost::OnRestartStep(int step, int) {
    m_dlg.ProgressSetPos(IDC_PROGRESS, step);
}
