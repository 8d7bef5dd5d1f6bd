// The class registry: classes made by pointer or by public name, the built-in root
// class, and the hooks that tell a loader when a class is no longer in use.
#include "intuition_private.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace intuition {
namespace {

struct Registry {
    std::mutex lock;
    std::vector<Class*> publicClasses;
    IClassPrivate rootPrivate;
    IClass root;

    Registry()
    {
        rootPrivate.id = ROOTCLASS;
        root.cl_Dispatcher = RootDispatcher;
        root.cl_ID = rootPrivate.id.c_str();
        root.cl_InstOffset = kHeaderSize;
        root.cl_Flags = CLF_INLIST;
        root.cl_Private = &rootPrivate;
        publicClasses.push_back(&root);
    }
};

// Never destroyed: objects may still be disposed by code that runs during exit.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

struct PendingHook {
    ClassUnusedHook hook;
    Class* cl; // only handed to the hook, never read: it may be gone by then
};

thread_local int callDepth = 0;
// Made when a hook is queued and gone once the queue is run, so that no destructor of
// its own runs at exit, when objects may still be disposed.
thread_local std::vector<PendingHook>* pendingHooks = nullptr;

Class* FindPublicLocked(CONST_STRPTR classID)
{
    for (Class* cl : TheRegistry().publicClasses) {
        if (std::strcmp(cl->cl_ID, classID) == 0) {
            return cl;
        }
    }
    return nullptr;
}

void RunPendingHooks()
{
    // Hooks may make intuition calls of their own (a library's close entry deletes
    // its class); those must not start another round of hooks underneath this one.
    ++callDepth;
    while (pendingHooks != nullptr && !pendingHooks->empty()) {
        PendingHook next = pendingHooks->front();
        pendingHooks->erase(pendingHooks->begin());
        next.hook(next.cl);
    }
    delete pendingHooks;
    pendingHooks = nullptr;
    --callDepth;
}

} // namespace

std::mutex& RegistryLock()
{
    return TheRegistry().lock;
}

Class* RootClass()
{
    return &TheRegistry().root;
}

bool InUseLocked(const Class* cl)
{
    return cl->cl_ObjectCount != 0 || cl->cl_SubclassCount != 0;
}

void NoteMaybeUnusedLocked(Class* cl)
{
    ClassUnusedHook hook = cl->cl_Private != nullptr ? cl->cl_Private->unusedHook : nullptr;
    if (hook == nullptr || InUseLocked(cl)) {
        return;
    }
    if (pendingHooks == nullptr) {
        pendingHooks = new (std::nothrow) std::vector<PendingHook>;
        if (pendingHooks == nullptr) {
            return;
        }
    }
    for (const PendingHook& pending : *pendingHooks) {
        if (pending.cl == cl && pending.hook == hook) {
            return;
        }
    }
    try {
        pendingHooks->push_back({hook, cl});
    } catch (...) {
        // Without memory the hook is lost: the class only stays loaded longer.
    }
}

CallScope::CallScope()
{
    ++callDepth;
}

CallScope::~CallScope()
{
    if (--callDepth == 0 && pendingHooks != nullptr) {
        RunPendingHooks();
    }
}

} // namespace intuition

using namespace intuition;

Class* MakeClass(CONST_STRPTR classID, CONST_STRPTR superClassID, Class* superClassPtr,
                 ULONG instanceSize, ULONG flags)
{
    std::lock_guard guard(RegistryLock());
    Class* super = superClassPtr;
    if (super == nullptr && superClassID != nullptr) {
        super = FindPublicLocked(superClassID);
    }
    if (super == nullptr) {
        return nullptr;
    }
    const std::size_t offset =
        (std::size_t{super->cl_InstOffset} + super->cl_InstSize + kRecordAlign - 1) / kRecordAlign *
        kRecordAlign;
    if (offset + instanceSize > kMaxObjectSize) {
        return nullptr;
    }
    auto* priv = new (std::nothrow) IClassPrivate;
    auto* cl = new (std::nothrow) IClass;
    if (priv == nullptr || cl == nullptr) {
        delete priv;
        delete cl;
        return nullptr;
    }
    if (classID != nullptr) {
        try {
            priv->id = classID;
        } catch (...) {
            delete priv;
            delete cl;
            return nullptr;
        }
        cl->cl_ID = priv->id.c_str();
    }
    cl->cl_Super = super;
    cl->cl_InstOffset = static_cast<ULONG>(offset);
    cl->cl_InstSize = instanceSize;
    cl->cl_Flags = flags & ~CLF_INLIST;
    cl->cl_Private = priv;
    ++super->cl_SubclassCount;
    return cl;
}

void AddClass(Class* cl)
{
    if (cl == nullptr || cl->cl_ID == nullptr) {
        return;
    }
    std::lock_guard guard(RegistryLock());
    // A name stays with the class that made it public first.
    if ((cl->cl_Flags & CLF_INLIST) != 0 || FindPublicLocked(cl->cl_ID) != nullptr) {
        return;
    }
    try {
        TheRegistry().publicClasses.push_back(cl);
    } catch (...) {
        return; // stays private
    }
    cl->cl_Flags |= CLF_INLIST;
}

BOOL FreeClass(Class* cl)
{
    if (cl == nullptr || cl == RootClass()) {
        return FALSE;
    }
    CallScope scope;
    std::lock_guard guard(RegistryLock());
    if (InUseLocked(cl)) {
        return FALSE;
    }
    if ((cl->cl_Flags & CLF_INLIST) != 0) {
        std::erase(TheRegistry().publicClasses, cl);
    }
    Class* super = cl->cl_Super;
    --super->cl_SubclassCount;
    NoteMaybeUnusedLocked(super);
    delete cl->cl_Private;
    delete cl;
    return TRUE;
}

Class* FindClass(CONST_STRPTR classID)
{
    if (classID == nullptr) {
        return nullptr;
    }
    std::lock_guard guard(RegistryLock());
    return FindPublicLocked(classID);
}

void SetClassUnusedHook(Class* cl, ClassUnusedHook hook)
{
    if (cl == nullptr || cl->cl_Private == nullptr || cl == RootClass()) {
        return;
    }
    std::lock_guard guard(RegistryLock());
    cl->cl_Private->unusedHook = hook;
}

BOOL ClassInUse(Class* cl)
{
    if (cl == nullptr) {
        return FALSE;
    }
    std::lock_guard guard(RegistryLock());
    return InUseLocked(cl) ? TRUE : FALSE;
}
