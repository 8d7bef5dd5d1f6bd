// intuition's object system: classes with dispatchers, objects with one cleared
// instance record per class of their chain, methods and attributes.
#pragma once

#include <array>
#include <cstdint>
#include <exec/exec.h>
#include <utility/tagitem.h>

struct Object; // opaque: an object is known by its pointer
struct IClass;
using Class = IClass;

struct _Msg {
    IPTR MethodID;
};
using Msg = _Msg*;

// A method's message is read in the words DoMethod lays out, one pointer-sized word per
// argument: every field of a message type is pointer-sized, with no gap between them.
// `static_assert(IsMessageLayout<SomeMsg>())` beside each message type holds it so.
namespace message_layout {
struct AnyWord {
    template <typename T> operator T() const; // only asked of, never called
};
struct PointerSizedWord {
    template <typename T>
    requires(sizeof(T) == sizeof(IPTR)) operator T() const;
};
// How many fields of `M` can be given a `Word` each, from the first on.
template <typename M, typename Word, typename... Words> constexpr std::size_t Fields()
{
    if constexpr (requires { M{Words{}..., Word{}}; }) {
        return Fields<M, Word, Words..., Word>();
    } else {
        return sizeof...(Words);
    }
}
} // namespace message_layout

template <typename M> constexpr bool IsMessageLayout()
{
    using namespace message_layout;
    constexpr std::size_t fields = Fields<M, AnyWord>();
    return fields > 0 && Fields<M, PointerSizedWord>() == fields &&
           sizeof(M) == fields * sizeof(IPTR);
}
static_assert(IsMessageLayout<_Msg>());

using ClassDispatcher = IPTR (*)(Class* cl, Object* obj, Msg msg);

struct IClassPrivate;

struct IClass {
    ClassDispatcher cl_Dispatcher = nullptr;
    IClass* cl_Super = nullptr;
    CONST_STRPTR cl_ID = nullptr; // public name, or NULL for a private class
    ULONG cl_InstOffset = 0;      // where this class's record lies in an object
    ULONG cl_InstSize = 0;
    APTR cl_UserData = nullptr;
    ULONG cl_SubclassCount = 0;
    ULONG cl_ObjectCount = 0;
    ULONG cl_Flags = 0;
    IClassPrivate* cl_Private = nullptr;
};

constexpr ULONG CLF_INLIST = 1; // public class, found by name

// Methods of the root class.
constexpr IPTR OM_Dummy = 0x100;
constexpr IPTR OM_NEW = 0x101;
constexpr IPTR OM_DISPOSE = 0x102;
constexpr IPTR OM_SET = 0x103;
constexpr IPTR OM_GET = 0x104;
constexpr IPTR OM_ADDTAIL = 0x105;
constexpr IPTR OM_REMOVE = 0x106;
constexpr IPTR OM_NOTIFY = 0x107;
constexpr IPTR OM_UPDATE = 0x108;
constexpr IPTR OM_ADDMEMBER = 0x109;
constexpr IPTR OM_REMMEMBER = 0x10A;

struct GadgetInfo;

struct opSet { // OM_NEW, OM_SET
    IPTR MethodID;
    TagItem* ops_AttrList;
    GadgetInfo* ops_GInfo;
};
static_assert(IsMessageLayout<opSet>());

struct opGet { // OM_GET
    IPTR MethodID;
    IPTR opg_AttrID;
    IPTR* opg_Storage;
};
static_assert(IsMessageLayout<opGet>());

struct opMember { // OM_ADDMEMBER, OM_REMMEMBER
    IPTR MethodID;
    Object* opam_Object;
};
static_assert(IsMessageLayout<opMember>());

struct opAddTail { // OM_ADDTAIL: the root class links the object into this list
    IPTR MethodID;
    MinList* opat_List;
};
static_assert(IsMessageLayout<opAddTail>());

constexpr CONST_STRPTR ROOTCLASS = "rootclass";

// Classes. A superclass is given by pointer or, when that is NULL, by public name.
Class* MakeClass(CONST_STRPTR classID, CONST_STRPTR superClassID, Class* superClassPtr,
                 ULONG instanceSize, ULONG flags);
void AddClass(Class* cl);               // makes a class with a name public
BOOL FreeClass(Class* cl);              // FALSE while objects or subclasses exist
Class* FindClass(CONST_STRPTR classID); // a public class by name, or NULL

// Objects. A call on a NULL object does nothing and returns 0.
//
// OM_NEW travels down the chain with the true class in place of the object (the
// root class needs it to know the size to allocate); the root class answers the new
// object, with every class's record cleared, and each class on the way back up fills
// its own record. A class that refuses after its superclass made the object sends
// OM_DISPOSE to it (CoerceMethod or DoSuperMethod) and answers 0.
Object* NewObjectA(Class* cl, CONST_STRPTR classID, TagItem* tags);
void DisposeObject(Object* obj);
IPTR DoMethodA(Object* obj, Msg msg);
IPTR DoSuperMethodA(Class* cl, Object* obj, Msg msg);
IPTR CoerceMethodA(Class* cl, Object* obj, Msg msg);
ULONG SetAttrsA(Object* obj, TagItem* tags);
ULONG GetAttr(IPTR attrID, Object* obj, IPTR* storage);

// Member lists. Every object can stand in one list at a time: OM_ADDTAIL links it at
// the end of a list (out of any list it was in), OM_REMOVE takes it out, and disposal
// takes it out too. A class that keeps members (a group) makes the list with
// InitObjectList and gives it out as a MinList*; NextObject steps through it:
//
//     MinList* list = ...;  // from the owning class, such as MUIA_Group_ChildList
//     Object* cursor = reinterpret_cast<Object*>(list->mlh_Head);
//     while (Object* member = NextObject(&cursor)) { ... }
//
// The cursor is opaque; it already points past the member NextObject answered, so
// that member may be removed during the walk. ForEachMember and FindMember below are
// that walk.
void InitObjectList(MinList* list);
Object* NextObject(Object** objectPtrPtr); // the next member, or NULL at the end

// Walks over a member list, in list order; a NULL list has no members. As with
// NextObject, the callback may remove or dispose the member it is given (not another
// one): the walk has read that member's successor before.
//
// FindMember answers the first member that `found` answers true for, where the walk
// stops, or NULL when none does.
template <typename Found> Object* FindMember(MinList* list, Found found)
{
    if (list == nullptr) {
        return nullptr;
    }
    Object* cursor = reinterpret_cast<Object*>(list->mlh_Head);
    while (Object* member = NextObject(&cursor)) {
        if (found(member)) {
            return member;
        }
    }
    return nullptr;
}

// ForEachMember calls `each` with every member.
template <typename Each> void ForEachMember(MinList* list, Each each)
{
    FindMember(list, [&](Object* member) {
        each(member);
        return false;
    });
}
Class* OCLASS(Object* obj);             // the true class of an object
APTR INST_DATA(Class* cl, Object* obj); // the record of class `cl` in `obj`
// A number that names `obj` while it lives and no object ever after, or 0 when `obj`
// is no live object; any task may ask. Queues that hold an object's address for later
// keep this beside it, so they neither call a disposed object nor take a new object
// made at the same address for the old one.
std::uint64_t ObjectSerial(const Object* obj);

template <typename Data> Data* InstData(Class* cl, Object* obj)
{
    return static_cast<Data*>(INST_DATA(cl, obj));
}

// Variadic forms: every argument becomes one pointer-sized slot.
template <typename... Args> IPTR DoMethod(Object* obj, IPTR methodID, Args... args)
{
    IPTR msg[] = {methodID, ToIPTR(args)...};
    return DoMethodA(obj, reinterpret_cast<Msg>(msg));
}

template <typename... Args> IPTR DoSuperMethod(Class* cl, Object* obj, IPTR methodID, Args... args)
{
    IPTR msg[] = {methodID, ToIPTR(args)...};
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

template <typename... Args> IPTR CoerceMethod(Class* cl, Object* obj, IPTR methodID, Args... args)
{
    IPTR msg[] = {methodID, ToIPTR(args)...};
    return CoerceMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// Tag calls: pairs of tag and value, the caller ends them with TAG_DONE.
template <typename... Args> Object* NewObject(Class* cl, CONST_STRPTR classID, Args... tags)
{
    IPTR list[] = {ToIPTR(tags)..., TAG_DONE, 0};
    return NewObjectA(cl, classID, reinterpret_cast<TagItem*>(list));
}

template <typename... Args> ULONG SetAttrs(Object* obj, Args... tags)
{
    IPTR list[] = {ToIPTR(tags)..., TAG_DONE, 0};
    return SetAttrsA(obj, reinterpret_cast<TagItem*>(list));
}

// For the layer's class loaders: a class is in use while objects of it or classes
// made on top of it exist. The hook runs when a class stops being in use, after the
// object's memory is freed and only once the outermost intuition call of that task
// has returned, so it may unload the code of the class's dispatcher.
using ClassUnusedHook = void (*)(Class* cl);
void SetClassUnusedHook(Class* cl, ClassUnusedHook hook); // NULL removes it
BOOL ClassInUse(Class* cl);
