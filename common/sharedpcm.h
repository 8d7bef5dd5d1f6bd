// A buffer of sound that several readers share: its owner, and the players that play
// it. Each holder takes a hold and lets go of it; the last to let go frees the buffer,
// in whichever task that is. So an owner can drop a buffer it has replaced while a
// player still plays it, and memory does not grow with every replacement.
#pragma once

#include <atomic>
#include <exec/types.h>

struct SharedPcm {
    std::atomic<ULONG> holders;
    ULONG length; // bytes of `data`
    UBYTE* data;  // cleared at the start; 16-byte aligned
};

// A new cleared buffer of `length` bytes with one hold, the caller's; NULL when memory
// is short (or `length` is 0).
SharedPcm* SharedPcmNew(ULONG length);
// Another hold on it; NULL does nothing.
void SharedPcmHold(SharedPcm* pcm);
// Lets go of one hold; the last one frees the buffer. NULL does nothing.
void SharedPcmRelease(SharedPcm* pcm);
