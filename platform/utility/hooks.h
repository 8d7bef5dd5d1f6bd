// Hooks: a function with a context, called with an object and a message.
#pragma once

#include <exec/exec.h>
#include <exec/types.h>

struct Hook;
using HookFunction = IPTR (*)(Hook* hook, APTR object, APTR message);

struct Hook {
    MinNode h_MinNode;
    HookFunction h_Entry = nullptr;
    HookFunction h_SubEntry = nullptr;
    APTR h_Data = nullptr;
};

// A hook without an entry answers 0.
inline IPTR CallHookPkt(Hook* hook, APTR object, APTR message)
{
    return hook && hook->h_Entry ? hook->h_Entry(hook, object, message) : 0;
}
