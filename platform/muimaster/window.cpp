// Window.mui: opening and closing, the root object, the event handlers of its
// objects, and the input served for it inside NewInput.
#include "application_private.h"
#include "mui_qt.h"
#include "window_private.h"

#include <algorithm>
#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

// Does nothing when the window is already open or the object has no application. Each opening
// clears closeRequest. The root tree is set up with this window's render info and its min/max
// sizes are computed before the widget is shown.
void OpenWindow(Object* obj, WindowData* data)
{
    if (data->open || _app(obj) == nullptr) {
        return;
    }
    data->open = true;
    data->closeRequest = false;
    SetupTree(data->root, &data->renderInfo);
    UpdateMinMaxTree(data->root);
    ShowWindowWidget(obj, data);
    UpdateWindowCursor(obj);
    // A window opened while the main task is busy is painted before the work goes on.
    ShowChangesNow();
    PaintWindowWidget(data);
}

// The widget is hidden before the tree is cleaned up. The active button and the object under the
// mouse are forgotten, so a later opening cannot act on pointers left over from this one.
void CloseWindow(Object* obj, WindowData* data)
{
    if (!data->open) {
        return;
    }
    HideWindowWidget(obj, data);
    CleanupTree(data->root);
    data->open = false;
    data->activeButton = nullptr;
    data->mouseObject = nullptr;
}

// Owns the menustrip and the root from the tags; when creation fails, both are disposed. Leaving
// out MUIA_Window_RootObject is allowed and gives a window with no root. Giving it as 0 makes
// creation fail. For example, RootObject 0 with a strip disposes the strip and gives 0 before Qt
// is even started.
IPTR WindowNew(Class* cl, Object* trueClass, Msg msg)
{
    TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    auto* strip = reinterpret_cast<Object*>(GetTagData(MUIA_Window_Menustrip, 0, tags));
    TagItem* rootTag = FindTagItem(MUIA_Window_RootObject, tags);
    if (rootTag != nullptr && rootTag->ti_Data == 0) {
        MUI_DisposeObject(strip);
        return 0;
    }
    auto* root = rootTag != nullptr ? reinterpret_cast<Object*>(rootTag->ti_Data) : nullptr;
    // Qt is started before the widget below is built.
    EnsureQt();
    Object* obj = SuperNew(cl, trueClass, msg);
    if (obj == nullptr) {
        MUI_DisposeObject(strip);
        MUI_DisposeObject(root);
        return 0;
    }
    auto* data = new (INST_DATA(cl, obj)) WindowData;
    // Links the window record back to this object, which WindowObjectOf relies on; the render info
    // points at the same record.
    data->intuitionWindow.windowObject = obj;
    data->renderInfo.mri_WindowObject = obj;
    data->renderInfo.mri_Window = &data->intuitionWindow;
    data->title = TextOf(GetTagData(MUIA_Window_Title, 0, tags));
    // Of the window gadgets, size, close, drag bar and depth default to TRUE; AppWindow defaults
    // to FALSE.
    data->id = static_cast<ULONG>(GetTagData(MUIA_Window_ID, 0, tags));
    data->askedWidth = static_cast<LONG>(GetTagData(MUIA_Window_Width, 0, tags));
    data->askedHeight = static_cast<LONG>(GetTagData(MUIA_Window_Height, 0, tags));
    data->appWindow = GetTagData(MUIA_Window_AppWindow, FALSE, tags) != FALSE;
    data->sizeGadget = GetTagData(MUIA_Window_SizeGadget, TRUE, tags) != FALSE;
    data->closeGadget = GetTagData(MUIA_Window_CloseGadget, TRUE, tags) != FALSE;
    data->dragBar = GetTagData(MUIA_Window_DragBar, TRUE, tags) != FALSE;
    data->depthGadget = GetTagData(MUIA_Window_DepthGadget, TRUE, tags) != FALSE;
    data->widget = new WindowWidget(obj);
    data->widget->setWindowTitle(QString::fromUtf8(data->title.c_str()));
    data->menustrip = strip;
    DoMethod(strip, MUIM_ConnectParent, obj);
    data->root = root;
    // Connects the root to this window as its parent, as the strip is connected just above, before
    // the root's widget is placed in the window widget.
    DoMethod(root, MUIM_ConnectParent, obj);
    data->widget->setRoot(AreaWidgetOf(root));
    return reinterpret_cast<IPTR>(obj);
}

// Closes the window first, so the tree is cleaned up while its widgets still exist. Then it
// disposes the root and strip it owns, and tells the widget to forget the object before the widget
// is deleted.
IPTR WindowDispose(Class* cl, Object* obj, Msg msg)
{
    auto* data = InstData<WindowData>(cl, obj);
    CloseWindow(obj, data);
    MUI_DisposeObject(data->root);
    MUI_DisposeObject(data->menustrip);
    data->widget->forgetObject();
    delete data->widget;
    data->~WindowData();
    return DoSuperMethodA(cl, obj, msg);
}

IPTR WindowSet(Class* cl, Object* obj, opSet* msg)
{
    auto* data = InstData<WindowData>(cl, obj);
    TagItem* state = msg->ops_AttrList;
    // Tags are handled in list order, and the whole list is then passed on to the superclass as
    // well.
    while (TagItem* tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MUIA_Window_Title:
            data->title = TextOf(tag->ti_Data);
            data->widget->setWindowTitle(QString::fromUtf8(data->title.c_str()));
            break;
        case MUIA_Window_ID:
            data->id = static_cast<ULONG>(tag->ti_Data);
            break;
        case MUIA_Window_Open:
            if (tag->ti_Data != 0) {
                OpenWindow(obj, data);
            } else {
                CloseWindow(obj, data);
            }
            break;
        case MUIA_Window_CloseRequest:
            data->closeRequest = tag->ti_Data != 0;
            break;
        case MUIA_Window_Sleep:
            data->sleep = tag->ti_Data != 0;
            UpdateWindowCursor(obj);
            break;
        case MUIA_Window_Activate:
            // Activation is honoured only for an open window; otherwise the tag is dropped.
            if (tag->ti_Data != 0 && data->open) {
                data->widget->activateWindow();
            }
            break;
        default:
            break;
        }
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// Width, height and position come from the Qt widget as it is now, not from the sizes asked for at
// creation. The title pointer stays valid only until the title is next set.
IPTR WindowGet(Class* cl, Object* obj, opGet* msg)
{
    auto* data = InstData<WindowData>(cl, obj);
    IPTR* store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MUIA_Window_Title:
        *store = reinterpret_cast<IPTR>(data->title.c_str());
        return TRUE;
    case MUIA_Window_ID:
        *store = data->id;
        return TRUE;
    case MUIA_Window_Open:
        *store = data->open;
        return TRUE;
    case MUIA_Window_CloseRequest:
        *store = data->closeRequest;
        return TRUE;
    case MUIA_Window_Menustrip:
        *store = reinterpret_cast<IPTR>(data->menustrip);
        return TRUE;
    case MUIA_Window_RootObject:
        *store = reinterpret_cast<IPTR>(data->root);
        return TRUE;
    case MUIA_Window_AppWindow:
        *store = data->appWindow;
        return TRUE;
    case MUIA_Window_MouseObject:
        *store = data->mouseObjectAlive && *data->mouseObjectAlive
                     ? reinterpret_cast<IPTR>(data->mouseObject)
                     : 0;
        return TRUE;
    case MUIA_Window_Window:
        *store = reinterpret_cast<IPTR>(&data->intuitionWindow);
        return TRUE;
    case MUIA_Window_Sleep:
        *store = data->sleep;
        return TRUE;
    case MUIA_Window_Width:
        *store = static_cast<IPTR>(data->widget->width());
        return TRUE;
    case MUIA_Window_Height:
        *store = static_cast<IPTR>(data->widget->height());
        return TRUE;
    case MUIA_Window_LeftEdge:
        *store = static_cast<IPTR>(data->widget->x());
        return TRUE;
    case MUIA_Window_TopEdge:
        *store = static_cast<IPTR>(data->widget->y());
        return TRUE;
    default:
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

bool Registered(const WindowData* data, const MUI_EventHandlerNode* node)
{
    // A linear search by pointer identity.
    return std::find(data->handlers.begin(), data->handlers.end(), node) != data->handlers.end();
}

// The innermost object under the mouse, or one of its parents in this window, that
// reacts to the left button by itself.
Object* ButtonAt(Object* window, Object* obj)
{
    // The walk stops at the window. A disabled object or one with no input mode passes the click
    // up, so a press on a label inside a button group reaches the nearest enabled parent that
    // takes input.
    for (Object* o = obj; o != nullptr && o != window; o = _parent(o)) {
        AreaData* area = AreaOf(o);
        if (area != nullptr && area->inputMode != MUIV_InputMode_None && !area->disabled) {
            return o;
        }
    }
    return nullptr;
}

bool Inside(Object* obj, const IntuiMessage* message)
{
    const Box box = OuterBox(obj);
    // A half-open box: with left 10 and width 20, MouseX 10 through 29 is inside and 30 is not.
    return message->MouseX >= box.left && message->MouseX < box.left + box.width &&
           message->MouseY >= box.top && message->MouseY < box.top + box.height;
}

// RelVerify remembers the button until the release; Immediate selects at the press and remembers
// nothing; Toggle flips the selected state. A release matters only while a RelVerify button is
// remembered.
void ServeInputModes(Object* window, WindowData* data, IntuiMessage* message, Object* mouseObject)
{
    if (message->Code == SELECTDOWN) {
        Object* button = ButtonAt(window, mouseObject);
        AreaData* area = AreaOf(button);
        if (area == nullptr) {
            return;
        }
        switch (area->inputMode) {
        case MUIV_InputMode_RelVerify:
            data->activeButton = button;
            data->activeButtonAlive = AliveToken(button);
            SetAttrs(button, MUIA_Selected, TRUE, MUIA_Pressed, TRUE, TAG_DONE);
            break;
        case MUIV_InputMode_Immediate:
            SetAttrs(button, MUIA_Selected, TRUE, MUIA_Pressed, TRUE, TAG_DONE);
            break;
        case MUIV_InputMode_Toggle:
            SetAttrs(button, MUIA_Selected, area->selected ? FALSE : TRUE, TAG_DONE);
            break;
        default:
            break;
        }
    } else if (message->Code == SELECTUP && data->activeButton != nullptr) {
        Object* button = data->activeButton;
        const bool alive = data->activeButtonAlive && *data->activeButtonAlive;
        // The button is forgotten before any SetAttrs, so a notification that runs during them
        // finds no active button.
        data->activeButton = nullptr;
        data->activeButtonAlive.reset();
        if (!alive) {
            return;
        }
        // Only a click completed over the button counts.
        if (Inside(button, message)) {
            SetAttrs(button, MUIA_Selected, FALSE, MUIA_Pressed, FALSE, TAG_DONE);
        } else {
            // Released outside the button: pressed is cleared through ClearPressedQuietly instead
            // of setting MUIA_Pressed to FALSE here, and only Selected is set off.
            ClearPressedQuietly(button);
            SetAttrs(button, MUIA_Selected, FALSE, TAG_DONE);
        }
    }
}

} // namespace

IPTR WindowDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return WindowNew(cl, obj, msg);
    case OM_DISPOSE:
        return WindowDispose(cl, obj, msg);
    case OM_SET:
        return WindowSet(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_GET:
        return WindowGet(cl, obj, reinterpret_cast<opGet*>(msg));
    case MUIM_Window_AddEventHandler: {
        auto* node = reinterpret_cast<MUIP_Window_AddEventHandler*>(msg)->ehnode;
        auto* data = InstData<WindowData>(cl, obj);
        // A node already registered is not added again.
        if (node != nullptr && !Registered(data, node)) {
            data->handlers.push_back(node);
        }
        return TRUE;
    }
    case MUIM_Window_RemEventHandler: {
        auto* node = reinterpret_cast<MUIP_Window_RemEventHandler*>(msg)->ehnode;
        // Removes every entry equal to the node; a node that was never added leaves the list as it
        // was.
        std::erase(InstData<WindowData>(cl, obj)->handlers, node);
        return TRUE;
    }
    case MUIM_FindUData: {
        // Searches itself first, then the root tree, then the menustrip; the first result that is
        // not 0 wins.
        if (IPTR self = DoSuperMethodA(cl, obj, msg)) {
            return self;
        }
        auto* data = InstData<WindowData>(cl, obj);
        if (IPTR found = DoMethodA(data->root, msg)) {
            return found;
        }
        return DoMethodA(data->menustrip, msg);
    }
    case MUIM_GetText: {
        auto* text = reinterpret_cast<MUIP_GetText*>(msg);
        return CopyText(InstData<WindowData>(cl, obj)->title.c_str(), text->buffer, text->size);
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

WindowData* WindowOf(Object* obj)
{
    Class* window = Builtin().window;
    return IsInstance(obj, window) ? InstData<WindowData>(window, obj) : nullptr;
}

Object* WindowObjectOf(Window* window)
{
    // Maps a Window back to its object only while that pointer is still a Window.mui instance.
    return window != nullptr && WindowOf(window->windowObject) != nullptr ? window->windowObject
                                                                          : nullptr;
}

// Does nothing while the window is closed. Handlers run from a copy of the list, so a handler may
// add or remove handlers without breaking the loop; removed ones are skipped through Registered.
// stable_sort orders by descending priority and keeps registration order among equals: priorities
// 0, 5, 0 run as 5, then the two 0s in the order they were added.
void ServeWindowMessage(Object* window, IntuiMessage* message, Object* mouseObject)
{
    WindowData* data = WindowOf(window);
    if (data == nullptr || !data->open) {
        return;
    }
    // Handlers see this window as the message's window.
    message->IDCMPWindow = &data->intuitionWindow;
    if (message->Class == IDCMP_MOUSEBUTTONS || message->Class == IDCMP_MOUSEMOVE) {
        data->mouseObject = mouseObject;
        data->mouseObjectAlive = AliveToken(mouseObject);
    }
    std::shared_ptr<bool> alive = AliveToken(window);
    // A handler may dispose the object under the mouse.
    std::shared_ptr<bool> mouseObjectAlive = AliveToken(mouseObject);
    std::vector<MUI_EventHandlerNode*> handlers = data->handlers;
    std::stable_sort(handlers.begin(), handlers.end(),
                     [](const MUI_EventHandlerNode* a, const MUI_EventHandlerNode* b) {
                         return a->ehn_Priority > b->ehn_Priority;
                     });
    for (MUI_EventHandlerNode* node : handlers) {
        // Once a handler disposes the window, the rest are skipped.
        if (!*alive || !Registered(data, node) || (node->ehn_Events & message->Class) == 0) {
            continue;
        }
        IPTR result =
            node->ehn_Class != nullptr
                ? CoerceMethod(node->ehn_Class, node->ehn_Object, MUIM_HandleEvent, message, 0)
                : DoMethod(node->ehn_Object, MUIM_HandleEvent, message, 0);
        // An eaten event reaches no later handler and no input mode.
        if ((result & MUI_EventHandlerRC_Eat) != 0) {
            return;
        }
    }
    if (*alive && message->Class == IDCMP_MOUSEBUTTONS) {
        // The object under the mouse is passed on only if no handler disposed it.
        ServeInputModes(window, data, message,
                        mouseObjectAlive && *mouseObjectAlive ? mouseObject : nullptr);
    }
}

void ForgetWindowObject(Object* window, Object* obj)
{
    WindowData* data = WindowOf(window);
    if (data == nullptr) {
        return;
    }
    // Drops every handler that belongs to obj, whatever its priority or events.
    std::erase_if(data->handlers,
                  [obj](const MUI_EventHandlerNode* node) { return node->ehn_Object == obj; });
}

// True for an object that is not a window, and for a window that sleeps or whose application has a
// sleep count above 0.
bool WindowTakesNoInput(Object* window)
{
    WindowData* data = WindowOf(window);
    if (data == nullptr) {
        return true;
    }
    ApplicationData* app = ApplicationOf(_app(window));
    return data->sleep || (app != nullptr && app->sleepCount > 0);
}

void UpdateWindowCursor(Object* window)
{
    WindowData* data = WindowOf(window);
    if (data == nullptr) {
        return;
    }
    ApplicationData* app = ApplicationOf(_app(window));
    // Busy when the busy pointer was asked for, the window sleeps, or the application's sleep
    // count is above 0.
    const bool busy = data->busyPointer || data->sleep || (app != nullptr && app->sleepCount > 0);
    // The pointer changes before the long work that asked for it begins.
    if (ShowBusyPointer(data, busy) && data->open) {
        ShowChangesNow();
    }
}

} // namespace mui
