// fxforge.mcc: the track mixer, controller of the 20-track arrangement. It loads
// sound files into clips on the first track that is on, plays the tracks that are on
// through one voice player each, and keeps what the exporter reads: the lanes, the
// on/off flags and the volumes of the tracks. It draws nothing.
#pragma once

#include <dos/dos.h>
#include <intuition/classes.h>

constexpr CONST_STRPTR MUIC_Fxforge = "fxforge.mcc";

constexpr ULONG FXFORGE_TRACKS = 20;

// Attributes (I = at creation, S = set, G = get). The class takes no creation tags.
constexpr Tag MUIA_Fxforge_TrackLane0 = 0xFF80;         // .S. Object*: lane group of track i at +i
constexpr Tag MUIA_Fxforge_TrackSelected0 = 0xFF94;     // .S. LONG: on/off flag of track i at +i
constexpr Tag MUIA_Fxforge_TrackVolume0 = 0xFFA8;       // .S. LONG percent: track i at +i; sets the
                                                        //     volume of the clips in its lane too
constexpr Tag MUIA_Fxforge_SelectedClip = 0xFFBC;       // .S. LONG: the clicked clip's index
constexpr Tag MUIA_Fxforge_Filter = 0xFFBD;             // .S. Object*: handed to every new clip
constexpr Tag MUIA_Fxforge_TrackPlayer0 = 0xFFBE;       // .S. Object*: players 0..4 at +0..+4
constexpr Tag MUIA_Fxforge_PlayLamp = 0xFFC3;           // .S. Object*: Lamp.mcc
constexpr Tag MUIA_Fxforge_RecordLamp = 0xFFC4;         // .S. Object*: Lamp.mcc
constexpr Tag MUIA_Fxforge_TrackPlayer5 = 0xFFC6;       // .S. Object*: players 5..19 at +0..+14
constexpr Tag MUIA_Fxforge_SaveWindowOpen = 0xFFD5;     // .S. BOOL: opens the Save Music window
constexpr Tag MUIA_Fxforge_TrackLanes = 0xFFD6;         // ..G Object**: the 20 lanes
constexpr Tag MUIA_Fxforge_TrackSelectedFlags = 0xFFD7; // ..G LONG*: the 20 on/off flags
constexpr Tag MUIA_Fxforge_FormatGui = 0xFFD8;          // ..G Object*: the format-choice group
constexpr Tag MUIA_Fxforge_Exporter = 0xFFD9;           // .S. Object*: the program's exporter
constexpr Tag MUIA_Fxforge_TrackVolumes = 0xFFDA;       // ..G LONG*: the 20 volumes
constexpr Tag MUIA_Fxforge_Gauge = 0xFFDB;              // .S. Object*: the main window's gauge
constexpr Tag MUIA_Fxforge_Playing = 0xFFDC;            // .S. UWORD: playing flag (low 16 bits)
constexpr Tag MUIA_Fxforge_RecordVolume = 0xFFDD;       // .S. LONG percent

// The player tags leave out 0xFFC3..0xFFC5.
constexpr Tag FxforgeTrackPlayerTag(ULONG track)
{
    return track < 5 ? MUIA_Fxforge_TrackPlayer0 + track : MUIA_Fxforge_TrackPlayer5 + track - 5;
}

// Methods.
constexpr IPTR MUIM_Fxforge_DropFile = 0x10002;       // FxforgeDropFileMsg
constexpr IPTR MUIM_Fxforge_Load = 0x10003;           // FxforgeLoadMsg
constexpr IPTR MUIM_Fxforge_AddFile = 0x10004;        // none: the "Add music file..." requester
constexpr IPTR MUIM_Fxforge_Play = 0x10005;           // none
constexpr IPTR MUIM_Fxforge_Stop = 0x10006;           // none
constexpr IPTR MUIM_Fxforge_NoTrackWarning = 0x10007; // none
constexpr IPTR MUIM_Fxforge_RemoveClip = 0x10008;     // FxforgeRemoveClipMsg
constexpr IPTR MUIM_Fxforge_Record = 0x10009;         // none
constexpr IPTR MUIM_Fxforge_RecordTick = 0x1000A;     // none: the recording clock
constexpr IPTR MUIM_Fxforge_RecordFeed = 0x1000B;     // FxforgeRecordFeedMsg
constexpr IPTR MUIM_Fxforge_SaveAs = 0x1000C;         // none

// An icon dropped on the main window: its drawer and its name in it.
struct FxforgeDropFileMsg {
    IPTR MethodID;
    BPTR Lock;
    STRPTR Name;
};
static_assert(IsMessageLayout<FxforgeDropFileMsg>());

struct FxforgeLoadMsg {
    IPTR MethodID;
    STRPTR Path; // the whole path of the file
};
static_assert(IsMessageLayout<FxforgeLoadMsg>());

// A clip to take out of its lane and dispose.
struct FxforgeRemoveClipMsg {
    IPTR MethodID;
    Object* Clip;
    Object* Lane; // the group that holds it
};
static_assert(IsMessageLayout<FxforgeRemoveClipMsg>());

// A sample an instrument has just played, mixed into the take while one runs. The
// sender keeps the data; it is read only during the call. The take is 44100 Hz
// stereo: a sample of another rate or channel count is brought to that form first,
// so it sounds in the take as it sounded from the instrument.
struct FxforgeRecordFeedMsg {
    IPTR MethodID;
    APTR Data;     // 16-bit signed big-endian PCM
    IPTR Length;   // bytes
    IPTR Rate;     // Hz; 0 counts as 44100
    IPTR Channels; // 0 counts as 2
};
static_assert(IsMessageLayout<FxforgeRecordFeedMsg>());
