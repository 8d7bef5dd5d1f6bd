// What the MUI tests share: a recorder object that notes every call of its method,
// and an application with one open window around a root object.
#pragma once

#include "fixedsize.h"

#include <gtest/gtest.h>
#include <muimaster/mui.h>
#include <muimaster/muitest.h>
#include <support/stand_in.h>
#include <utility/utility.h>
#include <vector>

// Sent to a recorder with up to three arguments, which it notes with the task it ran in.
constexpr IPTR MUIM_Recorder_Call = 0x7F000001;

// A stand-in (support/stand_in.h) that notes MUIM_Recorder_Call's three words and
// answers TRUE; testsupport::NotedBy(recorder) reads them.
inline Object* NewRecorder()
{
    return testsupport::NewStandIn({{{MUIM_Recorder_Call, 3}}, false, false, TRUE});
}

// An application "Muitest" with one window around `root`, opened; NULL when the
// application cannot be made.
struct TestApp {
    Object* app = nullptr;
    Object* window = nullptr;
};
TestApp OpenTestApp(Object* root, IPTR extraWindowTag = TAG_IGNORE, IPTR extraWindowValue = 0);
// Runs NewInput as the main loop does until `done` or `rounds` waits have passed.
template <typename Done> void RunLoopUntil(Object* app, Done done, int rounds = 1000)
{
    ULONG sigs = 0;
    for (int i = 0; i < rounds && !done(); ++i) {
        DoMethod(app, MUIM_Application_NewInput, &sigs);
        if (!done() && sigs != 0) {
            sigs = Wait(sigs | SIGBREAKF_CTRL_C);
        }
    }
}
