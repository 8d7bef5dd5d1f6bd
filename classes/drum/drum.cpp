// drum.mcc: the Drum class. Construction, attributes, the hits (click, function key,
// MIDI trigger, context menu), the pad's window events, and the dispatcher. Loading
// is in drum_load.cpp, the picture in drum_image.cpp.
#include "drum_private.h"

#include <classes/fxforge/fxforge.h>
#include <classes/player/player.h>
#include <classes/sound/sound.h>
#include <classlib/classlib.h>
#include <common/appmsghook.h>
#include <common/boundedtext.h>
#include <common/classrows.h>
#include <common/sharedmethods.h>
#include <common/skeleton.h>
#include <cstring>
#include <muimaster/input.h>
#include <utility/utility.h>

namespace {

// Used as the pad's volume until MUIA_Drum_Volume is given; it is a percent, passed to each voice
// as MUIA_Player_Volume when a sound loads.
constexpr LONG kDefaultVolume = 100;
constexpr LONG kHitValue = 127;
constexpr LONG kMenuVoices = 5; // the menu plays and stops the first five voices only
// A key hits the pad only when its qualifier equals exactly this value, so the same key held with
// Shift, Ctrl or Alt un-presses the pad instead of hitting it.
constexpr UWORD kPlainKeyQualifier = IEQUALIFIER_RELATIVEMOUSE;
constexpr CONST_STRPTR kHelp = "Drop sound files (WAV, AIFF, MP3) to play";

// Menu user data: FindItem looks each item up by these values, so each must be unique within
// kMenu.
constexpr IPTR kPlayData = 1;
constexpr IPTR kStopData = 2;
constexpr IPTR kOpenData = 4;

const NewMenu kMenu[] = {
    {NM_TITLE, "Sound", nullptr, 0, 0, nullptr},
    {NM_ITEM, "Open Sound...", nullptr, 0, 0, reinterpret_cast<APTR>(kOpenData)},
    {NM_ITEM, NM_BARLABEL, nullptr, 0, 0, nullptr},
    {NM_ITEM, "Play", nullptr, 0, 0, reinterpret_cast<APTR>(kPlayData)},
    {NM_ITEM, "Stop", nullptr, 0, 0, reinterpret_cast<APTR>(kStopData)},
    {NM_END, nullptr, nullptr, 0, 0, nullptr},
};

// The function keys' raw codes, F1 to F10.
constexpr CONST_STRPTR kKeyNames[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
constexpr LONG kFirstFunctionKey = 0x50;

// Matches the label case-insensitively, so "f3" and "F3" both give kFirstFunctionKey + 2. Any
// other label, such as "Snare", gives 0, and RawKey then compares incoming key codes against 0.
LONG RawKeyOf(CONST_STRPTR label)
{
    for (LONG i = 0; i < LONG(sizeof(kKeyNames) / sizeof(kKeyNames[0])); ++i) {
        if (Stricmp(label, kKeyNames[i]) == 0) {
            return kFirstFunctionKey + i;
        }
    }
    return 0;
}

// ---- Construction and disposal ---------------------------------------------------

Object* FindItem(Object* menu, IPTR userData)
{
    return reinterpret_cast<Object*>(DoMethod(menu, MUIM_FindUData, userData));
}

// The three pool blocks may come back NULL; KeepPath, InitTag's label case and Voice check for
// that instead of assuming them.
void Init(Class* cl, Object* obj, DrumData* data)
{
    data->pressed = 0;
    data->volume = kDefaultVolume;
    data->nextVoice = 0;
    data->trimStart = 0;
    data->trimEnd = 0;
    // The strip is built before the item lookups below, which search it by user data; it also
    // becomes the context menu right away.
    data->menu = MUI_MakeObject(MUIO_MenustripNM, kMenu, MUIO_MenustripNM_CommandKeyCheck);
    SetAttrs(obj, MUIA_ContextMenu, data->menu, TAG_DONE);
    data->playItem = FindItem(data->menu, kPlayData);
    data->stopItem = FindItem(data->menu, kStopData);
    data->openItem = FindItem(data->menu, kOpenData);
    data->path = static_cast<STRPTR>(AllocVecPooled(data->pool, DRUM_PATH_SIZE));
    data->label = static_cast<STRPTR>(AllocVecPooled(data->pool, DRUM_LABEL_SIZE));
    data->voices = static_cast<Object**>(AllocVecPooled(data->pool, sizeof(Object*) * DRUM_VOICES));
}

// A path given at creation is only kept (it loads nothing); one that does not fit
// the block is not kept at all, since a cut path would name another file.
void KeepPath(DrumData* data, CONST_STRPTR path)
{
    // A path of 249 characters fits with its terminator; one of 250 or more leaves path unchanged.
    if (data->path != nullptr && path != nullptr && std::strlen(path) < DRUM_PATH_SIZE) {
        CopyBounded(data->path, path, DRUM_PATH_SIZE);
    }
}

void InitTag(DrumData* data, const TagItem* tag)
{
    const IPTR value = tag->ti_Data;
    switch (tag->ti_Tag) {
    case MUIA_Drum_Data: {
        const auto* desc = reinterpret_cast<const PcmBufferDesc*>(value);
        if (desc != nullptr) {
            // The pad keeps its own copy, so the caller's buffer may go once creation returns.
            DrumTakeCopy(data, static_cast<const UBYTE*>(desc->Data), desc->Length);
            KPrintF("Size: %ld\n", static_cast<long>(data->length));
        }
        break;
    }
    case MUIA_Drum_Channels:
        data->channels = static_cast<ULONG>(value);
        break;
    case MUIA_Drum_Bits:
        data->bits = static_cast<ULONG>(value);
        break;
    case MUIA_Drum_Rate:
        data->rate = static_cast<ULONG>(value);
        break;
    case MUIA_Drum_Width:
        data->width = static_cast<LONG>(value);
        break;
    case MUIA_Drum_Height:
        data->height = static_cast<LONG>(value);
        break;
    // At creation the volume is only stored; unlike OM_SET it triggers no load, since nothing is
    // loaded yet.
    case MUIA_Drum_Volume:
        data->volume = static_cast<LONG>(value);
        break;
    case MUIA_Drum_Path:
        KeepPath(data, reinterpret_cast<CONST_STRPTR>(value));
        break;
    case MUIA_Drum_Key:
        if (data->label != nullptr) {
            CopyBounded(data->label, reinterpret_cast<CONST_STRPTR>(value), DRUM_LABEL_SIZE);
            // rawKey follows the stored label, which CopyBounded may have cut to DRUM_LABEL_SIZE -
            // 1 characters.
            data->rawKey = RawKeyOf(data->label);
        }
        break;
    default:
        break;
    }
}

void Finish(Class* cl, Object* obj, DrumData* data)
{
    SetAttrs(obj, MUIA_ShortHelp, kHelp, TAG_DONE);
    DrumMakePicture(data);
}

void Release(Class* cl, Object* obj, DrumData* data)
{
    DrumFreePicture(data);
    if (data->menu != nullptr) {
        // The menu is detached from the object before it is disposed, so the pad never points at a
        // freed strip.
        SetAttrs(obj, MUIA_ContextMenu, nullptr, TAG_DONE);
        MUI_DisposeObject(data->menu);
        data->menu = nullptr;
    }
    // The voices hold the sample on their own for as long as they play it.
    SharedPcmRelease(data->shared);
    data->shared = nullptr;
    data->data = nullptr;
}

constexpr ClassParts<DrumData> kParts = {.pool = &DrumData::pool,
                                         .init = Init,
                                         .initTag = InitTag,
                                         .finish = Finish,
                                         .afterProcess = Release};

IPTR New(Class* cl, Object* obj, Msg msg)
{
    return SkeletonNew(cl, obj, msg, kDrumRow, kParts);
}

IPTR Dispose(Class* cl, Object* obj, Msg msg)
{
    return SkeletonDispose(cl, obj, msg, kDrumRow, kParts);
}

// ---- Attributes ------------------------------------------------------------------

void Reload(Object* obj, DrumData* data)
{
    DoMethod(obj, MUIM_Drum_Load, data->path);
}

// A voice tag fills its slot, for example voice 7 comes as MUIA_Drum_Voice5 + 2. That tag then
// falls through the switch to default.
void SetOne(Object* obj, DrumData* data, Tag tag, IPTR value)
{
    for (ULONG voice = 0; voice < DRUM_VOICES; ++voice) {
        if (tag == DrumVoiceTag(voice) && data->voices != nullptr) {
            data->voices[voice] = reinterpret_cast<Object*>(value);
        }
    }
    switch (tag) {
    case MUIA_Drum_Volume:
        data->volume = static_cast<LONG>(value);
        // A new volume, and likewise a trim below, takes effect only through a full reload of the
        // current path, which re-trims and hands the voices the result.
        Reload(obj, data);
        break;
    case MUIA_Drum_Path:
        DoMethod(obj, MUIM_Drum_Load, value);
        break;
    case MUIA_Drum_Recorder:
        data->recorder = reinterpret_cast<Object*>(value);
        break;
    case MUIA_Drum_PathObject: {
        data->pathObject = reinterpret_cast<Object*>(value);
        STRPTR text = nullptr;
        // The string's current text is loaded at once, so attaching the string both links it and
        // loads what it names.
        if (data->pathObject != nullptr &&
            GetAttr(MUIA_String_Contents, data->pathObject, reinterpret_cast<IPTR*>(&text)) &&
            text != nullptr) {
            DoMethod(obj, MUIM_Drum_Load, text);
        }
        break;
    }
    case MUIA_Drum_TrimStart:
        data->trimStart = static_cast<LONG>(value);
        Reload(obj, data);
        break;
    case MUIA_Drum_TrimEnd:
        data->trimEnd = static_cast<LONG>(value);
        Reload(obj, data);
        break;
    default:
        break;
    }
}

IPTR Set(Class* cl, Object* obj, Msg msg)
{
    DrumData* data = DrumInst(cl, obj);
    TagItem* walk = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    while (TagItem* tag = NextTagItem(&walk)) {
        SetOne(obj, data, tag->ti_Tag, tag->ti_Data);
    }
    // The pad's own handling runs first; the superclass still sees every tag.
    return DoSuperMethodA(cl, obj, msg);
}

// ---- Hits ------------------------------------------------------------------------

Object* Voice(const DrumData* data, LONG index)
{
    // Returns NULL when the voice table could not be allocated, and also for a slot never set by a
    // voice tag.
    return data->voices != nullptr ? data->voices[index] : nullptr;
}

void Redraw(Object* obj)
{
    MUI_Redraw(obj, MADF_DRAWOBJECT);
}

// The sample goes to the recorder with its format: the take brings it to its own.
void Feed(const DrumData* data)
{
    if (data->recorder == nullptr || data->data == nullptr) {
        return;
    }
    DoMethod(data->recorder, MUIM_Fxforge_RecordFeed, data->data, data->length, data->rate,
             data->channels);
}

void Hit(Object* obj, DrumData* data)
{
    // Rotates across all ten voices so quick hits overlap. With nextVoice at 10, the pad resets to
    // 0, plays voice 0 and leaves nextVoice at 1.
    if (data->nextVoice > LONG(DRUM_VOICES) - 1) {
        data->nextVoice = 0;
    }
    data->pressed = 1;
    DoMethod(Voice(data, data->nextVoice), MUIM_Player_Play);
    // Only clicks, keys and triggers reach Hit; the menu's Play skips it and so feeds nothing to
    // the recorder.
    Feed(data);
    Redraw(obj);
    ++data->nextVoice;
}

void Unpress(Object* obj, DrumData* data)
{
    data->pressed = 0;
    Redraw(obj);
}

IPTR MenuPlay(Class* cl, Object* obj, Msg msg)
{
    DrumData* data = DrumInst(cl, obj);
    // This shares nextVoice with Hit. After hits left it at 7, the menu restarts at voice 0.
    if (data->nextVoice > kMenuVoices - 1) {
        data->nextVoice = 0;
    }
    data->pressed = 1;
    DoMethod(Voice(data, data->nextVoice), MUIM_Player_Play);
    Redraw(obj);
    ++data->nextVoice;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR MenuStop(Class* cl, Object* obj, Msg msg)
{
    DrumData* data = DrumInst(cl, obj);
    data->pressed = 0;
    // Stops only the menu's five voices. Any of voices 5 to 9 started by Hit keeps playing, though
    // the pad shows as unpressed.
    for (LONG voice = 0; voice < kMenuVoices; ++voice) {
        DoMethod(Voice(data, voice), MUIM_Player_Stop);
    }
    Redraw(obj);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR RawKey(Class* cl, Object* obj, Msg msg)
{
    DrumData* data = DrumInst(cl, obj);
    const DrumKeyEvent* event = reinterpret_cast<DrumRawKeyMsg*>(msg)->Event;
    // Any other key event, including a key release or another pad's key, un-presses this pad.
    if (event != nullptr && event->Code == data->rawKey && event->Qualifier == kPlainKeyQualifier) {
        Hit(obj, data);
    } else {
        Unpress(obj, data);
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR Trigger(Class* cl, Object* obj, Msg msg)
{
    DrumData* data = DrumInst(cl, obj);
    // A trigger value of 127 hits the pad; 0 or any other value un-presses it.
    if (reinterpret_cast<DrumTriggerMsg*>(msg)->Value == kHitValue) {
        Hit(obj, data);
    } else {
        Unpress(obj, data);
    }
    return DoSuperMethodA(cl, obj, msg);
}

// ---- The window's events -----------------------------------------------------------

bool Inside(Object* obj, const IntuiMessage* message)
{
    // Both bounds are inclusive. With a left edge of 10 and a width of 64, X from 10 to 73 counts
    // as inside.
    return message->MouseX >= _mleft(obj) && message->MouseX <= _mleft(obj) + _mwidth(obj) - 1 &&
           message->MouseY >= _mtop(obj) && message->MouseY <= _mtop(obj) + _mheight(obj) - 1;
}

// The pad never eats an event: every pad of the window sees each one, so a key or a
// release un-presses every pad that it does not hit.
IPTR HandleEvent(Class* cl, Object* obj, Msg msg)
{
    DrumData* data = DrumInst(cl, obj);
    Object* under = nullptr;
    GetAttr(MUIA_Window_MouseObject, _win(obj), reinterpret_cast<IPTR*>(&under));
    const IntuiMessage* message = reinterpret_cast<MUIP_HandleEvent*>(msg)->imsg;
    if (message != nullptr && message->Class == IDCMP_RAWKEY) {
        // Keys go through MUIM_Drum_RawKey rather than straight to Hit, so the same decision also
        // applies to key events sent by other code.
        DrumKeyEvent event{LONG(message->Code), LONG(message->Qualifier)};
        DoMethod(obj, MUIM_Drum_RawKey, &event);
    } else if (message != nullptr && message->Class == IDCMP_MOUSEBUTTONS) {
        // A press counts only when it lies inside the pad's rectangle and the window also reports
        // this pad as the object under the mouse.
        if (message->Code == SELECTDOWN && Inside(obj, message) && under == obj) {
            Hit(obj, data);
        }
        // Any button release un-presses the pad, wherever the mouse is.
        if (message->Code == SELECTUP) {
            Unpress(obj, data);
        }
    }
    return DoSuperMethodA(cl, obj, msg);
}

void Notify(Object* item, Object* obj, IPTR method)
{
    if (item != nullptr) {
        DoMethod(item, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, obj, 1, method);
    }
}

void KillNotify(Object* item)
{
    if (item != nullptr) {
        DoMethod(item, MUIM_KillNotify, MUIA_Menuitem_Trigger);
    }
}

IPTR Setup(Class* cl, Object* obj, Msg msg)
{
    // _win is valid only after the superclass Setup has succeeded; on failure no handler or
    // notification has been added, and Cleanup's removals assume Setup completed.
    if (DoSuperMethodA(cl, obj, msg) == 0) {
        return FALSE;
    }
    DrumData* data = DrumInst(cl, obj);
    data->eventNode.ehn_Priority = 0;
    data->eventNode.ehn_Flags = 0;
    data->eventNode.ehn_Object = obj;
    data->eventNode.ehn_Class = cl;
    data->eventNode.ehn_Events = IDCMP_RAWKEY | IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE;
    DoMethod(_win(obj), MUIM_Window_AddEventHandler, &data->eventNode);
    Notify(data->playItem, obj, MUIM_Drum_Play);
    Notify(data->stopItem, obj, MUIM_Drum_Stop);
    Notify(data->openItem, obj, MUIM_Drum_Open);
    // A drop on the pad reaches AppMsgHook with the message as the trigger value.
    DoMethod(obj, MUIM_Notify, MUIA_AppMessage, MUIV_EveryTime, obj, 3, MUIM_CallHook, &AppMsgHook,
             MUIV_TriggerValue);
    // The load code reads shown to decide whether a busy pointer and a window for failure reports
    // are available.
    data->shown = TRUE;
    return TRUE;
}

IPTR Cleanup(Class* cl, Object* obj, Msg msg)
{
    DrumData* data = DrumInst(cl, obj);
    // The handler and notifications are removed before the superclass Cleanup, while the window is
    // still valid.
    DoMethod(_win(obj), MUIM_Window_RemEventHandler, &data->eventNode);
    KillNotify(data->playItem);
    KillNotify(data->stopItem);
    KillNotify(data->openItem);
    DoMethod(obj, MUIM_KillNotify, MUIA_AppMessage);
    data->shown = FALSE;
    return DoSuperMethodA(cl, obj, msg);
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
        // Getting attributes is handled by the shared sample-attribute code over DrumData.
        return GetSampleAttr<DrumData>(cl, obj, msg);
    case MUIM_AskMinMax:
        // The pad's minimum and maximum sizes come from width and height.
        return AskMinMaxFixed<&DrumData::width, &DrumData::height>(cl, obj, msg);
    case MUIM_Draw:
        return DrumDraw(cl, obj, msg);
    case MUIM_Setup:
        return Setup(cl, obj, msg);
    case MUIM_Cleanup:
        return Cleanup(cl, obj, msg);
    case MUIM_HandleEvent:
        return HandleEvent(cl, obj, msg);
    case MUIM_Drum_Play:
        return MenuPlay(cl, obj, msg);
    case MUIM_Drum_Stop:
        return MenuStop(cl, obj, msg);
    case MUIM_Drum_RawKey:
        return RawKey(cl, obj, msg);
    case MUIM_Drum_Dropped:
        return DrumDropped(cl, obj, msg);
    case MUIM_Drum_Load:
        return DrumLoad(cl, obj, msg);
    case MUIM_Drum_Open:
        return DrumOpen(cl, obj, msg);
    case MUIM_Drum_Trigger:
        return Trigger(cl, obj, msg);
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace

// Registers the instance size with the dispatcher, so each pad gets a DrumData record.
const ClassLibraryInfo kClassLibraryInfo = {sizeof(DrumData), Dispatcher};
