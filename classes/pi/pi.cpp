// pi.mcc: the Pi class. Its record, its attributes, the keys played from the keyboard
// and from MIDI, the voices and the keyboard it adds to its group.
#include "pi_private.h"

#include <classes/fxforge/fxforge.h>
#include <classes/player/player.h>
#include <classlib/classlib.h>
#include <common/classrows.h>
#include <common/sharedmethods.h>
#include <common/skeleton.h>
#include <mcc/piano.h>

namespace {

constexpr LONG kDefaultLevel = 100;
// This is passed to each voice as MUIA_Player_StopDelay: 2,000,000 microseconds is 2 s.
constexpr IPTR kVoiceStopDelay = 2000000; // microseconds
// Six octaves of twelve keys give the 72 rendered keys.
constexpr LONG kKeyboardOctaves = 6;
// This is the "Open Sound..." item's user data; Init finds the item by it with MUIM_FindUData.
constexpr IPTR kOpenSoundData = 4;

const NewMenu kMenu[] = {
    {NM_TITLE, "Sound", nullptr, 0, 0, nullptr},
    {NM_ITEM, "Open Sound...", nullptr, 0, 0, reinterpret_cast<APTR>(kOpenSoundData)},
    {NM_END, nullptr, nullptr, 0, 0, nullptr},
};

PiData* Data(Class* cl, Object* obj)
{
    return InstData<PiData>(cl, obj);
}

// PoolArray returns NULL when the pool is missing, so every user of these arrays checks them for
// NULL.
template <typename T> T* PoolArray(APTR pool, LONG count)
{
    return pool != nullptr ? static_cast<T*>(AllocPooled(pool, count * sizeof(T))) : nullptr;
}

void Init(Class* cl, Object* obj, PiData* data)
{
    // The level starts at 100 percent, and the segment and search start at the 10 ms and 4 ms
    // defaults from pi.h.
    data->level = kDefaultLevel;
    data->segment = PI_DEFAULT_SEGMENT;
    data->search = PI_DEFAULT_SEARCH;
    // openItem is looked up only when the menu strip was built. Without it, no menu notification
    // exists.
    data->menuStrip = MUI_MakeObject(MUIO_MenustripNM, kMenu, 1);
    if (data->menuStrip != nullptr) {
        data->openItem =
            reinterpret_cast<Object*>(DoMethod(data->menuStrip, MUIM_FindUData, kOpenSoundData));
    }
    // Once for the object's life: a Setup can run again inside itself, when the
    // keyboard it adds makes the open window set up the group's members, so a
    // notification added there would be added twice and open two requesters.
    if (data->openItem != nullptr) {
        DoMethod(data->openItem, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, obj, 1,
                 MUIM_Pi_AddFile);
    }
    // Cleared memory: every key size starts at 0, every buffer at NULL.
    data->voices = PoolArray<Object*>(data->pool, PI_VOICES);
    data->keyBuffers = PoolArray<APTR>(data->pool, PI_VOICES);
    data->keySizes = PoolArray<ULONG>(data->pool, PI_VOICES);
    data->keyShared = PoolArray<SharedPcm*>(data->pool, PI_VOICES);
}

void ReleaseAll(Class* cl, Object* obj, PiData* data)
{
    // The key samples are released first, and their voices stopped. The keyboard then lets go of
    // the menu strip before the strip is disposed, because the keyboard stays in its group and may
    // outlast this object.
    PiReleaseKeys(data);
    if (data->keyboard != nullptr) {
        SetAttrs(data->keyboard, MUIA_ContextMenu, nullptr, TAG_DONE);
    }
    if (data->menuStrip != nullptr) {
        MUI_DisposeObject(data->menuStrip);
        data->menuStrip = nullptr;
    }
}

constexpr ClassParts<PiData> kParts = {.pool = &PiData::pool,
                                       .secondPool = &PiData::keyPool,
                                       .init = Init,
                                       .beforeProcess = ReleaseAll};

IPTR New(Class* cl, Object* obj, Msg msg)
{
    return SkeletonNew(cl, obj, msg, kPiRow, kParts);
}

IPTR Dispose(Class* cl, Object* obj, Msg msg)
{
    return SkeletonDispose(cl, obj, msg, kPiRow, kParts);
}

void SetPathObject(Object* obj, PiData* data, Object* path)
{
    // The new path object's current contents are loaded at once. Missing contents load nothing,
    // and Load also refuses an empty path.
    data->pathObject = path;
    STRPTR contents = nullptr;
    if (path != nullptr &&
        GetAttr(MUIA_String_Contents, path, reinterpret_cast<IPTR*>(&contents)) &&
        contents != nullptr) {
        DoMethod(obj, MUIM_Pi_Load, contents);
    }
}

IPTR Set(Class* cl, Object* obj, Msg msg)
{
    PiData* data = Data(cl, obj);
    TagItem* walk = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    while (TagItem* tag = NextTagItem(&walk)) {
        const IPTR value = tag->ti_Data;
        auto* object = reinterpret_cast<Object*>(value);
        // The ten voice tags write voices[0] to voices[9]: 0xFF47 sets voices[3]. The array has
        // 100 slots, so the index stays in range. The tag is dropped when the array could not be
        // allocated.
        if (tag->ti_Tag >= MUIA_Pi_Voice0 && tag->ti_Tag < MUIA_Pi_Voice0 + PI_VOICE_ATTRS) {
            if (data->voices != nullptr) {
                data->voices[tag->ti_Tag - MUIA_Pi_Voice0] = object;
            }
            continue;
        }
        switch (tag->ti_Tag) {
        case MUIA_Pi_Gauge:
            data->gauge = object;
            break;
        case MUIA_Pi_Filter:
            data->filter = object;
            break;
        case MUIA_Pi_Segment:
            data->segment = static_cast<LONG>(value);
            break;
        case MUIA_Pi_Search:
            data->search = static_cast<LONG>(value);
            break;
        case MUIA_Pi_Recorder:
            data->recorder = object;
            break;
        case MUIA_Pi_Volume:
            data->level = static_cast<LONG>(value);
            break;
        case MUIA_Pi_PathObject:
            SetPathObject(obj, data, object);
            break;
        default:
            break;
        }
    }
    // Every tag is passed on to the superclass as well.
    return DoSuperMethodA(cl, obj, msg);
}

Object* Parent(Object* obj)
{
    IPTR parent = 0;
    // The parent stays NULL when the object is not in a group.
    GetAttr(MUIA_Parent, obj, &parent);
    return reinterpret_cast<Object*>(parent);
}

void AddKeyboard(Object* obj, PiData* data)
{
    // One class is shared by every keyboard; it is NULL when Piano.mcc is missing, and then no
    // keyboard is made.
    data->keyboardClass = PiCreateKeyboardClass();
    if (data->keyboardClass == nullptr) {
        return;
    }
    data->keyboard = static_cast<Object*>(NewObject(
        data->keyboardClass->mcc_Class, nullptr, MUIA_Piano_Octaves, kKeyboardOctaves, TAG_DONE));
    if (data->keyboard == nullptr) {
        return;
    }
    Object* parent = Parent(obj);
    // InitChange and ExitChange bracket the change to a live group. If InitChange fails, the
    // keyboard is kept in data->keyboard but is not added.
    if (parent != nullptr && DoMethod(parent, MUIM_Group_InitChange) != 0) {
        DoMethod(parent, OM_ADDMEMBER, data->keyboard);
        DoMethod(parent, MUIM_Group_ExitChange);
    }
    // The keyboard's key handler reads this back to send MUIM_Pi_Key to this object.
    SetAttrs(data->keyboard, MUIA_UserData, obj, TAG_DONE);
}

IPTR Setup(Class* cl, Object* obj, Msg msg)
{
    PiData* data = Data(cl, obj);
    // The keyboard is made once. Later Setups only attach the context menu again.
    if (data->keyboard == nullptr) {
        AddKeyboard(obj, data);
    }
    if (data->keyboard != nullptr) {
        SetAttrs(data->keyboard, MUIA_ContextMenu, data->menuStrip, TAG_DONE);
    }
    return DoSuperMethodA(cl, obj, msg) != 0 ? TRUE : FALSE;
}

// Only the 72 rendered keys play: any other index, from the keyboard or from MIDI,
// is ignored rather than used to reach past the key arrays.
void PlayKey(PiData* data, SIPTR key)
{
    if (key < 0 || key >= PI_RENDERED_KEYS || data->voices == nullptr) {
        return;
    }
    if (data->voices[key] != nullptr) {
        DoMethod(data->voices[key], MUIM_Player_Play);
    }
    if (data->recorder != nullptr) {
        DoMethod(data->recorder, MUIM_Fxforge_RecordFeed, data->keyBuffers[key],
                 data->keySizes[key], data->rate, data->channels);
    }
}

IPTR Key(Class* cl, Object* obj, Msg msg)
{
    const auto* key = reinterpret_cast<PiKeyMsg*>(msg);
    // Only presses play, and releases are ignored. Note 60 plays key 24, while notes below 36 give
    // negative keys, which PlayKey drops.
    if (key->State == 1) {
        PlayKey(Data(cl, obj), key->Note - PI_KEYBOARD_NOTE_OFFSET);
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR MidiKey(Class* cl, Object* obj, Msg msg)
{
    // The key arrives from MidiActionFor as note - 21, within 0..99. PlayKey drops 72..99, so MIDI
    // notes 21 to 92 play: note 93 gives key 72, which is silent.
    const SIPTR key = reinterpret_cast<PiMidiKeyMsg*>(msg)->Key;
    KPrintF("PI MIDI %ld\n", static_cast<long>(key));
    KPrintF("PI---------- MIDI %ld\n", static_cast<long>(key));
    PlayKey(Data(cl, obj), key);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR CreateVoices(Class* cl, Object* obj, Msg msg)
{
    PiData* data = Data(cl, obj);
    Object* parent = Parent(obj);
    if (data->voices != nullptr && parent != nullptr &&
        DoMethod(parent, MUIM_Group_InitChange) != 0) {
        // All 100 voices are made hidden and added to the group. Only the first 72 get samples. A
        // voice that failed stays NULL and is skipped when playing and rendering.
        for (LONG i = 0; i < PI_VOICES; ++i) {
            data->voices[i] = MUI_NewObject(MUIC_Player, MUIA_ShowMe, FALSE, MUIA_Player_StopDelay,
                                            kVoiceStopDelay, TAG_DONE);
            if (data->voices[i] != nullptr) {
                DoMethod(parent, OM_ADDMEMBER, data->voices[i]);
            }
        }
        // This is reached only after InitChange succeeded, so the bracket always closes.
        DoMethod(parent, MUIM_Group_ExitChange);
    }
    return DoSuperMethodA(cl, obj, msg);
}

void Sleep(Object* obj, BOOL asleep)
{
    // The application sleeps only while this object belongs to one.
    if (Object* app = _app(obj)) {
        SetAttrs(app, MUIA_Application_Sleep, asleep, TAG_DONE);
    }
}

// Answers TRUE when the sound loaded (the superclass's answer is not needed by
// anyone), so that "Open Sound..." knows whether to show the new path. The path
// object showing the path of the sound that plays again loads nothing.
IPTR Load(Class* cl, Object* obj, Msg msg)
{
    PiData* data = Data(cl, obj);
    CONST_STRPTR path = reinterpret_cast<PiLoadMsg*>(msg)->Path;
    BOOL loaded = FALSE;
    // While PiShowSoundPath sets the path object back, the load its notification sends is refused
    // here, so the same sound is not loaded again.
    if (path != nullptr && path[0] != '\0' && !data->showingPath) {
        Sleep(obj, TRUE);
        loaded = PiLoadPath(obj, data, path);
        Sleep(obj, FALSE);
    }
    DoSuperMethodA(cl, obj, msg);
    return loaded;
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
        // Only the version attribute is readable; the pi attributes are set-only.
        return GetVersionAttr(cl, obj, msg);
    case MUIM_Setup:
        return Setup(cl, obj, msg);
    case MUIM_Cleanup:
        return CleanupSuper(cl, obj, msg);
    case MUIM_AskMinMax:
        // The minimum and maximum size come from the fixedWidth and fixedHeight fields.
        return AskMinMaxFixed<&PiData::fixedWidth, &PiData::fixedHeight>(cl, obj, msg);
    case MUIM_Draw:
        return DrawSuper(cl, obj, msg);
    case MUIM_Pi_Load:
        return Load(cl, obj, msg);
    case MUIM_Pi_Key:
        return Key(cl, obj, msg);
    case MUIM_Pi_AddFile:
        return PiAddFile(cl, obj, msg);
    case MUIM_Pi_CreateVoices:
        return CreateVoices(cl, obj, msg);
    case MUIM_Pi_MidiKey:
        return MidiKey(cl, obj, msg);
    case MUIM_Pi_ShowSoundPath:
        return PiShowSoundPath(cl, obj, msg);
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace

// The record size, the dispatcher, and PiDeleteKeyboardClass, which the private header ties to the
// library's last close.
const ClassLibraryInfo kClassLibraryInfo = {sizeof(PiData), Dispatcher, nullptr,
                                            PiDeleteKeyboardClass};
