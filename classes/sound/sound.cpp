// sound.mcc: the Sound class. A clip is made with its PCM, copies it, draws its
// waveform tile once, and from then on only answers the pointer, its context menu
// and the track mixer that owns it.
#include "sound_private.h"

#include <classes/fxforge/fxforge.h>
#include <classlib/classlib.h>
#include <common/classrows.h>
#include <common/sharedmethods.h>
#include <common/skeleton.h>
#include <cstdio>
#include <cstring>

namespace {

constexpr LONG kDefaultVolume = 100;
constexpr ULONG kNameSize = 100;
constexpr ULONG kHelpSize = 200;
constexpr CONST_STRPTR kHelpFormat = "%s - %d Cannel - %d Hz - %d bps";

constexpr IPTR kPlayData = 1;
constexpr IPTR kStopData = 2;
constexpr IPTR kRemoveData = 3;

const NewMenu kMenu[] = {
    {NM_TITLE, "Sound", nullptr, 0, 0, nullptr},
    {NM_ITEM, "Play", nullptr, 0, 0, reinterpret_cast<APTR>(kPlayData)},
    {NM_ITEM, "Stop", nullptr, 0, 0, reinterpret_cast<APTR>(kStopData)},
    {NM_ITEM, NM_BARLABEL, nullptr, 0, 0, nullptr},
    {NM_ITEM, "Remove", nullptr, 0, 0, reinterpret_cast<APTR>(kRemoveData)},
    {NM_END, nullptr, nullptr, 0, 0, nullptr},
};

SoundData* Data(Class* cl, Object* obj)
{
    return InstData<SoundData>(cl, obj);
}

// ---- Construction and disposal ---------------------------------------------------

void Init(Class* cl, Object* obj, SoundData* data)
{
    data->hover = 0;
    data->selected = 0;
    data->volume = kDefaultVolume;
    data->menuStrip = MUI_MakeObject(MUIO_MenustripNM, kMenu, 1);
    SetAttrs(obj, MUIA_ContextMenu, data->menuStrip, TAG_DONE);
    data->playItem =
        reinterpret_cast<Object*>(DoMethod(data->menuStrip, MUIM_FindUData, kPlayData));
    data->stopItem =
        reinterpret_cast<Object*>(DoMethod(data->menuStrip, MUIM_FindUData, kStopData));
    data->removeItem =
        reinterpret_cast<Object*>(DoMethod(data->menuStrip, MUIM_FindUData, kRemoveData));
    data->name = static_cast<STRPTR>(AllocVecPooled(data->pool, kNameSize));
}

// The clip keeps a copy of its own, so the creator's buffer is free again at once.
// Without a block for it the clip has no sound rather than a short one.
void CopyPcm(SoundData* data, const PcmBufferDesc* desc)
{
    if (desc == nullptr || desc->Data == nullptr || desc->Length == 0) {
        return;
    }
    auto* copy = static_cast<UBYTE*>(AllocVecPooled(data->pool, desc->Length));
    if (copy == nullptr) {
        return;
    }
    std::memcpy(copy, desc->Data, desc->Length);
    data->data = copy;
    data->length = desc->Length;
}

// A name longer than the block is cut; the block keeps its terminating zero.
void CopyName(SoundData* data, CONST_STRPTR name)
{
    if (data->name == nullptr || name == nullptr) {
        return;
    }
    std::strncpy(data->name, name, kNameSize - 1);
}

void InitTag(SoundData* data, const TagItem* tag)
{
    const IPTR value = tag->ti_Data;
    switch (tag->ti_Tag) {
    case MUIA_Sound_Data:
        CopyPcm(data, reinterpret_cast<const PcmBufferDesc*>(value));
        break;
    case MUIA_Sound_Frames:
        data->frames = static_cast<ULONG>(value);
        break;
    case MUIA_Sound_Channels:
        data->channels = static_cast<ULONG>(value);
        break;
    case MUIA_Sound_Bits:
        data->bits = static_cast<ULONG>(value);
        break;
    case MUIA_Sound_Rate:
        data->rate = static_cast<ULONG>(value);
        break;
    case MUIA_Sound_Width:
        data->width = static_cast<ULONG>(value);
        break;
    case MUIA_Sound_Height:
        data->height = static_cast<ULONG>(value);
        break;
    case MUIA_Sound_Name:
        CopyName(data, reinterpret_cast<CONST_STRPTR>(value));
        break;
    case MUIA_Sound_Volume:
        data->volume = static_cast<LONG>(value);
        break;
    case MUIA_Sound_Owner:
        data->owner = reinterpret_cast<Object*>(value);
        break;
    case MUIA_Sound_Lane:
        data->lane = reinterpret_cast<Object*>(value);
        break;
    case MUIA_Sound_ClipNumber:
        data->clipNumber = static_cast<LONG>(value);
        break;
    case MUIA_Sound_Filter:
        data->filter = reinterpret_cast<Object*>(value);
        break;
    default:
        break;
    }
}

void SetHelp(Object* obj, SoundData* data)
{
    auto* help = static_cast<STRPTR>(AllocVecPooled(data->pool, kHelpSize));
    if (help == nullptr) {
        return;
    }
    std::snprintf(help, kHelpSize, kHelpFormat, data->name != nullptr ? data->name : "",
                  static_cast<int>(data->channels), static_cast<int>(data->rate),
                  static_cast<int>(data->bits));
    SetAttrs(obj, MUIA_ShortHelp, help, TAG_DONE);
}

void Finish(Class* cl, Object* obj, SoundData* data)
{
    SetHelp(obj, data);
    MakeTile(data);
}

// The menu strip is nobody else's: the area only points at it. It goes with the
// clip, also when the clip is disposed from its own "Remove" (the menu layer lets
// go of an item that is disposed while it is being chosen).
void Release(Class* cl, Object* obj, SoundData* data)
{
    FreeTile(data);
    if (data->menuStrip != nullptr) {
        SetAttrs(obj, MUIA_ContextMenu, nullptr, TAG_DONE);
        MUI_DisposeObject(data->menuStrip);
        data->menuStrip = nullptr;
    }
}

constexpr ClassParts<SoundData> kParts = {.pool = &SoundData::pool,
                                          .process = &SoundData::process,
                                          .init = Init,
                                          .initTag = InitTag,
                                          .finish = Finish,
                                          .afterProcess = Release};

IPTR New(Class* cl, Object* obj, Msg msg)
{
    return SkeletonNew(cl, obj, msg, kSoundRow, kParts);
}

IPTR Dispose(Class* cl, Object* obj, Msg msg)
{
    return SkeletonDispose(cl, obj, msg, kSoundRow, kParts);
}

// ---- Attributes and methods ------------------------------------------------------

// The play body reads the volume from its own process, once per play.
IPTR Set(Class* cl, Object* obj, Msg msg)
{
    TagItem* walk = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    while (TagItem* tag = NextTagItem(&walk)) {
        if (tag->ti_Tag == MUIA_Sound_Volume) {
            __atomic_store_n(&Data(cl, obj)->volume, static_cast<LONG>(tag->ti_Data),
                             __ATOMIC_RELAXED);
        }
    }
    return DoSuperMethodA(cl, obj, msg);
}

void AddMenuNotifications(Object* obj, SoundData* data)
{
    DoMethod(data->playItem, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, obj, 1,
             MUIM_Sound_Play);
    DoMethod(data->stopItem, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, obj, 1,
             MUIM_Sound_Stop);
    DoMethod(data->removeItem, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, data->owner, 3,
             MUIM_Fxforge_RemoveClip, obj, data->lane);
}

void KillMenuNotifications(SoundData* data)
{
    for (Object* item : {data->playItem, data->stopItem, data->removeItem}) {
        DoMethod(item, MUIM_KillNotify, MUIA_Menuitem_Trigger);
    }
}

IPTR Setup(Class* cl, Object* obj, Msg msg)
{
    SoundData* data = Data(cl, obj);
    data->eventNode.ehn_Priority = 0;
    data->eventNode.ehn_Flags = 0;
    data->eventNode.ehn_Object = obj;
    data->eventNode.ehn_Class = cl;
    data->eventNode.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE;
    Object* window = _win(obj);
    DoMethod(window, MUIM_Window_AddEventHandler, &data->eventNode);
    AddMenuNotifications(obj, data);
    if (DoSuperMethodA(cl, obj, msg) != 0) {
        return TRUE;
    }
    // No Cleanup follows a failed Setup: the handler and the notifications go now.
    DoMethod(window, MUIM_Window_RemEventHandler, &data->eventNode);
    KillMenuNotifications(data);
    return FALSE;
}

IPTR Cleanup(Class* cl, Object* obj, Msg msg)
{
    SoundData* data = Data(cl, obj);
    DoMethod(_win(obj), MUIM_Window_RemEventHandler, &data->eventNode);
    KillMenuNotifications(data);
    return DoSuperMethodA(cl, obj, msg);
}

// The clip's place among the members of its lane.
LONG IndexInLane(Object* obj, Object* lane)
{
    LONG index = 0;
    FindMember(lane, [&](Object* member) {
        if (member == obj) {
            return true;
        }
        ++index;
        return false;
    });
    return index;
}

bool Inside(Object* obj, const IntuiMessage* message)
{
    return message->MouseX >= _mleft(obj) && message->MouseX <= _mright(obj) &&
           message->MouseY >= _mtop(obj) && message->MouseY <= _mbottom(obj);
}

// Every clip sees every click and move of its window and never eats one: a click
// inside one clip selects it and, in all the others, deselects them.
IPTR HandleEvent(Class* cl, Object* obj, Msg msg)
{
    const IntuiMessage* message = reinterpret_cast<MUIP_HandleEvent*>(msg)->imsg;
    if (message == nullptr) {
        return DoSuperMethodA(cl, obj, msg);
    }
    SoundData* data = Data(cl, obj);
    if (message->Class == IDCMP_MOUSEBUTTONS && message->Code == SELECTDOWN) {
        if (Inside(obj, message)) {
            SetAttrs(data->owner, MUIA_Fxforge_SelectedClip, IndexInLane(obj, data->lane),
                     TAG_DONE);
            data->selected = 1;
        } else {
            data->selected = 0;
        }
        MUI_Redraw(obj, MADF_DRAWOBJECT);
    } else if (message->Class == IDCMP_MOUSEMOVE) {
        data->hover = Inside(obj, message) ? 1 : 0;
        MUI_Redraw(obj, MADF_DRAWOBJECT);
    }
    return DoSuperMethodA(cl, obj, msg);
}

// A play that still runs ends first, so every "Play" sounds the clip from its start.
IPTR Play(Class* cl, Object* obj, Msg msg)
{
    DoMethod(Data(cl, obj)->process, MUIM_Process_Kill, 0);
    return PlayProcess<&SoundData::process>(cl, obj, msg);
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
        return GetSampleAttr<SoundData>(cl, obj, msg);
    case MUIM_AskMinMax:
        return AskMinMaxFixed<&SoundData::width, &SoundData::height>(cl, obj, msg);
    case MUIM_Draw:
        return DrawTile(cl, obj, msg);
    case MUIM_Setup:
        return Setup(cl, obj, msg);
    case MUIM_Cleanup:
        return Cleanup(cl, obj, msg);
    case MUIM_HandleEvent:
        return HandleEvent(cl, obj, msg);
    case MUIM_Sound_Play:
        return Play(cl, obj, msg);
    case MUIM_Sound_Stop:
        return StopProcess<&SoundData::process>(cl, obj, msg);
    case MUIM_Process_Process:
        return PlayBody(cl, obj, msg);
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace

const ClassLibraryInfo kClassLibraryInfo = {sizeof(SoundData), Dispatcher};
