// Process.mui: one body per launch in a task of its own; disposal ends a body that
// waits for CTRL-C.
#include "recorder.h"

#include <atomic>
#include <chrono>
#include <support/wait_for.h>
#include <thread>

namespace {

// Holds pointers to counters owned by the test's thread and read through atomics, plus the task
// the body ran on, written by the body.
struct BodyData {
    std::atomic<int>* running;
    std::atomic<int>* started;
    std::atomic<int>* ctrlD;
    std::atomic<bool>* returned;
    Task* task;
    std::atomic<int>* ctrlC = nullptr; // the breaks the body saw, when counted
};

// Every method except MUIM_Process_Process goes to Area, so the object otherwise acts as a plain
// area. That one method is the body and runs in the process's task.
IPTR BodyDispatcher(Class* cl, Object* obj, Msg msg)
{
    if (msg->MethodID != MUIM_Process_Process) {
        return DoSuperMethodA(cl, obj, msg);
    }
    auto* data = InstData<BodyData>(cl, obj);
    auto* process = reinterpret_cast<MUIP_Process_Process*>(msg);
    // Records the body's task so the test can check that it differs from the caller's.
    data->task = FindTask(nullptr);
    ++*data->started;
    ++*data->running;
    // Only the kill flag ends the loop. Wait returns the signals that arrived, and a CTRL-C or
    // CTRL-D is counted and then waited on again.
    while (!ProcessKillRequested(process->kill)) {
        const ULONG got = Wait(SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D);
        if ((got & SIGBREAKF_CTRL_C) && data->ctrlC != nullptr) {
            ++*data->ctrlC;
        }
        if (got & SIGBREAKF_CTRL_D) {
            ++*data->ctrlD;
        }
    }
    // Some work after the kill: disposal must wait for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Drops back to 0 only after the delay, so a test that sees 0 right after disposal knows that
    // disposal waited for the body.
    --*data->running;
    *data->returned = true;
    return 0;
}

using testsupport::WaitFor;

TEST(Process, ABodyWaitingOnCtrlCIsEndedByDisposal)
{
    MUI_CustomClass* bodyClass =
        MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, sizeof(BodyData), BodyDispatcher);
    ASSERT_NE(bodyClass, nullptr);
    std::atomic<int> running{0};
    std::atomic<int> started{0};
    std::atomic<int> ctrlD{0};
    std::atomic<bool> returned{false};
    Object* owner = NewObject(bodyClass->mcc_Class, nullptr, TAG_DONE);
    ASSERT_NE(owner, nullptr);
    *InstData<BodyData>(bodyClass->mcc_Class, owner) = {&running, &started, &ctrlD, &returned,
                                                        nullptr};
    Object* process =
        MUI_NewObject(MUIC_Process, MUIA_Process_SourceClass, bodyClass->mcc_Class,
                      MUIA_Process_SourceObject, owner, MUIA_Process_Name, "Testplayer",
                      MUIA_Process_AutoLaunch, FALSE, MUIA_Process_StackSize, 1000, TAG_DONE);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(started, 0) << "no launch without AutoLaunch";
    DoMethod(process, MUIM_Process_Signal, SIGBREAKF_CTRL_D); // nothing runs: nothing happens

    // Launch succeeds because AutoLaunch FALSE left the process without a body.
    EXPECT_TRUE(DoMethod(process, MUIM_Process_Launch));
    ASSERT_TRUE(WaitFor([&] { return running == 1; }));
    // A second launch while the body runs is refused.
    EXPECT_FALSE(DoMethod(process, MUIM_Process_Launch)) << "one body at a time";
    EXPECT_NE(InstData<BodyData>(bodyClass->mcc_Class, owner)->task, FindTask(nullptr));

    DoMethod(process, MUIM_Process_Signal, SIGBREAKF_CTRL_D);
    EXPECT_TRUE(WaitFor([&] { return ctrlD == 1; }));

    // Disposal is expected to end the body and to return only after it has returned, delay
    // included.
    MUI_DisposeObject(process);
    EXPECT_TRUE(returned) << "disposal returns after the body";
    EXPECT_EQ(running, 0);
    EXPECT_EQ(started, 1);
    // The owner goes after the process, which names it as its source object.
    MUI_DisposeObject(owner);
    EXPECT_TRUE(MUI_DeleteCustomClass(bodyClass));
}

TEST(Process, ALaunchAfterTheBodyReturnedRunsItAgain)
{
    MUI_CustomClass* bodyClass =
        MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, sizeof(BodyData), BodyDispatcher);
    std::atomic<int> running{0};
    std::atomic<int> started{0};
    std::atomic<int> ctrlD{0};
    std::atomic<int> ctrlC{0};
    std::atomic<bool> returned{false};
    Object* owner = NewObject(bodyClass->mcc_Class, nullptr, TAG_DONE);
    *InstData<BodyData>(bodyClass->mcc_Class, owner) = {&running,  &started, &ctrlD,
                                                        &returned, nullptr,  &ctrlC};
    Object* process =
        MUI_NewObject(MUIC_Process, MUIA_Process_SourceClass, bodyClass->mcc_Class,
                      MUIA_Process_SourceObject, owner, MUIA_Process_AutoLaunch, FALSE, TAG_DONE);
    // Two runs show that a body which has returned can be launched again; returned is reset before
    // each.
    for (int run = 1; run <= 2; ++run) {
        returned = false;
        ASSERT_TRUE(DoMethod(process, MUIM_Process_Launch)) << "run " << run;
        ASSERT_TRUE(WaitFor([&] { return started == run && running == 1; })) << "run " << run;
        DoMethod(process, MUIM_Process_Signal, SIGBREAKF_CTRL_C);
        // CTRL-C alone does not end this body: it waits for the kill flag. Once the body
        // has seen the break, it is still in its loop to see a CTRL-D.
        ASSERT_TRUE(WaitFor([&] { return ctrlC == run; })) << "run " << run;
        DoMethod(process, MUIM_Process_Signal, SIGBREAKF_CTRL_D);
        // Waits for either value so that an early return shows up in the next assert instead of as
        // a timeout.
        ASSERT_TRUE(WaitFor([&] { return ctrlD == run || returned; })) << "run " << run;
        ASSERT_FALSE(returned) << "run " << run << ": CTRL-C alone ended the body";
        EXPECT_EQ(running, 1) << "run " << run;
        // Kill is expected to return only after the body has, since running must already be 0.
        DoMethod(process, MUIM_Process_Kill, 0);
        EXPECT_EQ(running, 0) << "run " << run;
    }
    MUI_DisposeObject(process);
    MUI_DisposeObject(owner);
    MUI_DeleteCustomClass(bodyClass);
}

// A body that never waits, as a mixing or decoding loop does, sees the kill flag
// through ProcessKillRequested and ends.
IPTR PollingBodyDispatcher(Class* cl, Object* obj, Msg msg)
{
    // This body never calls Wait. It only polls ProcessKillRequested, and it uses the running
    // counter to count polls.
    if (msg->MethodID != MUIM_Process_Process) {
        return DoSuperMethodA(cl, obj, msg);
    }
    auto* data = InstData<BodyData>(cl, obj);
    auto* process = reinterpret_cast<MUIP_Process_Process*>(msg);
    ++*data->started;
    while (!ProcessKillRequested(process->kill)) {
        ++*data->running; // the work between two looks at the flag
    }
    *data->returned = true;
    return 0;
}

TEST(Process, ABodyThatOnlyPollsTheKillFlagEnds)
{
    MUI_CustomClass* bodyClass =
        MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, sizeof(BodyData), PollingBodyDispatcher);
    std::atomic<int> polls{0};
    std::atomic<int> started{0};
    std::atomic<int> ctrlD{0};
    std::atomic<bool> returned{false};
    Object* owner = NewObject(bodyClass->mcc_Class, nullptr, TAG_DONE);
    *InstData<BodyData>(bodyClass->mcc_Class, owner) = {&polls, &started, &ctrlD, &returned,
                                                        nullptr};
    // No AutoLaunch FALSE is passed, so the body starts when the process is created, and the test
    // waits for polls instead of launching.
    Object* process = MUI_NewObject(MUIC_Process, MUIA_Process_SourceClass, bodyClass->mcc_Class,
                                    MUIA_Process_SourceObject, owner, TAG_DONE);
    // More than 1000 polls show that the loop is running and not just started.
    ASSERT_TRUE(WaitFor([&] { return polls > 1000; })) << "the body did not start polling";
    for (int run = 1; run <= 2; ++run) {
        // Kill is expected to end the poller before it returns. The relaunch then raises started
        // to 2 and then 3.
        DoMethod(process, MUIM_Process_Kill, 0);
        EXPECT_TRUE(returned) << "run " << run;
        returned = false;
        ASSERT_TRUE(DoMethod(process, MUIM_Process_Launch)) << "run " << run;
        ASSERT_TRUE(WaitFor([&] { return started == run + 1; })) << "run " << run;
    }
    // Disposing ends the body started by the last relaunch, and returned is expected to be true
    // again.
    MUI_DisposeObject(process);
    EXPECT_TRUE(returned) << "disposal ends the polling body";
    MUI_DisposeObject(owner);
    MUI_DeleteCustomClass(bodyClass);
}

} // namespace
