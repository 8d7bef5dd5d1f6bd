// timer.device: one thread replies every request when its time is up. Both units
// count in microseconds here; the platform's vertical-blank unit is only coarser.
// Requests and GetUpTime count by one clock, the machine's steady one, or the one a
// test installed (timer_private.h).
#include "timer_private.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>
#include <timer/timer.h>

namespace {

using Steady = std::chrono::steady_clock;
constexpr UQUAD kMicrosPerSecond = 1000000;

UQUAD MachineMicros()
{
    return static_cast<UQUAD>(
        std::chrono::duration_cast<std::chrono::microseconds>(Steady::now().time_since_epoch())
            .count());
}

class TimerDevice final : public DeviceDriver {
public:
    BYTE Open(IORequest* io, ULONG unit, ULONG flags) override
    {
        return unit == UNIT_MICROHZ || unit == UNIT_VBLANK ? 0 : IOERR_OPENFAIL;
    }
    void Close(IORequest* io) override {}
    void BeginIO(IORequest* io) override;
    void AbortIO(IORequest* io) override;

    UQUAD Now();
    void UseClock(TimerClock installed);
    void ClockMoved();

private:
    void AddRequest(timerequest* request);
    void Run();
    UQUAD NowLocked() const
    {
        return clock != nullptr ? clock() : static_cast<UQUAD>(MachineMicros() + offset);
    }

    // Guards everything below; never held while a request is replied.
    std::mutex lock;
    std::condition_variable changed;
    std::multimap<UQUAD, timerequest*> pending; // by the time they are due
    bool running = false;
    TimerClock clock = nullptr; // a test's, else the machine's plus `offset`
    // Where a test's clock left the time, against the machine's.
    std::int64_t offset = 0;
};

void Complete(IORequest* io, BYTE error)
{
    io->io_Error = error;
    ReplyIORequest(io);
}

void TimerDevice::BeginIO(IORequest* io)
{
    auto* request = reinterpret_cast<timerequest*>(io);
    switch (io->io_Command) {
    case TR_ADDREQUEST:
        AddRequest(request);
        return;
    case TR_GETSYSTIME: {
        timespec now = {};
        clock_gettime(CLOCK_REALTIME, &now);
        request->tr_time.tv_secs = static_cast<ULONG>(now.tv_sec);
        request->tr_time.tv_micro = static_cast<ULONG>(now.tv_nsec / 1000);
        Complete(io, 0);
        return;
    }
    default:
        Complete(io, IOERR_NOCMD);
        return;
    }
}

UQUAD TimerDevice::Now()
{
    std::lock_guard guard(lock);
    return NowLocked();
}

void TimerDevice::UseClock(TimerClock installed)
{
    std::lock_guard guard(lock);
    if (installed == nullptr && clock != nullptr) {
        offset = static_cast<std::int64_t>(clock() - MachineMicros());
    }
    clock = installed;
    changed.notify_all();
}

void TimerDevice::ClockMoved()
{
    std::lock_guard guard(lock);
    changed.notify_all();
}

void TimerDevice::AddRequest(timerequest* request)
{
    // The reply comes from the timer thread, so the caller must wait for it.
    request->tr_node.io_Flags &= ~IOF_QUICK;
    std::unique_lock guard(lock);
    const UQUAD due =
        NowLocked() + request->tr_time.tv_secs * kMicrosPerSecond + request->tr_time.tv_micro;
    if (!running) {
        try {
            std::thread([this] { Run(); }).detach();
            running = true;
        } catch (...) {
            guard.unlock();
            Complete(&request->tr_node, IOERR_OPENFAIL);
            return;
        }
    }
    pending.emplace(due, request);
    changed.notify_one();
}

void TimerDevice::AbortIO(IORequest* io)
{
    {
        std::lock_guard guard(lock);
        auto found = pending.begin();
        while (found != pending.end() && &found->second->tr_node != io) {
            ++found;
        }
        // Not pending any more: it is being replied already.
        if (found == pending.end()) {
            return;
        }
        pending.erase(found);
    }
    Complete(io, IOERR_ABORTED);
}

void TimerDevice::Run()
{
    std::unique_lock guard(lock);
    for (;;) {
        if (pending.empty()) {
            changed.wait(guard);
            continue;
        }
        auto first = pending.begin();
        // A copy: an abort may take the entry away while the thread sleeps.
        const UQUAD due = first->first;
        if (due > NowLocked()) {
            if (clock != nullptr) {
                changed.wait(guard); // until the test's clock moves
            } else {
                const auto machineDue =
                    std::chrono::microseconds(static_cast<std::int64_t>(due) - offset);
                changed.wait_until(
                    guard,
                    Steady::time_point(std::chrono::duration_cast<Steady::duration>(machineDue)));
            }
            continue;
        }
        timerequest* request = first->second;
        pending.erase(first);
        guard.unlock();
        Complete(&request->tr_node, 0);
        guard.lock();
    }
}

// Never destroyed: its thread runs until the process ends.
TimerDevice& TheTimer()
{
    static auto* device = new TimerDevice;
    return *device;
}

} // namespace

void GetUpTime(TimeVal* time)
{
    const UQUAD now = TheTimer().Now();
    time->tv_secs = static_cast<ULONG>(now / kMicrosPerSecond);
    time->tv_micro = static_cast<ULONG>(now % kMicrosPerSecond);
}

void TimerUseClock(TimerClock clock)
{
    TheTimer().UseClock(clock);
}

void TimerClockMoved()
{
    TheTimer().ClockMoved();
}

void TimerDeviceInit()
{
    static std::once_flag registered;
    std::call_once(registered, [] { AddDeviceDriver(TIMERNAME, &TheTimer()); });
}
