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
    // The path of the sound that plays, from the pool (its size with the
    // terminator in soundPathSize); NULL before the first load.
    STRPTR soundPath;
    ULONG soundPathSize;
    // Set while the path object is being shown soundPath: the loads that its
    // notifications send are the path coming back, not a new one.
    BOOL showingPath;
};

// Pushed after a failed load, once the notification that asked for it has ended: the
// path object shows the path of the sound that plays again. Private to the class.
constexpr IPTR MUIM_Pi_ShowSoundPath = 0x10009;

struct PiKeyboardData {
    Object* owner;
};

// The keyboard subclass of Piano.mcc; NULL when Piano.mcc is not there.
MUI_CustomClass* PiCreateKeyboardClass();
// Deletes the keyboard class when no keyboard is left (at the library's last close).
void PiDeleteKeyboardClass();

// The whole load of MUIM_Pi_Load, the keys rendered after a sound that loads; a
// failure is told and the path object is set back. TRUE when the sound loaded.
BOOL PiLoadPath(Object* obj, PiData* data, CONST_STRPTR path);
// MUIM_Pi_ShowSoundPath.
IPTR PiShowSoundPath(Class* cl, Object* obj, Msg msg);
// Renders the 72 keys of the source into the voices.
void RenderKeySamples(Object* obj, PiData* data);
// MUIM_Pi_AddFile: the file requester, then the load.
IPTR PiAddFile(Class* cl, Object* obj, Msg msg);
// Lets go of every key sample; the voices are stopped first.
void PiReleaseKeys(PiData* data);
