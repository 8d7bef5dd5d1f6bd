// player.mcc: an invisible object that plays one PCM buffer of its caller's in a
// process of its own. Callers set the volume, load a buffer with its format and a
// lamp, then play it as often as they like; the lamp goes off at the end of every
// playback.
#pragma once

#include <intuition/classes.h>

constexpr CONST_STRPTR MUIC_Player = "player.mcc";

// Attributes (I = at creation, S = set, G = get).
constexpr Tag MUIA_Player_StopDelay = 0xFF8A; // I.. ULONG: microseconds; default 0xFFFFFFFF
constexpr Tag MUIA_Player_Volume = 0xFF8B;    // .S. LONG: percent 0..100, default 100; applies
                                              //     from the next load
// .S. SharedPcm* (common/sharedpcm.h) that the next load's buffer lies in, or NULL. The
// player holds it while that load is current and while a playback of it runs, and
// lets go after: the owner may release its own hold as soon as it has loaded its
// players, and the buffer is freed once no player reads it. Like the volume, it
// applies to the next load only.
constexpr Tag MUIA_Player_Shared = 0xFF8C;

// Methods.
constexpr IPTR MUIM_Player_Load = 0x10004; // PlayerLoadMsg: the source to play from now on
constexpr IPTR MUIM_Player_Play = 0xFF94;  // no arguments: one playback from the first byte;
                                           // a playback that still runs starts again
constexpr IPTR MUIM_Player_Stop = 0xFF95;  // no arguments: ends a running playback

// The buffer is interleaved signed big-endian PCM; the player reads it in place, so
// it must stay valid and unchanged until the next load or the player's disposal.
struct PlayerLoadMsg {
    IPTR MethodID;
    APTR Data;
    IPTR Length; // bytes
    IPTR Rate;   // Hz
    IPTR Channels;
    IPTR Bits;    // bits per sample
    Object* Lamp; // a lamp switched off at the end of every playback, or NULL
};
static_assert(IsMessageLayout<PlayerLoadMsg>());
