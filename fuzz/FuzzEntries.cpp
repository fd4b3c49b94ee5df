#include "fuzz/FuzzEntries.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/Intake.h"
#include "protocol/ByteView.h"
#include "protocol/DeviceToken.h"

namespace netvane::fuzz {

namespace {

// A broken invariant must crash, so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition) \
    do {                      \
        if (!(condition))     \
            std::abort();     \
    } while (0)

std::unique_ptr<CDeviceTable> preparedTable(int count) {
    auto table = std::make_unique<CDeviceTable>();
    for (int i = 0; i < count; ++i) {
        DEVICE_INFO record;
        std::memset(&record, 0, sizeof record);
        PreparedMac(i, record.Mac);
        const std::uint8_t ip[4] = {10, 78, static_cast<std::uint8_t>(i >> 8),
                                    static_cast<std::uint8_t>(i & 0xFF)};
        std::memcpy(record.IpAddress, ip, 4);
        record.Kind = static_cast<std::uint8_t>(i % 3);
        table->Append(record, [](int, const DEVICE_INFO&) {});
    }
    table->Select(PREPARED_SELECTED);
    return table;
}

void checkRecord(const DEVICE_INFO& r) {
    FUZZ_CHECK(r.Status == STATUS_FOUND);
    FUZZ_CHECK(r.Kind <= KIND_A);
    FUZZ_CHECK(r.AutoMode <= 3);
    FUZZ_CHECK(r.Kind != KIND_A || r.AutoMode == 0);
    FUZZ_CHECK(r.Model[MODEL_SIZE - 1] == 0);
    FUZZ_CHECK(r.Name[NAME_SIZE - 1] == 0);
    // A UTF-16 name keeps its terminator inside the buffer.
    if (r.Name[0] == 0)
        FUZZ_CHECK(r.Name[253] == 0 && r.Name[254] == 0);
}

// A decoder must fill every byte of the record whatever it held before, so decoding into two
// differently prefilled records gives the same bytes.
template <class Decode>
bool decodeTwice(Decode&& decode, DEVICE_INFO& out) {
    DEVICE_INFO other;
    std::memset(&out, 0x00, sizeof out);
    std::memset(&other, 0xA5, sizeof other);
    const bool ok = decode(out);
    FUZZ_CHECK(decode(other) == ok);
    if (ok)
        FUZZ_CHECK(std::memcmp(&out, &other, sizeof out) == 0);
    return ok;
}

void checkDecoded(const DEVICE_INFO& r) {
    FUZZ_CHECK(r.Status == 0);
    FUZZ_CHECK(r.DhcpEnabled <= 1 && r.Locked <= 1);
    FUZZ_CHECK(r.Model[MODEL_SIZE - 1] == 0);
    FUZZ_CHECK(r.Name[NAME_SIZE - 1] == 0);
}

void replyB(const std::uint8_t* data, int length, bool isXP) {
    const ByteView view(data, length);
    DEVICE_INFO r;
    const bool ok = decodeTwice(
        [&](DEVICE_INFO& out) { return DecodeDiscoverReplyB(data, length, isXP, out); }, r);
    // Accepted exactly when the checksum of bytes 0-38 matches byte 39 and the reserved mode
    // bits are clear (bytes past the datagram read as zero).
    const bool expected = view.sum(0, 39) == view.byte(39) && (view.byte(22) & 0x3C) == 0;
    FUZZ_CHECK(ok == expected);
    if (!ok)
        return;
    checkDecoded(r);
    FUZZ_CHECK(r.Kind == (length > RSP_DISCOVER_B_SHORT_SIZE && isXP ? KIND_B6 : KIND_B4));
    FUZZ_CHECK(r.AutoMode == view.byte(22) >> 6);
    for (int k = 0; k < 6; ++k)
        FUZZ_CHECK(r.Mac[k] == view.byte(4 + k));
    if (r.Kind == KIND_B4) {
        FUZZ_CHECK(std::strcmp(reinterpret_cast<const char*>(r.Name), "N/A") == 0);
        FUZZ_CHECK(r.Flags == 0);
    } else {
        FUZZ_CHECK(r.Flags == view.byte(40));
    }
}

void replyA(const std::uint8_t* data, int length) {
    const ByteView view(data, length);
    DEVICE_INFO r;
    const bool ok =
        decodeTwice([&](DEVICE_INFO& out) { return DecodeDiscoverReplyA(data, length, out); }, r);
    if (length < 1) {
        FUZZ_CHECK(!ok);
        return;
    }
    if (view.sum(0, length - 1) != view.byte(length - 1))
        FUZZ_CHECK(!ok);
    if (!ok)
        return;
    checkDecoded(r);
    FUZZ_CHECK(r.Kind == KIND_A && r.AutoMode == 0);
    FUZZ_CHECK((r.Flags & ~0x0F) == 0);
    for (int k = 0; k < 6; ++k)
        FUZZ_CHECK(r.Mac[k] == view.byte(4 + k));
    // The token carried the model text: decoding it again against the stored model agrees.
    std::uint8_t token[TOKEN_SIZE];
    view.copy(26, token, TOKEN_SIZE);
    FUZZ_CHECK(DecodeDeviceToken(reinterpret_cast<const char*>(r.Model), token));
}

void ack(const std::uint8_t* data, int length, bool withDevice) {
    const ByteView view(data, length);
    DEVICE_INFO device;
    std::memset(&device, 0, sizeof device);
    PreparedMac(PREPARED_SELECTED, device.Mac);
    const AckReading reading = ReadSetIpAck(data, length, withDevice ? &device : nullptr);
    // Short datagrams and those of other devices (or of none) never decide a run, whatever
    // their checksum; the device's own acknowledgement is corrupt exactly when its sum fails.
    bool mine = withDevice && length >= SETIP_ACK_SIZE;
    for (int k = 0; mine && k < 6; ++k)
        mine = view.byte(4 + k) == device.Mac[k];
    if (!mine) {
        FUZZ_CHECK(reading.Outcome == AckOutcome::Ignored);
        return;
    }
    if (view.sum(0, 11) != view.byte(11)) {
        FUZZ_CHECK(reading.Outcome == AckOutcome::Corrupt);
        return;
    }
    FUZZ_CHECK(reading.Outcome == AckOutcome::Result && reading.Result == view.byte(10));
}

}  // namespace

int DecodersOne(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint8_t selector = data[0];
    const std::size_t limit = RECEIVE_BUFFER_SIZE;
    const int length = static_cast<int>(size - 1 < limit ? size - 1 : limit);
    // An exact-size copy, so that a read past the received bytes is caught.
    std::unique_ptr<std::uint8_t[]> datagram(new std::uint8_t[length > 0 ? length : 1]);
    std::memcpy(datagram.get(), data + 1, static_cast<std::size_t>(length));
    const std::uint8_t* bytes = length > 0 ? datagram.get() : nullptr;
    switch (selector & 0x03) {
        case DECODE_REPLY_B:
            replyB(bytes, length, true);
            break;
        case DECODE_REPLY_B_OLDER_HOST:
            replyB(bytes, length, false);
            break;
        case DECODE_REPLY_A:
            replyA(bytes, length);
            break;
        default:
            ack(bytes, length, (selector & DECODE_ACK_NO_DEVICE) == 0);
            break;
    }
    return 0;
}

int IntakeOne(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static const auto few = preparedTable(3);
    static const auto full = preparedTable(MAX_DEVICES);
    const std::uint8_t control = data[0];
    auto table = std::make_unique<CDeviceTable>(control & INTAKE_FULL ? *full : *few);
    if (control & INTAKE_NO_SELECTION)
        table->m_nSelected = -1;

    // The socket reads at most RECEIVE_BUFFER_SIZE bytes of a datagram.
    const std::size_t limit = RECEIVE_BUFFER_SIZE;
    const std::size_t received = size - 1 < limit ? size - 1 : limit;
    const int length = static_cast<int>(received);
    const bool isXP = control & INTAKE_XP;
    const int before = table->m_nDeviceCount;
    int rows = 0;
    auto onRow = [&](int index, const DEVICE_INFO& record) {
        ++rows;
        FUZZ_CHECK(index == before);
        checkRecord(record);
    };
    const IntakeOutcome outcome = IntakeDatagram(*table, data + 1, length, isXP, onRow);
    switch (outcome.What) {
        case IntakeOutcome::Added:
            FUZZ_CHECK(rows == 1 && outcome.Index == before && outcome.AckResult == 0);
            FUZZ_CHECK(table->m_nDeviceCount == before + 1);
            // The same datagram again is a duplicate.
            FUZZ_CHECK(IntakeDatagram(*table, data + 1, length, isXP, onRow).What ==
                       IntakeOutcome::Ignored);
            break;
        case IntakeOutcome::Ack:
            FUZZ_CHECK(outcome.AckResult >= -1 && outcome.AckResult <= 255);
            // Only a full-length datagram carrying the selected device's MAC reaches the run.
            FUZZ_CHECK(length >= SETIP_ACK_SIZE && table->m_nSelected >= 0);
            FUZZ_CHECK(std::memcmp(data + 1 + 4, table->m_Devices[table->m_nSelected].Mac, 6) == 0);
            FUZZ_CHECK(rows == 0 && table->m_nDeviceCount == before);
            break;
        case IntakeOutcome::Ignored:
            FUZZ_CHECK(outcome.AckResult == -1);
            FUZZ_CHECK(rows == 0 && table->m_nDeviceCount == before);
            break;
    }
    FUZZ_CHECK(table->m_nDeviceCount <= MAX_DEVICES);
    return 0;
}

int TokenOne(const std::uint8_t* data, std::size_t size) {
    // Arbitrary token against an arbitrary expected text.
    std::uint8_t token[TOKEN_SIZE] = {};
    std::memcpy(token, data, size < TOKEN_SIZE ? size : TOKEN_SIZE);
    const std::string expected =
        size > TOKEN_SIZE ? std::string(data + TOKEN_SIZE, data + size) : std::string();
    DecodeDeviceToken(expected.c_str(), token);

    // Round trip: a made token decodes to its (cut) text unless its offset is 0 and the text's
    // first byte does not read as offset 0.
    if (size < 4)
        return 0;
    std::uint32_t seed = 0;
    std::memcpy(&seed, data, 4);
    const std::string text(data + 4, data + size);  // c_str() ends it at the first NUL
    const std::string cut = std::string(text.c_str()).substr(0, TOKEN_TEXT_MAX);
    std::uint8_t made[TOKEN_SIZE];
    EncodeDeviceToken(text.c_str(), made, seed);
    const int offset = (made[30] ^ TOKEN_MASK[30]) - static_cast<int>(cut.size());
    FUZZ_CHECK(offset >= 0 && offset <= 7);
    const bool decodable =
        !(offset == 0 && !cut.empty() && (static_cast<std::uint8_t>(cut[0]) & 7) != 0);
    FUZZ_CHECK(DecodeDeviceToken(cut.c_str(), made) == decodable);
    return 0;
}

}  // namespace netvane::fuzz
