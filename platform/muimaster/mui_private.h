// The MUI layer's own records and helpers, shared by the built-in classes. No Qt
// header here: widgets are known by forward declaration only (mui_qt.h has them).
//
// Threads: everything here belongs to the main task, except the application's
// push-method queue (application_private.h), which any task may fill.
#pragma once

#include <initializer_list>
#include <memory>
#include <muimaster/mui.h>
#include <string>
#include <vector>

class QWidget;
class QAction;
class QMenu;
class QMenuBar;
class AreaWidget;
class WindowWidget;

namespace mui {

// ---- Built-in classes ---------------------------------------------------------
// Every built-in class is a public class; Builtin() makes them at its first call.
struct BuiltinClasses {
    Class* notify = nullptr;
    Class* family = nullptr;
    Class* menustrip = nullptr;
    Class* menu = nullptr;
    Class* menuitem = nullptr;
    Class* application = nullptr;
    Class* window = nullptr;
    Class* area = nullptr;
    Class* rectangle = nullptr;
    Class* group = nullptr;
    Class* virtgroup = nullptr;
    Class* scrollgroup = nullptr;
    Class* balance = nullptr;
    Class* process = nullptr;
};
const BuiltinClasses& Builtin();

// How a built-in class is made: its name, its superclass (by name, made before it),
// its record and its dispatcher. The gadget classes add their rows to the table in
// classes.cpp.
struct BuiltinClassDef {
    CONST_STRPTR name;
    CONST_STRPTR superName; // NULL: the root class
    ULONG recordSize;
    ClassDispatcher dispatcher;
    Class* BuiltinClasses::*slot; // NULL when nothing keeps the class
};

IPTR NotifyDispatcher(Class* cl, Object* obj, Msg msg);
IPTR FamilyDispatcher(Class* cl, Object* obj, Msg msg);
IPTR MenustripDispatcher(Class* cl, Object* obj, Msg msg);
IPTR MenuDispatcher(Class* cl, Object* obj, Msg msg);
IPTR MenuitemDispatcher(Class* cl, Object* obj, Msg msg);
IPTR ApplicationDispatcher(Class* cl, Object* obj, Msg msg);
IPTR WindowDispatcher(Class* cl, Object* obj, Msg msg);
IPTR AreaDispatcher(Class* cl, Object* obj, Msg msg);
IPTR RectangleDispatcher(Class* cl, Object* obj, Msg msg);
IPTR GroupDispatcher(Class* cl, Object* obj, Msg msg);
IPTR VirtgroupDispatcher(Class* cl, Object* obj, Msg msg);
IPTR ScrollgroupDispatcher(Class* cl, Object* obj, Msg msg);
IPTR BalanceDispatcher(Class* cl, Object* obj, Msg msg);
IPTR ProcessDispatcher(Class* cl, Object* obj, Msg msg);
ULONG ProcessRecordSize();
ULONG BalanceRecordSize();

// Whether `obj`'s class is `cl` or made on top of it.
bool IsInstance(Object* obj, Class* cl);

// The message of OM_NEW after the superclass made the object: the new object, or
// NULL. A class's handler uses it as: Object* obj = SuperNew(cl, trueClass, msg).
Object* SuperNew(Class* cl, Object* trueClass, Msg msg);

// A text given as a tag value; NULL is the empty text.
inline CONST_STRPTR TextOf(IPTR value)
{
    return value != 0 ? reinterpret_cast<CONST_STRPTR>(value) : "";
}

// Copies `text` into `out` (at most `size` bytes with the zero); TRUE when it fit.
BOOL CopyText(CONST_STRPTR text, STRPTR out, IPTR size);

// ---- Notify -----------------------------------------------------------------
struct NotifyNode {
    IPTR attr = 0;
    IPTR trigger = 0;
    IPTR dest = 0;             // an object or a MUIV_Notify_* value
    std::vector<IPTR> message; // method and arguments
    bool active = false;       // its action runs now: not fired again from inside
    bool killed = false;
};

struct NotifyData {
    Object* parent = nullptr;
    IPTR userData = 0;
    ULONG exportID = 0;
    std::vector<std::shared_ptr<NotifyNode>> notifies;
    // False once the object is disposed; held by whoever must outlive it.
    std::shared_ptr<bool> alive;
};

NotifyData* NotifyOf(Object* obj); // NULL for an object that is no MUI object
std::shared_ptr<bool> AliveToken(Object* obj);
bool HasNotifyOn(Object* obj, IPTR attr);
// A message that the layer builds and sends (a notification's action, a pushed method,
// an input handler's method) is followed by this many zero words: methods read the
// words their message declares, and a class that declares more than the sender gave
// reads zeros instead of whatever lies behind.
constexpr std::size_t kMessagePadding = 8;
// `count` words copied into a message ready for DoMethodA, padded as above.
std::vector<IPTR> PaddedMessage(const IPTR* words, std::size_t count);

// Takes the methods pushed to `dest` out of every application's queue: a disposed
// object is not called afterwards.
void ForgetPushedMethods(Object* dest);

// ---- Family (menus) -----------------------------------------------------------
struct FamilyData {
    MinList children;
};

FamilyData* FamilyOf(Object* obj);

struct MenuitemData {
    std::string title;
    bool bar = false;
    std::string shortcut;
    bool enabled = true;
    bool checkit = false;
    bool checked = false;
    bool toggle = false;
};

struct MenuData {
    std::string title;
    bool enabled = true;
};

MenuitemData* MenuitemOf(Object* obj);
MenuData* MenuOf(Object* obj);
// Builds the Qt menus of a strip; every action, when triggered, calls `chosen` with
// its item.
void FillMenuBar(Object* strip, QMenuBar* bar, void (*chosen)(Object* item, void* ctx), void* ctx);
QMenu* BuildPopupMenu(Object* strip, void (*chosen)(Object* item, void* ctx), void* ctx);

// ---- Tree walks ---------------------------------------------------------------
// Calls `visit` for `obj` and everything it holds (windows, root objects, group and
// family members), parents before members.
void WalkTree(Object* obj, void (*visit)(Object* obj, void* ctx), void* ctx);
// The members of a group or family, or NULL.
MinList* MemberList(Object* obj);

// ---- Main task and Qt -----------------------------------------------------------
// Makes the QApplication on the first call (in the calling task, which becomes the
// main task), with Wait of that task running Qt's loop.
void EnsureQt();
Task* MainTask();
bool InMainTask();
// Qt's loop runs in these places only, besides the main task's Wait:
// Handles pending Qt events without waiting (NewInput takes what the user did).
void ProcessQtEvents();
// Lets Qt lay out and paint what changed, taking no user input, so that it shows
// before the main task's work goes on: a window opened during start-up, members
// added to a shown group, the busy pointer before long work.
void ShowChangesNow();

} // namespace mui

namespace mui {

// A group, window, family or application given a NULL member fails as a whole: when
// one of `memberTags` in `tags` is NULL, every member given is disposed and TRUE is
// answered.
bool RefuseMissingMembers(TagItem* tags, std::initializer_list<Tag> memberTags);
// Links `member` at the end of `list` and makes `parent` its parent.
void AdoptMember(MinList* list, Object* parent, Object* member);
// Takes `member` out of its list and parent.
void ReleaseMember(Object* member);
// Disposes every member of `list`.
void DisposeMembers(MinList* list);
// MUIM_FindUData over `list` (depth first), or NULL.
Object* FindUDataIn(MinList* list, IPTR udata);

} // namespace mui
