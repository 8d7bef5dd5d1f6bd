// player.mcc: the Player class. Each load builds a source (a memory stream over the
// caller's bytes and a raw-audio filter), each play one audio output on it in the
// process "Playerplayer".
#include "player_private.h"

#include <algorithm>
#include <classlib/classlib.h>
#include <common/mediachain.h>
#include <common/sharedmethods.h>
#include <common/skeleton.h>
#include <muimaster/mui.h>
#include <new>
#include <reggae/reggae.h>

namespace {

constexpr LONG kDefaultVolume = 100;
constexpr ULONG kNoStopDelay = 0xFFFFFFFF;
constexpr CONST_STRPTR kStreamError = "Stream - Fehler: %s\n";
// Pushed by a play body to its player, run in the main task: (play number) switches
// the load's lamp off unless a later play has started.
constexpr IPTR MUIM_Player_PlaybackEnded = 0xFF96;

PlayerData* Data(Class* cl, Object* obj)
{
    return InstData<PlayerData>(cl, obj);
}

// ---- Sources ---------------------------------------------------------------------

PlayerSource* TakeSource(PlayerData* data)
{
    std::lock_guard guard(data->lock);
    if (data->source != nullptr) {
        data->source->users.fetch_add(1);
    }
    return data->source;
}

void DropSource(PlayerSource* source)
{
    if (source == nullptr || source->users.fetch_sub(1) != 1) {
        return;
    }
    DisposeObject(source->filter);
    DisposeObject(source->stream);
    SharedPcmRelease(source->shared);
    delete source;
}

// The player lets go of its current source; a playback still reading it keeps it.
void DropOwnSource(PlayerData* data)
{
    PlayerSource* old;
    {
        std::lock_guard guard(data->lock);
        old = data->source;
        data->source = nullptr;
    }
    data->filter = nullptr;
    data->stream = nullptr;
    DropSource(old);
}

// A stream over the caller's bytes feeding a filter that describes them; NULL when
// not even the stream could be made.
PlayerSource* MakeSource(PlayerData* data, const PlayerLoadMsg* load)
{
    auto* source = new (std::nothrow) PlayerSource;
    if (source == nullptr) {
        KPrintF(kStreamError, ReggaeErrorText(RGERR_NO_MEMORY));
        return nullptr;
    }
    source->length = static_cast<ULONG>(load->Length);
    source->stream =
        NewObject(nullptr, kMemoryStreamClass, RGA_MemoryAddress, load->Data, RGA_MemoryLength,
                  &source->length, RGA_ErrorSlot, &source->error, TAG_DONE);
    if (source->stream != nullptr) {
        source->filter = NewObject(nullptr, kRawAudioFilterClass, RGA_Channels, data->channels,
                                   RGA_Rate, data->rate, RGA_Bits, data->bits, RGA_Volume,
                                   GainOf(data->volume), RGA_ErrorSlot, &source->error, TAG_DONE);
    }
    if (source->filter != nullptr) {
        DoMethod(source->filter, RGM_SetPortAttr, kFilterOutput, RGA_PortFormat, RGF_AudioInt16);
        ReggaeConnect(source->stream, 0, source->filter, 0, nullptr);
    } else {
        KPrintF(kStreamError, ReggaeErrorText(source->error));
    }
    if (source->stream == nullptr) {
        delete source;
        return nullptr;
    }
    source->shared = data->shared;
    SharedPcmHold(source->shared);
    return source;
}

// ---- Construction and disposal ---------------------------------------------------

void Init(Class* cl, Object* obj, PlayerData* data)
{
    data->lamp = nullptr;
    data->volume = kDefaultVolume;
    data->stopDelay = kNoStopDelay;
}

// The volume is left out on purpose: it only ever applies from a load on.
void InitTag(PlayerData* data, const TagItem* tag)
{
    if (tag->ti_Tag == MUIA_Player_StopDelay) {
        data->stopDelay = static_cast<ULONG>(tag->ti_Data);
    }
}

void ReleaseSource(Class* cl, Object* obj, PlayerData* data)
{
    DropOwnSource(data);
    SharedPcmRelease(data->shared);
    data->shared = nullptr;
}

constexpr ClassParts<PlayerData> kParts = {.pool = &PlayerData::pool,
                                           .process = &PlayerData::process,
                                           .init = Init,
                                           .initTag = InitTag,
                                           .afterProcess = ReleaseSource};

IPTR New(Class* cl, Object* obj, Msg msg)
{
    return SkeletonNew(cl, obj, msg, kPlayerRow, kParts);
}

IPTR Dispose(Class* cl, Object* obj, Msg msg)
{
    return SkeletonDispose(cl, obj, msg, kPlayerRow, kParts);
}

// ---- Methods ---------------------------------------------------------------------

IPTR Set(Class* cl, Object* obj, Msg msg)
{
    TagItem* walk = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    while (TagItem* tag = NextTagItem(&walk)) {
        PlayerData* data = Data(cl, obj);
        if (tag->ti_Tag == MUIA_Player_Volume) {
            data->volume = static_cast<LONG>(tag->ti_Data);
        } else if (tag->ti_Tag == MUIA_Player_Shared) {
            auto* shared = reinterpret_cast<SharedPcm*>(tag->ti_Data);
            SharedPcmHold(shared);
            SharedPcmRelease(data->shared);
            data->shared = shared;
        }
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR Setup(Class* cl, Object* obj, Msg msg)
{
    return DoSuperMethodA(cl, obj, msg) ? TRUE : FALSE;
}

// The application, as the play body will reach it; main task only. A player that is
// not (yet) in an application's tree keeps the one it knew.
void NoteApplication(Object* obj, PlayerData* data)
{
    if (Object* app = _app(obj)) {
        std::lock_guard guard(data->lock);
        data->app = app;
    }
}

IPTR Load(Class* cl, Object* obj, Msg msg)
{
    auto* load = reinterpret_cast<PlayerLoadMsg*>(msg);
    PlayerData* data = Data(cl, obj);
    data->bits = static_cast<ULONG>(load->Bits);
    data->rate = static_cast<ULONG>(load->Rate);
    data->channels = static_cast<ULONG>(load->Channels);
    {
        std::lock_guard guard(data->lock);
        data->lamp = load->Lamp;
    }
    NoteApplication(obj, data);
    DropOwnSource(data);
    PlayerSource* source = MakeSource(data, load);
    // The shared buffer went with this load; the next one names its own.
    SharedPcmRelease(data->shared);
    data->shared = nullptr;
    if (source != nullptr) {
        data->stream = source->stream;
        data->filter = source->filter;
        std::lock_guard guard(data->lock);
        data->source = source;
    }
    return DoSuperMethodA(cl, obj, msg);
}

// A play while the last one still runs ends that one and starts again from the first
// byte: the drum pads and the piano hit the same voice again, and a play right after
// a stop must not be lost to a body that has not quite ended.
IPTR Play(Class* cl, Object* obj, Msg msg)
{
    PlayerData* data = Data(cl, obj);
    NoteApplication(obj, data);
    data->plays.fetch_add(1);
    if (data->process != nullptr && !DoMethod(data->process, MUIM_Process_Launch)) {
        // The body that ran may have taken this play's number: the new one gets the
        // next, so the old body's end does not switch the lamp off under it.
        DoMethod(data->process, MUIM_Process_Kill, 0);
        data->plays.fetch_add(1);
        DoMethod(data->process, MUIM_Process_Launch);
    }
    return DoSuperMethodA(cl, obj, msg);
}

// In the main task, at the end of a playback: the lamp goes off, unless a later play
// has started; that one switches it off when it ends.
IPTR PlaybackEnded(Class* cl, Object* obj, Msg msg)
{
    PlayerData* data = Data(cl, obj);
    const auto play = static_cast<ULONG>(reinterpret_cast<IPTR*>(msg)[1]);
    Object* lamp;
    {
        std::lock_guard guard(data->lock);
        lamp = data->lamp;
    }
    if (lamp != nullptr && play == data->plays.load()) {
        SetAttrs(lamp, MUIA_Lamp_State, 0, TAG_DONE);
    }
    return 0;
}

// The lamp is the main task's: the end is told there, through the application the
// player knew at its load or play.
void TellPlaybackEnded(Object* obj, PlayerData* data, ULONG play)
{
    Object* app;
    Object* lamp;
    {
        std::lock_guard guard(data->lock);
        app = data->app;
        lamp = data->lamp;
    }
    if (lamp != nullptr) {
        DoMethod(app, MUIM_Application_PushMethod, obj, 2, MUIM_Player_PlaybackEnded, play);
    }
}

// One playback, in the player's process. The source it plays stays alive until it
// has let go, whatever the main task loads meanwhile. Only CTRL-C (stop, disposal)
// and CTRL-D (the output has played everything) end the wait.
IPTR PlayBody(Class* cl, Object* obj, Msg msg)
{
    PlayerData* data = Data(cl, obj);
    const ULONG play = data->plays.load();
    LONG error = 0;
    Object* output = NewObject(nullptr, kAudioOutputClass, RGA_ErrorSlot, &error, TAG_DONE);
    PlayerSource* source = TakeSource(data);
    if (output != nullptr) {
        if (source != nullptr && source->filter != nullptr &&
            ReggaeConnect(source->filter, kFilterOutput, output, 0, nullptr) != 0) {
            DoMethod(output, RGM_SignalAtEnd, FindTask(nullptr), SIGBREAKB_CTRL_D);
            DoMethod(output, RGM_Start);
            Wait(SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D);
        }
        DisposeObject(output);
    } else {
        KPrintF(kStreamError, ReggaeErrorText(error));
    }
    DropSource(source);
    TellPlaybackEnded(obj, data, play);
    return 0;
}

IPTR Dispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return New(cl, obj, msg);
    case OM_DISPOSE:
        return Dispose(cl, obj, msg);
    case OM_SET:
        return Set(cl, obj, msg);
    case OM_GET:
        return GetVersionAttr(cl, obj, msg);
    case MUIM_Setup:
        return Setup(cl, obj, msg);
    case MUIM_Cleanup:
        return CleanupSuper(cl, obj, msg);
    case MUIM_Draw:
        return DrawSuper(cl, obj, msg);
    case MUIM_AskMinMax:
        return AskMinMaxFixed<&PlayerData::fixedWidth, &PlayerData::fixedHeight>(cl, obj, msg);
    case MUIM_Player_Load:
        return Load(cl, obj, msg);
    case MUIM_Player_Play:
        return Play(cl, obj, msg);
    case MUIM_Player_PlaybackEnded:
        return PlaybackEnded(cl, obj, msg);
    case MUIM_Player_Stop:
        return StopProcess<&PlayerData::process>(cl, obj, msg);
    case MUIM_Process_Process:
        return PlayBody(cl, obj, msg);
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace

const ClassLibraryInfo kClassLibraryInfo = {sizeof(PlayerData), Dispatcher};
