// The application's queues: methods pushed from other tasks, input handlers fired by
// signals, return IDs.
#include "recorder.h"

#include <chrono>
#include <support/wait_for.h>
#include <thread>
#include <timer/timer.h>

namespace {

// Each test gets a fresh recorder and an application around a plain rectangle; the recorder is
// outside the application, so it is disposed on its own after it.
class Queues : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder = NewRecorder();
        test = OpenTestApp(MUI_NewObject(MUIC_Rectangle, TAG_DONE));
        ASSERT_NE(test.app, nullptr);
    }
    void TearDown() override
    {
        MUI_DisposeObject(test.app);
        MUI_DisposeObject(recorder);
    }
    Object* recorder = nullptr;
    TestApp test;
};

// Eight threads push 1000 calls each, carrying the thread number and a running index; the main
// task must note all 8000, with each thread's indexes in rising order, though the threads may
// interleave.
TEST_F(Queues, PushedMethodsRunInTheMainTaskInEachThreadsOrder)
{
    constexpr int kThreads = 8;
    constexpr int kPushes = 1000;
    Task* mainTask = FindTask(nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kPushes; ++i) {
                DoMethod(test.app, MUIM_Application_PushMethod, recorder, 3, MUIM_Recorder_Call, t,
                         i);
            }
        });
    }
    // The queue is served while the threads still push; 100000 rounds bound the wait, so a lost
    // call fails the test instead of hanging it.
    RunLoopUntil(
        test.app,
        [&] { return testsupport::NotedBy(recorder).size() >= std::size_t{kThreads} * kPushes; },
        100000);
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Serves what is left after the join, so the exact count below also catches surplus calls.
    MuiTestProcess(test.app);
    ASSERT_EQ(testsupport::NotedBy(recorder).size(), std::size_t{kThreads} * kPushes);
    // next[t] is the index due from thread t: once thread 3's index 4 is seen, next[3] is 5.
    std::vector<IPTR> next(kThreads, 0);
    for (const testsupport::Noted& call : testsupport::NotedBy(recorder)) {
        ASSERT_LT(call.args[0], IPTR{kThreads});
        EXPECT_EQ(call.task, mainTask);
        EXPECT_EQ(call.args[1], next[call.args[0]]) << "thread " << call.args[0] << " out of order";
        next[call.args[0]] = call.args[1] + 1;
    }
}

TEST_F(Queues, APushArgumentIsCopiedAtThePush)
{
    IPTR argument = 5;
    DoMethod(test.app, MUIM_Application_PushMethod, recorder, 2, MUIM_Recorder_Call, argument);
    // Noted as 5 although the variable holds 6 when the queue is served: the push took the word
    // when it was made.
    argument = 6;
    MuiTestProcess(test.app);
    ASSERT_EQ(testsupport::NotedBy(recorder).size(), 1U);
    EXPECT_EQ(testsupport::NotedBy(recorder)[0].args[0], 5U);
    // A count of zero words, which gives no method ID, and a count of 65 are both refused with 0.
    EXPECT_EQ(DoMethod(test.app, MUIM_Application_PushMethod, recorder, 0), 0U) << "no method";
    EXPECT_EQ(DoMethod(test.app, MUIM_Application_PushMethod, recorder, 65), 0U) << "too long";
}

TEST_F(Queues, AFullQueueRefusesPushesUntilItIsServed)
{
    // Every push up to MUI_PUSHMETHOD_MAX_QUEUED is accepted; the one after that must answer
    // FALSE.
    for (ULONG i = 0; i < MUI_PUSHMETHOD_MAX_QUEUED; ++i) {
        ASSERT_EQ(
            DoMethod(test.app, MUIM_Application_PushMethod, recorder, 2, MUIM_Recorder_Call, i),
            TRUE)
            << "push " << i;
    }
    EXPECT_EQ(DoMethod(test.app, MUIM_Application_PushMethod, recorder, 2, MUIM_Recorder_Call, -1),
              FALSE);
    // Exactly the queued calls run, the last carrying MUI_PUSHMETHOD_MAX_QUEUED - 1, so the
    // refused -1 was not kept; once the queue is served, pushes are taken again.
    MuiTestProcess(test.app);
    ASSERT_EQ(testsupport::NotedBy(recorder).size(), MUI_PUSHMETHOD_MAX_QUEUED);
    EXPECT_EQ(testsupport::NotedBy(recorder).back().args[0], MUI_PUSHMETHOD_MAX_QUEUED - 1);
    EXPECT_EQ(DoMethod(test.app, MUIM_Application_PushMethod, recorder, 2, MUIM_Recorder_Call, 7),
              TRUE);
}

TEST_F(Queues, APushToADisposedObjectIsRefused)
{
    Object* gone = NewRecorder();
    MUI_DisposeObject(gone);
    EXPECT_EQ(DoMethod(test.app, MUIM_Application_PushMethod, gone, 1, MUIM_Recorder_Call), 0U);
}

bool ArgumentsAreZero(const testsupport::Noted& call)
{
    return call.args[0] == 0 && call.args[1] == 0 && call.args[2] == 0;
}

// A class that reads more words than its sender gave reads zeros, whichever way the
// message came (the input handler's way is checked with its timer below).
TEST_F(Queues, AShortMessageIsFollowedByZeros)
{
    Object* source = MUI_NewObject(MUIC_Notify, TAG_DONE);
    ASSERT_NE(source, nullptr);
    // Both ways send MUIM_Recorder_Call with no words after the method ID, while the recorder
    // notes three; each noted call must show zeros.
    DoMethod(source, MUIM_Notify, MUIA_UserData, MUIV_EveryTime, recorder, 1, MUIM_Recorder_Call);
    SetAttrs(source, MUIA_UserData, 5, TAG_DONE);
    DoMethod(test.app, MUIM_Application_PushMethod, recorder, 1, MUIM_Recorder_Call);
    MuiTestProcess(test.app);
    ASSERT_EQ(testsupport::NotedBy(recorder).size(), 2U);
    EXPECT_TRUE(ArgumentsAreZero(testsupport::NotedBy(recorder)[0])) << "notification";
    EXPECT_TRUE(ArgumentsAreZero(testsupport::NotedBy(recorder)[1])) << "pushed method";
    MUI_DisposeObject(source);
}

// Calls of MUIM_Recorder_Call that reached an object of the counted class.
int g_countedCalls = 0;

// Counts MUIM_Recorder_Call and answers TRUE without passing it on; everything else, OM_NEW and
// OM_DISPOSE among it, goes to the Notify superclass.
IPTR CountedDispatcher(Class* cl, Object* obj, Msg msg)
{
    if (msg->MethodID == MUIM_Recorder_Call) {
        ++g_countedCalls;
        return TRUE;
    }
    return DoSuperMethodA(cl, obj, msg);
}

// A counted object's call is queued ahead of a recorder call, and the object is gone before
// serving: disposed directly in one case, and in the other by an OM_DISPOSE queued ahead of its
// call. Its call must never run, while the recorder's call still runs once.
TEST_F(Queues, AnObjectDisposedWhileItsPushedMethodWaitsIsNotCalled)
{
    MUI_CustomClass* counted =
        MUI_CreateCustomClass(nullptr, MUIC_Notify, nullptr, 0, CountedDispatcher);
    ASSERT_NE(counted, nullptr);
    const struct {
        const char* name;
        bool disposedByAnEarlierPush;
    } cases[] = {{"disposed before NewInput", false}, {"disposed by an earlier push", true}};
    for (const auto& c : cases) {
        g_countedCalls = 0;
        testsupport::NotedBy(recorder).clear();
        Object* doomed = NewObject(counted->mcc_Class, nullptr, TAG_DONE);
        ASSERT_NE(doomed, nullptr) << c.name;
        if (c.disposedByAnEarlierPush) {
            DoMethod(test.app, MUIM_Application_PushMethod, doomed, 1, OM_DISPOSE);
        }
        DoMethod(test.app, MUIM_Application_PushMethod, doomed, 1, MUIM_Recorder_Call);
        DoMethod(test.app, MUIM_Application_PushMethod, recorder, 2, MUIM_Recorder_Call, 1);
        if (!c.disposedByAnEarlierPush) {
            MUI_DisposeObject(doomed);
        }
        MuiTestProcess(test.app);
        EXPECT_EQ(g_countedCalls, 0) << c.name;
        EXPECT_EQ(testsupport::NotedBy(recorder).size(), 1U)
            << c.name << ": the others' methods still run";
    }
    EXPECT_TRUE(MUI_DeleteCustomClass(counted));
}

TEST_F(Queues, ReturnIDEndsTheLoop)
{
    // NewInput returns the ID set before it and writes back the signals the main loop would wait
    // for, which must not be zero.
    DoMethod(test.app, MUIM_Application_ReturnID, 17);
    ULONG sigs = 0;
    EXPECT_EQ(DoMethod(test.app, MUIM_Application_NewInput, &sigs), 17U);
    EXPECT_NE(sigs, 0U) << "the signals to wait for";
    DoMethod(test.app, MUIM_Application_ReturnID, MUIV_Application_ReturnID_Quit);
    int rounds = 0;
    ULONG wait = 0;
    // The quit ID gets at most ten rounds; each round waits on the signals NewInput asked for plus
    // CTRL-C, and what Wait reports goes into the next NewInput.
    while (DoMethod(test.app, MUIM_Application_NewInput, &wait) !=
           static_cast<IPTR>(MUIV_Application_ReturnID_Quit)) {
        ASSERT_LT(++rounds, 10);
        if (wait != 0) {
            wait = Wait(wait | SIGBREAKF_CTRL_C);
        }
    }
}

// A timer request whose reply port's signal is watched by an input handler.
struct TimerRequest {
    // Members are set up in declaration order: the port, then the request built on it, then the
    // device opened with that request; open is false if either of the last two steps failed.
    MsgPort* port = CreateMsgPort();
    timerequest* io = reinterpret_cast<timerequest*>(CreateIORequest(port, sizeof(timerequest)));
    bool open = io != nullptr && OpenDevice(TIMERNAME, UNIT_MICROHZ, &io->tr_node, 0) == 0;

    // Asks for a relative wait of `micros` microseconds and no whole seconds; the reply at its end
    // sets the port's signal.
    void Send(ULONG micros)
    {
        io->tr_node.io_Command = TR_ADDREQUEST;
        io->tr_time.tv_secs = 0;
        io->tr_time.tv_micro = micros;
        SendIO(&io->tr_node);
    }
    ~TimerRequest()
    {
        if (open) {
            // A request still pending, shown by CheckIO returning null, is aborted; WaitIO then
            // takes its reply before the device closes.
            if (CheckIO(&io->tr_node) == nullptr) {
                AbortIO(&io->tr_node);
            }
            WaitIO(&io->tr_node);
            CloseDevice(&io->tr_node);
        }
        DeleteIORequest(&io->tr_node);
        DeleteMsgPort(port);
    }
};

TEST_F(Queues, AnInputHandlerRunsWhenItsTimerSignalArrives)
{
    TimerRequest timer;
    ASSERT_TRUE(timer.open);
    // The handler watches the timer port's signal bit and sends MUIM_Recorder_Call alone, so its
    // one noted call must come from the main task with zero words.
    MUI_InputHandlerNode node;
    node.ihn_Object = recorder;
    node.ihn_Signals = 1UL << timer.port->mp_SigBit;
    node.ihn_Method = MUIM_Recorder_Call;
    DoMethod(test.app, MUIM_Application_AddInputHandler, &node);
    timer.Send(20000);
    RunLoopUntil(test.app, [&] { return !testsupport::NotedBy(recorder).empty(); });
    ASSERT_EQ(testsupport::NotedBy(recorder).size(), 1U);
    EXPECT_EQ(testsupport::NotedBy(recorder)[0].task, FindTask(nullptr));
    EXPECT_TRUE(ArgumentsAreZero(testsupport::NotedBy(recorder)[0]));
    EXPECT_NE(GetMsg(timer.port), nullptr) << "the request was replied";

    // A signal that came before the handler was added still fires it at once.
    DoMethod(test.app, MUIM_Application_RemInputHandler, &node);
    // The reply is taken while the handler is out; the port's signal stays set, and the single
    // NewInput after the handler is added again must act on it.
    timer.Send(1000);
    ASSERT_TRUE(testsupport::WaitFor([&] { return CheckIO(&timer.io->tr_node) != nullptr; }));
    ASSERT_NE(GetMsg(timer.port), nullptr);
    DoMethod(test.app, MUIM_Application_AddInputHandler, &node);
    ULONG sigs = 0;
    DoMethod(test.app, MUIM_Application_NewInput, &sigs);
    EXPECT_EQ(testsupport::NotedBy(recorder).size(), 2U);
    EXPECT_NE(sigs & node.ihn_Signals, 0U) << "the handler's signal is waited for";
    DoMethod(test.app, MUIM_Application_RemInputHandler, &node);
}

} // namespace
