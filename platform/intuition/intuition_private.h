// Shared by the files of the object system: the object header, the registry lock and
// the queue of classes that stopped being in use.
#pragma once

#include <cstddef>
#include <intuition/classes.h>
#include <mutex>
#include <string>

// What precedes every object's instance records. The node comes first, so a member
// list's node is the object itself.
struct Object {
    MinNode o_Node;
    Class* o_Class = nullptr;
};

struct IClassPrivate {
    std::string id; // cl_ID points here
    ClassUnusedHook unusedHook = nullptr;
};

namespace intuition {

constexpr ULONG kRecordAlign = alignof(std::max_align_t);
constexpr ULONG kHeaderSize = (sizeof(Object) + kRecordAlign - 1) / kRecordAlign * kRecordAlign;
// No object may be larger than this; larger instance sizes are refused at MakeClass.
constexpr std::size_t kMaxObjectSize = std::size_t{1} << 28;

// Guards the public class list and every class's counts.
std::mutex& RegistryLock();
Class* RootClass();
IPTR RootDispatcher(Class* cl, Object* obj, Msg msg);

// True while the class has objects or subclasses; the caller holds the registry lock.
bool InUseLocked(const Class* cl);
// Queues the class's unused hook when it has one and the class is no longer in use;
// the caller holds the registry lock. The hook runs when the task's outermost call
// returns.
void NoteMaybeUnusedLocked(Class* cl);

// Marks one public intuition call of the calling task; the outermost one runs the
// queued hooks when it ends.
class CallScope {
public:
    CallScope();
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
};

} // namespace intuition
