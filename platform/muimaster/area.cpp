// Area.mui: frames, backgrounds, input modes, sizes, drawing and the inner box.
#include "area_private.h"
#include "window_private.h"

#include <algorithm>
#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

// Keeps a size in 0..MUI_MAXSIZE. Example: -5 becomes 0, which AreaAskMinMax reads as no fixed
// size.
LONG ClampSize(LONG value)
{
    return std::clamp<LONG>(value, 0, MUI_MAXSIZE);
}

// Attributes that may be given at creation and set later.
void SetAreaAttributes(AreaData* data, TagItem* tags, bool creation)
{
    // Collects the kArea* bits of the attributes seen, so ShowAreaState updates only those parts
    // of the widget.
    ULONG changes = 0;
    TagItem* state = tags;
    while (TagItem* tag = NextTagItem(&state)) {
        const IPTR value = tag->ti_Data;
        switch (tag->ti_Tag) {
        case MUIA_Background:
            data->background = static_cast<LONG>(value);
            changes |= kAreaLook;
            break;
        case MUIA_FillArea:
            data->fillArea = value != 0;
            break;
        case MUIA_ShowMe:
            data->showMe = value != 0;
            changes |= kAreaShown;
            break;
        case MUIA_Selected:
            data->selected = value != 0;
            changes |= kAreaLook;
            break;
        case MUIA_Pressed:
            data->pressed = value != 0;
            break;
        case MUIA_Disabled:
            data->disabled = value != 0;
            changes |= kAreaEnabled;
            break;
        case MUIA_ShortHelp:
            data->shortHelp = TextOf(value);
            changes |= kAreaHelp;
            break;
        case MUIA_ContextMenu:
            data->contextMenu = reinterpret_cast<Object*>(value);
            break;
        default:
            break;
        }
        // The first switch handles attributes that may be given at any time. The second runs only
        // at creation, so setting these attributes later leaves the record unchanged; the
        // dispatcher still passes them to the superclass.
        if (!creation) {
            continue;
        }
        switch (tag->ti_Tag) {
        case MUIA_Frame:
            data->frame = static_cast<LONG>(value);
            break;
        case MUIA_FrameTitle:
            data->frameTitle = TextOf(value);
            break;
        case MUIA_InputMode:
            data->inputMode = static_cast<LONG>(value);
            break;
        case MUIA_Weight:
            data->weight = static_cast<LONG>(value);
            break;
        case MUIA_HorizWeight:
            data->horizWeight = static_cast<LONG>(value);
            break;
        case MUIA_VertWeight:
            data->vertWeight = static_cast<LONG>(value);
            break;
        case MUIA_FixWidth:
            data->fixWidth = ClampSize(static_cast<LONG>(value));
            break;
        case MUIA_FixHeight:
            data->fixHeight = ClampSize(static_cast<LONG>(value));
            break;
        case MUIA_InnerLeft:
        case MUIA_InnerTop:
        case MUIA_InnerRight:
        case MUIA_InnerBottom:
            // Relies on MUIA_InnerLeft to MUIA_InnerBottom being consecutive tags, which map to
            // indices 0 to 3 (left, top, right, bottom).
            data->innerSpacing[tag->ti_Tag - MUIA_InnerLeft] = ClampSize(static_cast<LONG>(value));
            break;
        default:
            break;
        }
    }
    // At creation the widget is made afterwards, from the whole record.
    if (!creation) {
        ShowAreaState(data, changes);
    }
}

IPTR AreaNew(Class* cl, Object* trueClass, Msg msg)
{
    // Qt must be ready before MakeAreaWidget below builds the widget.
    EnsureQt();
    Object* obj = SuperNew(cl, trueClass, msg);
    if (obj == nullptr) {
        return 0;
    }
    // The record is constructed in place in the instance memory the superclass allocated;
    // AreaDispose destroys it by hand before that memory is freed.
    auto* data = new (INST_DATA(cl, obj)) AreaData;
    SetAreaAttributes(data, reinterpret_cast<opSet*>(msg)->ops_AttrList, true);
    MakeAreaWidget(obj, data);
    return reinterpret_cast<IPTR>(obj);
}

IPTR AreaDispose(Class* cl, Object* obj, Msg msg)
{
    // Order matters here: the window forgets the object, the widget is deleted, the record is
    // destroyed, and only then does the superclass free the memory that held it.
    auto* data = InstData<AreaData>(cl, obj);
    // Disposed while shown, without a cleanup: its window must not call it again.
    if (data->setup) {
        ForgetWindowObject(_win(obj), obj);
    }
    DeleteAreaWidget(data);
    data->~AreaData();
    return DoSuperMethodA(cl, obj, msg);
}

IPTR AreaGet(Class* cl, Object* obj, opGet* msg)
{
    auto* data = InstData<AreaData>(cl, obj);
    IPTR* store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MUIA_Pressed:
        *store = data->pressed;
        return TRUE;
    case MUIA_Selected:
        *store = data->selected;
        return TRUE;
    case MUIA_ShowMe:
        *store = data->showMe;
        return TRUE;
    case MUIA_Disabled:
        *store = data->disabled;
        return TRUE;
    case MUIA_ContextMenu:
        *store = reinterpret_cast<IPTR>(data->contextMenu);
        return TRUE;
    case MUIA_ShortHelp:
        *store = reinterpret_cast<IPTR>(data->shortHelp.c_str());
        return TRUE;
    // The box attributes are computed from OuterBox on each call, not stored.
    case MUIA_LeftEdge:
        *store = static_cast<IPTR>(OuterBox(obj).left);
        return TRUE;
    case MUIA_TopEdge:
        *store = static_cast<IPTR>(OuterBox(obj).top);
        return TRUE;
    case MUIA_Width:
        *store = static_cast<IPTR>(OuterBox(obj).width);
        return TRUE;
    case MUIA_Height:
        *store = static_cast<IPTR>(OuterBox(obj).height);
        return TRUE;
    case MUIA_Timer:
        *store = 0;
        return TRUE;
    default:
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

// Min, default and max all start at the frame insets, and AddContentMinMax adds the content
// widget's needs to them. A fixed width or height then overrides all three. Example: a button
// frame with 3 on each side and no content gives 6 by 6; MUIA_FixWidth 80 then makes min, default
// and max width 80 whatever the frame.
IPTR AreaAskMinMax(AreaData* data, MUIP_AskMinMax* msg)
{
    MUI_MinMax* mm = msg->MinMaxInfo;
    if (mm == nullptr) {
        return 0;
    }
    LONG insets[4];
    AreaInsets(data, insets);
    const auto frameWidth = static_cast<LONG>(insets[0] + insets[2]);
    const auto frameHeight = static_cast<LONG>(insets[1] + insets[3]);
    // Setting all three equal makes an area without content exactly its frame's size.
    mm->MinWidth = mm->DefWidth = mm->MaxWidth = frameWidth;
    mm->MinHeight = mm->DefHeight = mm->MaxHeight = frameHeight;
    AddContentMinMax(data, mm);
    if (data->fixWidth > 0) {
        mm->MinWidth = mm->DefWidth = mm->MaxWidth = static_cast<LONG>(data->fixWidth);
    }
    if (data->fixHeight > 0) {
        mm->MinHeight = mm->DefHeight = mm->MaxHeight = static_cast<LONG>(data->fixHeight);
    }
    return 0;
}

} // namespace

void AreaInsets(const AreaData* data, LONG insets[4])
{
    // On each side, a given inner spacing (>= 0) replaces the frame inset rather than adding to
    // it. Example: a titled group frame gives 6, 20, 6, 6, and MUIA_InnerTop 0 turns the top into
    // 0.
    FrameInsets(data->frame, !data->frameTitle.empty(), insets);
    for (int i = 0; i < 4; ++i) {
        if (data->innerSpacing[i] >= 0) {
            insets[i] = data->innerSpacing[i];
        }
    }
}

IPTR AreaDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return AreaNew(cl, obj, msg);
    case OM_DISPOSE:
        return AreaDispose(cl, obj, msg);
    case OM_SET:
        // The area record is updated first; the message then goes on to the superclasses with the
        // same tags.
        SetAreaAttributes(InstData<AreaData>(cl, obj), reinterpret_cast<opSet*>(msg)->ops_AttrList,
                          false);
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET:
        return AreaGet(cl, obj, reinterpret_cast<opGet*>(msg));
    case MUIM_AskMinMax:
        return AreaAskMinMax(InstData<AreaData>(cl, obj), reinterpret_cast<MUIP_AskMinMax*>(msg));
    case MUIM_Draw:
        // Background and frame are painted by the widget before MUIM_Draw is sent.
        return 0;
    case MUIM_Setup: {
        auto* data = InstData<AreaData>(cl, obj);
        // A NULL render info keeps the copy from an earlier setup.
        if (MUI_RenderInfo* info = reinterpret_cast<MUIP_Setup*>(msg)->RenderInfo) {
            data->renderInfo = *info;
        }
        // AreaDispose reads this flag to decide whether the window must forget the object.
        data->setup = true;
        return TRUE;
    }
    case MUIM_Cleanup:
        InstData<AreaData>(cl, obj)->setup = false;
        return TRUE;
    case MUIM_Show:
    case MUIM_Hide:
        return TRUE;
    case MUIM_HandleEvent:
        return 0;
    case MUIM_ContextMenuChoice: {
        Object* item = reinterpret_cast<MUIP_ContextMenuChoice*>(msg)->item;
        // The chosen item is triggered with itself as the value.
        SetAttrs(item, MUIA_Menuitem_Trigger, item, TAG_DONE);
        return 0;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

AreaData* AreaOf(Object* obj)
{
    Class* area = Builtin().area;
    // NULL for any object that IsInstance rejects for the built-in area class.
    return IsInstance(obj, area) ? InstData<AreaData>(area, obj) : nullptr;
}

void ClearPressedQuietly(Object* obj)
{
    if (AreaData* data = AreaOf(obj)) {
        // Writes the record directly instead of using SetAttrs, so no notification on MUIA_Pressed
        // follows.
        data->pressed = false;
    }
}

void FrameInsets(LONG frame, bool titled, LONG insets[4])
{
    LONG inset = 0;
    switch (frame) {
    case MUIV_Frame_None:
        inset = 0;
        break;
    case MUIV_Frame_Button:
        inset = 3;
        break;
    case MUIV_Frame_Group:
        // The groove takes the outer four pixels; what the group holds keeps off it.
        inset = 6;
        break;
    default:
        inset = 2;
        break;
    }
    for (int i = 0; i < 4; ++i) {
        insets[i] = inset;
    }
    if (titled) {
        insets[1] += 14;
    }
}

} // namespace mui

using namespace mui;

void MUI_Redraw(Object* obj, ULONG flags)
{
    RepaintArea(obj, flags);
}

RastPort* _rp(Object* obj)
{
    AreaData* data = AreaOf(obj);
    return data != nullptr ? data->drawing : nullptr;
}

MUI_RenderInfo* muiRenderInfo(Object* obj)
{
    AreaData* data = AreaOf(obj);
    if (data == nullptr) {
        return nullptr;
    }
    // mri_RastPort is refreshed from `drawing` on each call, so it holds whatever rastport is
    // current at that moment.
    data->renderInfo.mri_RastPort = data->drawing;
    return &data->renderInfo;
}

Window* _window(Object* obj)
{
    // NULL for an object that is no area; otherwise the window in the render info that MUIM_Setup
    // copied.
    MUI_RenderInfo* info = muiRenderInfo(obj);
    return info != nullptr ? info->mri_Window : nullptr;
}

LONG _left(Object* obj)
{
    return OuterBox(obj).left;
}

LONG _top(Object* obj)
{
    return OuterBox(obj).top;
}

LONG _width(Object* obj)
{
    return OuterBox(obj).width;
}

LONG _height(Object* obj)
{
    return OuterBox(obj).height;
}

LONG _right(Object* obj)
{
    const Box box = OuterBox(obj);
    // The last pixel is inclusive: left 10 and width 20 give 29. A box of width 0 gives left - 1.
    return box.left + box.width - 1;
}

LONG _bottom(Object* obj)
{
    const Box box = OuterBox(obj);
    return box.top + box.height - 1;
}

LONG _mleft(Object* obj)
{
    return InnerBox(obj).left;
}

LONG _mtop(Object* obj)
{
    return InnerBox(obj).top;
}

LONG _mwidth(Object* obj)
{
    return InnerBox(obj).width;
}

LONG _mheight(Object* obj)
{
    return InnerBox(obj).height;
}

LONG _mright(Object* obj)
{
    const Box box = InnerBox(obj);
    // The same inclusive rule, applied to the inner box: left 4 and width 1 give 4.
    return box.left + box.width - 1;
}

LONG _mbottom(Object* obj)
{
    const Box box = InnerBox(obj);
    return box.top + box.height - 1;
}
