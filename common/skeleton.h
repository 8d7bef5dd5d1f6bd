// How every class of the system builds and tears down its objects. A class hands
// OM_NEW and OM_DISPOSE to SkeletonNew and SkeletonDispose with its row (classrows.h)
// and its parts; the order of the steps is the skeleton's, the class only fills in
// its own.
//
// Constructor: the superclass (MUIA_FillArea, then the caller's tags); the pools; the
// row's libraries; the class's own initial values; its creation tags, walked one by
// one; the process object (created, not started); what needs the finished object.
// A refused superclass ends it at once with NULL, having made nothing.
//
// The instance record is constructed (value-initialised) right after the superclass
// made the object and destroyed right before the superclass disposes of it.
//
// Destructor: the class's first steps; the process object (which ends a running
// body); the class's releases that need the libraries; the libraries, closed in the
// order they were opened; the pools (for the program's own classes, before the
// libraries); the superclass.
#pragma once

#include "classrows.h"

#include <intuition/classes.h>
#include <new>
#include <utility/utility.h>

template <typename Data> struct ClassParts {
    // Where the skeleton keeps its pools and the process object in the record; a
    // member left NULL is not made.
    APTR Data::*pool = nullptr;
    APTR Data::*secondPool = nullptr;
    Object* Data::*process = nullptr;
    // Constructor: own initial values and allocations; one creation tag (every tag
    // of the list comes by, the class keeps its init-only ones); what needs the
    // finished object.
    void (*init)(Class* cl, Object* obj, Data* data) = nullptr;
    void (*initTag)(Data* data, const TagItem* tag) = nullptr;
    void (*finish)(Class* cl, Object* obj, Data* data) = nullptr;
    // Destructor: what goes before the process object, and after it while the
    // libraries are still open.
    void (*beforeProcess)(Class* cl, Object* obj, Data* data) = nullptr;
    void (*afterProcess)(Class* cl, Object* obj, Data* data) = nullptr;
};

// The steps that do not depend on the record.
Object* SkeletonSuperNew(Class* cl, Object* trueClass, TagItem* callerTags, BOOL fill);
void SkeletonCreatePools(const ClassRow& row, APTR* first, APTR* second);
void SkeletonDeletePools(APTR* first, APTR* second);
void SkeletonOpenLibraries(const ClassRow& row);
void SkeletonCloseLibraries(const ClassRow& row);
// A Process.mui object that runs `obj`'s MUIM_Process_Process as `cl`; NULL when it
// cannot be made, or when the row has no process.
Object* SkeletonNewProcess(Class* cl, Object* obj, const ClassRow& row);
void SkeletonDisposeProcess(Object** process);

template <typename Data> APTR* SkeletonSlot(Data* data, APTR Data::*member)
{
    return member != nullptr ? &(data->*member) : nullptr;
}

template <typename Data>
IPTR SkeletonNew(Class* cl, Object* trueClass, Msg msg, const ClassRow& row,
                 const ClassParts<Data>& parts)
{
    TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    Object* obj = SkeletonSuperNew(cl, trueClass, tags, row.fill);
    if (obj == nullptr) {
        return 0;
    }
    // The record is constructed in the cleared memory the object system gave, so it
    // may hold members with constructors of their own; its plain fields start at 0.
    Data* data = new (InstData<Data>(cl, obj)) Data();
    SkeletonCreatePools(row, SkeletonSlot(data, parts.pool), SkeletonSlot(data, parts.secondPool));
    SkeletonOpenLibraries(row);
    if (parts.init != nullptr) {
        parts.init(cl, obj, data);
    }
    TagItem* walk = tags;
    while (TagItem* tag = NextTagItem(&walk)) {
        if (parts.initTag != nullptr) {
            parts.initTag(data, tag);
        }
    }
    if (parts.process != nullptr) {
        data->*parts.process = SkeletonNewProcess(cl, obj, row);
    }
    if (parts.finish != nullptr) {
        parts.finish(cl, obj, data);
    }
    return reinterpret_cast<IPTR>(obj);
}

template <typename Data>
IPTR SkeletonDispose(Class* cl, Object* obj, Msg msg, const ClassRow& row,
                     const ClassParts<Data>& parts)
{
    Data* data = InstData<Data>(cl, obj);
    if (parts.beforeProcess != nullptr) {
        parts.beforeProcess(cl, obj, data);
    }
    if (parts.process != nullptr) {
        SkeletonDisposeProcess(&(data->*parts.process));
    }
    if (parts.afterProcess != nullptr) {
        parts.afterProcess(cl, obj, data);
    }
    APTR* first = SkeletonSlot(data, parts.pool);
    APTR* second = SkeletonSlot(data, parts.secondPool);
    if (row.poolBeforeLibraries) {
        SkeletonDeletePools(first, second);
    }
    SkeletonCloseLibraries(row);
    SkeletonDeletePools(first, second);
    data->~Data();
    return DoSuperMethodA(cl, obj, msg);
}
