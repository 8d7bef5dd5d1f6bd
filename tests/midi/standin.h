// Stand-ins for the MIDI inputs' targets: objects that note every drum trigger and
// piano key they receive, with the task that ran it.
#pragma once

#include <exec/exec.h>
#include <intuition/classes.h>
#include <vector>

struct TargetCall {
    IPTR method = 0;
    LONG value = 0;
    Task* task = nullptr;
};

struct LoggedCall {
    Object* target = nullptr;
    TargetCall call;
};

Object* NewStandIn();
const std::vector<TargetCall>& CallsOf(Object* standIn);
// Every call that reached any stand-in, in the order they ran.
std::vector<LoggedCall>& StandInLog();
