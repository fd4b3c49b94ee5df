/*
 * Checks CDeviceTable, a fixed array of MAX_DEVICES (256) records with a count, a selected index
 * and four column sort flags, together with IntakeDatagram, which takes one received datagram into
 * such a table. Append puts a record at the next index and reports it to a row callback before the
 * count grows. It returns -1 for a duplicate or when the table is full. Clear and Select change
 * only the count, the selection and the selected status bit. IntakeDatagram adds a discovery
 * reply, reports an acknowledgement from the selected device, or ignores the datagram, and each
 * outcome is checked against the table afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/DeviceTable.h"
#include "engine/Intake.h"
#include "tests/protocol/Datagrams.h"

namespace netvane {
namespace {

using testing::Bytes;
using testing::ReplyAFields;
using testing::ReplyBFields;

// The record's MAC is 02-00-00-00-00-macLast and its address 10.1.1.ipLast, so a test can make the
// MAC and the address match or differ independently.
DEVICE_INFO record(std::uint8_t macLast, std::uint8_t ipLast) {
    DEVICE_INFO d;
    std::memset(&d, 0, sizeof d);
    const std::uint8_t mac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, macLast};
    const std::uint8_t ip[4] = {10, 1, 1, ipLast};
    std::memcpy(d.Mac, mac, 6);
    std::memcpy(d.IpAddress, ip, 4);
    return d;
}

// Collects the indices Append passes to its row callback; the callback holds a pointer to this
// log, so the log must outlive every callback taken from it.
struct RowLog {
    std::vector<int> rows;
    auto callback() {
        return [this](int index, const DEVICE_INFO&) { rows.push_back(index); };
    }
};

// The table is large (256 records); tests keep it on the heap.
std::unique_ptr<CDeviceTable> newTable() {
    return std::make_unique<CDeviceTable>();
}

TEST(DeviceTable, StartsEmpty) {
    auto table = newTable();
    EXPECT_EQ(table->m_nDeviceCount, 0);
    EXPECT_EQ(table->m_nSelected, -1);
    const DEVICE_INFO zero = record(0, 0);
    // An empty table reports no duplicate for any pair, here a MAC ending 0 with 10.1.1.0.
    EXPECT_FALSE(table->IsDuplicateDevice(zero.Mac, zero.IpAddress));
}

TEST(DeviceTable, DuplicateRuleNeedsMacAndAddress) {
    // A record is a duplicate only when both its MAC and its address match a listed record. A
    // refused append returns -1, keeps the count and never calls the callback.
    struct Case {
        const char* name;
        std::uint8_t macLast, ipLast;
        bool added;
    };
    const Case cases[] = {
        {"same MAC, other address", 1, 2, true},
        {"same address, other MAC", 2, 1, true},
        {"same pair", 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = newTable();
        RowLog log;
        ASSERT_EQ(table->Append(record(1, 1), log.callback()), 0);
        const int index = table->Append(record(c.macLast, c.ipLast), log.callback());
        EXPECT_EQ(index, c.added ? 1 : -1);
        EXPECT_EQ(table->m_nDeviceCount, c.added ? 2 : 1);
        EXPECT_EQ(log.rows.size(), c.added ? 2u : 1u);
    }
}

TEST(DeviceTable, AppendSetsStatusRowCountAndSortFlags) {
    auto table = newTable();
    // The flags are zeroed here so the test can see Append set each of the four back to 1.
    std::memset(table->m_bSortAscending, 0, 4);  // the user sorted descending
    DEVICE_INFO d = record(1, 1);
    // The stored record keeps none of the caller's status bits: it holds STATUS_FOUND alone.
    d.Status = STATUS_FAILED | STATUS_SELECTED;
    const DEVICE_INFO* seen = nullptr;
    // The callback receives the row in place (its address equals &m_Devices[0]) and runs while
    // m_nDeviceCount still reads 0.
    const int index = table->Append(d, [&](int i, const DEVICE_INFO& row) {
        EXPECT_EQ(i, 0);
        EXPECT_EQ(table->m_nDeviceCount, 0) << "the row is added before the count grows";
        seen = &row;
    });
    EXPECT_EQ(index, 0);
    EXPECT_EQ(seen, &table->m_Devices[0]);
    EXPECT_EQ(table->m_Devices[0].Status, STATUS_FOUND);
    EXPECT_EQ(table->m_nDeviceCount, 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(table->m_bSortAscending[k], 1);
}

TEST(DeviceTable, CapacityIs256) {
    auto table = newTable();
    RowLog log;
    // MAC last bytes 0 to 255 are all distinct, so every append succeeds and fills indices 0 to
    // 255.
    for (int i = 0; i < MAX_DEVICES; ++i) {
        ASSERT_EQ(table->Append(record(static_cast<std::uint8_t>(i), 0), log.callback()), i);
    }
    EXPECT_EQ(table->m_nDeviceCount, 256);
    std::memset(table->m_bSortAscending, 0, 4);
    // A full copy taken before the refused append; the memcmp below shows the 257th call changed
    // no byte, not even the zeroed sort flags.
    auto before = std::make_unique<CDeviceTable>(*table);

    EXPECT_EQ(table->Append(record(0, 99), log.callback()), -1) << "the 257th device";
    EXPECT_EQ(log.rows.size(), 256u);
    EXPECT_EQ(std::memcmp(before.get(), table.get(), sizeof(CDeviceTable)), 0)
        << "a dropped reply changes nothing";
}

// Clear resets the count and selection but leaves the old records' bytes. The duplicate check and
// Append still ignore them: the old pair is no duplicate, and the next record goes to index 0.
TEST(DeviceTable, ClearKeepsBytesUntilOverwritten) {
    auto table = newTable();
    RowLog log;
    table->Append(record(1, 1), log.callback());
    table->Append(record(2, 2), log.callback());
    ASSERT_TRUE(table->Select(1));
    table->Clear();
    EXPECT_EQ(table->m_nDeviceCount, 0);
    EXPECT_EQ(table->m_nSelected, -1);
    const DEVICE_INFO d = record(1, 1);
    EXPECT_FALSE(table->IsDuplicateDevice(d.Mac, d.IpAddress)) << "old records are not in use";
    EXPECT_EQ(table->Append(record(9, 9), log.callback()), 0);
}

TEST(DeviceTable, SelectMovesTheSelectedBit) {
    auto table = newTable();
    RowLog log;
    for (std::uint8_t i = 0; i < 3; ++i)
        table->Append(record(i, i), log.callback());
    // Record 2 is set to STATUS_FAILED alone, so the test can see Select add the selected bit
    // without clearing the failed bit.
    table->m_Devices[2].Status = STATUS_FAILED;

    ASSERT_TRUE(table->Select(0));
    // Selecting 2 after 0 clears the bit on record 0 and sets it on record 2.
    ASSERT_TRUE(table->Select(2));
    EXPECT_EQ(table->m_nSelected, 2);
    EXPECT_EQ(table->m_Devices[0].Status, STATUS_FOUND);
    EXPECT_EQ(table->m_Devices[1].Status, STATUS_FOUND);
    EXPECT_EQ(table->m_Devices[2].Status, STATUS_FAILED | STATUS_SELECTED);

    struct Case {
        const char* name;
        int index;
    };
    // An index equal to the count, a negative one or one far past the count is refused: Select
    // returns false, and neither m_nSelected nor any status changes.
    const Case outside[] = {{"index equal to the count", 3}, {"-1", -1}, {"far out", 1000}};
    for (const Case& c : outside) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(table->Select(c.index));
        EXPECT_EQ(table->m_nSelected, 2);
        EXPECT_EQ(table->m_Devices[0].Status, STATUS_FOUND);
        EXPECT_EQ(table->m_Devices[2].Status, STATUS_FAILED | STATUS_SELECTED);
    }
}

// Intake: a datagram's path from the header to the table or the acknowledgement outcome.
class Intake : public ::testing::Test {
protected:
    // The length is passed apart from the bytes, so a case can give -1 for a failed receive or
    // fewer bytes than the buffer holds.
    IntakeOutcome take(const Bytes& datagram, int length, bool fullFunction = true) {
        return IntakeDatagram(*table, datagram.data(), length, fullFunction, log.callback());
    }
    IntakeOutcome take(const Bytes& datagram) {
        return take(datagram, static_cast<int>(datagram.size()));
    }
    std::unique_ptr<CDeviceTable> table = newTable();
    RowLog log;
};

TEST_F(Intake, IgnoredDatagrams) {
    Bytes reply = testing::ReplyB(ReplyBFields{});
    // The same reply with its second marker byte changed.
    Bytes wrongMarker = reply;
    wrongMarker[1] = 0xFE;
    // A valid acknowledgement with bytes 2 and 3 replaced by the unknown code and byte 11
    // recomputed as the sum of bytes 0 to 10, so only the code is wrong.
    Bytes unknownCode = testing::Ack(RSP_SETIP_B, {}, 0);
    unknownCode[2] = 0xC9;
    unknownCode[3] = 0xC1;
    unknownCode[11] = testing::Sum(Bytes(unknownCode.begin(), unknownCode.begin() + 11));
    struct Case {
        const char* name;
        Bytes bytes;
        int length;
    };
    const Case cases[] = {
        {"failed receive", reply, -1},    {"empty", reply, 0},
        {"three bytes", reply, 3},        {"FF FE marker", wrongMarker, 40},
        {"code 0xC9C1", unknownCode, 12},
    };
    // Every ignored datagram gives AckResult -1 and leaves the table empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IntakeOutcome o = take(c.bytes, c.length);
        EXPECT_EQ(o.What, IntakeOutcome::Ignored);
        EXPECT_EQ(o.AckResult, -1);
        EXPECT_EQ(table->m_nDeviceCount, 0);
    }
}

// A family-B and a family-A reply each go to the next free index. With default fields, the B reply
// is stored as KIND_B4 and the A reply as KIND_A with STATUS_FOUND; an added reply carries
// AckResult 0.
TEST_F(Intake, RepliesOfBothFamiliesAreAdded) {
    const IntakeOutcome b = take(testing::ReplyB(ReplyBFields{}));
    EXPECT_EQ(b.What, IntakeOutcome::Added);
    EXPECT_EQ(b.Index, 0);
    EXPECT_EQ(b.AckResult, 0);
    const IntakeOutcome a = take(testing::ReplyA(ReplyAFields{}));
    EXPECT_EQ(a.What, IntakeOutcome::Added);
    EXPECT_EQ(a.Index, 1);
    EXPECT_EQ(log.rows, (std::vector<int>{0, 1}));
    EXPECT_EQ(table->m_Devices[0].Kind, KIND_B4);
    EXPECT_EQ(table->m_Devices[1].Kind, KIND_A);
    EXPECT_EQ(table->m_Devices[1].Status, STATUS_FOUND);
}

// The first reply for a MAC and address pair sets the record's kind. Here a long B reply gives
// KIND_B6, and later A or short B replies for the same pair are ignored, so the kind stays.
TEST_F(Intake, DuplicateAcrossFamiliesKeepsTheFirstKind) {
    ReplyBFields b;
    ReplyAFields a;
    a.Mac = b.Mac;
    a.Ip = b.Ip;
    b.Long = true;
    ASSERT_EQ(take(testing::ReplyB(b)).What, IntakeOutcome::Added);
    EXPECT_EQ(take(testing::ReplyA(a)).What, IntakeOutcome::Ignored);
    b.Long = false;
    EXPECT_EQ(take(testing::ReplyB(b)).What, IntakeOutcome::Ignored);
    EXPECT_EQ(table->m_nDeviceCount, 1);
    EXPECT_EQ(table->m_Devices[0].Kind, KIND_B6);
}

// RefusedFull is set only when a full table meets a valid reply whose pair is not already listed.
// A listed device answering again is ignored without it.
TEST_F(Intake, FullTableTellsANewDeviceFromAListedOne) {
    ReplyBFields b;
    for (int i = 0; i < MAX_DEVICES; ++i) {
        b.Mac[5] = static_cast<std::uint8_t>(i);
        ASSERT_EQ(take(testing::ReplyB(b)).What, IntakeOutcome::Added);
    }
    struct Case {
        const char* name;
        std::uint8_t macLast, ipLast;
        bool refusedFull;
    };
    const Case cases[] = {
        {"a device already listed answers again", 7, 10, false},
        {"a new device", 7, 11, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case's pair matches one of the 256 listed records. The second changes only the
        // address's last byte, which makes a new pair.
        b.Mac[5] = c.macLast;
        b.Ip[3] = c.ipLast;
        const IntakeOutcome o = take(testing::ReplyB(b));
        EXPECT_EQ(o.What, IntakeOutcome::Ignored);
        EXPECT_EQ(o.RefusedFull, c.refusedFull);
        EXPECT_EQ(table->m_nDeviceCount, MAX_DEVICES);
    }
    Bytes junk = testing::ReplyB(ReplyBFields{});
    junk.back() ^= 0xFF;  // wrong checksum: not a valid reply, so not counted
    EXPECT_FALSE(take(junk).RefusedFull);
}

TEST_F(Intake, ReusedSlotIsFullyReplaced) {
    // Slot 0 first holds a long family-B record in Auto mode with every field set.
    ReplyBFields b;
    b.Long = true;
    b.Mode = 0xC3;
    b.NameArea = Bytes(200, 'n');
    ASSERT_EQ(take(testing::ReplyB(b)).What, IntakeOutcome::Added);
    ASSERT_EQ(table->m_Devices[0].AutoMode, 3);
    // Clear leaves slot 0's old bytes in place, so the next added record must overwrite every byte
    // of it, not only the fields an A reply carries.
    table->Clear();

    ReplyAFields a;
    a.Ipv4Flags = 0;
    a.Ipv6Flags = 0;
    ASSERT_EQ(take(testing::ReplyA(a)).Index, 0);
    DEVICE_INFO expected;
    const Bytes reply = testing::ReplyA(a);
    // The expected record is the same reply decoded directly, with STATUS_FOUND set. The byte
    // comparison shows nothing is left over from the long B record, whose AutoMode was 3.
    ASSERT_TRUE(DecodeDiscoverReplyA(reply.data(), static_cast<int>(reply.size()), expected));
    expected.Status = STATUS_FOUND;
    EXPECT_EQ(table->m_Devices[0].AutoMode, 0);
    EXPECT_EQ(table->m_Devices[0].Locked, 0);
    EXPECT_EQ(std::memcmp(&table->m_Devices[0], &expected, sizeof expected), 0);
}

// Acknowledgements are matched against the selected device's MAC. A match gives Ack with the
// result byte read unsigned, and an A-family code also answers a B device. A bad checksum from the
// selected device still gives Ack, but with -1. Anything else, including a four-byte datagram, is
// Ignored.
TEST_F(Intake, Acknowledgements) {
    ReplyBFields mine, other;
    other.Mac[5] ^= 0xFF;
    other.Ip[3] = 99;
    take(testing::ReplyB(mine));
    take(testing::ReplyB(other));
    // Flips one bit of byte 11, the checksum byte recomputed in IgnoredDatagrams.
    auto corrupt = [](Bytes b) {
        b[11] ^= 0x01;
        return b;
    };
    struct Case {
        const char* name;
        Bytes ack;
        int selected;
        IntakeOutcome::Kind what;
        int result;
    };
    const Case cases[] = {
        {"result 0 from the selected device", testing::Ack(RSP_SETIP_B, mine.Mac, 0), 0,
         IntakeOutcome::Ack, 0},
        {"result 0xFF is 255, not -1", testing::Ack(RSP_SETIP_B, mine.Mac, 0xFF), 0,
         IntakeOutcome::Ack, 255},
        {"family-A code answers a family-B device", testing::Ack(RSP_SETIP_A, mine.Mac, 1), 0,
         IntakeOutcome::Ack, 1},
        {"another device", testing::Ack(RSP_SETIP_B, other.Mac, 0), 0, IntakeOutcome::Ignored, -1},
        {"nothing selected", testing::Ack(RSP_SETIP_B, mine.Mac, 0), -1, IntakeOutcome::Ignored,
         -1},
        {"corrupt from the selected device", corrupt(testing::Ack(RSP_SETIP_B, mine.Mac, 0)), 0,
         IntakeOutcome::Ack, -1},
        {"corrupt from another device", corrupt(testing::Ack(RSP_SETIP_B, other.Mac, 0)), 0,
         IntakeOutcome::Ignored, -1},
        {"corrupt with nothing selected", corrupt(testing::Ack(RSP_SETIP_B, mine.Mac, 0)), -1,
         IntakeOutcome::Ignored, -1},
        {"short acknowledgement", {0xFF, 0xFF, 0xC9, 0xD0}, 0, IntakeOutcome::Ignored, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The selection is reset directly before each case, so one case's Select never carries
        // into the next.
        table->m_nSelected = -1;
        if (c.selected >= 0) {
            ASSERT_TRUE(table->Select(c.selected));
        }
        const IntakeOutcome o = take(c.ack);
        EXPECT_EQ(o.What, c.what);
        EXPECT_EQ(o.AckResult, c.result);
    }
    EXPECT_EQ(table->m_nDeviceCount, 2) << "acknowledgements never touch the records";
}

// The datagram's name area holds a zero lead byte, then 126 units, each given as a zero byte
// followed by a letter. The record is read back with each unit's low byte first. The loop over at
// most 127 units stops at the first zero unit, so exactly 126 are found only if a zero unit ends
// the name.
TEST_F(Intake, Utf16NameOf126UnitsReadsBackTerminated) {
    ReplyBFields b;
    b.Long = true;
    b.NameArea = {0x00};
    for (int k = 0; k < 126; ++k) {
        b.NameArea.push_back(0x00);
        b.NameArea.push_back(static_cast<std::uint8_t>('a' + k % 26));
    }
    ASSERT_EQ(take(testing::ReplyB(b)).What, IntakeOutcome::Added);
    const std::uint8_t* name = table->m_Devices[0].Name;
    EXPECT_EQ(name[0], 0);
    std::u16string units;
    for (int k = 0; k < 127 && (name[1 + 2 * k] | name[2 + 2 * k]); ++k)
        units.push_back(static_cast<char16_t>(name[1 + 2 * k] | name[2 + 2 * k] << 8));
    EXPECT_EQ(units.size(), 126u);
    EXPECT_EQ(units[125], u'a' + 125 % 26);
}

}  // namespace
}  // namespace netvane
