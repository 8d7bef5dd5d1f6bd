// Process.mui: one task per launch runs the source object's MUIM_Process_Process;
// disposal ends a running body (kill flag and CTRL-C) before it returns.
#include "mui_private.h"

#include <atomic>
#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

// One record per Process object, built by placement new in ProcessNew and destroyed by hand on
// OM_DISPOSE. When sourceClass is set, the body is called through CoerceMethodA on that class;
// otherwise the method goes straight to sourceObject.
struct ProcessData {
    Class* sourceClass = nullptr;
    Object* sourceObject = nullptr;
    std::string name;
    Object* self = nullptr;
    // Written by the main task, read by the body through MUIP_Process_Process::kill;
    // both sides go through std::atomic_ref (ProcessKillRequested on the body's side).
    ULONG kill = 0;
    // The body's task: set and joined by the main task; `running` is cleared by the
    // body when it returns.
    Task* task = nullptr;
    // Tells whether a body runs, which `task` alone cannot: `task` stays set after the body
    // returns, until the next Launch or Kill joins it.
    std::atomic<bool> running{false};
};

ProcessData* Data(Object* obj)
{
    return InstData<ProcessData>(Builtin().process, obj);
}

// Runs in the new task. The message points at data->kill itself, not at a copy, so the body sees a
// flag that Kill sets later.
void RunBody(void* arg)
{
    auto* data = static_cast<ProcessData*>(arg);
    MUIP_Process_Process msg{MUIM_Process_Process, &data->kill, data->self};
    if (data->sourceClass != nullptr) {
        CoerceMethodA(data->sourceClass, data->sourceObject, reinterpret_cast<Msg>(&msg));
    } else {
        DoMethodA(data->sourceObject, reinterpret_cast<Msg>(&msg));
    }
    data->running.store(false);
}

void Join(ProcessData* data)
{
    if (data->task != nullptr) {
        JoinTaskThread(data->task);
        data->task = nullptr;
    }
}

// Gives FALSE while a body runs, when there is no source object, or when the task cannot be
// created.
IPTR Launch(ProcessData* data)
{
    if (data->running.load() || data->sourceObject == nullptr) {
        return FALSE;
    }
    // Reaps the task of an earlier run before `task` is overwritten by the new one.
    Join(data); // a body that has returned
    // Cleared before the new run so that the body does not see the previous run's kill request.
    std::atomic_ref<ULONG>(data->kill).store(0, std::memory_order_release);
    // Set before the task exists: if it were set after CreateTaskThread, a quick body could clear
    // it first, and `running` would then stay true for good.
    data->running.store(true);
    data->task = CreateTaskThread(data->name.c_str(), RunBody, data);
    if (data->task == nullptr) {
        data->running.store(false);
        return FALSE;
    }
    return TRUE;
}

void Kill(ProcessData* data)
{
    if (data->task == nullptr) {
        return;
    }
    // The flag is stored before CTRL-C is sent, so a body woken by the signal already sees it set.
    std::atomic_ref<ULONG>(data->kill).store(1, std::memory_order_release);
    Signal(data->task, SIGBREAKF_CTRL_C);
    Join(data);
}

// AutoLaunch defaults to TRUE. Launch's result is not checked, so the object is returned even when
// no task could be started.
IPTR ProcessNew(Class* cl, Object* trueClass, Msg msg)
{
    Object* obj = SuperNew(cl, trueClass, msg);
    if (obj == nullptr) {
        return 0;
    }
    auto* data = new (INST_DATA(cl, obj)) ProcessData;
    TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    data->self = obj;
    data->sourceClass = reinterpret_cast<Class*>(GetTagData(MUIA_Process_SourceClass, 0, tags));
    data->sourceObject = reinterpret_cast<Object*>(GetTagData(MUIA_Process_SourceObject, 0, tags));
    auto* name = reinterpret_cast<CONST_STRPTR>(GetTagData(MUIA_Process_Name, 0, tags));
    // The name is copied into the record; with no MUIA_Process_Name it becomes "MUI process".
    data->name = name != nullptr ? name : "MUI process";
    if (GetTagData(MUIA_Process_AutoLaunch, TRUE, tags) != FALSE) {
        Launch(data);
    }
    return reinterpret_cast<IPTR>(obj);
}

} // namespace

IPTR ProcessDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return ProcessNew(cl, obj, msg);
    case OM_DISPOSE:
        // The body holds a pointer to this record, so Kill waits for it to return before the
        // record is destroyed.
        Kill(Data(obj));
        Data(obj)->~ProcessData();
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET: {
        auto* get = reinterpret_cast<opGet*>(msg);
        if (get->opg_AttrID == MUIA_Process_Name) {
            *get->opg_Storage = reinterpret_cast<IPTR>(Data(obj)->name.c_str());
            return TRUE;
        }
        if (get->opg_AttrID == MUIA_Process_Task) {
            *get->opg_Storage =
                Data(obj)->running.load() ? reinterpret_cast<IPTR>(Data(obj)->task) : 0;
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Process_Launch:
        return Launch(Data(obj));
    case MUIM_Process_Kill:
        Kill(Data(obj));
        return TRUE;
    case MUIM_Process_Signal: {
        ProcessData* data = Data(obj);
        // Signals only a running body, and the method gives 0 either way.
        if (data->running.load() && data->task != nullptr) {
            Signal(data->task,
                   static_cast<ULONG>(reinterpret_cast<MUIP_Process_Signal*>(msg)->sigs));
        }
        return 0;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace mui

namespace mui {

ULONG ProcessRecordSize()
{
    return sizeof(ProcessData);
}

} // namespace mui
