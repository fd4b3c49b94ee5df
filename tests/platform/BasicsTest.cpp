// Arithmetic, time and waiting, events, version queries, socket-layer start-up.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/App.h"
#include "platform/Event.h"
#include "platform/Pump.h"
#include "platform/Time.h"
#include "platform/Version.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/VirtualClock.h"

namespace pt = platform::testing;

namespace {

TEST(MulDivTest, RoundsToNearest) {
    struct Case {
        int a, b, c, result;
    };
    // MulDiv rounds to the nearest integer, with halves going away from zero on both signs. For
    // example, 96*8/72 = 10.67 gives 11, 5*1/2 = 2.5 gives 3, and -2.5 gives -3. A zero divisor
    // gives -1.
    const Case cases[] = {
        {96, 8, 72, 11}, {120, 8, 72, 13}, {144, 8, 72, 16}, {-96, 8, 72, -11},
        {5, 1, 2, 3},    {-5, 1, 2, -3},   {7, 1, 0, -1},    {0, 5, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + "*" + std::to_string(c.b) + "/" + std::to_string(c.c));
        EXPECT_EQ(c.result, MulDiv(c.a, c.b, c.c));
    }
}

TEST(TimeTest, TickCountIsTheLow32BitsOfTheClock) {
    // The clock starts 16 ms below a 32-bit boundary, so the tick count reads 0xFFFFFFF0, and
    // after moving 16 ms past the boundary it reads 0x10.
    pt::VirtualClock clock(0x1FFFFFFF0ULL);
    clock.Install();
    EXPECT_EQ(0xFFFFFFF0u, GetTickCount());
    const DWORD start = GetTickCount();
    clock.AdvanceTo(0x200000010ULL);
    EXPECT_EQ(0x10u, GetTickCount());
    EXPECT_EQ(0x20u, GetTickCount() - start);  // unsigned differences survive the wrap
    clock.Uninstall();
    EXPECT_EQ(platform::GetClock() == &clock, false);
}

TEST(TimeTest, VirtualWaitJumpsToTheNextEventOrTheDeadline) {
    struct Case {
        const char* name;
        std::vector<std::uint64_t> events;  // offsets from the start
        DWORD wait;
        std::uint64_t after;  // offset of the clock after one wait
        int ran;
    };
    // Offsets count from a start of 5000 ms. One wait stops at the earliest event at or before the
    // deadline and runs every event due then. With events at 300 and 700 and a 1000 ms wait, the
    // clock stops at 5300 with one event run. A zero wait leaves the event 50 ms out pending.
    const Case cases[] = {
        {"nothing scheduled: straight to the deadline", {}, 1000, 1000, 0},
        {"an event before the deadline ends the wait there", {300, 700}, 1000, 300, 1},
        {"an event after the deadline stays pending", {1500}, 1000, 1000, 0},
        {"an event at the deadline runs", {1000}, 1000, 1000, 1},
        {"events at the same time run together", {200, 200}, 1000, 200, 2},
        {"a zero wait does not move time", {0 + 50}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pt::VirtualClock clock(5000);
        clock.Install();
        int ran = 0;
        for (std::uint64_t at : c.events)
            clock.ScheduleIn(at, [&ran] { ++ran; });
        platform::WaitAndDispatch(c.wait);
        EXPECT_EQ(5000 + c.after, clock.NowMs());
        EXPECT_EQ(c.ran, ran);
    }
}

TEST(TimeTest, EventsMayScheduleFurtherEvents) {
    pt::VirtualClock clock(0);
    clock.Install();
    std::vector<std::uint64_t> times;
    // This event schedules the next one 50 ms after its own time. AdvanceTo still runs it on the
    // way to 1000, so events added during an advance are taken in order.
    clock.ScheduleAt(100, [&] {
        times.push_back(clock.NowMs());
        clock.ScheduleIn(50, [&] { times.push_back(clock.NowMs()); });
    });
    clock.AdvanceTo(1000);
    EXPECT_EQ((std::vector<std::uint64_t>{100, 150}), times);
    EXPECT_EQ(1000u, clock.NowMs());
    EXPECT_EQ(UINT64_MAX, clock.NextEventTime());
}

TEST(TimeTest, DispatchPendingDoesNotMoveVirtualTime) {
    pt::VirtualClock clock(0);
    clock.Install();
    clock.ScheduleIn(10, [] {});
    // DispatchPending handles only what is already due, and does not advance the clock to the
    // event 10 ms out.
    platform::DispatchPending();
    EXPECT_EQ(0u, clock.NowMs());
}

TEST(TimeTest, RealWaitReturnsByItsDeadline) {
    // Only that it returns: a real wait blocks on the toolkit's dispatcher.
    const DWORD start = GetTickCount();
    platform::WaitAndDispatch(20);
    // The unsigned difference stays correct across a wrap. The 10 s bound only catches a wait that
    // never returns.
    EXPECT_LT(GetTickCount() - start, 10000u);
}

TEST(EventTest, ManualReset) {
    HANDLE h = CreateManualResetEvent(FALSE);
    // A zero timeout polls the state without blocking. A manual-reset event stays signalled
    // through each successful wait until ResetEvent.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(h, 0));
    SetEvent(h);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(h, 0));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(h, 0));  // stays signalled
    ResetEvent(h);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(h, 0));
    EXPECT_TRUE(CloseHandle(h));
}

const platform::VersionString kStrings[] = {
    {"CompanyName", "Example Company"},
    {"FileVersion", "1.2.3"},
    {"LegalTrademarks", ""},
};
// The count of three must match kStrings. The empty LegalTrademarks value shows that an empty
// entry is still found.
const platform::VersionTable kTable = {"040904B0", kStrings, 3};

class VersionTest : public ::testing::Test {
protected:
    // Saving the program's own table and restoring it after each test keeps a test's swap of the
    // global table from reaching later tests.
    void SetUp() override { m_programTable = platform::GetVersionTable(); }
    void TearDown() override { platform::SetVersionTable(m_programTable); }
    const platform::VersionTable* m_programTable = nullptr;
};

TEST_F(VersionTest, QueriesAgainstTheTable) {
    platform::SetVersionTable(&kTable);
    const std::string path = GetModuleFileName();
    ASSERT_FALSE(path.empty());
    const DWORD size = GetFileVersionInfoSize(path);
    ASSERT_GT(size, 0u);
    std::vector<char> block;
    ASSERT_TRUE(GetFileVersionInfo(path, size, block));

    struct Case {
        const char* query;
        BOOL found;
        const char* value;
        UINT length;
    };
    // The length counts the terminating null: 15 characters plus one for the company name. An
    // empty value reports 0. The block name matches in either letter case. Another language, a
    // path ending in a backslash, and the VarFileInfo branch are all not found.
    const Case cases[] = {
        {"\\StringFileInfo\\040904B0\\CompanyName", TRUE, "Example Company", 16},
        {"\\StringFileInfo\\040904b0\\FileVersion", TRUE, "1.2.3", 6},
        {"\\StringFileInfo\\040904B0\\LegalTrademarks", TRUE, "", 0},
        {"\\StringFileInfo\\040904B0\\LegalCopyright", FALSE, "", 0},
        {"\\StringFileInfo\\040704B0\\CompanyName", FALSE, "", 0},
        {"\\StringFileInfo\\040904B0\\", FALSE, "", 0},
        {"\\VarFileInfo\\Translation", FALSE, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::string value;
        UINT length = 99;
        EXPECT_EQ(c.found, VerQueryValue(block, c.query, value, length));
        if (c.found) {
            EXPECT_EQ(c.value, value);
        }
        EXPECT_EQ(c.length, c.found ? length : 0u);
    }
}

TEST_F(VersionTest, NoTableMeansSizeZero) {
    // Without a table the size is 0 and reading fails. With the table back, a path that is not the
    // program still gives 0.
    platform::SetVersionTable(nullptr);
    EXPECT_EQ(0u, GetFileVersionInfoSize(GetModuleFileName()));
    std::vector<char> block;
    EXPECT_FALSE(GetFileVersionInfo(GetModuleFileName(), 100, block));
    platform::SetVersionTable(m_programTable);
    EXPECT_EQ(0u, GetFileVersionInfoSize("/no/such/program"));
}

TEST(AppTest, SocketInitCanBeForcedToFail) {
    EXPECT_TRUE(AfxSocketInit());
    // The forced failure lasts until it is switched off, after which AfxSocketInit succeeds again.
    pt::ForceSocketInitFailure(true);
    EXPECT_FALSE(AfxSocketInit());
    pt::ForceSocketInitFailure(false);
    EXPECT_TRUE(AfxSocketInit());
    EXPECT_EQ("platform_tests", AfxGetAppName());
}

}  // namespace
