// The platform's start-up code of the program: what runs before main's body.
#pragma once

// Hands the command line to ReadArgs, makes the program's drawer PROGDIR:, and lets
// SIGINT and SIGTERM arrive as CTRL-C. FALSE, after one line on stderr saying why,
// when the program cannot run here (no display to show its windows on).
bool StartUpProgram(int argc, const char* const* argv);
