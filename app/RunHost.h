// The dialog's side of the engine's runs: sends through the dialog's socket, tells time by the
// tick count, waits by pumping the UI thread's messages (so the socket's datagrams reach the
// intake meanwhile, and an acknowledgement signals the dialog's event), and shows progress on
// the dialog's controls.
#pragma once

#include <cstdint>

#include "engine/Run.h"

class CNetvaneDlg;

class CDialogRunHost : public netvane::ITransport,
                       public netvane::IClock,
                       public netvane::IRunWait,
                       public netvane::IRunSink {
public:
    explicit CDialogRunHost(CNetvaneDlg& dlg) : m_dlg(dlg) {}

    void Send(const std::uint8_t* bytes, int length, std::uint32_t address,
              std::uint16_t port) override;
    std::uint32_t TickMs() override;
    void Pump(std::uint32_t ms) override;
    void ResetAcknowledgement() override;
    bool WaitForAcknowledgement(std::uint32_t ms, int& result) override;
    bool NewDiscoveryRequested() override;

    // "&Enumerate" comes back with the keyboard focus before the closing wait.
    void OnPassesDone() override;
    // The progress bar below the list runs over the restart wait.
    void OnRestartBegin(int steps) override;
    void OnRestartStep(int step, int steps) override;

private:
    CNetvaneDlg& m_dlg;
};
