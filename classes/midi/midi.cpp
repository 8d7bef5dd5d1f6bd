// midi.mcc: the Midi class. Its receiver runs in the process "Midi": it links a node
// to the cluster, sleeps until messages arrive, and hands each effect to the main
// task through the application's push-method queue; it never touches a target itself.
#include "midi_private.h"

#include <atomic>
#include <camd/camd.h>
#include <classlib/classlib.h>
#include <common/boundedtext.h>
#include <common/sharedmethods.h>
#include <common/skeleton.h>
#include <muimaster/mui.h>

namespace {

constexpr ULONG kClusterSize = 100;
constexpr ULONG kQueueSize = 2048;
constexpr ULONG kSysExSize = 10000;
constexpr std::size_t kDebugLineSize = 256;

MidiData* Data(Class* cl, Object* obj)
{
    return InstData<MidiData>(cl, obj);
}

// The receiver reads what the main task writes.
template <typename T> T Load(T& field)
{
    return std::atomic_ref<T>(field).load(std::memory_order_acquire);
}

template <typename T> void Store(T& field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_release);
}

// ---- Construction -----------------------------------------------------------------

void Init(Class* cl, Object* obj, MidiData* data)
{
    data->cluster = static_cast<STRPTR>(AllocPooled(data->pool, kClusterSize));
    data->mode = MIDIMODE_DRUM;
}

void InitTag(MidiData* data, const TagItem* tag)
{
    if (tag->ti_Tag == MUIA_Midi_Cluster && data->cluster != nullptr) {
        CopyBounded(data->cluster, reinterpret_cast<CONST_STRPTR>(tag->ti_Data), kClusterSize);
    }
}

constexpr ClassParts<MidiData> kParts = {
    .pool = &MidiData::pool, .process = &MidiData::process, .init = Init, .initTag = InitTag};

IPTR New(Class* cl, Object* obj, Msg msg)
{
    return SkeletonNew(cl, obj, msg, kMidiRow, kParts);
}

IPTR Dispose(Class* cl, Object* obj, Msg msg)
{
    return SkeletonDispose(cl, obj, msg, kMidiRow, kParts);
}

bool HasCluster(const MidiData* data)
{
    return data->cluster != nullptr && data->cluster[0] != '\0';
}

// ---- Methods ----------------------------------------------------------------------

IPTR Set(Class* cl, Object* obj, Msg msg)
{
    MidiData* data = Data(cl, obj);
    TagItem* walk = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    while (TagItem* tag = NextTagItem(&walk)) {
        const Tag id = tag->ti_Tag;
        if (id == MUIA_Midi_Mode) {
            Store(data->mode, static_cast<LONG>(tag->ti_Data));
        } else if (id >= MUIA_Midi_Drum1 && id <= MUIA_Midi_Drum9) {
            Store(data->drum[id - MUIA_Midi_Drum1], reinterpret_cast<Object*>(tag->ti_Data));
        } else if (id == MUIA_Midi_Piano) {
            Store(data->piano, reinterpret_cast<Object*>(tag->ti_Data));
        }
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR Setup(Class* cl, Object* obj, Msg msg)
{
    MidiData* data = Data(cl, obj);
    if (HasCluster(data)) {
        DoMethod(data->process, MUIM_Process_Launch);
    }
    return DoSuperMethodA(cl, obj, msg) ? TRUE : FALSE;
}

// ---- The receiver -----------------------------------------------------------------

// A push the application refuses (its queue is full: the main task is busy and a
// device floods us) loses that one message; the receiver goes on.
void Act(Object* app, MidiData* data, const MidiAction& action)
{
    Object* target =
        action.target == kMidiPianoTarget ? Load(data->piano) : Load(data->drum[action.target]);
    // A target that was never set would only get the method to do nothing.
    if (target != nullptr) {
        DoMethod(app, MUIM_Application_PushMethod, target, 2, action.method, action.value);
    }
}

// Empties the node's queue in the mode it has now. In a mode the class does not know,
// the queue is left as it is.
void Drain(Object* app, MidiData* data, MidiNode* node)
{
    const LONG mode = Load(data->mode);
    if (mode != MIDIMODE_DRUM && mode != MIDIMODE_PIANO && mode != MIDIMODE_DEBUG) {
        return;
    }
    MidiMsg msg;
    while (GetMidi(node, &msg)) {
        if (mode == MIDIMODE_DEBUG) {
            char line[kDebugLineSize];
            if (MidiDebugLine(data->cluster, msg, line, sizeof line)) {
                KPrintF("%s", line);
            }
            continue;
        }
        const MidiAction action = MidiActionFor(mode, msg);
        if (action.target >= 0) {
            Act(app, data, action);
        }
    }
}

IPTR Receive(Class* cl, Object* obj, Msg msg)
{
    auto* process = reinterpret_cast<MUIP_Process_Process*>(msg);
    MidiData* data = Data(cl, obj);
    const BYTE bit = AllocSignal(-1);
    if (bit == -1) {
        return 0;
    }
    MidiNode* node = CreateMidi(MIDI_MsgQueue, kQueueSize, MIDI_SysExSize, kSysExSize,
                                MIDI_RecvSignal, bit, TAG_DONE);
    MidiLink* link = node != nullptr ? AddMidiLink(node, MLTYPE_Receiver, MLINK_Location,
                                                   data->cluster, TAG_DONE)
                                     : nullptr;
    if (link == nullptr) {
        DeleteMidi(node);
        FreeSignal(bit);
        return 0;
    }
    KPrintF("Data Hander: %s\n", data->cluster);
    // The input stays in its application's tree while its receiver runs.
    Object* app = _app(obj);
    bool stop = false;
    while (!stop && !ProcessKillRequested(process->kill)) {
        if (Wait((1UL << bit) | SIGBREAKF_CTRL_C) & SIGBREAKF_CTRL_C) {
            stop = true; // after this pass
        }
        Drain(app, data, node);
    }
    RemoveMidiLink(link);
    DeleteMidi(node);
    FreeSignal(bit);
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
        return AskMinMaxFixed<&MidiData::fixedWidth, &MidiData::fixedHeight>(cl, obj, msg);
    case MUIM_Midi_Start:
        return PlayProcess<&MidiData::process>(cl, obj, msg);
    case MUIM_Midi_Stop:
        return StopProcess<&MidiData::process>(cl, obj, msg);
    case MUIM_Process_Process:
        return Receive(cl, obj, msg);
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace

const ClassLibraryInfo kClassLibraryInfo = {sizeof(MidiData), Dispatcher};
