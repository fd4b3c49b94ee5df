// The main dialog: it owns the device table, the socket and the runs.
#pragma once

#include <cstdint>
#include <string>

#include "engine/DeviceTable.h"
#include "engine/DiscoveryRun.h"
#include "engine/SettingsCheck.h"
#include "net/NetvaneSocket.h"
#include "platform/Dialog.h"
#include "platform/Event.h"
#include "protocol/DeviceInfo.h"
#include "protocol/SetIp.h"
#include "ui/DeviceList.h"
#include "ui/SettingsPanel.h"

using netvane::DEVICE_INFO;
using netvane::MAX_DEVICES;

class CNetvaneDlg : public CDialog, public netvane::IDatagramSink {
public:
    explicit CNetvaneDlg(CDialog* pParent = nullptr);
    ~CNetvaneDlg() override;

    // Datagram intake: every datagram the socket reads.
    void ProcessDatagram(const std::uint8_t* buffer, int length, const std::string& senderAddress,
                         unsigned senderPort) override;
    // (Re)opens the socket on the selected adapter; FALSE when no adapter is listed or the
    // socket cannot be opened (the dialog then ends).
    BOOL OpenSocket();
    void EnableControls(BOOL bEnable);

    // Device list.
    void InitListColumns(int nListId, int nColumns, const COLUMN_INFO* pColumns);
    void AddDeviceRow(int nIndex, const DEVICE_INFO& device);
    void RebuildDeviceList();

    // Settings panel.
    void ShowDevice(int nIndex);
    // Shows record nIndex with its row selected, its panel enabled unless it is locked.
    void ShowAndSelectDevice(int nIndex);
    // After EnableControls(TRUE): a locked record keeps its mode buttons and "&Set IP" disabled.
    void ApplyLockedRecordRule(int nIndex);

    // Runs never nest: busy from the start of the outermost run to its end.
    void BeginRun();
    void EndRun();
    // The questions to ask before sending `settings` to the selected record; FALSE when the
    // user answers No to one of them.
    BOOL ConfirmUnusualSettings(const netvane::IP_SETTINGS& settings);

    // Hidden token dump, reached from the discovery run.
    void DumpDeviceToken(DWORD address, DWORD mask);

    // Status line (app/Status.cpp).
    void SetStatus(const std::string& text);
    // What the status line calls record nIndex: its list name, or its MAC address text.
    std::string DeviceStatusName(int nIndex) const;
    // The outcome of the discovery that just ended, on the chosen adapter.
    void ShowDiscoveryStatus();
    // "S&weep...": asks for a /24, then discovers in sweep mode over it.
    void OnBnClickedSweep();

    // The runs' schedules are the engine's (engine/DiscoveryRun.h, engine/ConfigRun.h); the two
    // handlers read the controls, walk a run through the run host (app/RunHost.h) and show what it
    // left.

    // Message handlers.
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnDestroy();
    void OnPaint();
    LRESULT OnQueryDragIcon();
    void OnNMCustomdrawDeviceList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBnClickedEnumerate();
    // One discovery run, inside Discover: over the address and mask fields' choice, or `sweep`.
    void EnumerateOnce(const netvane::DiscoveryPlan* sweep);
    void OnBnClickedSetIp();
    void OnBnClickedAbout();
    void OnNMClickDeviceList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBnClickedIpv4Dhcp();
    void OnBnClickedIpv4Auto();
    void OnBnClickedIpv4Static();
    void OnClose();
    void OnLvnItemchangedDeviceList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnHdnItemclickDeviceList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCbnSelchangeAdapter();
    void OnBnClickedIpv4DnsAuto();
    void OnBnClickedIpv4DnsManual();
    void OnBnClickedIpv6Dhcp();
    void OnBnClickedIpv6Static();
    void OnBnClickedIpv6DnsAuto();
    void OnBnClickedIpv6DnsManual();
    void OnEnChangePrefixLength();

    // Around the device list and the adapter box (app/DeviceActions.cpp): the row menu and its
    // commands, Ctrl+C, row tooltips, the sort arrow, the adapter chosen last.
    void OnNMRClickDeviceList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnLvnGetInfoTipDeviceList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCopyIpAddress();
    void OnCopyMacAddress();
    void OnCopyRow();
    void OnOpenWebPage();
    void OnEditCopy();
    void ShowSortArrow(int nColumn);
    void ClearSortArrow();
    void SelectRememberedAdapter();
    void RememberAdapter();
    void UpdateAdapterToolTip();
    std::string RowText(int nRow) const;  // the row's four texts, tab-separated

    // Members, in the order the dialog has always kept them.
    COLUMN_INFO m_Columns[4];
    netvane::CNetvaneSocket m_Socket;
    int m_bSocketOpen;

private:
    netvane::CDeviceTable m_Table;  // storage behind the table members below

public:
    DEVICE_INFO (&m_Devices)[MAX_DEVICES];
    int& m_nDeviceCount;
    std::uint8_t (&m_bSortAscending)[4];
    HANDLE m_hAckEvent;
    int m_nAckResult;
    int& m_nSelected;
    int m_bBusy;
    int m_nRunDepth;               // runs in progress, the outermost first
    BOOL m_bDiscovering;           // a discovery run is in progress
    BOOL m_bEnumerateAgain;        // "&Enumerate" was clicked during it: one more run follows
    BOOL m_bPendingSweep = FALSE;  // ... and that run sweeps m_PendingSweep
    netvane::DiscoveryPlan m_PendingSweep;
    HICON m_hIcon;
    // Read from the prefix-length edit when Exit ends the dialog and never used: it stays because
    // DoDataExchange, the framework's data exchange, empties the edit through it at start-up.
    std::string m_strPrefixLength;

    netvane::CDeviceTable& Table() { return m_Table; }
    // Valid replies the full table refused since the last discovery began.
    int m_nRepliesRefusedFull = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()

private:
    // The discovery run over the address and mask fields' choice, or over `sweep`.
    void Discover(const netvane::DiscoveryPlan* sweep);
    // The settings panel's controls as the configuration run reads them.
    netvane::SettingsForm ReadSettingsForm() const;

    netvane::ui::CDeviceList m_List;      // the list control over m_Table
    netvane::ui::CSettingsPanel m_Panel;  // the panel's controls over m_Table
    int m_nMenuRow = -1;                  // the row the row menu was opened on
};
