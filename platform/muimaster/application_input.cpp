// The application's input: Qt input queued as intuition messages, attribute sets,
// menu choices, close requests and drops; methods pushed from any task; input
// handlers. NewInput serves them all in the main task.
#include "application_private.h"
#include "window_private.h"

#include <dos/dos.h>
#include <utility/utility.h>

namespace mui {

namespace {

bool Alive(const std::shared_ptr<bool>& token)
{
    return token && *token;
}

// Every application alive, so that a disposed object takes its pushed methods with
// it from whichever queue holds them. Main task only.
std::vector<ApplicationData*>& Applications()
{
    static std::vector<ApplicationData*> applications;
    return applications;
}

void ServeInputHandlers(ApplicationData* data, ULONG arrived, const std::shared_ptr<bool>& alive)
{
    ULONG handlerMask = 0;
    for (const MUI_InputHandlerNode* node : data->inputHandlers) {
        handlerMask |= node->ihn_Signals;
    }
    // A handler's signal that arrived before anyone waited for it still counts.
    const ULONG pending = SetSignal(0, handlerMask) & handlerMask;
    arrived |= pending;
    if ((arrived & handlerMask) == 0) {
        return;
    }
    const std::vector<MUI_InputHandlerNode*> handlers = data->inputHandlers;
    for (MUI_InputHandlerNode* node : handlers) {
        if (!*alive) {
            return;
        }
        if (std::find(data->inputHandlers.begin(), data->inputHandlers.end(), node) ==
            data->inputHandlers.end()) {
            continue;
        }
        if ((node->ihn_Signals & arrived) != 0) {
            const IPTR method = node->ihn_Method;
            std::vector<IPTR> message = PaddedMessage(&method, 1);
            DoMethodA(node->ihn_Object, reinterpret_cast<Msg>(message.data()));
        }
    }
}

// What was pushed before this call is served; later pushes wait for the next one.
// Methods are taken one at a time, so that one which disposes an object has taken
// that object's later methods out of the queue before they run.
void ServePushedMethods(ApplicationData* data, const std::shared_ptr<bool>& alive)
{
    std::size_t count = 0;
    {
        std::lock_guard guard(data->pushLock);
        count = data->pushed.size();
    }
    for (; count > 0 && *alive; --count) {
        PushedMethod method;
        {
            std::lock_guard guard(data->pushLock);
            if (data->pushed.empty()) {
                return;
            }
            method = std::move(data->pushed.front());
            data->pushed.pop_front();
        }
        // A task may push to an object after the main task disposed it; disposal only
        // takes out what was queued before. Objects die in the main task alone, so the
        // object found alive here stays alive for the call.
        if (ObjectSerial(method.dest) == method.destSerial) {
            DoMethodA(method.dest, reinterpret_cast<Msg>(method.message.data()));
        }
    }
}

// The drop goes to the innermost object under it that listens for MUIA_AppMessage,
// else to the window.
Object* DropTarget(Object* window, Object* underDrop)
{
    for (Object* o = underDrop; o != nullptr && o != window; o = _parent(o)) {
        if (HasNotifyOn(o, MUIA_AppMessage)) {
            return o;
        }
    }
    return window;
}

// Every file is an absolute path (the window took no other). A file whose drawer
// cannot be locked is left out: a ZERO lock would name another drawer.
void ServeDrop(QueuedInput& input)
{
    std::vector<std::string> names;
    std::vector<WBArg> args;
    names.reserve(input.files.size());
    for (const std::string& path : input.files) {
        const std::size_t slash = path.find_last_of('/');
        WBArg arg;
        arg.wa_Lock = Lock(path.substr(0, slash + 1).c_str(), SHARED_LOCK);
        if (arg.wa_Lock != ZERO) {
            names.push_back(path.substr(slash + 1));
            args.push_back(arg);
        }
    }
    if (args.empty()) {
        return;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        args[i].wa_Name = names[i].data();
    }
    AppMessage message;
    message.am_NumArgs = static_cast<LONG>(args.size());
    message.am_ArgList = args.data();
    message.am_MouseX = input.message.MouseX;
    message.am_MouseY = input.message.MouseY;
    Object* target = DropTarget(input.window, Alive(input.targetAlive) ? input.target : nullptr);
    SetAttrs(target, MUIA_AppMessage, &message, TAG_DONE);
    for (const WBArg& arg : args) {
        UnLock(arg.wa_Lock);
    }
}

void ServeInput(ApplicationData* data, QueuedInput& input, const std::shared_ptr<bool>& appAlive)
{
    const bool windowAlive = Alive(input.windowAlive);
    Object* target = Alive(input.targetAlive) ? input.target : nullptr;
    switch (input.kind) {
    case QueuedInput::Kind::Message:
        if (windowAlive) {
            ServeWindowMessage(input.window, &input.message, target);
        }
        break;
    case QueuedInput::Kind::SetAttribute:
        if (target != nullptr) {
            const IPTR value =
                input.valueIsText ? reinterpret_cast<IPTR>(input.text.c_str()) : input.value;
            SetAttrs(target, input.attribute, value, TAG_DONE);
        }
        break;
    case QueuedInput::Kind::MenuChoice:
        if (Alive(input.itemAlive)) {
            IPTR userData = 0;
            GetAttr(MUIA_UserData, input.item, &userData);
            SetAttrs(input.item, MUIA_Menuitem_Trigger, input.item, TAG_DONE);
            if (userData != 0 && *appAlive) {
                data->returnIDs.push_back(userData);
            }
        }
        break;
    case QueuedInput::Kind::ContextMenuChoice:
        if (target != nullptr && Alive(input.itemAlive)) {
            DoMethod(target, MUIM_ContextMenuChoice, input.item);
        }
        break;
    case QueuedInput::Kind::CloseRequest:
        if (windowAlive) {
            SetAttrs(input.window, MUIA_Window_CloseRequest, TRUE, TAG_DONE);
        }
        break;
    case QueuedInput::Kind::Drop:
        if (windowAlive) {
            ServeDrop(input);
        }
        break;
    }
}

} // namespace

void QueueInput(Object* window, QueuedInput input)
{
    Object* app = _app(window);
    ApplicationData* data = ApplicationOf(app);
    if (data == nullptr) {
        return;
    }
    input.window = window;
    input.windowAlive = AliveToken(window);
    data->input.push_back(std::move(input));
    Signal(MainTask(), data->signalMask);
}

namespace {

QueuedInput SetInput(Object* obj, Tag attribute)
{
    QueuedInput input;
    input.kind = QueuedInput::Kind::SetAttribute;
    input.target = obj;
    input.targetAlive = AliveToken(obj);
    input.attribute = attribute;
    return input;
}

} // namespace

void QueueSet(Object* obj, Tag attribute, IPTR value)
{
    QueuedInput input = SetInput(obj, attribute);
    input.value = value;
    QueueInput(_win(obj), std::move(input));
}

void QueueSetText(Object* obj, Tag attribute, const std::string& text)
{
    QueuedInput input = SetInput(obj, attribute);
    input.valueIsText = true;
    input.text = text;
    QueueInput(_win(obj), std::move(input));
}

IPTR ApplicationNewInput(Object* app, ApplicationData* data, ULONG* sigs)
{
    ULONG arrived = sigs != nullptr ? *sigs : 0;
    SetSignal(0, data->signalMask);
    ProcessQtEvents();
    std::shared_ptr<bool> alive = AliveToken(app);
    ServeInputHandlers(data, arrived, alive);
    ServePushedMethods(data, alive);
    while (*alive && data->returnIDs.empty() && !data->input.empty()) {
        QueuedInput input = std::move(data->input.front());
        data->input.pop_front();
        ServeInput(data, input, alive);
    }
    if (!*alive) {
        return 0;
    }
    IPTR result = 0;
    if (!data->returnIDs.empty()) {
        result = data->returnIDs.front();
        data->returnIDs.pop_front();
    }
    bool pushedLeft = false;
    {
        std::lock_guard guard(data->pushLock);
        pushedLeft = !data->pushed.empty();
    }
    // What is left is served at the next call, which the loop makes at once.
    if (!data->input.empty() || !data->returnIDs.empty() || pushedLeft) {
        Signal(MainTask(), data->signalMask);
    }
    if (sigs != nullptr) {
        ULONG mask = data->signalMask;
        for (const MUI_InputHandlerNode* node : data->inputHandlers) {
            mask |= node->ihn_Signals;
        }
        *sigs = mask;
    }
    return result;
}

IPTR ApplicationPushMethod(ApplicationData* data, MUIP_Application_PushMethod* msg)
{
    const IPTR count = msg->count & 0xFFFF;
    if (count == 0 || count > MUI_PUSHMETHOD_MAX_WORDS) {
        return FALSE;
    }
    PushedMethod method;
    method.dest = msg->dest;
    method.destSerial = ObjectSerial(msg->dest);
    if (method.destSerial == 0) {
        return FALSE; // disposed already, or never an object
    }
    method.message = PaddedMessage(reinterpret_cast<IPTR*>(msg + 1), count);
    {
        std::lock_guard guard(data->pushLock);
        if (data->pushed.size() >= MUI_PUSHMETHOD_MAX_QUEUED) {
            return FALSE;
        }
        data->pushed.push_back(std::move(method));
    }
    Signal(MainTask(), data->signalMask);
    return TRUE;
}

void RegisterApplication(ApplicationData* data)
{
    Applications().push_back(data);
}

void UnregisterApplication(ApplicationData* data)
{
    std::erase(Applications(), data);
}

void ForgetPushedMethods(Object* dest)
{
    for (ApplicationData* data : Applications()) {
        std::lock_guard guard(data->pushLock);
        std::erase_if(data->pushed,
                      [dest](const PushedMethod& method) { return method.dest == dest; });
    }
}

void ApplicationPurgeInput(ApplicationData* data)
{
    data->input.clear();
    data->returnIDs.clear();
    data->inputHandlers.clear();
    std::lock_guard guard(data->pushLock);
    data->pushed.clear();
}

} // namespace mui
