// What one received datagram does to the device table (the dialog adds the list row and
// signals the acknowledgement event from the outcome).
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/DeviceTable.h"
#include "protocol/DiscoveryReply.h"
#include "protocol/Framing.h"
#include "protocol/SetIp.h"

namespace netvane {

struct IntakeOutcome {
    enum Kind { Ignored, Added, Ack } What = Ignored;
    int AckResult = -1;  // for Ack: the result byte 0..255, or -1 for a corrupt acknowledgement
    int Index = -1;      // for Added: the new record's index
    // Ignored: a valid reply of a device not yet listed, refused because the table is full.
    bool RefusedFull = false;
};

namespace intake_detail {
// The host answer of IntakeDatagram: a bool as it is, or a function called for it.
template <class T>
bool hostAnswer(T&& value) {
    if constexpr (std::is_invocable_v<T>)
        return static_cast<bool>(value());
    else
        return static_cast<bool>(value);
}
}  // namespace intake_detail

// Dispatches one datagram by its code. Replies that decode and pass the table's duplicate and
// capacity rules are appended (onRow is called as the row is added); acknowledgements are read
// against the selected record. `length` is the received length, or -1 for a failed receive.
// `fullFunction` is a bool, or a function asked only when a family-B reply needs the answer (so
// junk and acknowledgements cost no host query).
template <class FullFunction, class OnRow>
IntakeOutcome IntakeDatagram(CDeviceTable& table, const std::uint8_t* data, int length,
                             FullFunction&& fullFunction, OnRow&& onRow) {
    IntakeOutcome outcome;
    std::uint16_t code = 0;
    if (!ReadHeader(data, length, &code))
        return outcome;
    if (code == RSP_DISCOVER_B || code == RSP_DISCOVER_A) {
        DEVICE_INFO record;
        const bool ok = code == RSP_DISCOVER_B
                            ? DecodeDiscoverReplyB(data, length,
                                                   intake_detail::hostAnswer(fullFunction), record)
                            : DecodeDiscoverReplyA(data, length, record);
        if (!ok)
            return outcome;
        const int index = table.Append(record, onRow);
        if (index < 0) {
            outcome.RefusedFull = table.m_nDeviceCount >= table.Capacity() &&
                                  !table.IsDuplicateDevice(record.Mac, record.IpAddress);
            return outcome;
        }
        outcome.What = IntakeOutcome::Added;
        outcome.Index = index;
        outcome.AckResult = 0;
    } else if (code == RSP_SETIP_A || code == RSP_SETIP_B) {
        const DEVICE_INFO* selected =
            table.m_nSelected >= 0 && table.m_nSelected < table.m_nDeviceCount
                ? &table.At(table.m_nSelected)
                : nullptr;
        const AckReading reading = ReadSetIpAck(data, length, selected);
        if (reading.Outcome == AckOutcome::Ignored)
            return outcome;
        outcome.What = IntakeOutcome::Ack;
        outcome.AckResult = reading.Outcome == AckOutcome::Corrupt ? -1 : reading.Result;
    }
    return outcome;
}

}  // namespace netvane
