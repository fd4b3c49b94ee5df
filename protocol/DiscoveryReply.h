// Decoding of the discovery replies RSP_DISCOVER_B and RSP_DISCOVER_A.
#pragma once

#include <cstdint>

#include "protocol/DeviceInfo.h"

namespace netvane {

constexpr int RSP_DISCOVER_B_SHORT_SIZE = 40;

// Both decoders read only the `length` bytes received; a field that the layout places beyond
// them reads as zero. They check the checksum, the mode bits (family B) and the device token
// (family A). On success `out` is filled completely (Status is left 0) and true is returned;
// on failure false is returned and `out` is unspecified. Duplicates and capacity are the
// device table's business.
// When `why` is given, a dropped reply leaves there the test it failed.
enum class ReplyRejection { None, Checksum, ModeBits, DeviceToken };
bool DecodeDiscoverReplyB(const std::uint8_t* data, int length, bool fullFunction, DEVICE_INFO& out,
                          ReplyRejection* why = nullptr);
bool DecodeDiscoverReplyA(const std::uint8_t* data, int length, DEVICE_INFO& out,
                          ReplyRejection* why = nullptr);

// Name decoding from a length byte and the area that follows it (8-bit, UTF-16BE, or invalid).
// `area` holds `available` readable bytes; bytes past them read as zero.
void DecodeDeviceName(std::uint8_t length, const std::uint8_t* area, int available,
                      std::uint8_t name[NAME_SIZE]);

}  // namespace netvane
