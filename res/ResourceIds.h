// Resource numbers shared by res/ and the dialog code.
#pragma once

enum : int {
    IDD_ABOUTBOX = 100,
    IDS_ABOUTBOX = 101,
    IDD_NETVANE_DIALOG = 102,
    IDP_SOCKETS_INIT_FAILED = 103,
    IDD_SWEEP = 104,
    IDR_MAINFRAME = 128,
    IDI_ABOUT = 133,
};

// Controls of the main dialog (template 102). "E&xit" is the framework's IDOK (1); the three
// unnamed group boxes that frame the radio groups have no number (-1).
constexpr int IDC_ADAPTER = 1015;             // combo box "Network adapter:"
constexpr int IDC_IPV6_ADDRESS = 1016;        // edit
constexpr int IDC_PREFIX_LENGTH = 1017;       // edit "Subnet prefix length:", 0..128
constexpr int IDC_IPV6_DNS1 = 1018;           // edit, IPv6 "Preferred DNS server:"
constexpr int IDC_IPV6_DNS2 = 1019;           // edit, IPv6 "Alternate DNS server:"
constexpr int IDC_IPV6_GATEWAY = 1020;        // edit, IPv6 "Default gateway:"
constexpr int IDC_IPV4_ADDRESS_LABEL = 1021;  // "IP address:"
constexpr int IDC_IPV6_ADDRESS_LABEL = 1022;  // "IPv6 address:"
constexpr int IDC_SUBNET_MASK_LABEL = 1023;   // "Subnet mask:"
constexpr int IDC_PREFIX_LENGTH_LABEL = 1024;
constexpr int IDC_IPV4_GATEWAY_LABEL = 1025;
constexpr int IDC_IPV6_GATEWAY_LABEL = 1026;
constexpr int IDC_IPV4_DNS1_LABEL = 1027;
constexpr int IDC_IPV6_DNS1_LABEL = 1028;
constexpr int IDC_IPV4_DNS2_LABEL = 1029;
constexpr int IDC_IPV6_DNS2_LABEL = 1030;
constexpr int IDC_PROTOCOL = 1031;           // combo box "Protocol:" ("IPv4")
constexpr int IDC_IPV6_GROUP = 1032;         // group box "IPv6 settings"
constexpr int IDC_IPV4_GROUP = 1033;         // group box "IPv4 settings"
constexpr int IDC_PROTOCOL_LABEL = 1034;     // "Protocol: "
constexpr int IDC_ADAPTER_LABEL = 1035;      // "Network adapter: "
constexpr int IDC_DEVICE_LIST_LABEL = 1036;  // "Device list:"
constexpr int IDC_ABOUT = 1124;              // button "&About"
constexpr int IDC_ENUMERATE = 1125;          // button "&Enumerate"
constexpr int IDC_SET_IP = 1126;             // button "&Set IP"
constexpr int IDC_DEVICE_LIST = 1127;        // report list of the device table
constexpr int IDC_IPV4_ADDRESS = 1128;       // IP address control
constexpr int IDC_PROGRESS = 1129;           // progress bar of the restart wait
constexpr int IDC_IPV4_GATEWAY = 1130;       // IP address control
constexpr int IDC_SUBNET_MASK = 1131;        // IP address control
constexpr int IDC_IPV4_DHCP = 1132;          // radio "Obtain an IP address automatically"
constexpr int IDC_IPV4_STATIC = 1133;        // radio "Use the following IP address:"
constexpr int IDC_IPV4_AUTO = 1134;          // radio "Auto", shown for devices that offer it
constexpr int IDC_IPV4_DNS_AUTO = 1135;      // radio "Obtain DNS server address automatically"
constexpr int IDC_IPV4_DNS_MANUAL = 1136;    // radio "Use the following DNS server addresses:"
constexpr int IDC_IPV4_DNS1 = 1137;          // IP address control
constexpr int IDC_IPV4_DNS2 = 1138;          // IP address control
constexpr int IDC_IPV6_DHCP = 1139;          // radio "Obtain an IPv6 address automatically (DHCP)"
constexpr int IDC_IPV6_STATIC = 1140;        // radio "Use the following IPv6 address:"
constexpr int IDC_IPV6_DNS_AUTO = 1144;      // radio "Obtain DNS server address automatically"
constexpr int IDC_IPV6_DNS_MANUAL = 1145;    // radio "Use the following DNS server addresses:"
constexpr int IDC_SWEEP = 1146;              // button "S&weep...": asks for a /24 and sweeps it
constexpr int IDC_STATUS = 1147;             // status line along the bottom

// Controls of the sweep dialog (template 104); "OK" is IDOK, "Cancel" IDCANCEL.
constexpr int IDC_SWEEP_SUBNET = 1000;  // edit: "A.B.C.0/24" or "A.B.C.0"

// Controls of the About box (template 100): five texts that start as version-table keys. "OK" is
// IDOK; the icon and the rule have no number.
constexpr int IDC_COMPANY_NAME = 400;
constexpr int IDC_FILE_DESCRIPTION = 401;
constexpr int IDC_FILE_VERSION = 402;
constexpr int IDC_LEGAL_COPYRIGHT = 403;
constexpr int IDC_LEGAL_TRADEMARKS = 404;

// System-menu command that opens the About box.
enum : unsigned { IDM_ABOUTBOX = 0x0010 };
