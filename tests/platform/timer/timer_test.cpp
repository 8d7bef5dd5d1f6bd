#include <chrono>
#include <ctime>
#include <gtest/gtest.h>
#include <thread>
#include <timer/timer.h>
#include <timer/timertest.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The recorder's set-up: a port, a request of the platform's 40 bytes, timer.device.
class TimerTest : public ::testing::TestWithParam<ULONG> {
protected:
    void SetUp() override
    {
        port = CreateMsgPort();
        ASSERT_NE(port, nullptr);
        request = reinterpret_cast<timerequest*>(CreateIORequest(port, 40));
        ASSERT_NE(request, nullptr);
        ASSERT_EQ(OpenDevice(TIMERNAME, GetParam(), &request->tr_node, 0), 0);
    }
    void TearDown() override
    {
        TimerTestReleaseClock(); // a test that held the clock and failed lets it go here
        if (now != nullptr) {
            CloseDevice(&now->tr_node);
            DeleteIORequest(&now->tr_node);
        }
        CloseDevice(&request->tr_node);
        DeleteIORequest(&request->tr_node);
        DeleteMsgPort(port);
    }
    void Send(timerequest* tr, ULONG secs, ULONG micro)
    {
        tr->tr_node.io_Command = TR_ADDREQUEST;
        tr->tr_time.tv_secs = secs;
        tr->tr_time.tv_micro = micro;
        SendIO(&tr->tr_node);
    }
    ULONG PortSignal() const { return 1UL << port->mp_SigBit; }
    // A request of no time, sent after the others, is replied first of all that are due:
    // once it is back, the timer has looked at the time and replied what it had to.
    void Looked()
    {
        if (now == nullptr) {
            now = reinterpret_cast<timerequest*>(CreateIORequest(port, sizeof(timerequest)));
            ASSERT_NE(now, nullptr);
            ASSERT_EQ(OpenDevice(TIMERNAME, GetParam(), &now->tr_node, 0), 0);
        }
        Send(now, 0, 0);
        EXPECT_EQ(WaitIO(&now->tr_node), 0);
    }
    static long Since(Clock::time_point start)
    {
        return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
    }

    MsgPort* port = nullptr;
    timerequest* request = nullptr;
    timerequest* now = nullptr; // Looked's
};

TEST_P(TimerTest, RequestIsRepliedWhenItsTimeIsUp)
{
    Clock::time_point start = Clock::now();
    Send(request, 0, 100000);
    EXPECT_EQ(CheckIO(&request->tr_node), nullptr);
    EXPECT_EQ(Wait(PortSignal()), PortSignal());
    EXPECT_GE(Since(start), 90);
    EXPECT_EQ(CheckIO(&request->tr_node), &request->tr_node);
    EXPECT_EQ(WaitIO(&request->tr_node), 0);
    EXPECT_EQ(GetMsg(port), nullptr) << "WaitIO takes the reply off the port";
}

// On the test's clock: a second is a million microseconds, and not one less.
TEST_P(TimerTest, SecondsCount)
{
    TimerTestHoldClock();
    Send(request, 1, 0);
    TimerTestAdvance(999999);
    Looked();
    EXPECT_EQ(CheckIO(&request->tr_node), nullptr) << "a microsecond early";
    TimerTestAdvance(1);
    EXPECT_EQ(WaitIO(&request->tr_node), 0);
}

// On a held clock the request never comes due: only the abort can reply it.
TEST_P(TimerTest, AbortIOOfAPendingRequestRepliesAtOnce)
{
    TimerTestHoldClock();
    Send(request, 10, 0);
    Looked();
    EXPECT_EQ(CheckIO(&request->tr_node), nullptr);
    AbortIO(&request->tr_node);
    EXPECT_EQ(WaitIO(&request->tr_node), IOERR_ABORTED);
    EXPECT_EQ(GetMsg(port), nullptr);
}

// On a held clock, however far apart the requests were sent: the clock moved past all
// three at once replies them by their times, not in the order they were sent.
TEST_P(TimerTest, RepliesComeInOrderOfTheirTimes)
{
    timerequest* others[2] = {};
    for (timerequest*& other : others) {
        other = reinterpret_cast<timerequest*>(CreateIORequest(port, sizeof(timerequest)));
        ASSERT_EQ(OpenDevice(TIMERNAME, GetParam(), &other->tr_node, 0), 0);
    }
    TimerTestHoldClock();
    Send(request, 0, 150000);
    Send(others[0], 0, 30000);
    Send(others[1], 0, 90000);
    TimerTestAdvance(150000);
    timerequest* expected[] = {others[0], others[1], request};
    for (timerequest* next : expected) {
        Message* got = WaitPort(port);
        EXPECT_EQ(got, &next->tr_node.io_Message);
        GetMsg(port);
    }
    for (timerequest* other : others) {
        CloseDevice(&other->tr_node);
        DeleteIORequest(&other->tr_node);
    }
}

// The recorder's clock: collect the completed request and send it again at once.
TEST_P(TimerTest, RequestCanBeSentAgainAfterEachTick)
{
    Clock::time_point start = Clock::now();
    Send(request, 0, 20000);
    for (int tick = 0; tick < 5; ++tick) {
        Wait(PortSignal());
        ASSERT_NE(CheckIO(&request->tr_node), nullptr) << "tick " << tick;
        WaitIO(&request->tr_node);
        Send(request, 0, 20000);
    }
    EXPECT_GE(Since(start), 90);
    AbortIO(&request->tr_node);
    EXPECT_EQ(WaitIO(&request->tr_node), IOERR_ABORTED);
}

TEST_P(TimerTest, DoIOWaitsForTheTime)
{
    Clock::time_point start = Clock::now();
    request->tr_node.io_Command = TR_ADDREQUEST;
    request->tr_time = {0, 50000};
    EXPECT_EQ(DoIO(&request->tr_node), 0);
    EXPECT_GE(Since(start), 45);
    EXPECT_EQ(GetMsg(port), nullptr);
}

TEST_P(TimerTest, GetSysTimeGivesTheTimeOfDay)
{
    request->tr_node.io_Command = TR_GETSYSTIME;
    EXPECT_EQ(DoIO(&request->tr_node), 0);
    long difference = static_cast<long>(request->tr_time.tv_secs) - std::time(nullptr);
    EXPECT_LE(std::labs(difference), 1);
    EXPECT_LT(request->tr_time.tv_micro, 1000000U);
}

TEST_P(TimerTest, UnknownCommandFails)
{
    request->tr_node.io_Command = CMD_WRITE;
    EXPECT_EQ(DoIO(&request->tr_node), IOERR_NOCMD);
}

// Closing with a request still pending takes it back, so the timer never replies
// into a request that is gone.
TEST_P(TimerTest, CloseDeviceWithAPendingRequestIsSafe)
{
    Send(request, 0, 30000);
    CloseDevice(&request->tr_node);
    EXPECT_EQ(request->tr_node.io_Error, IOERR_ABORTED);
    DeleteIORequest(&request->tr_node);
    request = reinterpret_cast<timerequest*>(CreateIORequest(port, 40));
    std::this_thread::sleep_for(milliseconds(60));
    EXPECT_EQ(GetMsg(port), nullptr);
}

UQUAD Micros(const TimeVal& time)
{
    return UQUAD{time.tv_secs} * 1000000 + time.tv_micro;
}

UQUAD UpTime()
{
    TimeVal now;
    GetUpTime(&now);
    return Micros(now);
}

// The clock a test drives: requests are replied when it reaches their time and not
// before, whatever the machine's clock does; let go, the clock goes on from where it
// stood and requests count by the machine's clock again.
TEST_P(TimerTest, AHeldClockRepliesWhenItIsMoved)
{
    TimerTestHoldClock();
    const UQUAD start = UpTime();
    Send(request, 0, 100000);
    std::this_thread::sleep_for(milliseconds(150));
    Looked();
    EXPECT_EQ(CheckIO(&request->tr_node), nullptr) << "the machine's time does not count";
    EXPECT_EQ(UpTime(), start);
    TimerTestAdvance(99999);
    Looked();
    EXPECT_EQ(CheckIO(&request->tr_node), nullptr) << "a microsecond early";
    TimerTestAdvance(1);
    EXPECT_EQ(WaitIO(&request->tr_node), 0);
    EXPECT_EQ(UpTime(), start + 100000);
    TimerTestAdvance(60 * 1000000);
    TimerTestReleaseClock();
    EXPECT_GE(UpTime(), start + 60100000) << "the time never goes back";
    const Clock::time_point sent = Clock::now();
    Send(request, 0, 30000);
    EXPECT_EQ(WaitIO(&request->tr_node), 0);
    EXPECT_GE(Since(sent), 25);
}

TEST(TimerClock, UpTimeFollowsTheMachinesClockAndNeverGoesBack)
{
    const UQUAD first = UpTime();
    std::this_thread::sleep_for(milliseconds(50));
    const UQUAD second = UpTime();
    EXPECT_GE(second, first + 45000);
    TimeVal now;
    GetUpTime(&now);
    EXPECT_LT(now.tv_micro, 1000000U);
}

INSTANTIATE_TEST_SUITE_P(Units, TimerTest, ::testing::Values(UNIT_MICROHZ, UNIT_VBLANK),
                         [](const auto& info) {
                             return info.param == UNIT_MICROHZ ? "MicroHz" : "VBlank";
                         });

TEST(TimerOpen, UnknownUnitAndMissingDeviceFail)
{
    MsgPort* port = CreateMsgPort();
    IORequest* io = CreateIORequest(port, sizeof(timerequest));
    EXPECT_EQ(OpenDevice(TIMERNAME, 5, io, 0), IOERR_OPENFAIL);
    ExecSetLibraryVersion(TIMERNAME, -1);
    EXPECT_EQ(OpenDevice(TIMERNAME, UNIT_VBLANK, io, 0), IOERR_OPENFAIL);
    ExecResetLibraries();
    EXPECT_EQ(OpenDevice(TIMERNAME, UNIT_VBLANK, io, 0), 0);
    CloseDevice(io);
    DeleteIORequest(io);
    DeleteMsgPort(port);
}

} // namespace
