#include "partner_task.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <semaphore>
#include <set>
#include <support/wait_for.h>
#include <thread>

namespace {

constexpr ULONG kAllSignals = 0xFFFFFFFFUL;

// Each test starts with no signal pending in the test's task.
class SignalsTest : public ::testing::Test {
protected:
    void SetUp() override { SetSignal(0, kAllSignals); }
    void TearDown() override { SetSignal(0, kAllSignals); }
};

TEST_F(SignalsTest, FindTaskGivesEachThreadItsOwnTask)
{
    Task* self = FindTask(nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(FindTask(nullptr), self);
    Task* seen = nullptr;
    PartnerTask partner([&] { seen = FindTask(nullptr); }, "Findme");
    EXPECT_EQ(FindTask("Findme"), partner.task());
    partner.Join();
    EXPECT_NE(seen, nullptr);
    EXPECT_NE(seen, self);
    EXPECT_EQ(FindTask("Findme"), nullptr);
}

struct BreakCase {
    const char* name;
    ULONG sent;
};

// How a case shows in the test's name and its messages: no addresses, which change
// from build to build.
void PrintTo(const BreakCase& c, std::ostream* out)
{
    *out << c.name;
}

class BreakBetweenTasks : public SignalsTest, public ::testing::WithParamInterface<BreakCase> {};

// A partner waits for CTRL-C or CTRL-D and answers with what it got, the way a
// player's process is stopped.
TEST_P(BreakBetweenTasks, PartnerReceivesExactlyWhatWasSent)
{
    const BreakCase& c = GetParam();
    Task* self = FindTask(nullptr);
    std::atomic<ULONG> got{0};
    PartnerTask partner([&] {
        got = Wait(SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D);
        Signal(self, SIGBREAKF_CTRL_F);
    });
    Signal(partner.task(), c.sent);
    EXPECT_EQ(Wait(SIGBREAKF_CTRL_F), SIGBREAKF_CTRL_F) << c.name;
    partner.Join();
    EXPECT_EQ(got.load(), c.sent) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, BreakBetweenTasks,
    ::testing::Values(BreakCase{"CtrlC", SIGBREAKF_CTRL_C}, BreakCase{"CtrlD", SIGBREAKF_CTRL_D},
                      BreakCase{"CtrlCAndD", SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignalsTest, BreakSignalsHaveThePlatformsBits)
{
    EXPECT_EQ(SIGBREAKF_CTRL_C, 0x1000U);
    EXPECT_EQ(SIGBREAKF_CTRL_D, 0x2000U);
}

TEST_F(SignalsTest, WaitReturnsOnlyAwaitedSignalsAndLeavesOthersPending)
{
    Task* self = FindTask(nullptr);
    Signal(self, SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D | SIGBREAKF_CTRL_E);
    EXPECT_EQ(Wait(SIGBREAKF_CTRL_C), SIGBREAKF_CTRL_C);
    EXPECT_EQ(SetSignal(0, 0), SIGBREAKF_CTRL_D | SIGBREAKF_CTRL_E);
    EXPECT_EQ(Wait(SIGBREAKF_CTRL_D | SIGBREAKF_CTRL_F), SIGBREAKF_CTRL_D);
    EXPECT_EQ(SetSignal(0, 0), SIGBREAKF_CTRL_E);
}

TEST_F(SignalsTest, WaitSleepsUntilAnAwaitedSignalArrives)
{
    Task* self = FindTask(nullptr);
    PartnerTask partner([&] {
        Signal(self, SIGBREAKF_CTRL_E); // not awaited: must not end the wait
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Signal(self, SIGBREAKF_CTRL_D);
    });
    EXPECT_EQ(Wait(SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D), SIGBREAKF_CTRL_D);
    partner.Join();
    EXPECT_EQ(SetSignal(0, 0), SIGBREAKF_CTRL_E);
}

TEST_F(SignalsTest, WaitForNothingReturnsAtOnce)
{
    EXPECT_EQ(Wait(0), 0U);
}

struct SetSignalCase {
    const char* name;
    ULONG before;
    ULONG newSignals;
    ULONG mask;
    ULONG after;
};

TEST_F(SignalsTest, SetSignalChangesOnlyMaskedBitsAndReturnsTheOldOnes)
{
    const SetSignalCase cases[] = {
        {"ReadOnly", 0x3000, 0, 0, 0x3000},
        {"ClearOne", 0x3000, 0, 0x1000, 0x2000},
        {"SetOne", 0x1000, 0x4000, 0x4000, 0x5000},
        {"NewBitsOutsideMaskIgnored", 0x1000, 0xF000, 0x2000, 0x3000},
        {"ClearAll", 0xF0000, 0, kAllSignals, 0},
    };
    for (const SetSignalCase& c : cases) {
        SetSignal(c.before, kAllSignals);
        EXPECT_EQ(SetSignal(c.newSignals, c.mask), c.before) << c.name;
        EXPECT_EQ(SetSignal(0, 0), c.after) << c.name;
    }
}

// Fresh tasks, so the test's own task keeps its bits.
TEST_F(SignalsTest, AllocSignalHandsOutSixteenUserBitsThenFails)
{
    PartnerTask partner([] {
        std::set<int> bits;
        for (int i = 0; i < 16; ++i) {
            int bit = AllocSignal(-1);
            EXPECT_GE(bit, 16) << "allocation " << i;
            EXPECT_LE(bit, 31) << "allocation " << i;
            bits.insert(bit);
        }
        EXPECT_EQ(bits.size(), 16U);
        EXPECT_EQ(AllocSignal(-1), -1) << "all bits taken";
        EXPECT_EQ(CreateMsgPort(), nullptr) << "a port needs a free bit";
        FreeSignal(20);
        EXPECT_EQ(AllocSignal(-1), 20) << "a freed bit comes back";
        FreeSignal(20);
        EXPECT_EQ(AllocSignal(20), 20) << "asked by number";
        EXPECT_EQ(AllocSignal(20), -1) << "taken twice";
    });
}

TEST_F(SignalsTest, AllocSignalRefusesSystemAndInvalidBits)
{
    PartnerTask partner([] {
        const BYTE refused[] = {0, 12, 13, 15, 32, 100, -2};
        for (BYTE bit : refused) {
            EXPECT_EQ(AllocSignal(bit), -1) << "bit " << int(bit);
        }
        FreeSignal(12); // the system's bits cannot be given away
        EXPECT_EQ(AllocSignal(12), -1);
    });
}

TEST_F(SignalsTest, AllocatedBitStartsClear)
{
    PartnerTask partner([] {
        Signal(FindTask(nullptr), 1UL << 31);
        EXPECT_EQ(AllocSignal(31), 31);
        EXPECT_EQ(SetSignal(0, 0) & (1UL << 31), 0U);
    });
}

// Stands in for the GUI's loop: Block sleeps until woken and looks again. A wake-up
// that never comes ends the block after a while and is noted.
class FakeWaiter : public TaskWaiter {
public:
    void Block(const std::function<bool()>& ready) override
    {
        if (++blocks == 1 && onFirstBlock) {
            onFirstBlock(); // a handler of the loop that waits itself
        }
        while (!ready()) {
            if (!woken_.try_acquire_for(std::chrono::seconds(30))) {
                timedOut = true;
                return;
            }
        }
    }
    void Wake() override
    {
        ++wakes;
        woken_.release();
    }
    // For the task that signals: waits until the waiting task has entered Block `n`
    // times, so the signal comes while it waits there (FALSE after half a minute).
    bool WaitForBlocks(int n) const
    {
        return Eventually([&] { return blocks.load() >= n; });
    }
    template <typename Done> static bool Eventually(Done done)
    {
        return testsupport::WaitFor(done);
    }
    std::function<void()> onFirstBlock;
    std::atomic<int> blocks{0};
    std::atomic<int> wakes{0};
    std::atomic<bool> timedOut{false};

private:
    std::counting_semaphore<> woken_{0};
};

TEST_F(SignalsTest, WaitRunsTheTasksWaiter)
{
    Task* self = FindTask(nullptr);
    FakeWaiter waiter;
    SetTaskWaiter(self, &waiter);
    PartnerTask partner([&] {
        EXPECT_TRUE(waiter.WaitForBlocks(1));
        Signal(self, SIGBREAKF_CTRL_C);
    });
    EXPECT_EQ(Wait(SIGBREAKF_CTRL_C), SIGBREAKF_CTRL_C);
    partner.Join();
    EXPECT_EQ(waiter.blocks.load(), 1);
    EXPECT_GE(waiter.wakes.load(), 1);

    // A signal already there needs no loop.
    Signal(self, SIGBREAKF_CTRL_D);
    EXPECT_EQ(Wait(SIGBREAKF_CTRL_D), SIGBREAKF_CTRL_D);
    EXPECT_EQ(waiter.blocks.load(), 1);

    SetTaskWaiter(self, nullptr);
    EXPECT_FALSE(waiter.timedOut.load());
}

// The GUI's loop may run a handler that waits in turn (DoIO, WaitIO): the outer
// wait must still be woken afterwards.
TEST_F(SignalsTest, WaitInsideTheWaitersLoopKeepsTheOuterWaitAwake)
{
    Task* self = FindTask(nullptr);
    FakeWaiter waiter;
    std::atomic<ULONG> innerGot{0};
    waiter.onFirstBlock = [&] { innerGot = Wait(SIGBREAKF_CTRL_E); };
    SetTaskWaiter(self, &waiter);
    PartnerTask partner([&] {
        EXPECT_TRUE(waiter.WaitForBlocks(2)) << "the inner wait";
        Signal(self, SIGBREAKF_CTRL_E);
        EXPECT_TRUE(FakeWaiter::Eventually([&] { return innerGot.load() != 0; }));
        Signal(self, SIGBREAKF_CTRL_C);
    });
    EXPECT_EQ(Wait(SIGBREAKF_CTRL_C), SIGBREAKF_CTRL_C);
    partner.Join();
    SetTaskWaiter(self, nullptr);
    EXPECT_EQ(innerGot.load(), SIGBREAKF_CTRL_E);
    EXPECT_EQ(waiter.blocks.load(), 2);
    EXPECT_FALSE(waiter.timedOut.load()) << "a signal the outer wait awaited did not wake it";
}

TEST_F(SignalsTest, ProcessSignalsArriveAsCtrlC)
{
    ExecBreakSignalsToTask(FindTask(nullptr));
    for (int signalNumber : {SIGINT, SIGTERM}) {
        std::raise(signalNumber);
        EXPECT_EQ(Wait(SIGBREAKF_CTRL_C), SIGBREAKF_CTRL_C) << "signal " << signalNumber;
    }
    ExecBreakSignalsToTask(nullptr);
}

} // namespace
