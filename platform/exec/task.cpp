// Tasks and signals: every thread is a task with 32 signal bits, kept under the
// task's own lock. Lock order: a port's lock may be held while a task's lock is
// taken, never the other way round.
#include "exec_private.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// The bits below 16 belong to the system (CTRL-C..F among them); AllocSignal(-1)
// hands out the rest.
constexpr ULONG kSystemSignals = 0x0000FFFFUL;
constexpr int kFirstUserSignal = 16;
constexpr int kSignalCount = 32;

struct TaskPrivate {
    std::mutex lock;
    std::condition_variable arrived;
    // Written by any task under `lock`; read by the owner.
    ULONG received = 0;
    // Written by the owner (and by a port's deletion) under `lock`.
    ULONG allocated = kSystemSignals;
    // What the owner's Wait is sleeping for (nested waits add theirs), under `lock`:
    // other signals need not wake it.
    ULONG awaited = 0;
    TaskWaiter* waiter = nullptr;
    std::string name;
    // A CreateTaskThread task is released by JoinTaskThread, any other by its thread's end.
    std::thread thread;
    bool ownedByCreator = false;
};

namespace {

struct TaskRegistry {
    std::mutex lock;
    std::vector<Task*> tasks;
};

// Never destroyed: threads still running at exit (the timer's) may look tasks up.
TaskRegistry& Registry()
{
    static auto* registry = new TaskRegistry;
    return *registry;
}

Task* NewTask(std::string name)
{
    auto* task = new Task;
    task->tc_Private = new TaskPrivate;
    task->tc_Private->name = std::move(name);
    task->tc_Node.ln_Name = task->tc_Private->name.data();
    TaskRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    registry.tasks.push_back(task);
    return task;
}

void ReleaseTask(Task* task)
{
    {
        TaskRegistry& registry = Registry();
        std::lock_guard guard(registry.lock);
        std::erase(registry.tasks, task);
    }
    delete task->tc_Private;
    delete task;
}

// The record of a thread that became a task by asking for itself goes with the
// thread. The main thread's stays: other threads may still signal it during exit.
struct ThreadTask {
    Task* task = nullptr;
    ~ThreadTask()
    {
        if (task != nullptr && !task->tc_Private->ownedByCreator && gettid() != getpid()) {
            ReleaseTask(task);
        }
    }
};

thread_local ThreadTask currentTask;

std::string ThreadName()
{
    char name[64] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof(name)) != 0) {
        return "task";
    }
    return name;
}

Task* CurrentTask()
{
    if (currentTask.task == nullptr) {
        currentTask.task = NewTask(ThreadName());
    }
    return currentTask.task;
}

} // namespace

Task* FindTask(CONST_STRPTR name)
{
    if (name == nullptr) {
        return CurrentTask();
    }
    TaskRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    for (Task* task : registry.tasks) {
        if (task->tc_Private->name == name) {
            return task;
        }
    }
    return nullptr;
}

BYTE AllocSignal(BYTE signalNum)
{
    TaskPrivate* self = CurrentTask()->tc_Private;
    std::lock_guard guard(self->lock);
    int bit = -1;
    if (signalNum == -1) {
        for (int candidate = kSignalCount - 1; candidate >= kFirstUserSignal; --candidate) {
            if ((self->allocated & (1UL << candidate)) == 0) {
                bit = candidate;
                break;
            }
        }
    } else if (signalNum >= 0 && signalNum < kSignalCount &&
               (self->allocated & (1UL << signalNum)) == 0) {
        bit = signalNum;
    }
    if (bit < 0) {
        return -1;
    }
    // A fresh bit starts clear, whatever an earlier owner left in it.
    self->allocated |= 1UL << bit;
    self->received &= ~(1UL << bit);
    return static_cast<BYTE>(bit);
}

void exec_private::FreeTaskSignal(Task* task, BYTE signalNum)
{
    if (task == nullptr || signalNum < kFirstUserSignal || signalNum >= kSignalCount) {
        return;
    }
    TaskPrivate* p = task->tc_Private;
    std::lock_guard guard(p->lock);
    p->allocated &= ~(1UL << signalNum);
}

void FreeSignal(BYTE signalNum)
{
    exec_private::FreeTaskSignal(CurrentTask(), signalNum);
}

void Signal(Task* task, ULONG signalSet)
{
    if (task == nullptr || signalSet == 0) {
        return;
    }
    TaskPrivate* p = task->tc_Private;
    std::lock_guard guard(p->lock);
    p->received |= signalSet;
    if ((p->awaited & signalSet) == 0) {
        return;
    }
    p->arrived.notify_one();
    if (p->waiter != nullptr) {
        p->waiter->Wake();
    }
}

ULONG Wait(ULONG signalSet)
{
    // Waiting for nothing would never end.
    if (signalSet == 0) {
        return 0;
    }
    TaskPrivate* self = CurrentTask()->tc_Private;
    std::unique_lock guard(self->lock);
    auto ready = [&] { return (self->received & signalSet) != 0; };
    if (!ready()) {
        ULONG outerWait = self->awaited;
        self->awaited = outerWait | signalSet;
        if (TaskWaiter* waiter = self->waiter) {
            guard.unlock();
            waiter->Block([&] {
                std::lock_guard check(self->lock);
                return ready();
            });
            guard.lock();
        }
        self->arrived.wait(guard, ready);
        self->awaited = outerWait;
    }
    ULONG got = self->received & signalSet;
    self->received &= ~got;
    return got;
}

ULONG SetSignal(ULONG newSignals, ULONG signalSet)
{
    TaskPrivate* self = CurrentTask()->tc_Private;
    std::lock_guard guard(self->lock);
    ULONG old = self->received;
    self->received = (old & ~signalSet) | (newSignals & signalSet);
    return old;
}

void SetTaskWaiter(Task* task, TaskWaiter* waiter)
{
    if (task == nullptr) {
        return;
    }
    TaskPrivate* p = task->tc_Private;
    std::lock_guard guard(p->lock);
    p->waiter = waiter;
}

Task* CreateTaskThread(CONST_STRPTR name, void (*entry)(void* arg), void* arg)
{
    if (entry == nullptr) {
        return nullptr;
    }
    Task* task = NewTask(name != nullptr ? name : "task");
    task->tc_Private->ownedByCreator = true;
    try {
        task->tc_Private->thread = std::thread([task, entry, arg] {
            currentTask.task = task;
            // The system's name shows in debuggers and ps; it is cut to fit there.
            char shortName[16] = {};
            std::strncpy(shortName, task->tc_Private->name.c_str(), sizeof(shortName) - 1);
            pthread_setname_np(pthread_self(), shortName);
            entry(arg);
        });
    } catch (...) {
        ReleaseTask(task);
        return nullptr;
    }
    return task;
}

void JoinTaskThread(Task* task)
{
    if (task == nullptr || !task->tc_Private->ownedByCreator) {
        return;
    }
    std::thread& thread = task->tc_Private->thread;
    if (thread.joinable()) {
        if (thread.get_id() == std::this_thread::get_id()) {
            return; // a task cannot wait for its own end
        }
        thread.join();
    }
    ReleaseTask(task);
}
