// What the parts of exec tell each other; nothing outside exec includes this.
#pragma once

#include <atomic>
#include <exec/exec.h>

namespace exec_private {

// Gives a signal bit back to the task that owns it (a port may be deleted by
// another task than the one it signals).
void FreeTaskSignal(Task* task, BYTE signalNum);

// Takes `message` off `port` when it is queued there; false when it is not.
bool RemoveMessage(MsgPort* port, Message* message);

// The device of this name (case-insensitive) when its driver is registered and the
// tests have not made it missing; NULL otherwise.
Device* FindDevice(CONST_STRPTR name);
// The driver behind one of exec's device records; NULL for anything else.
DeviceDriver* DriverOf(const Device* device);
void CountDeviceOpen(Device* device, int delta);

// A message's node type tells CheckIO whether a request is done; it is written by
// whichever thread completes the request.
inline UBYTE LoadNodeType(Node& node)
{
    return std::atomic_ref<UBYTE>(node.ln_Type).load(std::memory_order_acquire);
}
inline void StoreNodeType(Node& node, UBYTE type)
{
    std::atomic_ref<UBYTE>(node.ln_Type).store(type, std::memory_order_release);
}

// The registry's own case-insensitive comparison (exec links no other library).
bool SameName(CONST_STRPTR a, CONST_STRPTR b);

} // namespace exec_private
