// The instance record of pi.mcc and the parts of the class in files of their own:
// the keyboard subclass (pi_keyboard.cpp), the loading (pi_load.cpp) and the
// rendering of the keys (pi_render.cpp).
#pragma once

#include "pi.h"

#include <common/filerequest.h>
#include <common/sharedpcm.h>
#include <exec/exec.h>
#include <muimaster/mui.h>

struct PiData {
    char drawer[FILEREQUEST_BUFFER_SIZE];
    char file[FILEREQUEST_BUFFER_SIZE];
    APTR pool;
    APTR source;
    ULONG sourceSize;
    ULONG sourceAllocated; // bytes taken from the pool for `source`
    ULONG rate;
    ULONG channels;
    ULONG bits;
    LONG fixedWidth;
    LONG fixedHeight;
    LONG level;
    Object* filter;
    MUI_CustomClass* keyboardClass;
    Object* keyboard;
    Object* gauge;
    Object** voices;
    LONG segment;
    LONG search;
    // Key k's sample: keyBuffers[k] points into keyShared[k], which the key's voice
    // holds too, so a voice still playing an old sample keeps it alive after a new
    // rendering has let go of it.
    APTR* keyBuffers;
    ULONG* keySizes;
    SharedPcm** keyShared;
    Object* recorder;
    APTR keyPool; // the second pool of the skeleton; the key samples do not use it
    Object* pathObject;
    Object* menuStrip;
    Object* openItem;
};

struct PiKeyboardData {
    Object* owner;
};

// The keyboard subclass of Piano.mcc; NULL when Piano.mcc is not there.
MUI_CustomClass* PiCreateKeyboardClass();
// Deletes the keyboard class when no keyboard is left (at the library's last close).
void PiDeleteKeyboardClass();

// The whole load of MUIM_Pi_Load: TRUE when a stereo sound became the source.
BOOL PiLoadSound(Object* obj, PiData* data, CONST_STRPTR path);
// Renders the 72 keys of the source into the voices.
void RenderKeySamples(Object* obj, PiData* data);
// MUIM_Pi_AddFile: the file requester, then the load.
IPTR PiAddFile(Class* cl, Object* obj, Msg msg);
// Lets go of every key sample; the voices are stopped first.
void PiReleaseKeys(PiData* data);
