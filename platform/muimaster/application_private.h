// Application.mui's record and its queues.
#pragma once

#include "mui_private.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>

namespace mui {

// One piece of input from Qt, waiting to be served by NewInput in the main task.
struct QueuedInput {
    enum class Kind { Message, SetAttribute, MenuChoice, ContextMenuChoice, CloseRequest, Drop };
    Kind kind = Kind::Message;
    Object* window = nullptr;
    Object* target = nullptr; // the object the input is for
    std::shared_ptr<bool> windowAlive;
    std::shared_ptr<bool> targetAlive;
    IntuiMessage message;
    Tag attribute = 0;
    IPTR value = 0;
    bool valueIsText = false; // the value is `text`, given as a STRPTR
    std::string text;
    Object* item = nullptr; // menu choices
    std::shared_ptr<bool> itemAlive;
    std::vector<std::string> files; // drops: absolute paths
};

struct PushedMethod {
    Object* dest = nullptr;
    std::uint64_t destSerial = 0; // ObjectSerial(dest) at the push
    std::vector<IPTR> message;
};

struct ApplicationData {
    std::string title;
    std::string author;
    std::string description;
    std::string base;
    std::string version;
    std::string copyright;
    MinList windows;
    LONG sleepCount = 0;
    BYTE signalBit = -1;
    ULONG signalMask = 0;
    // Main task only.
    std::deque<QueuedInput> input;
    std::deque<IPTR> returnIDs;
    std::vector<MUI_InputHandlerNode*> inputHandlers;
    Object* aboutWindow = nullptr;
    Object* configWindow = nullptr;
    // Any task: PushMethod appends under the lock; NewInput takes the whole queue
    // under the lock and runs it after releasing it.
    std::mutex pushLock;
    std::deque<PushedMethod> pushed;
};

ApplicationData* ApplicationOf(Object* obj); // NULL for an object that is no application
// Queues input for the application of `window` and wakes the main task; input for a
// window outside an application is dropped.
void QueueInput(Object* window, QueuedInput input);
// Queues an attribute set on `obj` (in the main task, inside NewInput).
void QueueSet(Object* obj, Tag attribute, IPTR value);
void QueueSetText(Object* obj, Tag attribute, const std::string& text);

IPTR ApplicationNewInput(Object* app, ApplicationData* data, ULONG* sigs);
IPTR ApplicationPushMethod(ApplicationData* data, MUIP_Application_PushMethod* msg);
// The AmigaDOS name of a file of the application's, "<drawer><base><suffix>", or ""
// for a base that cannot name a file of its own (empty, too long, or a path).
std::string BaseFileName(const std::string& base, CONST_STRPTR drawer, CONST_STRPTR suffix);

// Opens a stored file for reading when it is a plain file; a FIFO or device put in
// its place would block or never end. NULL when there is none (*exists FALSE) or when
// something else stands there (*exists TRUE).
FILE* OpenPlainFile(const std::string& path, bool* exists);
IPTR ApplicationSave(Object* app, ApplicationData* data, IPTR name);
IPTR ApplicationLoad(Object* app, ApplicationData* data, IPTR name);
void ApplicationPurgeInput(ApplicationData* data);
// Applications known to ForgetPushedMethods, from creation until disposal.
void RegisterApplication(ApplicationData* data);
void UnregisterApplication(ApplicationData* data);

} // namespace mui
