// The program Harmorel: its main body and the function that builds the studio,
// runs its input loop and takes it down again. The program and its tests link both.
#pragma once

#include <exec/types.h>

struct Object;

// The body of main, after the platform's start-up: opens the libraries, parses the
// command line, runs the studio and closes everything again. Always 0.
int HarmorelMain();

// 1 after a normal end, 0 when the application object could not be made.
LONG BuildGuiAndRun();

// For tests and benchmarks: `hook` is called in the main task with the application
// object as soon as BuildGuiAndRun has made it, before any notification, wiring or
// window opening. NULL calls nothing.
using AppMadeHook = void (*)(Object* app, void* context);
void SetAppMadeHook(AppMadeHook hook, void* context);
