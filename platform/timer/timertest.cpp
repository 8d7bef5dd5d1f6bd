/*
 * Freezes the timer's clock at the current up-time, moves it only through TimerTestAdvance, and
 * gives the machine's clock back on release.
 */
#include "timertest.h"

#include "timer_private.h"

#include <atomic>
#include <timer/timer.h>

namespace {

std::atomic<UQUAD> g_held{0};

UQUAD Held()
{
    return g_held.load();
}

} // namespace

void TimerTestHoldClock()
{
    TimeVal now;
    GetUpTime(&now);
    g_held = UQUAD{now.tv_secs} * 1000000 + now.tv_micro;
    TimerUseClock(Held);
}

void TimerTestAdvance(ULONG micros)
{
    g_held += micros;
    TimerClockMoved();
}

void TimerTestReleaseClock()
{
    TimerUseClock(nullptr);
}
