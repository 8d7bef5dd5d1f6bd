// Notify.mui: the root of every MUI class: notifications, user data, the parent link.
#include "mui_private.h"

#include <algorithm>
#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

// More words than this in one notification's action are not taken.
constexpr IPTR kMaxFollowParams = 64;

// Turns the four MUIV_Notify_* markers into the object itself, its window, its application or its
// parent, looked up each time a notification fires. Any other value is taken as an object pointer.
// The window, application or parent is null while the object is not linked into a tree.
Object* ResolveTarget(Object* obj, IPTR dest)
{
    switch (dest) {
    case MUIV_Notify_Self:
        return obj;
    case MUIV_Notify_Window:
        return _win(obj);
    case MUIV_Notify_Application:
        return _app(obj);
    case MUIV_Notify_Parent:
        return _parent(obj);
    default:
        return reinterpret_cast<Object*>(dest);
    }
}

// Nothing fires when the target is null. The words are copied into a padded message, so a method
// that reads more words than were given reads zeros. MUIV_TriggerValue becomes the value that was
// set. MUIV_NotTriggerValue becomes 1 for 0 and 0 for any other value, so 5 gives 0.
void FireOne(Object* obj, NotifyNode& node, IPTR value)
{
    Object* dest = ResolveTarget(obj, node.dest);
    if (dest == nullptr) {
        return;
    }
    std::vector<IPTR> message = PaddedMessage(node.message.data(), node.message.size());
    for (std::size_t i = 0; i < node.message.size(); ++i) {
        if (message[i] == MUIV_TriggerValue) {
            message[i] = value;
        } else if (message[i] == MUIV_NotTriggerValue) {
            message[i] = value == 0 ? 1 : 0;
        }
    }
    // While the action runs, the node is marked active, and FireNotifications skips it. A set made
    // by the action that would trigger the same node again, as with two objects that notify each
    // other, does not loop.
    node.active = true;
    DoMethodA(dest, reinterpret_cast<Msg>(message.data()));
    node.active = false;
}

// A tag list holding MUIA_NoNotify with a non-zero value fires nothing. For each tag in order, the
// matching nodes are first copied into `hits` and then fired. The shared pointers keep each node
// alive and the walk stable while actions add or kill notifications.
void FireNotifications(Object* obj, NotifyData* data, TagItem* tags)
{
    if (data->notifies.empty() || GetTagData(MUIA_NoNotify, FALSE, tags) != FALSE) {
        return;
    }
    // The object may be disposed by one of its own actions; the token tells.
    std::shared_ptr<bool> alive = data->alive;
    TagItem* state = tags;
    while (TagItem* tag = NextTagItem(&state)) {
        std::vector<std::shared_ptr<NotifyNode>> hits;
        for (const auto& node : data->notifies) {
            if (node->attr == tag->ti_Tag &&
                (node->trigger == MUIV_EveryTime || node->trigger == tag->ti_Data)) {
                hits.push_back(node);
            }
        }
        for (const auto& node : hits) {
            // NotifyDispose sets the shared token to false, so once an action has disposed the
            // object the loop stops before it touches its data again.
            if (!*alive) {
                return;
            }
            // A node killed by an earlier action is no longer in the list, but it is still in
            // `hits`, so its flag decides here.
            if (!node->killed && !node->active) {
                FireOne(obj, *node, tag->ti_Data);
            }
        }
        if (!*alive) {
            return;
        }
    }
}

// Removes every node on `attr`, and only those aimed at `dest` unless anyDest is set. The killed
// flag reaches copies that a running FireNotifications still holds.
void KillNotifies(NotifyData* data, IPTR attr, bool anyDest, IPTR dest)
{
    std::erase_if(data->notifies, [&](const std::shared_ptr<NotifyNode>& node) {
        if (node->attr != attr || (!anyDest && node->dest != dest)) {
            return false;
        }
        node->killed = true;
        return true;
    });
}

// Copies the FollowParams words that follow the message, and refuses 0 or more than 64 words by
// answering 0. The target is stored as given and resolved only when the notification fires.
IPTR AddNotify(NotifyData* data, MUIP_Notify* msg)
{
    if (msg->FollowParams == 0 || msg->FollowParams > kMaxFollowParams) {
        return 0;
    }
    auto node = std::make_shared<NotifyNode>();
    node->attr = msg->TrigAttr;
    node->trigger = msg->TrigVal;
    node->dest = reinterpret_cast<IPTR>(msg->DestObj);
    const IPTR* words = reinterpret_cast<IPTR*>(msg + 1);
    node->message.assign(words, words + msg->FollowParams);
    data->notifies.push_back(std::move(node));
    return TRUE;
}

IPTR NotifyNew(Class* cl, Object* trueClass, Msg msg)
{
    Object* obj = SuperNew(cl, trueClass, msg);
    if (obj == nullptr) {
        return 0;
    }
    // NotifyData is built with placement new in the instance memory because it has C++ members;
    // NotifyDispose destroys it explicitly.
    auto* data = new (INST_DATA(cl, obj)) NotifyData;
    data->alive = std::make_shared<bool>(true);
    TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    data->userData = GetTagData(MUIA_UserData, 0, tags);
    data->exportID = static_cast<ULONG>(GetTagData(MUIA_ExportID, 0, tags));
    return reinterpret_cast<IPTR>(obj);
}

// The token goes false first, so a FireNotifications running further up the stack stops. The data
// is destroyed before the superclass frees the memory it lives in.
IPTR NotifyDispose(Class* cl, Object* obj, Msg msg)
{
    auto* data = InstData<NotifyData>(cl, obj);
    *data->alive = false;
    ForgetPushedMethods(obj);
    data->~NotifyData();
    return DoSuperMethodA(cl, obj, msg);
}

// After storing its own attributes, fires notifications for every tag in the list, including
// attributes that only subclasses handle.
IPTR NotifySet(Class* cl, Object* obj, opSet* msg)
{
    auto* data = InstData<NotifyData>(cl, obj);
    TagItem* state = msg->ops_AttrList;
    while (TagItem* tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MUIA_UserData:
            data->userData = tag->ti_Data;
            break;
        case MUIA_ExportID:
            data->exportID = static_cast<ULONG>(tag->ti_Data);
            break;
        default:
            break;
        }
    }
    FireNotifications(obj, data, msg->ops_AttrList);
    return 0;
}

IPTR NotifyGet(Class* cl, Object* obj, opGet* msg)
{
    auto* data = InstData<NotifyData>(cl, obj);
    IPTR* store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MUIA_ApplicationObject:
        *store = reinterpret_cast<IPTR>(_app(obj));
        return TRUE;
    case MUIA_WindowObject:
        *store = reinterpret_cast<IPTR>(_win(obj));
        return TRUE;
    case MUIA_Parent:
        *store = reinterpret_cast<IPTR>(data->parent);
        return TRUE;
    case MUIA_UserData:
        *store = data->userData;
        return TRUE;
    case MUIA_ExportID:
        *store = data->exportID;
        return TRUE;
    default:
        // MUIA_Version and the like stay with the classes that answer them: a class
        // stores its value and passes OM_GET on, which must leave it alone.
        return 0;
    }
}

// The object pointers follow the message and end at a null. At most 1024 are taken.
IPTR MultiSet(MUIP_Set* msg)
{
    constexpr int kMaxObjects = 1024;
    auto** objects = reinterpret_cast<Object**>(msg + 1);
    for (int i = 0; i < kMaxObjects && objects[i] != nullptr; ++i) {
        SetAttrs(objects[i], msg->Attr, msg->Val, TAG_DONE);
    }
    return 0;
}

} // namespace

// Gives `count` words followed by kMessagePadding zero words.
std::vector<IPTR> PaddedMessage(const IPTR* words, std::size_t count)
{
    std::vector<IPTR> message(count + kMessagePadding, 0);
    std::copy(words, words + count, message.begin());
    return message;
}

IPTR NotifyDispatcher(Class* cl, Object* obj, Msg msg)
{
    // OM_NEW has no instance data yet, so `data` stays null for it.
    auto* data = msg->MethodID == OM_NEW ? nullptr : InstData<NotifyData>(cl, obj);
    switch (msg->MethodID) {
    case OM_NEW:
        return NotifyNew(cl, obj, msg);
    case OM_DISPOSE:
        return NotifyDispose(cl, obj, msg);
    case OM_SET:
        return NotifySet(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_GET:
        return NotifyGet(cl, obj, reinterpret_cast<opGet*>(msg));
    case MUIM_Notify:
        return AddNotify(data, reinterpret_cast<MUIP_Notify*>(msg));
    case MUIM_KillNotify:
        KillNotifies(data, reinterpret_cast<MUIP_KillNotify*>(msg)->TrigAttr, true, 0);
        return TRUE;
    case MUIM_KillNotifyObj: {
        auto* kill = reinterpret_cast<MUIP_KillNotifyObj*>(msg);
        KillNotifies(data, kill->TrigAttr, false, reinterpret_cast<IPTR>(kill->dest));
        return TRUE;
    }
    case MUIM_Set: {
        auto* set = reinterpret_cast<MUIP_Set*>(msg);
        SetAttrs(obj, set->Attr, set->Val, TAG_DONE);
        return TRUE;
    }
    case MUIM_NoNotifySet: {
        auto* set = reinterpret_cast<MUIP_Set*>(msg);
        SetAttrs(obj, MUIA_NoNotify, TRUE, set->Attr, set->Val, TAG_DONE);
        return TRUE;
    }
    case MUIM_MultiSet:
        return MultiSet(reinterpret_cast<MUIP_Set*>(msg));
    case MUIM_CallHook: {
        auto* call = reinterpret_cast<MUIP_CallHook*>(msg);
        return CallHookPkt(call->hook, obj, &call->param1);
    }
    // Answers the object itself when its own user data matches, else 0.
    case MUIM_FindUData:
        return data->userData == reinterpret_cast<MUIP_FindUData*>(msg)->udata
                   ? reinterpret_cast<IPTR>(obj)
                   : 0;
    case MUIM_GetUData: {
        auto* get = reinterpret_cast<MUIP_GetUData*>(msg);
        // Answers GetAttr's result only when the user data matches, so 0 tells a caller that
        // nothing was read.
        return data->userData == get->udata ? GetAttr(get->attr, obj, get->storage) : 0;
    }
    case MUIM_SetUData: {
        auto* set = reinterpret_cast<MUIP_SetUData*>(msg);
        if (data->userData == set->udata) {
            SetAttrs(obj, set->attr, set->val, TAG_DONE);
        }
        return 0;
    }
    case MUIM_ConnectParent:
        data->parent = reinterpret_cast<MUIP_ConnectParent*>(msg)->parent;
        return TRUE;
    case MUIM_DisconnectParent:
        data->parent = nullptr;
        return TRUE;
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

// Null for an object that is not a Notify instance, so the helpers below answer null or false for
// it.
NotifyData* NotifyOf(Object* obj)
{
    Class* notify = Builtin().notify;
    return IsInstance(obj, notify) ? InstData<NotifyData>(notify, obj) : nullptr;
}

std::shared_ptr<bool> AliveToken(Object* obj)
{
    NotifyData* data = NotifyOf(obj);
    return data != nullptr ? data->alive : nullptr;
}

bool HasNotifyOn(Object* obj, IPTR attr)
{
    NotifyData* data = NotifyOf(obj);
    if (data == nullptr) {
        return false;
    }
    // Killed nodes do not count.
    for (const auto& node : data->notifies) {
        if (node->attr == attr && !node->killed) {
            return true;
        }
    }
    return false;
}

} // namespace mui

using namespace mui;

Object* _parent(Object* obj)
{
    NotifyData* data = NotifyOf(obj);
    return data != nullptr ? data->parent : nullptr;
}

// Starts at the object itself, so a window answers itself. Otherwise it follows parent links to
// the first window, or null when the chain ends without one.
Object* _win(Object* obj)
{
    for (Object* o = obj; o != nullptr; o = _parent(o)) {
        if (IsInstance(o, Builtin().window)) {
            return o;
        }
    }
    return nullptr;
}

// Walks the same way as _win but stops at the first application.
Object* _app(Object* obj)
{
    for (Object* o = obj; o != nullptr; o = _parent(o)) {
        if (IsInstance(o, Builtin().application)) {
            return o;
        }
    }
    return nullptr;
}
