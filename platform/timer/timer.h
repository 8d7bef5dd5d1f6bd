// timer.device: requests that are replied when their time is up.
#pragma once

#include <exec/exec.h>

constexpr CONST_STRPTR TIMERNAME = "timer.device";
constexpr ULONG UNIT_MICROHZ = 0;
constexpr ULONG UNIT_VBLANK = 1;
constexpr UWORD TR_ADDREQUEST = CMD_NONSTD;
constexpr UWORD TR_GETSYSTIME = CMD_NONSTD + 1;

struct TimeVal {
    ULONG tv_secs = 0;
    ULONG tv_micro = 0;
};

struct timerequest {
    IORequest tr_node;
    TimeVal tr_time;
};

// Registers timer.device with exec (done once by the layer on first use).
void TimerDeviceInit();

// The timer's clock: the time since the machine started. It never goes back, and it
// is the clock that TR_ADDREQUEST counts by, so a request of 0.1 s is replied when
// this clock has moved on by 0.1 s. A test may drive it (timertest.h).
void GetUpTime(TimeVal* time);
