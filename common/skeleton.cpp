// The record-independent steps of the object skeleton.
#include "skeleton.h"

#include <muimaster/mui.h>

Object* SkeletonSuperNew(Class* cl, Object* trueClass, TagItem* callerTags, BOOL fill)
{
    // MUIA_FillArea comes first, and TAG_MORE chains the caller's list after it without copying
    // it.
    TagItem tags[] = {{MUIA_FillArea, static_cast<IPTR>(fill)},
                      {TAG_MORE, reinterpret_cast<IPTR>(callerTags)}};
    opSet msg = {OM_NEW, tags, nullptr};
    return reinterpret_cast<Object*>(DoSuperMethodA(cl, trueClass, reinterpret_cast<Msg>(&msg)));
}

void SkeletonCreatePools(const ClassRow& row, APTR* first, APTR* second)
{
    if (first != nullptr) {
        *first = CreatePool(MEMF_CLEAR, row.puddleSize, row.threshSize);
    }
    // The second pool is made only when the row asks for more than one pool; both take the row's
    // puddle and threshold sizes.
    if (second != nullptr && row.poolCount > 1) {
        *second = CreatePool(MEMF_CLEAR, row.puddleSize, row.threshSize);
    }
}

void SkeletonDeletePools(APTR* first, APTR* second)
{
    // Each slot is set to NULL after its pool is deleted, so SkeletonDispose's second call, made
    // after the libraries when the pools already went before them, does nothing.
    for (APTR* pool : {first, second}) {
        if (pool != nullptr && *pool != nullptr) {
            DeletePool(*pool);
            *pool = nullptr;
        }
    }
}

// The results are not looked at: a class whose libraries are missing finds out at
// its first use of them, as on the system.
void SkeletonOpenLibraries(const ClassRow& row)
{
    // Each base is stored at the index of its library, which is what lets SkeletonCloseLibraries
    // close them in the same order.
    for (ULONG i = 0; i < row.libraryCount; ++i) {
        row.bases[i] = OpenLibrary(row.libraries[i].name, row.libraries[i].version);
    }
}

void SkeletonCloseLibraries(const ClassRow& row)
{
    for (ULONG i = 0; i < row.libraryCount; ++i) {
        CloseLibrary(row.bases[i]);
    }
}

Object* SkeletonNewProcess(Class* cl, Object* obj, const ClassRow& row)
{
    if (row.processName == nullptr) {
        return nullptr;
    }
    // AutoLaunch FALSE: the process is made but not started; PlayProcess launches a run of its
    // body with MUIM_Process_Launch.
    return MUI_NewObject(MUIC_Process, MUIA_Process_SourceClass, cl, MUIA_Process_SourceObject, obj,
                         MUIA_Process_Priority, 0, MUIA_Process_AutoLaunch, FALSE,
                         MUIA_Process_StackSize, row.stackSize, MUIA_Process_Name, row.processName,
                         TAG_DONE);
}

void SkeletonDisposeProcess(Object** process)
{
    // Set to NULL after disposal, so a second call does nothing.
    if (*process != nullptr) {
        MUI_DisposeObject(*process);
        *process = nullptr;
    }
}
