/*
 * Runs HarmorelMain in the calling thread while a helper thread plays the script, both sharing one
 * RunState that g_run points at for the run. The helper waits for the main window. It then pushes
 * each Script step into the program's input loop with MUIM_Application_PushMethod, where RunJob
 * runs it, and waits on the condition variable for the step to finish. Window notifications set up
 * by AppMade record openings and closings. The end of HarmorelMain marks the run finished, which
 * releases every wait, and a program still running kEndTimeout after the script gets a CTRL-C.
 */
#include "studio_run.h"

#include "studio_objects.h"

#include <chrono>
#include <condition_variable>
#include <dos/dos.h>
#include <exec/exec.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <studio/harmorel.h>
#include <thread>

namespace studiotest {

namespace {

using namespace std::chrono_literals;

constexpr auto kStartTimeout = 120s;
constexpr auto kStepTimeout = 20s;
// Only a fault takes that long, however loaded the machine.
constexpr auto kWaitForTimeout = 30s;
constexpr auto kEndTimeout = 30s;

struct Job {
    std::function<void(Object*)> step;
    bool done = false;
};

// One run at a time. The main task writes the flags and events from its hooks; the
// helper thread reads them and pushes jobs, all under `lock`.
struct RunState {
    std::mutex lock;
    std::condition_variable changed;
    Object* app = nullptr;
    Task* mainTask = nullptr;
    bool mainWindowOpen = false;
    bool stopping = false; // the main window closed: the application is going away
    bool finished = false;
    bool fallbackBreak = false;
    bool scriptPlayed = false;
    std::vector<std::string> events;
    std::map<IPTR, std::shared_ptr<Job>> jobs;
    IPTR nextJob = 1;
    std::function<void(Object*)> onAppMade;
};

// Points at RunProgram's local state during one run and is NULL between runs.
RunState* g_run = nullptr;

bool Gone(const RunState& run)
{
    return run.app == nullptr || run.stopping || run.finished;
}

IPTR RunJob(Hook*, APTR object, APTR message)
{
    const IPTR id = *static_cast<IPTR*>(message);
    std::shared_ptr<Job> job;
    {
        std::lock_guard guard(g_run->lock);
        auto found = g_run->jobs.find(id);
        // A job that InMain gave up on is already erased, so a late call does nothing; the
        // shared_ptr keeps a found job alive while its step runs.
        if (found == g_run->jobs.end()) {
            return 0;
        }
        job = found->second;
    }
    // The step runs without the lock: it may make MUI call RecordWindow or RecordEvent, which take
    // the same non-recursive mutex.
    job->step(static_cast<Object*>(object));
    std::lock_guard guard(g_run->lock);
    job->done = true;
    g_run->changed.notify_all();
    return 0;
}

Hook g_jobHook = {{}, RunJob, nullptr, nullptr};

IPTR RecordWindow(Hook*, APTR object, APTR message)
{
    auto* window = static_cast<Object*>(object);
    const bool open = *static_cast<IPTR*>(message) != 0;
    const std::string id = WindowIdText(window);
    std::lock_guard guard(g_run->lock);
    g_run->events.push_back((open ? "open " : "closed ") + id);
    if (id == "HRL1") {
        g_run->mainWindowOpen = open;
        // Once the main window has closed, stopping stays true, so InMain refuses later steps.
        g_run->stopping = g_run->stopping || !open;
    }
    g_run->changed.notify_all();
    return 0;
}

Hook g_windowHook = {{}, RecordWindow, nullptr, nullptr};

IPTR RecordEvent(Hook*, APTR, APTR message)
{
    const auto* event = reinterpret_cast<const char*>(*static_cast<IPTR*>(message));
    std::lock_guard guard(g_run->lock);
    g_run->events.emplace_back(event);
    return 0;
}

Hook g_eventHook = {{}, RecordEvent, nullptr, nullptr};

void AppMade(Object* app, void* context)
{
    auto* run = static_cast<RunState*>(context);
    // Only windows already in the list get the notification; app is set after them, so no step can
    // run before window changes are recorded.
    for (Object* window : Windows(app)) {
        DoMethod(window, MUIM_Notify, MUIA_Window_Open, MUIV_EveryTime, MUIV_Notify_Self, 3,
                 MUIM_CallHook, &g_windowHook, MUIV_TriggerValue);
    }
    {
        std::lock_guard guard(run->lock);
        run->app = app;
    }
    if (run->onAppMade) {
        run->onAppMade(app);
    }
}

void PlayScript(RunState& run, const std::function<void(Script&)>& script)
{
    {
        std::unique_lock guard(run.lock);
        run.changed.wait_for(guard, kStartTimeout,
                             [&] { return run.mainWindowOpen || run.finished; });
        // A program that ends, or stalls for 120 s, before its main window opens plays no script
        // and leaves scriptPlayed false.
        if (!run.mainWindowOpen) {
            return;
        }
        run.scriptPlayed = true;
    }
    Script actions;
    script(actions);
    std::unique_lock guard(run.lock);
    // The program gets 30 s after the script to end by itself; otherwise fallbackBreak marks the
    // run and CTRL-C is sent.
    if (!run.changed.wait_for(guard, kEndTimeout, [&] { return run.finished; })) {
        run.fallbackBreak = true;
        Signal(run.mainTask, SIGBREAKF_CTRL_C);
    }
}

} // namespace

bool Script::InMain(const std::function<void(Object* app)>& step)
{
    auto job = std::make_shared<Job>();
    job->step = step;
    std::unique_lock guard(g_run->lock);
    if (Gone(*g_run)) {
        return false;
    }
    const IPTR id = g_run->nextJob++;
    g_run->jobs[id] = job;
    // The job id travels as the hook's message, and the call runs in the main task between rounds
    // of input.
    DoMethod(g_run->app, MUIM_Application_PushMethod, g_run->app, 3, MUIM_CallHook, &g_jobHook, id);
    // Gone wakes the wait as soon as the program stops, instead of after 20 s; the job is erased
    // either way, and a timeout returns false.
    g_run->changed.wait_for(guard, kStepTimeout, [&] { return job->done || Gone(*g_run); });
    g_run->jobs.erase(id);
    return job->done;
}

bool Script::WaitFor(const std::function<bool(Object* app)>& check)
{
    return WaitFor(check, kWaitForTimeout);
}

bool Script::WaitFor(const std::function<bool(Object* app)>& check, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        bool holds = false;
        // Each check is its own step, so the program serves input between checks, 10 ms apart; a
        // step that cannot run ends the wait with false.
        if (!InMain([&](Object* app) { holds = check(app); })) {
            return false;
        }
        if (holds) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool Script::StillRunning()
{
    // Input pending now is served before a step pushed after it has run; a second step
    // then shows whether that input ended the program.
    return InMain([](Object*) {}) && InMain([](Object*) {});
}

void Script::SendBreak()
{
    Signal(g_run->mainTask, SIGBREAKF_CTRL_C);
}

RunResult RunProgram(const std::vector<std::string>& arguments,
                     const std::function<void(Script&)>& script,
                     const std::function<void(Object* app)>& onAppMade)
{
    RunState run;
    run.mainTask = FindTask(nullptr);
    run.onAppMade = onAppMade;
    g_run = &run;
    std::vector<const char*> argv = {"Harmorel"};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    SetProgramArguments(static_cast<int>(argv.size()), argv.data());
    SetAppMadeHook(AppMade, &run);
    // Clears a CTRL-C still pending for this task, so an earlier break cannot end this run; the
    // same is done after the run.
    SetSignal(0, SIGBREAKF_CTRL_C);

    std::thread helper([&] { PlayScript(run, script); });
    const int exitCode = HarmorelMain();
    {
        std::lock_guard guard(run.lock);
        run.finished = true;
        run.changed.notify_all();
    }
    // Joined before g_run is cleared, since the helper's steps reach the run through g_run.
    helper.join();

    SetSignal(0, SIGBREAKF_CTRL_C);
    SetAppMadeHook(nullptr, nullptr);
    g_run = nullptr;
    RunResult result;
    result.exitCode = exitCode;
    result.appMade = run.app != nullptr;
    result.scriptPlayed = run.scriptPlayed;
    result.endedByItself = !run.fallbackBreak;
    result.events = run.events;
    return result;
}

RunResult RunStudio(const std::function<void(Script&)>& script,
                    const std::function<void(Object* app)>& onAppMade,
                    const std::vector<std::string>& arguments)
{
    const RunResult result = RunProgram(arguments, script, onAppMade);
    EXPECT_TRUE(result.appMade) << "the application was not made";
    EXPECT_TRUE(result.scriptPlayed) << "the main window did not open";
    EXPECT_TRUE(result.endedByItself) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);
    return result;
}

void RecordOnSet(Object* obj, Tag attr, const char* event)
{
    DoMethod(obj, MUIM_Notify, attr, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_CallHook,
             &g_eventHook, event);
}

} // namespace studiotest
