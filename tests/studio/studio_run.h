// Runs the whole program Harmorel in the test process: the program's main body in the
// calling thread (the main task), and a script in a helper thread that acts on it the
// way a user would, through the MUI test interface.
#pragma once

#include <chrono>
#include <functional>
#include <muimaster/mui.h>
#include <string>
#include <vector>

namespace studiotest {

// What a script may do. Every step runs in the main task, inside the program's input
// loop, as a pushed method between two rounds of input.
class Script {
public:
    // Runs `step` in the main task; FALSE when the program no longer runs.
    bool InMain(const std::function<void(Object* app)>& step);
    // Repeats `check` in the main task until it holds; FALSE after half a minute.
    bool WaitFor(const std::function<bool(Object* app)>& check);
    // The same with a limit of its own, for what a loaded machine may make slow.
    bool WaitFor(const std::function<bool(Object* app)>& check, std::chrono::milliseconds limit);
    // Whether the program still runs once the input that is pending now was served.
    bool StillRunning();
    // CTRL-C to the program's task, as a shell's break does.
    void SendBreak();
};

struct RunResult {
    int exitCode = -1;
    bool appMade = false;
    bool scriptPlayed = false; // the main window opened and the script ran
    // FALSE when the program had to be ended by the run's own break after the script.
    bool endedByItself = false;
    // In order: "open HRL8", "closed HRL8", ... for the windows, and the names given
    // to RecordOnSet.
    std::vector<std::string> events;
};

// Runs the program's main body with `arguments` after the program's name. The script
// starts once the main window is open; when it is done and the program has not ended
// within half a minute, a break ends it. `onAppMade` runs in the main task as soon as
// the application object exists, before the program installs anything on it.
RunResult RunProgram(const std::vector<std::string>& arguments,
                     const std::function<void(Script&)>& script,
                     const std::function<void(Object* app)>& onAppMade = {});

// A run that must reach its main window, play its script and end by itself with exit
// code 0; the test fails otherwise.
RunResult RunStudio(const std::function<void(Script&)>& script,
                    const std::function<void(Object* app)>& onAppMade = {},
                    const std::vector<std::string>& arguments = {});

// For onAppMade: records `event` each time `attr` of `obj` is set.
void RecordOnSet(Object* obj, Tag attr, const char* event);

} // namespace studiotest
