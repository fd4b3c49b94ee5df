// Resource numbers shared by res/ and the dialog code.
#pragma once

enum : int {
    IDD_ABOUTBOX = 100,
    IDS_ABOUTBOX = 101,
    IDD_NETVANE_DIALOG = 102,
    IDP_SOCKETS_INIT_FAILED = 103,
    IDR_MAINFRAME = 128,
    IDI_ABOUT = 133,
};

// System-menu command that opens the About box.
enum : unsigned { IDM_ABOUTBOX = 0x0010 };
