/*
 * Replays the intake's tests on a datagram in the intake's order and names the first one it fails:
 * length, header marker, reply code, the family's decoder, then the table's duplicate and capacity
 * checks. A datagram passing all of them gives Taken.
 */
#include "engine/DropReason.h"

#include "protocol/DiscoveryReply.h"
#include "protocol/Framing.h"

namespace netvane {

DropReason ClassifyDatagram(const CDeviceTable& table, const std::uint8_t* data, int length,
                            bool fullFunction) {
    // Tested before ReadHeader, so it is never handed a null or short buffer.
    if (length < 4 || data == nullptr)
        return DropReason::Length;
    std::uint16_t code = 0;
    if (!ReadHeader(data, length, &code))
        return DropReason::Marker;
    // Acknowledgements are recognised before the discovery codes, so they count as stray, not
    // unknown.
    if (code == RSP_SETIP_A || code == RSP_SETIP_B)
        return DropReason::StrayAck;
    if (code != RSP_DISCOVER_A && code != RSP_DISCOVER_B)
        return DropReason::UnknownCode;
    DEVICE_INFO record;
    ReplyRejection why = ReplyRejection::None;
    const bool ok = code == RSP_DISCOVER_B
                        ? DecodeDiscoverReplyB(data, length, fullFunction, record, &why)
                        : DecodeDiscoverReplyA(data, length, record, &why);
    if (!ok) {
        switch (why) {
            case ReplyRejection::ModeBits:
                return DropReason::ModeBits;
            case ReplyRejection::DeviceToken:
                return DropReason::DeviceToken;
            case ReplyRejection::Checksum:
            // A rejection without a reason counts as a checksum failure.
            case ReplyRejection::None:
                break;
        }
        return DropReason::Checksum;
    }
    if (table.IsDuplicateDevice(record.Mac, record.IpAddress))
        return DropReason::Duplicate;
    // Tested after the duplicate check, so a repeat of a listed device reads as Duplicate even in
    // a full table.
    if (table.m_nDeviceCount >= table.Capacity())
        return DropReason::TableFull;
    return DropReason::Taken;
}

const char* DropReasonText(DropReason reason) {
    switch (reason) {
        case DropReason::Taken:
            return "taken";
        case DropReason::Length:
            return "length";
        case DropReason::Marker:
            return "not of this protocol";
        case DropReason::UnknownCode:
            return "unknown code";
        case DropReason::Checksum:
            return "checksum";
        case DropReason::ModeBits:
            return "mode bits";
        case DropReason::DeviceToken:
            return "device token";
        case DropReason::Duplicate:
            return "duplicate";
        case DropReason::TableFull:
            return "list full";
        case DropReason::StrayAck:
            return "stray acknowledgement";
    }
    return "?";
}

}  // namespace netvane
