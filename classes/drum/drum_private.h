// The instance record of drum.mcc and what its files share.
//
// Threads: everything runs in the main task. The voices play in their own processes
// and read the sample in place: each sample lives in a shared buffer that every voice
// loaded with it holds, so a sample that a new load replaces is freed once the last
// voice playing it lets go, and memory does not grow with reloads.
#pragma once

#include "drum.h"

#include <cairo.h>
#include <common/sharedpcm.h>
#include <muimaster/mui.h>

constexpr ULONG DRUM_REQUEST_SIZE = 150;

struct DrumData {
    char drawer[DRUM_REQUEST_SIZE]; // the requester's last drawer
    char file[DRUM_REQUEST_SIZE];   // and file
    STRPTR path;                    // DRUM_PATH_SIZE bytes from the pool
    APTR pool;
    APTR data; // the sample, inside `shared`; NULL until a sound loaded
    ULONG length;
    ULONG rate;
    ULONG channels;
    ULONG bits;
    LONG width;
    LONG height;
    ULONG* pixels; // width x height ARGB32, premultiplied
    cairo_t* context;
    MUI_EventHandlerNode eventNode;
    LONG pressed;
    Object* menu;
    Object* stopItem;
    Object* playItem;
    LONG volume;
    Object* openItem;
    Object** voices; // DRUM_VOICES slots from the pool
    LONG nextVoice;
    STRPTR label; // DRUM_LABEL_SIZE bytes from the pool
    LONG rawKey;
    Object* recorder;
    Object* pathObject;
    LONG trimStart;
    LONG trimEnd;
    SharedPcm* shared; // the pad's hold on its current sample
    BOOL shown;        // between Setup and Cleanup
};

inline DrumData* DrumInst(Class* cl, Object* obj)
{
    return InstData<DrumData>(cl, obj);
}

// drum_load.cpp
IPTR DrumLoad(Class* cl, Object* obj, Msg msg);
IPTR DrumDropped(Class* cl, Object* obj, Msg msg);
IPTR DrumOpen(Class* cl, Object* obj, Msg msg);
// Makes the pad's sample a copy of these bytes (MUIA_Drum_Data).
void DrumTakeCopy(DrumData* data, const UBYTE* bytes, ULONG length);

// drum_image.cpp
void DrumMakePicture(DrumData* data);
void DrumRenderPad(DrumData* data);
void DrumFreePicture(DrumData* data);
IPTR DrumDraw(Class* cl, Object* obj, Msg msg);
