// Read-only view over a received datagram. Positions outside the received bytes read as zero,
// so a decoder can follow its layout table without testing each offset against the length.
#pragma once

#include <cstdint>

namespace netvane {

class ByteView {
public:
    ByteView(const std::uint8_t* data, int length)
        : m_pData(data != nullptr && length > 0 ? data : nullptr),
          m_nLength(data != nullptr && length > 0 ? length : 0) {}

    int length() const { return m_nLength; }

    // Byte at position i, or 0 when i lies outside the received bytes.
    std::uint8_t byte(int i) const { return i >= 0 && i < m_nLength ? m_pData[i] : 0; }

    // 16-bit value at i, most significant byte first.
    std::uint16_t be16(int i) const {
        return static_cast<std::uint16_t>(byte(i) << 8 | byte(i + 1));
    }

    void copy(int offset, std::uint8_t* dst, int count) const {
        for (int k = 0; k < count; ++k)
            dst[k] = byte(offset + k);
    }

    // 8-bit sum of `count` bytes from `offset`, with the same zero rule.
    std::uint8_t sum(int offset, int count) const {
        unsigned total = 0;
        for (int k = 0; k < count; ++k)
            total += byte(offset + k);
        return static_cast<std::uint8_t>(total);
    }

    // The bytes from `offset` on (empty when offset is at or past the end).
    ByteView from(int offset) const {
        if (offset < 0 || offset >= m_nLength)
            return ByteView(nullptr, 0);
        return ByteView(m_pData + offset, m_nLength - offset);
    }

    const std::uint8_t* data() const { return m_pData; }

private:
    const std::uint8_t* m_pData;
    int m_nLength;
};

}  // namespace netvane
