// Why the intake took nothing from a datagram: for explaining an empty or partial discovery.
#pragma once

#include <cstdint>

#include "engine/DeviceTable.h"

namespace netvane {

enum class DropReason {
    Taken,        // it passes every test (so the intake did take it)
    Length,       // a failed receive, or fewer than 4 bytes
    Marker,       // bytes 0-1 are not 0xFFFF
    UnknownCode,  // a code that no reply or acknowledgement has (requests included)
    Checksum,
    ModeBits,     // family B: reserved bits of the mode byte set
    DeviceToken,  // family A: the token does not carry the model
    Duplicate,    // same MAC and IPv4 address as a listed device
    TableFull,    // the table already holds as many devices as it can
    StrayAck,     // an acknowledgement while nothing of that device is being configured
};
constexpr int kDropReasonCount = 10;

// Why the intake ignored a datagram, asked with the table as the intake left it. Only for datagrams
// that it ignored: a reply that it has just added would count as its own duplicate.
DropReason ClassifyDatagram(const CDeviceTable& table, const std::uint8_t* data, int length,
                            bool fullFunction);

// "length", "checksum", "unknown code", ...
const char* DropReasonText(DropReason reason);

}  // namespace netvane
