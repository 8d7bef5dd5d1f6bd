// intuition's object system: classes with dispatchers, objects with one cleared
// instance record per class of their chain, methods and attributes.
#pragma once

#include <exec/exec.h>
#include <utility/tagitem.h>

#include <array>

struct Object;  // opaque: an object is known by its pointer
struct IClass;
using Class = IClass;

struct _Msg {
    IPTR MethodID;
};
using Msg = _Msg*;

using ClassDispatcher = IPTR (*)(Class* cl, Object* obj, Msg msg);

struct IClassPrivate;

struct IClass {
    ClassDispatcher cl_Dispatcher = nullptr;
    IClass* cl_Super = nullptr;
    CONST_STRPTR cl_ID = nullptr;  // public name, or NULL for a private class
    ULONG cl_InstOffset = 0;       // where this class's record lies in an object
    ULONG cl_InstSize = 0;
    APTR cl_UserData = nullptr;
    ULONG cl_SubclassCount = 0;
    ULONG cl_ObjectCount = 0;
    ULONG cl_Flags = 0;
    IClassPrivate* cl_Private = nullptr;
};

constexpr ULONG CLF_INLIST = 1;  // public class, found by name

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

struct opSet {  // OM_NEW, OM_SET
    IPTR MethodID;
    TagItem* ops_AttrList;
    GadgetInfo* ops_GInfo;
};

struct opGet {  // OM_GET
    IPTR MethodID;
    IPTR opg_AttrID;
    IPTR* opg_Storage;
};

struct opMember {  // OM_ADDMEMBER, OM_REMMEMBER
    IPTR MethodID;
    Object* opam_Object;
};

constexpr CONST_STRPTR ROOTCLASS = "rootclass";

// Classes. A superclass is given by pointer or, when that is NULL, by public name.
Class* MakeClass(CONST_STRPTR classID, CONST_STRPTR superClassID, Class* superClassPtr,
                 ULONG instanceSize, ULONG flags);
void AddClass(Class* cl);          // makes a class with a name public
BOOL FreeClass(Class* cl);         // FALSE while objects or subclasses exist
Class* FindClass(CONST_STRPTR classID);  // a public class by name, or NULL

// Objects. A call on a NULL object does nothing and returns 0.
Object* NewObjectA(Class* cl, CONST_STRPTR classID, TagItem* tags);
void DisposeObject(Object* obj);
IPTR DoMethodA(Object* obj, Msg msg);
IPTR DoSuperMethodA(Class* cl, Object* obj, Msg msg);
IPTR CoerceMethodA(Class* cl, Object* obj, Msg msg);
ULONG SetAttrsA(Object* obj, TagItem* tags);
ULONG GetAttr(IPTR attrID, Object* obj, IPTR* storage);
Object* NextObject(Object** objectPtrPtr);  // walks a list the owning class gives out
Class* OCLASS(Object* obj);                 // the true class of an object
APTR INST_DATA(Class* cl, Object* obj);     // the record of class `cl` in `obj`

template <typename Data>
Data* InstData(Class* cl, Object* obj)
{
    return static_cast<Data*>(INST_DATA(cl, obj));
}

// Variadic forms: every argument becomes one pointer-sized slot.
template <typename... Args>
IPTR DoMethod(Object* obj, IPTR methodID, Args... args)
{
    IPTR msg[] = {methodID, ToIPTR(args)...};
    return DoMethodA(obj, reinterpret_cast<Msg>(msg));
}

template <typename... Args>
IPTR DoSuperMethod(Class* cl, Object* obj, IPTR methodID, Args... args)
{
    IPTR msg[] = {methodID, ToIPTR(args)...};
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

template <typename... Args>
IPTR CoerceMethod(Class* cl, Object* obj, IPTR methodID, Args... args)
{
    IPTR msg[] = {methodID, ToIPTR(args)...};
    return CoerceMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// Tag calls: pairs of tag and value, the caller ends them with TAG_DONE.
template <typename... Args>
Object* NewObject(Class* cl, CONST_STRPTR classID, Args... tags)
{
    IPTR list[] = {ToIPTR(tags)..., TAG_DONE, 0};
    return NewObjectA(cl, classID, reinterpret_cast<TagItem*>(list));
}

template <typename... Args>
ULONG SetAttrs(Object* obj, Args... tags)
{
    IPTR list[] = {ToIPTR(tags)..., TAG_DONE, 0};
    return SetAttrsA(obj, reinterpret_cast<TagItem*>(list));
}
