// The timer's test interface: a clock the test drives instead of the machine's, so
// that what runs by timer.device (a take's 100 ms clock) can be run in no time and
// placed exactly. Linked into tests only.
#pragma once

#include <exec/types.h>

// From now on the timer's clock stands still but for TimerTestAdvance.
void TimerTestHoldClock();
// Moves the held clock on; the requests due by then are replied.
void TimerTestAdvance(ULONG micros);
// The machine's clock again, going on from where the held one stood.
void TimerTestReleaseClock();
