// What is wrong with the addresses of the listed devices, seen from the adapter the list came
// from: an address that several devices use, this computer's own address, an address outside
// the adapter's subnet. Pure code over the records; the window and the command line show the
// same marks with the same words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/DeviceInfo.h"
#include "protocol/SetIp.h"

namespace netvane {

// One IPv4 address of this computer with its prefix length (host order).
struct InterfaceAddress {
    std::uint32_t Address = 0;
    int Prefix = 32;
};

// The adapter a list came from: its interface name and IPv4 addresses. The first address is the
// one the adapter list shows; its subnet is the one the texts name. No address: nothing is
// known of the adapter, and only shared addresses are marked.
struct AdapterAddresses {
    std::string Interface;
    std::vector<InterfaceAddress> Ipv4;
};

// From the adapter list's texts: the shown address `ipText` first, with the prefix of its entry
// in `ipv4WithPrefix` ("10.42.0.1/24"; /32 when it has none there), then the other entries.
// Texts that are no address are left out.
AdapterAddresses AdapterAddressesFrom(const std::string& interfaceName, const std::string& ipText,
                                      const std::vector<std::string>& ipv4WithPrefix);

// True when `address` is one of the adapter's own addresses.
bool IsAdapterAddress(std::uint32_t address, const AdapterAddresses& adapter);
// True when `address` lies in the subnet of one of the adapter's addresses: there the kernel
// asks for the address itself on the link, not for a gateway.
bool OnAdapterSubnet(std::uint32_t address, const AdapterAddresses& adapter);

struct DeviceConflicts {
    int SharedWith = 0;          // other listed devices with the same IPv4 address
    bool HostAddress = false;    // the adapter's own address
    bool OutsideSubnet = false;  // outside every subnet of the adapter
    bool Any() const { return SharedWith > 0 || HostAddress || OutsideSubnet; }
    bool operator==(const DeviceConflicts& o) const {
        return SharedWith == o.SharedWith && HostAddress == o.HostAddress &&
               OutsideSubnet == o.OutsideSubnet;
    }
    bool operator!=(const DeviceConflicts& o) const { return !(*this == o); }
};

// The marks of the first `count` records, in their order. A record without an address
// (0.0.0.0) shares none.
std::vector<DeviceConflicts> FindConflicts(const DEVICE_INFO* devices, int count,
                                           const AdapterAddresses& adapter);

// How many of the marked devices share their address with another.
int DevicesSharingAnAddress(const std::vector<DeviceConflicts>& conflicts);

// The sentences for one device's marks, in the order shared, host, outside:
// "ADDRESS is also used by N other devices in this list." ("by 1 other device"),
// "ADDRESS is this computer's own address on IF.",
// "ADDRESS is outside this adapter's subnet (NET/LEN); its web page cannot be opened from here."
std::vector<std::string> ConflictTexts(std::uint32_t address, const DeviceConflicts& conflicts,
                                       const AdapterAddresses& adapter);
std::string HostAddressText(std::uint32_t address, const std::string& interfaceName);

// The names of the marks for scripts: "shared-address", "host-address", "outside-subnet".
std::vector<std::string> ConflictNames(const DeviceConflicts& conflicts);

// What a discovery's status text gains when `devices` (> 0) share an address:
// " K devices share an address."; "" for 0.
std::string SharedAddressesText(int devices);

// Addresses that no device should be given here, each as a statement: this computer's own
// address on the adapter, then a loopback (127.0.0.0/8), multicast (224.0.0.0/4), unspecified
// (0.0.0.0) or limited broadcast (255.255.255.255) address. Empty for an ordinary address.
std::vector<std::string> UnusableAddressSlips(std::uint32_t address,
                                              const AdapterAddresses& adapter);

// Whether the network is asked if a host holds the address of `settings` before they are sent
// to `device`: a fixed address on the adapter's subnet, not the adapter's own, and new to the
// device (a device keeps its own address; who answers for it is the device, whatever MAC its
// link shows).
bool NeedsNeighbourCheck(const DEVICE_INFO& device, const IP_SETTINGS& settings,
                         const AdapterAddresses& adapter);

// A host that is not the device answered for `address`: "ADDRESS is in use by another host
// (MAC)."
std::string AddressInUseText(std::uint32_t address, const std::string& macText);
// The window's question, with the MAC as the list shows MACs: "ADDRESS is in use by another host
// (00-40-8c-00-00-03). Send the settings anyway?"
std::string AddressInUseQuestion(std::uint32_t address, const std::uint8_t mac[6]);

}  // namespace netvane
