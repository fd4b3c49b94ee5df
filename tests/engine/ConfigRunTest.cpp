// The configuration schedule on a test clock: which datagrams go where and when, what ends the
// run, the restart wait; and the schedule driven by hand, as a front end that configures several
// devices at once drives it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/ConfigRun.h"
#include "protocol/Framing.h"
#include "tests/engine/FakeRunHost.h"
#include "tests/engine/ScheduleRecorder.h"

namespace netvane {
namespace {

using testing::FakeRunHost;
using testing::ScheduleRecorder;

constexpr std::uint32_t kDevice = 0x0A000028;  // 10.0.0.40, the address seen in discovery

SetIpRequest Request() {
    SetIpRequest r;
    r.Length = 24;
    r.Port = PORT_B;
    for (int i = 0; i < r.Length; ++i)
        r.Bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    return r;
}

struct Send {
    std::uint64_t atMs;
    std::uint32_t address;
};

TEST(ConfigRun, AttemptsOutcomesAndTimes) {
    constexpr std::uint32_t B = BROADCAST_ADDRESS;
    constexpr int kNone = -2;
    struct Case {
        const char* name;
        std::uint64_t ackAt;  // when the intake reads an acknowledgement of the device
        int ackResult;        // kNone: none arrives
        std::vector<Send> sends;
        ConfigOutcome outcome;
        int code;
        std::uint64_t endsAt;
    } cases[] = {
        {"accepted on the first attempt", 120, 0, {{0, B}}, ConfigOutcome::Accepted, 0, 120},
        {"accepted on the second", 700, 0, {{0, B}, {500, B}}, ConfigOutcome::Accepted, 0, 700},
        {"accepted on the third, sent to the device",
         2200,
         0,
         {{0, B}, {500, B}, {1500, kDevice}},
         ConfigOutcome::Accepted,
         0,
         2200},
        {"refused on the second", 900, 5, {{0, B}, {500, B}}, ConfigOutcome::Refused, 5, 900},
        {"damaged on the first", 0, -1, {{0, B}}, ConfigOutcome::Damaged, -1, 0},
        {"silent",
         0,
         kNone,
         {{0, B}, {500, B}, {1500, kDevice}},
         ConfigOutcome::NoAnswer,
         -1,
         3000},
        {"answer after the last wait",
         3100,
         0,
         {{0, B}, {500, B}, {1500, kDevice}},
         ConfigOutcome::NoAnswer,
         -1,
         3000},
    };
    const SetIpRequest request = Request();
    const std::vector<std::uint8_t> bytes(request.Bytes, request.Bytes + request.Length);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRunHost host;
        if (c.ackResult != kNone)
            host.At(c.ackAt, [&host, &c] { host.Acknowledge(c.ackResult); });
        CConfigSchedule schedule(request, kDevice);
        const ConfigResult result = RunConfiguration(schedule, host, host, host);
        EXPECT_EQ(c.outcome, result.Outcome);
        EXPECT_EQ(c.code, result.Code);
        EXPECT_EQ(c.endsAt, host.Now());
        ASSERT_EQ(c.sends.size(), host.Sent().size());
        for (std::size_t i = 0; i < c.sends.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c.sends[i].atMs, host.Sent()[i].timeMs);
            EXPECT_EQ(c.sends[i].address, host.Sent()[i].address);
            EXPECT_EQ(PORT_B, host.Sent()[i].port);
            EXPECT_EQ(bytes, host.Sent()[i].bytes);
        }
    }
}

// An acknowledgement read before a send (a stale one, or one that came after its attempt's wait)
// is forgotten: only one read while an attempt waits ends the run.
TEST(ConfigRun, AcknowledgementReadBeforeASendIsForgotten) {
    FakeRunHost host;
    host.Acknowledge(0);  // left over from before the run
    CConfigSchedule schedule(Request(), kDevice);
    const ConfigResult result = RunConfiguration(schedule, host, host, host);
    EXPECT_EQ(ConfigOutcome::NoAnswer, result.Outcome);
    EXPECT_EQ(3u, host.Sent().size());
}

TEST(ConfigRun, RestartWaitIsThreeHundredStepsOfFortyMilliseconds) {
    FakeRunHost host;
    RunRestartWait(host, host);
    EXPECT_EQ(12000u, host.Now());
    const auto& log = host.Log();
    ASSERT_EQ(301u, log.size());
    EXPECT_EQ("0 restart 300", log[0]);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(std::to_string(40 * (i + 1)) + " step " + std::to_string(i) + "/300", log[i + 1]);
}

// Driven by hand with its own times, as a front end that paces several schedules does: a send
// held back starts its wait late, and times cross the tick's wrap-around.
TEST(ConfigSchedule, WaitsCountFromEachActualSend) {
    const std::uint32_t t0 = 0xFFFFFF00u;
    CConfigSchedule s(Request(), kDevice);
    ASSERT_TRUE(s.SendDue());
    EXPECT_EQ(0u, s.WaitRemaining(t0));  // nothing waits before the first send

    OutgoingDatagram d = s.TakeSend(t0 + 30);  // held back 30 ms by the pacing
    EXPECT_EQ(BROADCAST_ADDRESS, d.Address);
    EXPECT_EQ(24, d.Length);
    EXPECT_FALSE(s.SendDue());
    EXPECT_EQ(500u, s.WaitRemaining(t0 + 30));
    s.OnTime(t0 + 529);
    EXPECT_FALSE(s.SendDue());
    EXPECT_EQ(1u, s.WaitRemaining(t0 + 529));
    s.OnTime(t0 + 530);
    ASSERT_TRUE(s.SendDue());

    // An acknowledgement while no attempt waits does not count.
    s.OnAcknowledgement(0);
    EXPECT_FALSE(s.Finished());

    d = s.TakeSend(t0 + 540);
    EXPECT_EQ(BROADCAST_ADDRESS, d.Address);
    s.OnTime(t0 + 1540);
    d = s.TakeSend(t0 + 1545);
    EXPECT_EQ(kDevice, d.Address);
    EXPECT_EQ(3, s.AttemptsSent());
    EXPECT_EQ(1500u, s.WaitRemaining(t0 + 1545));
    s.OnTime(t0 + 3044);
    EXPECT_FALSE(s.Finished());
    s.OnTime(t0 + 3045);
    ASSERT_TRUE(s.Finished());
    EXPECT_EQ(ConfigOutcome::NoAnswer, s.Result().Outcome);
    EXPECT_FALSE(s.SendDue());
}

TEST(ConfigSchedule, RefusalCodeIsKept) {
    CConfigSchedule s(Request(), kDevice);
    s.TakeSend(0);
    s.OnAcknowledgement(255);
    ASSERT_TRUE(s.Finished());
    EXPECT_EQ(ConfigOutcome::Refused, s.Result().Outcome);
    EXPECT_EQ(255, s.Result().Code);
    s.OnAcknowledgement(0);  // nothing after the end
    EXPECT_EQ(ConfigOutcome::Refused, s.Result().Outcome);
}

// The restart wait walked by hand on a plain integer clock, across the tick's wrap-around.
TEST(RestartSchedule, ThreeHundredStepsOfFortyMillisecondsReportedInOrder) {
    const std::uint32_t t0 = 0xFFFFF000u;  // wraps after 4096 ms
    RestartSchedule schedule(t0);
    ScheduleRecorder rec;
    rec.SetOrigin(t0);
    rec.now = t0;
    schedule.advance(rec.now, rec);  // nothing is due at the start
    EXPECT_TRUE(rec.Log().empty());  // nor reported before begin()
    schedule.begin(rec);
    for (int calls = 0; !schedule.finished(); ++calls) {
        ASSERT_LT(calls, 400);
        rec.now = schedule.deadline();
        schedule.advance(rec.now - 1, rec);  // a millisecond early: nothing
        schedule.advance(rec.now, rec);
    }
    EXPECT_EQ(12000u, rec.now - t0);
    const auto& log = rec.Log();
    ASSERT_EQ(301u, log.size());
    EXPECT_EQ("0 restart 300", log[0]);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(std::to_string(40 * (i + 1)) + " step " + std::to_string(i) + "/300", log[i + 1]);
}

TEST(RestartSchedule, LateAdvanceReportsEveryPassedStepInOrder) {
    const std::uint32_t t0 = 0xFFFFFFFFu - 50;
    RestartSchedule schedule(t0);
    ScheduleRecorder rec;
    rec.SetOrigin(t0);
    rec.now = t0 + 100;
    schedule.advance(rec.now, rec);
    EXPECT_EQ((std::vector<std::string>{"100 step 0/300", "100 step 1/300"}), rec.Log());
    EXPECT_EQ(t0 + 120, schedule.deadline());  // from the start, not from the late call

    rec.now = t0 + 60000;
    schedule.advance(rec.now, rec);
    ASSERT_TRUE(schedule.finished());
    const auto& log = rec.Log();
    ASSERT_EQ(300u, log.size());
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(std::to_string(i < 2 ? 100 : 60000) + " step " + std::to_string(i) + "/300",
                  log[i]);
    schedule.advance(rec.now + 40, rec);  // nothing after the end
    EXPECT_EQ(300u, rec.Log().size());
}

}  // namespace
}  // namespace netvane
