// Application.mui: its windows, sleep, and the layer's own small windows.
#include "application_private.h"
#include "mui_qt.h"
#include "window_private.h"

#include <QLabel>
#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

void SetSleep(Object* app, ApplicationData* data, bool sleep)
{
    // Sleep nests. Each TRUE adds one, and each FALSE takes one away but never goes below zero.
    // TRUE, TRUE, FALSE leaves 1, so MUIA_Application_Sleep still reads as set.
    data->sleepCount += sleep ? 1 : (data->sleepCount > 0 ? -1 : 0);
    // Every window then refreshes its cursor for the new count.
    ForEachMember(&data->windows, UpdateWindowCursor);
    (void)app;
}

// A window of the layer's own with a few lines of text; its close gadget closes it.
Object* MakeTextWindow(CONST_STRPTR title, const QString& text)
{
    Object* label = MUI_NewObject(MUIC_Area, MUIA_Frame, MUIV_Frame_Text, MUIA_Background,
                                  MUII_TextBack, TAG_DONE);
    if (label == nullptr) {
        return nullptr;
    }
    auto* content = new QLabel(text);
    content->setMargin(8);
    // The QLabel's text is the window's only content, inside a text-framed area.
    AreaSetContent(label, content);
    Object* window = MUI_NewObject(MUIC_Window, MUIA_Window_Title, title, MUIA_Window_RootObject,
                                   label, TAG_DONE);
    // A close request only sets the window's own MUIA_Window_Open to FALSE. The window object
    // survives and OpenOwnWindow can open it again.
    DoMethod(window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Self, 3, MUIM_Set,
             MUIA_Window_Open, FALSE);
    return window;
}

// The slot holds at most one window. It is built on the first call and adopted into the
// application's window list, which disposes it with the application. Later calls only reopen it,
// so their text is not used.
IPTR OpenOwnWindow(Object* app, ApplicationData* data, Object** slot, CONST_STRPTR title,
                   const QString& text)
{
    if (*slot == nullptr) {
        *slot = MakeTextWindow(title, text);
        if (*slot == nullptr) {
            // The slot stays null, so the next call tries to build the window again.
            return FALSE;
        }
        AdoptMember(&data->windows, app, *slot);
    }
    SetAttrs(*slot, MUIA_Window_Open, TRUE, TAG_DONE);
    return TRUE;
}

IPTR AboutMUI(Object* app, ApplicationData* data)
{
    // The text is taken from the title, the description and the running Qt version. It only
    // matters for the first call, the one that builds the window.
    const QString text =
        QStringLiteral("%1\n%2\n\nMUI of the Harmorel platform layer, drawn with Qt %3.")
            .arg(QString::fromUtf8(data->title.c_str()),
                 QString::fromUtf8(data->description.c_str()), QString::fromLatin1(qVersion()));
    return OpenOwnWindow(app, data, &data->aboutWindow, "About MUI", text);
}

IPTR OpenConfigWindow(Object* app, ApplicationData* data)
{
    return OpenOwnWindow(app, data, &data->configWindow, "MUI settings",
                         QStringLiteral("This MUI follows the desktop's look;\n"
                                        "it has no settings of its own."));
}

IPTR ApplicationNew(Class* cl, Object* trueClass, Msg msg)
{
    TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    // The window tags are checked before anything is created. When they are refused, OM_NEW
    // answers 0 without calling the superclass.
    if (RefuseMissingMembers(tags, {MUIA_Application_Window})) {
        return 0;
    }
    EnsureQt();
    Object* obj = SuperNew(cl, trueClass, msg);
    if (obj == nullptr) {
        return 0;
    }
    // The instance memory is raw until this placement new constructs ApplicationData in it.
    auto* data = new (INST_DATA(cl, obj)) ApplicationData;
    InitObjectList(&data->windows);
    data->title = TextOf(GetTagData(MUIA_Application_Title, 0, tags));
    data->author = TextOf(GetTagData(MUIA_Application_Author, 0, tags));
    data->description = TextOf(GetTagData(MUIA_Application_Description, 0, tags));
    data->base = TextOf(GetTagData(MUIA_Application_Base, 0, tags));
    data->version = TextOf(GetTagData(MUIA_Application_Version, 0, tags));
    data->copyright = TextOf(GetTagData(MUIA_Application_Copyright, 0, tags));
    // AllocSignal(-1) takes any free bit, for example bit 5, giving mask 0x20. On failure the bit
    // is negative and the mask is 0, so Signal wakes nothing and dispose frees no signal.
    data->signalBit = AllocSignal(-1);
    data->signalMask = data->signalBit >= 0 ? 1UL << data->signalBit : 0;
    // Registering lets ForgetPushedMethods reach this application's pushed-method queue.
    RegisterApplication(data);
    TagItem* state = tags;
    while (TagItem* tag = NextTagItem(&state)) {
        if (tag->ti_Tag == MUIA_Application_Window) {
            // Every MUIA_Application_Window tag is adopted, in the order of the tags.
            AdoptMember(&data->windows, obj, reinterpret_cast<Object*>(tag->ti_Data));
        }
    }
    return reinterpret_cast<IPTR>(obj);
}

// The order is: close every window, dispose them, drop the queued input, return IDs, handlers and
// pushed methods, unregister, free the signal, and only then destroy the data and call the
// superclass.
IPTR ApplicationDispose(Class* cl, Object* obj, Msg msg)
{
    auto* data = InstData<ApplicationData>(cl, obj);
    ForEachMember(&data->windows,
                  [](Object* window) { SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE); });
    DisposeMembers(&data->windows);
    ApplicationPurgeInput(data);
    UnregisterApplication(data);
    if (data->signalBit >= 0) {
        FreeSignal(data->signalBit);
    }
    data->~ApplicationData();
    return DoSuperMethodA(cl, obj, msg);
}

IPTR ApplicationGet(Class* cl, Object* obj, opGet* msg)
{
    auto* data = InstData<ApplicationData>(cl, obj);
    IPTR* store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    // Each string returned points into the std::string held in ApplicationData. It stays valid
    // only as long as the application does.
    case MUIA_Application_Title:
        *store = reinterpret_cast<IPTR>(data->title.c_str());
        return TRUE;
    case MUIA_Application_Author:
        *store = reinterpret_cast<IPTR>(data->author.c_str());
        return TRUE;
    case MUIA_Application_Description:
        *store = reinterpret_cast<IPTR>(data->description.c_str());
        return TRUE;
    case MUIA_Application_Base:
        *store = reinterpret_cast<IPTR>(data->base.c_str());
        return TRUE;
    case MUIA_Application_Version:
        *store = reinterpret_cast<IPTR>(data->version.c_str());
        return TRUE;
    case MUIA_Application_Copyright:
        *store = reinterpret_cast<IPTR>(data->copyright.c_str());
        return TRUE;
    case MUIA_Application_Sleep:
        *store = data->sleepCount > 0;
        return TRUE;
    case MUIA_Application_WindowList:
        *store = reinterpret_cast<IPTR>(&data->windows);
        return TRUE;
    default:
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

} // namespace

IPTR ApplicationDispatcher(Class* cl, Object* obj, Msg msg)
{
    // The instance data has no ApplicationData before OM_NEW has built it, so none is looked up
    // for it.
    auto* data = msg->MethodID == OM_NEW ? nullptr : InstData<ApplicationData>(cl, obj);
    switch (msg->MethodID) {
    case OM_NEW:
        return ApplicationNew(cl, obj, msg);
    case OM_DISPOSE:
        return ApplicationDispose(cl, obj, msg);
    case OM_SET: {
        TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
        if (TagItem* sleep = FindTagItem(MUIA_Application_Sleep, tags)) {
            // The superclass still sees the whole tag list afterwards.
            SetSleep(obj, data, sleep->ti_Data != 0);
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case OM_GET:
        return ApplicationGet(cl, obj, reinterpret_cast<opGet*>(msg));
    case OM_ADDMEMBER: {
        Object* window = reinterpret_cast<opMember*>(msg)->opam_Object;
        // Only objects that WindowOf accepts become members.
        if (WindowOf(window) == nullptr) {
            return FALSE;
        }
        AdoptMember(&data->windows, obj, window);
        return TRUE;
    }
    case OM_REMMEMBER: {
        Object* window = reinterpret_cast<opMember*>(msg)->opam_Object;
        // Only a window whose parent is this application is removed. It is closed before it leaves
        // the list.
        if (window == nullptr || _parent(window) != obj) {
            return FALSE;
        }
        SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);
        ReleaseMember(window);
        return TRUE;
    }
    case MUIM_Application_NewInput:
        return ApplicationNewInput(obj, data,
                                   reinterpret_cast<MUIP_Application_NewInput*>(msg)->signal);
    case MUIM_Application_ReturnID:
        // Return IDs queue up, and each NewInput answers the oldest one. Signalling wakes the main
        // task's Wait so that it makes that call.
        data->returnIDs.push_back(reinterpret_cast<MUIP_Application_ReturnID*>(msg)->retid);
        Signal(MainTask(), data->signalMask);
        return TRUE;
    case MUIM_Application_PushMethod:
        return ApplicationPushMethod(data, reinterpret_cast<MUIP_Application_PushMethod*>(msg));
    case MUIM_Application_AddInputHandler: {
        auto* node = reinterpret_cast<MUIP_Application_AddInputHandler*>(msg)->ihnode;
        if (node != nullptr) {
            // Erasing first means that adding a node twice leaves one entry, now at the end. A
            // null node is ignored but still answered TRUE.
            std::erase(data->inputHandlers, node);
            data->inputHandlers.push_back(node);
        }
        return TRUE;
    }
    case MUIM_Application_RemInputHandler:
        // Removing a node that is not in the list changes nothing.
        std::erase(data->inputHandlers,
                   reinterpret_cast<MUIP_Application_RemInputHandler*>(msg)->ihnode);
        return TRUE;
    case MUIM_Application_Save:
        return ApplicationSave(obj, data, reinterpret_cast<MUIP_Application_Save*>(msg)->name);
    case MUIM_Application_Load:
        return ApplicationLoad(obj, data, reinterpret_cast<MUIP_Application_Load*>(msg)->name);
    case MUIM_Application_AboutMUI:
        return AboutMUI(obj, data);
    case MUIM_Application_OpenConfigWindow:
        return OpenConfigWindow(obj, data);
    case MUIM_FindUData:
        // The superclass is asked first. Only when it finds nothing are the application's windows
        // searched.
        if (IPTR self = DoSuperMethodA(cl, obj, msg)) {
            return self;
        }
        return reinterpret_cast<IPTR>(
            FindUDataIn(&data->windows, reinterpret_cast<MUIP_FindUData*>(msg)->udata));
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

ApplicationData* ApplicationOf(Object* obj)
{
    Class* app = Builtin().application;
    // Non-application objects give nullptr, which QueueInput treats as nothing to queue to.
    return IsInstance(obj, app) ? InstData<ApplicationData>(app, obj) : nullptr;
}

} // namespace mui
