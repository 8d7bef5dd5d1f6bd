// The instance record of sound.mcc, and what its files share.
//
// Threads: everything runs in the main task except the play body, which runs in the
// clip's "Soundplayer" process. The body reads data, length, channels, rate and bits,
// which never change after creation, and volume, which the main task may set at any
// time: volume is written and read atomically, once per play.
#pragma once

#include "sound.h"

#include <cairo.h>
#include <muimaster/mui.h>

struct SoundData {
    APTR pool;      // the PCM copy, the name and help texts and the pixel buffer
    UBYTE* data;    // the clip's own PCM copy; NULL when there is none
    ULONG length;   // bytes in the copy
    ULONG frames;   // MUIA_Sound_Frames as received
    ULONG rate;     // Hz
    ULONG channels; //
    ULONG bits;     // bits per sample
    ULONG width;    // tile width in pixels
    ULONG height;   // tile height in pixels
    ULONG* pixels;  // width x height premultiplied ARGB32 pixels; NULL when none
    cairo_t* cairo; // the context the tile was drawn with; NULL when none was made
    MUI_EventHandlerNode eventNode;
    LONG hover; // 1 while the pointer is inside the clip
    Object* menuStrip;
    Object* stopItem;   // user data 2
    Object* playItem;   // user data 1
    Object* process;    // "Soundplayer"
    STRPTR name;        // 100-byte block, the format name
    LONG volume;        // percent
    Object* owner;      // the track mixer, borrowed
    Object* lane;       // the lane group, borrowed
    Object* removeItem; // user data 3
    LONG clipNumber;    // stored only
    LONG selected;      // 1 after a left click inside the clip
    Object* filter;     // stored only
};

// The waveform tile (sound_tile.cpp).
void MakeTile(SoundData* data);
void FreeTile(SoundData* data);
IPTR DrawTile(Class* cl, Object* obj, Msg msg);

// The play body (sound_play.cpp), in the clip's process.
IPTR PlayBody(Class* cl, Object* obj, Msg msg);
