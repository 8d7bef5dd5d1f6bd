// The instance record of player.mcc.
//
// Threads: load, volume, play, stop and disposal run in the main task; the play body
// runs in the player's process and reaches the current source and the application
// only through `lock`. A source stays alive while anyone uses it (see PlayerSource).
#pragma once

#include "player.h"

#include <atomic>
#include <common/sharedpcm.h>
#include <exec/exec.h>
#include <mcc/lamp.h>
#include <mutex>

// One load's source: the memory stream over the caller's bytes and the raw-audio
// filter that describes them. The player holds one reference on its current source
// and each play body one on the source it plays, so a load or the player's disposal
// during a playback leaves that playback's source alive until the body lets go. A
// shared buffer the load lies in is held as long as the source lives.
struct PlayerSource {
    Object* stream = nullptr;
    Object* filter = nullptr;
    UQUAD length = 0; // read by the stream
    LONG error = 0;   // the framework's error slot of both objects
    SharedPcm* shared = nullptr;
    std::atomic<ULONG> users{1};
};

struct PlayerData {
    Object* lamp; // written by a load under `lock`; read by the play body under it
    APTR pool;
    ULONG rate;
    ULONG channels;
    ULONG bits;
    LONG fixedWidth;
    LONG fixedHeight;
    Object* process;
    LONG volume;
    Object* filter; // the last load's, as `source` holds them; main task only
    Object* stream;
    ULONG stopDelay;
    SharedPcm* shared;    // for the next load (MUIA_Player_Shared); main task only
    PlayerSource* source; // the player's own reference; replaced under `lock`
    // The application the player's tree belonged to at its last load or play: the
    // play body's way to the main task (it never walks the main task's objects).
    Object* app; // under `lock`
    // Counts the plays; a play body's end switches the lamp off only when no later
    // play has started meanwhile. Written by the main task.
    std::atomic<ULONG> plays;
    std::mutex lock; // never held for long
};
