// timer.device: one thread replies every request when its time is up. Both units
// count in microseconds here; the platform's vertical-blank unit is only coarser.
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>
#include <timer/timer.h>

namespace {

using Clock = std::chrono::steady_clock;

class TimerDevice final : public DeviceDriver {
public:
    BYTE Open(IORequest* io, ULONG unit, ULONG flags) override
    {
        return unit == UNIT_MICROHZ || unit == UNIT_VBLANK ? 0 : IOERR_OPENFAIL;
    }
    void Close(IORequest* io) override {}
    void BeginIO(IORequest* io) override;
    void AbortIO(IORequest* io) override;

private:
    void AddRequest(timerequest* request);
    void Run();

    // Guards `pending` and `running`; never held while a request is replied.
    std::mutex lock;
    std::condition_variable changed;
    std::multimap<Clock::time_point, timerequest*> pending;
    bool running = false;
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

void TimerDevice::AddRequest(timerequest* request)
{
    Clock::time_point due = Clock::now() + std::chrono::seconds(request->tr_time.tv_secs) +
                            std::chrono::microseconds(request->tr_time.tv_micro);
    // The reply comes from the timer thread, so the caller must wait for it.
    request->tr_node.io_Flags &= ~IOF_QUICK;
    std::unique_lock guard(lock);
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
        Clock::time_point due = first->first;
        if (due > Clock::now()) {
            changed.wait_until(guard, due);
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

void TimerDeviceInit()
{
    static std::once_flag registered;
    std::call_once(registered, [] { AddDeviceDriver(TIMERNAME, &TheTimer()); });
}
