// The built-in classes, object creation by class name, and walks over object trees.
#include "application_private.h"
#include "area_private.h"
#include "classlibrary.h"
#include "gadgets/gadgets_private.h"
#include "group_private.h"
#include "window_private.h"

#include <cstring>
#include <mutex>
#include <utility/utility.h>

namespace mui {

namespace {

// Superclasses come before their subclasses.
const BuiltinClassDef kBuiltinClasses[] = {
    {MUIC_Notify, nullptr, sizeof(NotifyData), NotifyDispatcher, &BuiltinClasses::notify},
    {MUIC_Family, MUIC_Notify, sizeof(FamilyData), FamilyDispatcher, &BuiltinClasses::family},
    {MUIC_Menustrip, MUIC_Family, 0, MenustripDispatcher, &BuiltinClasses::menustrip},
    {MUIC_Menu, MUIC_Family, sizeof(MenuData), MenuDispatcher, &BuiltinClasses::menu},
    {MUIC_Menuitem, MUIC_Family, sizeof(MenuitemData), MenuitemDispatcher,
     &BuiltinClasses::menuitem},
    {MUIC_Application, MUIC_Notify, sizeof(ApplicationData), ApplicationDispatcher,
     &BuiltinClasses::application},
    {MUIC_Window, MUIC_Notify, sizeof(WindowData), WindowDispatcher, &BuiltinClasses::window},
    {MUIC_Area, MUIC_Notify, sizeof(AreaData), AreaDispatcher, &BuiltinClasses::area},
    {MUIC_Rectangle, MUIC_Area, 0, RectangleDispatcher, &BuiltinClasses::rectangle},
    {MUIC_Balance, MUIC_Area, BalanceRecordSize(), BalanceDispatcher, &BuiltinClasses::balance},
    {MUIC_Group, MUIC_Area, sizeof(GroupData), GroupDispatcher, &BuiltinClasses::group},
    {MUIC_Virtgroup, MUIC_Group, sizeof(VirtgroupData), VirtgroupDispatcher,
     &BuiltinClasses::virtgroup},
    {MUIC_Scrollgroup, MUIC_Group, sizeof(ScrollgroupData), ScrollgroupDispatcher,
     &BuiltinClasses::scrollgroup},
    {MUIC_Process, MUIC_Notify, ProcessRecordSize(), ProcessDispatcher, &BuiltinClasses::process},
};

// Classes are made in table order; a superclass is found by name, so it must come earlier. A class
// without a superclass name is made on ROOTCLASS. A failed class is reported and skipped.
BuiltinClasses MakeBuiltinClasses()
{
    BuiltinClasses classes;
    for (const BuiltinClassDef& def : kBuiltinClasses) {
        Class* super = def.superName != nullptr ? FindClass(def.superName) : nullptr;
        Class* cl = MakeClass(def.name, def.superName != nullptr ? nullptr : ROOTCLASS, super,
                              def.recordSize, 0);
        if (cl == nullptr) {
            KPrintF("MUI: class %s cannot be made\n", def.name);
            continue;
        }
        cl->cl_Dispatcher = def.dispatcher;
        AddClass(cl);
        if (def.slot != nullptr) {
            // The member pointer stores the class in its field of BuiltinClasses.
            classes.*def.slot = cl;
        }
    }
    RegisterGadgetClasses();
    return classes;
}

// Custom classes find the built-in ones by name from the start, before any MUI call.
[[maybe_unused]] const BuiltinClasses& kMadeAtLoad = Builtin();

} // namespace

const BuiltinClasses& Builtin()
{
    // A function-local static: built on the first call only, and its initialisation is thread-safe
    // in C++11.
    static const BuiltinClasses classes = MakeBuiltinClasses();
    return classes;
}

bool IsInstance(Object* obj, Class* cl)
{
    if (obj == nullptr || cl == nullptr) {
        return false;
    }
    // Walks the cl_Super chain, so instances of subclasses match too.
    for (Class* c = OCLASS(obj); c != nullptr; c = c->cl_Super) {
        if (c == cl) {
            return true;
        }
    }
    return false;
}

Object* SuperNew(Class* cl, Object* trueClass, Msg msg)
{
    return reinterpret_cast<Object*>(DoSuperMethodA(cl, trueClass, msg));
}

// Copies at most size - 1 characters and always ends with a terminator; TRUE only if the whole
// text fitted, e.g. "hello" into size 4 gives "hel" and FALSE. Null text copies as empty.
BOOL CopyText(CONST_STRPTR text, STRPTR out, IPTR size)
{
    if (out == nullptr || size == 0) {
        return FALSE;
    }
    if (text == nullptr) {
        text = "";
    }
    const std::size_t length = std::strlen(text);
    const std::size_t copied = length < size ? length : size - 1;
    std::memcpy(out, text, copied);
    out[copied] = '\0';
    return copied == length ? TRUE : FALSE;
}

// Groups, then families, then an application's windows; any other object has no member list.
MinList* MemberList(Object* obj)
{
    if (GroupData* group = GroupOf(obj)) {
        return &group->children;
    }
    if (FamilyData* family = FamilyOf(obj)) {
        return &family->children;
    }
    if (ApplicationData* app = ApplicationOf(obj)) {
        return &app->windows;
    }
    return nullptr;
}

void WalkTree(Object* obj, void (*visit)(Object* obj, void* ctx), void* ctx)
{
    if (obj == nullptr) {
        return;
    }
    visit(obj, ctx);
    // A window's only child is its root; its member list is not walked.
    if (WindowData* window = WindowOf(obj)) {
        WalkTree(window->root, visit, ctx);
        return;
    }
    ForEachMember(MemberList(obj), [&](Object* member) { WalkTree(member, visit, ctx); });
}

} // namespace mui

using namespace mui;

Object* MUI_NewObjectA(CONST_STRPTR className, TagItem* tags)
{
    if (className == nullptr) {
        return nullptr;
    }
    // Makes sure the built-in classes are registered before the name lookup.
    Builtin();
    if (Class* cl = FindClass(className)) {
        return NewObjectA(cl, nullptr, tags);
    }
    // Names that are not registered classes go to the class-library loader.
    return NewClassLibraryObject(className, tags);
}

void MUI_DisposeObject(Object* obj)
{
    DisposeObject(obj);
}

namespace mui {

// When any member tag holds 0 (a member that failed to be made), every non-zero member is disposed
// and true is returned, so the caller can refuse to build; e.g. children A and 0 dispose A.
bool RefuseMissingMembers(TagItem* tags, std::initializer_list<Tag> memberTags)
{
    auto isMember = [&](Tag tag) {
        for (Tag member : memberTags) {
            if (member == tag) {
                return true;
            }
        }
        return false;
    };
    bool missing = false;
    TagItem* state = tags;
    while (TagItem* tag = NextTagItem(&state)) {
        if (isMember(tag->ti_Tag) && tag->ti_Data == 0) {
            missing = true;
        }
    }
    if (!missing) {
        return false;
    }
    state = tags;
    while (TagItem* tag = NextTagItem(&state)) {
        if (isMember(tag->ti_Tag) && tag->ti_Data != 0) {
            MUI_DisposeObject(reinterpret_cast<Object*>(tag->ti_Data));
        }
    }
    return true;
}

void AdoptMember(MinList* list, Object* parent, Object* member)
{
    if (member == nullptr) {
        return;
    }
    // Added to the list first, then told its parent.
    DoMethod(member, OM_ADDTAIL, list);
    DoMethod(member, MUIM_ConnectParent, parent);
}

void ReleaseMember(Object* member)
{
    // The reverse of AdoptMember: removed from the list, then disconnected.
    DoMethod(member, OM_REMOVE);
    DoMethod(member, MUIM_DisconnectParent);
}

void DisposeMembers(MinList* list)
{
    ForEachMember(list, [](Object* member) {
        ReleaseMember(member);
        MUI_DisposeObject(member);
    });
}

Object* FindUDataIn(MinList* list, IPTR udata)
{
    IPTR found = 0;
    // Stops at the first member whose MUIM_FindUData gives non-zero; with none the result is null.
    FindMember(list, [&](Object* member) {
        found = DoMethod(member, MUIM_FindUData, udata);
        return found != 0;
    });
    return reinterpret_cast<Object*>(found);
}

} // namespace mui
