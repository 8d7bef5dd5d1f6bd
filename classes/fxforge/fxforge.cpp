// fxforge.mcc: the TrackMixer class. Construction with its recording clock, the
// attributes, the drop notification, the helpers every method shares, and the
// dispatcher. Loading is in fxforge_load.cpp, playback in fxforge_play.cpp, the
// clips' removal in fxforge_clips.cpp.
#include "fxforge_private.h"

#include <classes/sound/sound.h>
#include <classlib/classlib.h>
#include <common/appmsghook.h>
#include <common/sharedmethods.h>
#include <common/skeleton.h>
#include <intuition/intuition.h>
#include <mcc/lamp.h>

namespace {

// Percent. Init gives it to the record volume and to each of the FXFORGE_TRACKS track volumes, and
// the attributes may change them later.
constexpr LONG kDefaultVolume = 100;
// 0.1 s of 44100 Hz stereo 16-bit PCM: what a recording tick adds to the take.
constexpr ULONG kSilenceFrames = 4410;
// 4410 frames times 2 bytes a sample times 2 channels gives 17640 bytes.
constexpr ULONG kSilenceLength = kSilenceFrames * 16 / 8 * 2;
// The object takes room only as the place holder it is: it is hidden.
constexpr WORD kExtraWidth = 100;
// Only the maximum width grows by more than the minimum. Height gains the same 120 at minimum,
// default and maximum, so the object never grows taller than the superclass allows plus 120.
constexpr WORD kExtraMaxWidth = 3000;
constexpr WORD kExtraHeight = 120;

// ---- Construction and disposal ---------------------------------------------------

template <typename T> T* PoolArray(APTR pool)
{
    // Gives one element per track, FXFORGE_TRACKS of them, taken from the object's pool so that
    // they go when the pool goes.
    return static_cast<T*>(AllocPooled(pool, sizeof(T) * FXFORGE_TRACKS));
}

// The clock that paces a take. Without a port, a request or the device the object
// has no clock, and a take's position stays where it began.
void MakeRecordingClock(Object* obj, FxforgeData* data)
{
    // Each early return leaves the later fields as they were. EndRecordingClock tests each one
    // before undoing it.
    data->timerPort = CreateMsgPort();
    if (data->timerPort == nullptr) {
        return;
    }
    data->timerRequest =
        reinterpret_cast<timerequest*>(CreateIORequest(data->timerPort, sizeof(timerequest)));
    if (data->timerRequest == nullptr) {
        return;
    }
    // Set only when the device really opened. Only then may EndRecordingClock abort, wait for and
    // close the request.
    data->timerOpen = OpenDevice(TIMERNAME, UNIT_VBLANK, &data->timerRequest->tr_node, 0) == 0;
    if (!data->timerOpen) {
        return;
    }
    data->recordHandler.ihn_Object = obj;
    // The handler reacts to the port's signal bit, which is raised when the timer request comes
    // back. It then calls MUIM_Fxforge_RecordTick on this object.
    data->recordHandler.ihn_Signals = 1UL << data->timerPort->mp_SigBit;
    data->recordHandler.ihn_Flags = 0;
    data->recordHandler.ihn_Method = MUIM_Fxforge_RecordTick;
    // Its signal waits, unhandled, for the first take.
    FxforgeSendTick(data, FXFORGE_TICK_MICROS);
}

// Run through kParts.init. The buffers and arrays are made first and the recording clock last.
void Init(Class* cl, Object* obj, FxforgeData* data)
{
    // Holds kSilenceLength bytes, 17640 of them. silenceLength records the same size next to the
    // pointer.
    data->silence = static_cast<UBYTE*>(AllocPooled(data->pool, kSilenceLength));
    data->silenceLength = kSilenceLength;
    data->takeDesc = AllocPooled(data->pool, sizeof(PcmBufferDesc));
    data->trackLanes = PoolArray<Object*>(data->pool);
    data->playBuffers = PoolArray<SharedPcm*>(data->pool);
    data->clipCounters = PoolArray<ULONG>(data->pool);
    data->trackPlayers = PoolArray<Object*>(data->pool);
    data->recordVolume = kDefaultVolume;
    for (LONG& volume : data->trackVolumes) {
        volume = kDefaultVolume;
    }
    MakeRecordingClock(obj, data);
}

// Ends the take first. Only after that is the timer request taken back and the device, request and
// port freed in the reverse order of MakeRecordingClock.
void EndRecordingClock(Class* cl, Object* obj, FxforgeData* data)
{
    // A take still running when the object goes: its handler leaves the application
    // first, since its node lies in this record.
    FxforgeDropTake(obj, data);
    if (data->timerRequest != nullptr) {
        if (data->timerOpen) {
            // A null result from CheckIO means the request is still at the device, so it is
            // aborted. WaitIO then collects the reply in both cases, so the device closes with
            // nothing outstanding.
            if (CheckIO(&data->timerRequest->tr_node) == nullptr) {
                AbortIO(&data->timerRequest->tr_node);
            }
            WaitIO(&data->timerRequest->tr_node);
            CloseDevice(&data->timerRequest->tr_node);
        }
        DeleteIORequest(&data->timerRequest->tr_node);
    }
    DeleteMsgPort(data->timerPort);
    // Cleared so that the record no longer points at the freed request and port.
    data->timerRequest = nullptr;
    data->timerPort = nullptr;
}

void ReleaseBuffers(Class* cl, Object* obj, FxforgeData* data)
{
    FxforgeReleasePlayBuffers(data);
}

// Ties the pool member, Init and the two teardown steps to SkeletonNew and SkeletonDispose.
constexpr ClassParts<FxforgeData> kParts = {.pool = &FxforgeData::pool,
                                            .init = Init,
                                            .beforeProcess = EndRecordingClock,
                                            .afterProcess = ReleaseBuffers};

IPTR New(Class* cl, Object* obj, Msg msg)
{
    return SkeletonNew(cl, obj, msg, kFxforgeRow, kParts);
}

IPTR Dispose(Class* cl, Object* obj, Msg msg)
{
    return SkeletonDispose(cl, obj, msg, kFxforgeRow, kParts);
}

// ---- Attributes ------------------------------------------------------------------

bool InRange(Tag tag, Tag first, ULONG count)
{
    // Covers first up to first + count, with the end left out. For example, TrackLane0 is 0xFF80
    // and count is 20, so the range is 0xFF80 to 0xFF93, and 0xFF94 already belongs to
    // TrackSelected0.
    return tag >= first && tag < first + count;
}

void SetTrackVolume(FxforgeData* data, ULONG track, LONG volume)
{
    data->trackVolumes[track] = volume;
    FxforgeSetLaneVolume(data->trackLanes[track], volume);
}

void SetOne(Object* obj, FxforgeData* data, Tag tag, IPTR value)
{
    auto* object = reinterpret_cast<Object*>(value);
    if (InRange(tag, MUIA_Fxforge_TrackLane0, FXFORGE_TRACKS)) {
        data->trackLanes[tag - MUIA_Fxforge_TrackLane0] = object;
    } else if (InRange(tag, MUIA_Fxforge_TrackSelected0, FXFORGE_TRACKS)) {
        data->trackSelected[tag - MUIA_Fxforge_TrackSelected0] = static_cast<LONG>(value);
    } else if (InRange(tag, MUIA_Fxforge_TrackVolume0, FXFORGE_TRACKS)) {
        // Stores the volume and also passes it to every clip already in that track's lane.
        SetTrackVolume(data, tag - MUIA_Fxforge_TrackVolume0, static_cast<LONG>(value));
    } else if (InRange(tag, MUIA_Fxforge_TrackPlayer0, 5)) {
        data->trackPlayers[tag - MUIA_Fxforge_TrackPlayer0] = object;
    } else if (InRange(tag, MUIA_Fxforge_TrackPlayer5, FXFORGE_TRACKS - 5)) {
        data->trackPlayers[tag - MUIA_Fxforge_TrackPlayer5 + 5] = object;
    }
    // Every tag in this switch lies outside all the ranges above, so no tag is handled twice.
    // SelectedClip at 0xFFBC follows the volume range that ends at 0xFFBB.
    switch (tag) {
    case MUIA_Fxforge_SelectedClip:
        data->selectedClip = static_cast<LONG>(value);
        break;
    case MUIA_Fxforge_Filter:
        data->filter = object;
        break;
    case MUIA_Fxforge_PlayLamp:
        data->playLamp = object;
        break;
    case MUIA_Fxforge_RecordLamp:
        data->recordLamp = object;
        break;
    case MUIA_Fxforge_SaveWindowOpen:
        // Not stored. It is only passed on to the window, and only once the window exists.
        if (data->saveWindow != nullptr) {
            SetAttrs(data->saveWindow, MUIA_Window_Open, value, TAG_DONE);
        }
        break;
    case MUIA_Fxforge_Exporter:
        data->exporter = object;
        break;
    case MUIA_Fxforge_Gauge:
        data->gauge = object;
        break;
    case MUIA_Fxforge_Playing:
        // Only the low 16 bits are kept. Setting this to 0 lets FxforgePlay start again, because
        // Play returns early while the flag is nonzero.
        data->playing = static_cast<UWORD>(value);
        break;
    case MUIA_Fxforge_RecordVolume:
        data->recordVolume = static_cast<LONG>(value);
        break;
    default:
        break;
    }
}

IPTR Set(Class* cl, Object* obj, Msg msg)
{
    FxforgeData* data = FxforgeInst(cl, obj);
    TagItem* walk = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    // Each tag is handled on its own. The superclass then still receives the whole list.
    while (TagItem* tag = NextTagItem(&walk)) {
        SetOne(obj, data, tag->ti_Tag, tag->ti_Data);
    }
    return DoSuperMethodA(cl, obj, msg);
}

// The exporter keeps the addresses: they stay the same for the object's life.
IPTR Get(Class* cl, Object* obj, Msg msg)
{
    FxforgeData* data = FxforgeInst(cl, obj);
    auto* get = reinterpret_cast<opGet*>(msg);
    IPTR* storage = get->opg_Storage;
    switch (get->opg_AttrID) {
    // Hands out the addresses of the arrays themselves, with FXFORGE_TRACKS elements each, not
    // copies of them.
    case MUIA_Fxforge_TrackLanes:
        *storage = reinterpret_cast<IPTR>(data->trackLanes);
        break;
    case MUIA_Fxforge_TrackSelectedFlags:
        *storage = reinterpret_cast<IPTR>(data->trackSelected);
        break;
    case MUIA_Fxforge_FormatGui:
        *storage = reinterpret_cast<IPTR>(data->formatGui);
        break;
    case MUIA_Fxforge_TrackVolumes:
        *storage = reinterpret_cast<IPTR>(data->trackVolumes);
        break;
    case MUIA_Version:
        *storage = 1;
        break;
    case MUIA_Revision:
        *storage = 0;
        break;
    default:
        break;
    }
    return DoSuperMethodA(cl, obj, msg);
}

// ---- Layout and the window ---------------------------------------------------------

IPTR AskMinMax(Class* cl, Object* obj, Msg msg)
{
    // The superclass goes first, so these sizes are added on top of its own.
    DoSuperMethodA(cl, obj, msg);
    MUI_MinMax* sizes = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
    sizes->MinWidth += kExtraWidth;
    sizes->DefWidth += kExtraWidth;
    sizes->MaxWidth += kExtraMaxWidth;
    sizes->MinHeight += kExtraHeight;
    sizes->DefHeight += kExtraHeight;
    sizes->MaxHeight += kExtraHeight;
    return 0;
}

// Icons dropped on the main window come to this object; the Save Music window is
// made with the first Setup, when the object has its application.
IPTR Setup(Class* cl, Object* obj, Msg msg)
{
    FxforgeBuildSaveWindow(obj, FxforgeInst(cl, obj));
    // Every change of the window's AppMessage calls AppMsgHook on this object with the new value.
    // The 3 counts the arguments that follow it.
    DoMethod(_win(obj), MUIM_Notify, MUIA_AppMessage, MUIV_EveryTime, obj, 3, MUIM_CallHook,
             &AppMsgHook, MUIV_TriggerValue);
    // Turns whatever the superclass returns into TRUE or FALSE.
    return DoSuperMethodA(cl, obj, msg) ? TRUE : FALSE;
}

IPTR Cleanup(Class* cl, Object* obj, Msg msg)
{
    // Removes the notification that Setup added, so each Setup is matched by one Cleanup.
    DoMethod(_win(obj), MUIM_KillNotify, MUIA_AppMessage);
    return DoSuperMethodA(cl, obj, msg);
}

// Each MUIM_Fxforge handler shown here also ends by passing its message to the superclass.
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
        return Get(cl, obj, msg);
    case MUIM_Setup:
        return Setup(cl, obj, msg);
    case MUIM_Cleanup:
        return Cleanup(cl, obj, msg);
    case MUIM_AskMinMax:
        return AskMinMax(cl, obj, msg);
    case MUIM_Draw:
        return DrawSuper(cl, obj, msg);
    case MUIM_Fxforge_DropFile:
        return FxforgeDropFile(cl, obj, msg);
    case MUIM_Fxforge_Load:
        return FxforgeLoad(cl, obj, msg);
    case MUIM_Fxforge_AddFile:
        return FxforgeAddFile(cl, obj, msg);
    case MUIM_Fxforge_Play:
        return FxforgePlay(cl, obj, msg);
    case MUIM_Fxforge_Stop:
        return FxforgeStop(cl, obj, msg);
    case MUIM_Fxforge_NoTrackWarning:
        return FxforgeNoTrackWarning(cl, obj, msg);
    case MUIM_Fxforge_SaveAs:
        return FxforgeSaveAs(cl, obj, msg);
    case MUIM_Fxforge_RemoveClip:
        return FxforgeRemoveClip(cl, obj, msg);
    case MUIM_Fxforge_Record:
        return FxforgeRecord(cl, obj, msg);
    case MUIM_Fxforge_RecordTick:
        return FxforgeRecordTick(cl, obj, msg);
    case MUIM_Fxforge_RecordFeed:
        return FxforgeRecordFeed(cl, obj, msg);
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace

// ---- What the methods share ---------------------------------------------------------

void FxforgeRequest(Object* obj, CONST_STRPTR text)
{
    // There is a single "Ok" button. The text goes in as the argument of "%s", so any percent
    // signs in it are printed as they are.
    MUI_Request(_app(obj), _win(obj), 0, nullptr, "Ok", "%s", text);
}

void FxforgeLampOff(Object* lamp)
{
    // A lamp that was never set is left alone.
    if (lamp != nullptr) {
        SetAttrs(lamp, MUIA_Lamp_State, 0, TAG_DONE);
    }
}

void FxforgeBusy(Object* obj, BOOL busy)
{
    SetWindowPointer(_window(obj), WA_BusyPointer, busy, TAG_DONE);
}

// Finds the lowest-numbered track whose flag is nonzero and returns -1 when there is none. With
// flags 0, 0, 1, 1 the result is 2. Load and Play refuse to run on -1.
LONG FxforgeFirstTrackOn(const FxforgeData* data)
{
    for (ULONG track = 0; track < FXFORGE_TRACKS; ++track) {
        if (data->trackSelected[track] != 0) {
            return static_cast<LONG>(track);
        }
    }
    return -1;
}

// Gives the class library the instance size and the dispatcher.
const ClassLibraryInfo kClassLibraryInfo = {sizeof(FxforgeData), Dispatcher};
