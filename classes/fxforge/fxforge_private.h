// The instance record of fxforge.mcc and what its source files share.
//
// Threads: everything here runs in the main task (MUI's input loop). The track
// players read the play buffers from their own processes; a buffer goes back to the
// pool only once its player has been loaded with another one and restarted, which
// ends the playback that read it.
#pragma once

#include "fxforge.h"

#include <common/pcmconvert.h>
#include <common/sharedpcm.h>
#include <exec/exec.h>
#include <muimaster/mui.h>
#include <timer/timer.h>

constexpr ULONG FXFORGE_PATH_SIZE = 150; // the requester's drawer and file name
// Every clip of a lane, loaded or recorded.
constexpr ULONG FXFORGE_CLIP_HEIGHT = 50;
constexpr LONG FXFORGE_CLIP_BACKGROUND = 49;
// The recording clock's tick.
constexpr ULONG FXFORGE_TICK_MICROS = 100000;

// A sample of another form fed into the running take and what it became in the take's
// form (fxforge_feed.cpp); blocks of the pool. An entry without a source is free.
struct FxforgeFeedCopy {
    PcmForm form;
    ULONG length; // bytes of the sample as fed
    UBYTE* source;
    UBYTE* converted;
    ULONG convertedBytes;
    ULONG lastFeed; // the count of feeds when it was last fed
};

struct FxforgeData {
    char requesterDrawer[FXFORGE_PATH_SIZE];
    char requesterFile[FXFORGE_PATH_SIZE];
    APTR pool;
    Object** trackLanes; // FXFORGE_TRACKS, from the pool
    LONG trackSelected[FXFORGE_TRACKS];
    LONG trackVolumes[FXFORGE_TRACKS];
    // Each track plays in the format of its own clips.
    ULONG playRate[FXFORGE_TRACKS];
    ULONG playChannels[FXFORGE_TRACKS];
    ULONG playBits[FXFORGE_TRACKS];
    // FXFORGE_TRACKS, from the pool: what each player was loaded with last. The
    // buffers are shared with the players, so one that a new Play replaces is freed
    // once its player no longer reads it.
    SharedPcm** playBuffers;
    LONG selectedClip;
    ULONG* clipCounters; // FXFORGE_TRACKS, from the pool
    Object* filter;
    Object** trackPlayers; // FXFORGE_TRACKS, from the pool
    MUI_InputHandlerNode recordHandler;
    timerequest* timerRequest;
    MsgPort* timerPort;
    BOOL timerOpen;
    UBYTE* silence;
    ULONG silenceLength;
    APTR takeDesc; // the PcmBufferDesc of recorded clips
    WORD recording;
    UBYTE* take;
    ULONG takePosition;
    Object* playLamp;
    Object* recordLamp;
    Object* formatGui;
    Object* saveButton;
    Object* saveWindow;
    Object* exporter;
    Object* gauge;
    UWORD playing;
    LONG recordVolume;
    // The end of the furthest sample fed into the running take, in bytes.
    ULONG takeEnd;
    // Where a fed sample of another form is brought to the take's; from the pool,
    // kept between feeds and grown when a longer one comes.
    UBYTE* feedBuffer;
    ULONG feedBufferSize;
    // The running take: the timer's clock at Rec, in microseconds, and the
    // application its clock's input handler was added to.
    UQUAD takeStart;
    Object* recordApp;
    // The running take's samples of other forms, a fixed table from the pool made at
    // the first such feed; their bytes; the feeds that used the table.
    FxforgeFeedCopy* feedCopies;
    ULONG feedCopyBytes;
    ULONG feedCount;
};

// Requests shown to the user, each with the single button "Ok".
constexpr CONST_STRPTR kNoTrackText = "You have not selected a music track!";
constexpr CONST_STRPTR kNoTrackRecordText = "You have not selected a music track !";
constexpr CONST_STRPTR kNoTrackLoadedText = "No music track selected !";
constexpr CONST_STRPTR kCannotRecordText = "The music cannot be recorded !";
// A dropped path or a requester's choice that does not fit its buffer.
constexpr CONST_STRPTR kPathTooLongText = "The file name is too long !";

inline FxforgeData* FxforgeInst(Class* cl, Object* obj)
{
    return InstData<FxforgeData>(cl, obj);
}

// fxforge.cpp
void FxforgeRequest(Object* obj, CONST_STRPTR text);
void FxforgeLampOff(Object* lamp);
void FxforgeBusy(Object* obj, BOOL busy);
// The lowest track that is on, or -1.
LONG FxforgeFirstTrackOn(const FxforgeData* data);

// fxforge_load.cpp
IPTR FxforgeDropFile(Class* cl, Object* obj, Msg msg);
IPTR FxforgeAddFile(Class* cl, Object* obj, Msg msg);
IPTR FxforgeLoad(Class* cl, Object* obj, Msg msg);

// fxforge_play.cpp
IPTR FxforgePlay(Class* cl, Object* obj, Msg msg);
IPTR FxforgeStop(Class* cl, Object* obj, Msg msg);
// Lets go of the play buffers, at disposal.
void FxforgeReleasePlayBuffers(FxforgeData* data);

// fxforge_record.cpp
IPTR FxforgeRecord(Class* cl, Object* obj, Msg msg);
IPTR FxforgeRecordTick(Class* cl, Object* obj, Msg msg);
IPTR FxforgeRecordFeed(Class* cl, Object* obj, Msg msg);
// Ends a running take into a clip on the first track that is on (Stop's first
// step); nothing without a take.
void FxforgeEndTake(Object* obj, FxforgeData* data);
// Lets a running take go without a clip (at disposal).
void FxforgeDropTake(Object* obj, FxforgeData* data);
// Sends the clock's request for `micros` from now.
void FxforgeSendTick(FxforgeData* data, ULONG micros);

// fxforge_feed.cpp
// The take-form copy of a fed sample of another form, made at the sample's first feed
// of the take and found again at the next; NULL when it cannot be kept (too large for
// the copies' room, memory short).
const FxforgeFeedCopy* FxforgeFeedCopyOf(FxforgeData* data, const UBYTE* bytes, ULONG length,
                                         const PcmForm& from);
// Lets go of every copy, at the take's end.
void FxforgeFreeFeedCopies(FxforgeData* data);

// fxforge_save.cpp
void FxforgeBuildSaveWindow(Object* obj, FxforgeData* data);
IPTR FxforgeSaveAs(Class* cl, Object* obj, Msg msg);

// fxforge_clips.cpp
IPTR FxforgeRemoveClip(Class* cl, Object* obj, Msg msg);
IPTR FxforgeNoTrackWarning(Class* cl, Object* obj, Msg msg);
// Sets the volume of every clip in a lane.
void FxforgeSetLaneVolume(Object* lane, LONG volume);
