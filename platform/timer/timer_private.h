// The timer's clock as its test interface (timertest.h) replaces it.
#pragma once

#include <exec/types.h>

// A clock in microseconds. Installed, it is the clock of GetUpTime and of every
// request; NULL gives the machine's clock back, which then goes on from where the
// installed one stood, so the time never goes back.
using TimerClock = UQUAD (*)();
void TimerUseClock(TimerClock clock);
// The installed clock has moved: the requests that are due by it are replied.
void TimerClockMoved();
