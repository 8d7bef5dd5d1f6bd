// Objects: creation through the class chain, method calls, attributes, member lists,
// and the root class that allocates and frees them.
#include "intuition_private.h"

#include <cstdlib>
#include <unordered_map>

using namespace intuition;

namespace {

// Every live object with its serial; guarded by the registry lock.
std::unordered_map<const Object*, std::uint64_t>& LiveObjects()
{
    // A function-local static, so the map exists on first use by RootNew or ObjectSerial. Entries
    // are added only in RootNew and erased only in RootDispose, both under the registry lock.
    static std::unordered_map<const Object*, std::uint64_t> objects;
    return objects;
}
// Pre-incremented in RootNew, so the first serial is 1 and no serial is handed out twice; this is
// what lets ObjectSerial answer 0 for no live object.
std::uint64_t lastSerial = 0; // guarded by the registry lock

// A null successor marks an object in no list. Calling this twice, or on a fresh object that
// calloc cleared, therefore does nothing, and clearing both links at the end keeps that rule for
// the next call.
void Unlink(Object* obj)
{
    MinNode* node = &obj->o_Node;
    if (node->mln_Succ == nullptr) {
        return;
    }
    node->mln_Pred->mln_Succ = node->mln_Succ;
    node->mln_Succ->mln_Pred = node->mln_Pred;
    node->mln_Succ = nullptr;
    node->mln_Pred = nullptr;
}

// Appends to a list made by InitObjectList. The node points at the tail sentinel (mlh_Tail read as
// a node) and at the former last node, which is the head sentinel when the list is empty. The
// caller unlinks the object first.
void LinkTail(MinList* list, Object* obj)
{
    MinNode* node = &obj->o_Node;
    MinNode* tail = reinterpret_cast<MinNode*>(&list->mlh_Tail);
    node->mln_Succ = tail;
    node->mln_Pred = list->mlh_TailPred;
    list->mlh_TailPred->mln_Succ = node;
    list->mlh_TailPred = node;
}

// The root's part of OM_NEW gets the true class, not an object, and allocates the header plus
// every record up to the end of the true class's own. Example: cl_InstOffset 48 and cl_InstSize 24
// give 72 bytes.
Object* RootNew(Class* trueClass)
{
    if (trueClass == nullptr) {
        return nullptr;
    }
    const std::size_t size = std::size_t{trueClass->cl_InstOffset} + trueClass->cl_InstSize;
    // calloc clears every class's record at once.
    auto* obj = static_cast<Object*>(std::calloc(1, size));
    if (obj == nullptr) {
        return nullptr;
    }
    obj->o_Class = trueClass;
    std::lock_guard guard(RegistryLock());
    try {
        // If the map cannot grow, the memory is given back before the count is raised, so a failed
        // creation leaves the class's use unchanged.
        LiveObjects().emplace(obj, ++lastSerial);
    } catch (...) {
        std::free(obj);
        return nullptr;
    }
    // This count keeps FreeClass refusing the class until RootDispose lowers it again.
    ++trueClass->cl_ObjectCount;
    return obj;
}

void RootDispose(Object* obj)
{
    Unlink(obj);
    Class* cl = obj->o_Class;
    {
        std::lock_guard guard(RegistryLock());
        LiveObjects().erase(obj);
        --cl->cl_ObjectCount;
        NoteMaybeUnusedLocked(cl);
    }
    std::free(obj);
}

// Every method call ends here. A null class, object or message, or a class without a dispatcher,
// answers 0 without calling anything.
IPTR Dispatch(Class* cl, Object* obj, Msg msg)
{
    if (cl == nullptr || obj == nullptr || msg == nullptr || cl->cl_Dispatcher == nullptr) {
        return 0;
    }
    return cl->cl_Dispatcher(cl, obj, msg);
}

} // namespace

IPTR intuition::RootDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        // The object slot carries the true class, passed down from NewObjectA.
        return reinterpret_cast<IPTR>(RootNew(reinterpret_cast<Class*>(obj)));
    case OM_DISPOSE:
        RootDispose(obj);
        return 0;
    case OM_ADDTAIL: {
        MinList* list = reinterpret_cast<opAddTail*>(msg)->opat_List;
        if (list == nullptr || list->mlh_TailPred == nullptr) {
            return 0; // no list, or one that InitObjectList never made
        }
        // Unlinking first moves an object that is already in a list, so it stands in at most one
        // list.
        Unlink(obj);
        LinkTail(list, obj);
        return 0;
    }
    case OM_REMOVE:
        Unlink(obj);
        return 0;
    default:
        return 0;
    }
}

Object* NewObjectA(Class* cl, CONST_STRPTR classID, TagItem* tags)
{
    // The scope spans the whole creation, so hooks queued when a class refuses and disposes the
    // fresh object run only after NewObjectA returns.
    CallScope scope;
    if (cl == nullptr) {
        cl = FindClass(classID);
    }
    if (cl == nullptr) {
        return nullptr;
    }
    opSet msg{OM_NEW, tags, nullptr};
    return reinterpret_cast<Object*>(
        Dispatch(cl, reinterpret_cast<Object*>(cl), reinterpret_cast<Msg>(&msg)));
}

void DisposeObject(Object* obj)
{
    CallScope scope;
    // With a NULL obj, OCLASS answers NULL and Dispatch does nothing.
    _Msg msg{OM_DISPOSE};
    DoMethodA(obj, &msg);
}

IPTR DoMethodA(Object* obj, Msg msg)
{
    CallScope scope;
    return Dispatch(OCLASS(obj), obj, msg);
}

IPTR DoSuperMethodA(Class* cl, Object* obj, Msg msg)
{
    CallScope scope;
    return Dispatch(cl != nullptr ? cl->cl_Super : nullptr, obj, msg);
}

IPTR CoerceMethodA(Class* cl, Object* obj, Msg msg)
{
    CallScope scope;
    return Dispatch(cl, obj, msg);
}

// Opens no CallScope itself: DoMethodA opens one.
ULONG SetAttrsA(Object* obj, TagItem* tags)
{
    opSet msg{OM_SET, tags, nullptr};
    return static_cast<ULONG>(DoMethodA(obj, reinterpret_cast<Msg>(&msg)));
}

ULONG GetAttr(IPTR attrID, Object* obj, IPTR* storage)
{
    IPTR scratch = 0;
    // A null storage is swapped for a local word, so a class may always write through opg_Storage.
    opGet msg{OM_GET, attrID, storage != nullptr ? storage : &scratch};
    return static_cast<ULONG>(DoMethodA(obj, reinterpret_cast<Msg>(&msg)));
}

std::uint64_t ObjectSerial(const Object* obj)
{
    std::lock_guard guard(RegistryLock());
    const auto it = LiveObjects().find(obj);
    // A disposed object's entry is gone, so its address answers 0 until a new object there gets a
    // new serial.
    return it != LiveObjects().end() ? it->second : 0;
}

Class* OCLASS(Object* obj)
{
    return obj != nullptr ? obj->o_Class : nullptr;
}

APTR INST_DATA(Class* cl, Object* obj)
{
    if (cl == nullptr || obj == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<UBYTE*>(obj) + cl->cl_InstOffset;
}

// In an empty list the head points at the tail sentinel, the tail is null and TailPred points at
// the head sentinel. NextObject reads that null tail as the end, and OM_ADDTAIL checks TailPred
// for null.
void InitObjectList(MinList* list)
{
    if (list == nullptr) {
        return;
    }
    list->mlh_Head = reinterpret_cast<MinNode*>(&list->mlh_Tail);
    list->mlh_Tail = nullptr;
    list->mlh_TailPred = reinterpret_cast<MinNode*>(&list->mlh_Head);
}

// The cursor moves to the successor before the member is answered, so the caller may unlink or
// free it. At the tail sentinel, mln_Succ is the list's null mlh_Tail.
Object* NextObject(Object** objectPtrPtr)
{
    if (objectPtrPtr == nullptr || *objectPtrPtr == nullptr) {
        return nullptr;
    }
    auto* node = reinterpret_cast<MinNode*>(*objectPtrPtr);
    if (node->mln_Succ == nullptr) {
        return nullptr; // the list's tail
    }
    *objectPtrPtr = reinterpret_cast<Object*>(node->mln_Succ);
    return reinterpret_cast<Object*>(node);
}
