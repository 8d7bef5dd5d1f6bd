// Menustrip.mui, Menu.mui and Menuitem.mui: menus as families of objects.
#include "mui_private.h"

#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

// Compares the raw tag value with NM_BARLABEL, whose bits are all set. This lets a bar be
// recognized before the value is ever read as text.
bool IsBarLabel(IPTR title)
{
    return title == reinterpret_cast<IPTR>(NM_BARLABEL);
}

// Used by both OM_NEW and OM_SET. It applies only the tags it knows and leaves every other field
// as it was. OM_NEW therefore keeps the MenuitemData defaults for anything not given, and OM_SET
// changes only what it names. Texts are copied into std::string, so the caller's buffer need not
// outlive the call. A NULL text becomes empty through TextOf.
void SetMenuitem(MenuitemData* data, TagItem* tags)
{
    TagItem* state = tags;
    while (TagItem* tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MUIA_Menuitem_Title:
            // The bar test must come first. NM_BARLABEL is no string, and building the title from
            // it would read memory at that address. A bar keeps an empty title.
            data->bar = IsBarLabel(tag->ti_Data);
            data->title = data->bar ? "" : TextOf(tag->ti_Data);
            break;
        case MUIA_Menuitem_Shortcut:
            data->shortcut = TextOf(tag->ti_Data);
            break;
        case MUIA_Menuitem_Enabled:
            data->enabled = tag->ti_Data != 0;
            break;
        case MUIA_Menuitem_Checkit:
            data->checkit = tag->ti_Data != 0;
            break;
        case MUIA_Menuitem_Checked:
            data->checked = tag->ti_Data != 0;
            break;
        case MUIA_Menuitem_Toggle:
            data->toggle = tag->ti_Data != 0;
            break;
        default:
            break;
        }
    }
}

// Same pattern as SetMenuitem: only the title and the enabled state are taken, and any other tag
// is left to the superclass.
void SetMenu(MenuData* data, TagItem* tags)
{
    TagItem* state = tags;
    while (TagItem* tag = NextTagItem(&state)) {
        if (tag->ti_Tag == MUIA_Menu_Title) {
            data->title = TextOf(tag->ti_Data);
        } else if (tag->ti_Tag == MUIA_Menu_Enabled) {
            data->enabled = tag->ti_Data != 0;
        }
    }
}

// The superclass makes the object first. When that fails, 0 is answered and no record is built.
// Otherwise the record is constructed and filled from the OM_NEW tag list.
template <typename Data>
IPTR NewWithRecord(Class* cl, Object* trueClass, Msg msg, void (*set)(Data*, TagItem*))
{
    Object* obj = SuperNew(cl, trueClass, msg);
    if (obj == nullptr) {
        return 0;
    }
    // INST_DATA is raw memory, so placement new must run the member initializers (empty strings,
    // enabled = true) before the tags override them. The OM_DISPOSE cases call the matching
    // destructor.
    auto* data = new (INST_DATA(cl, obj)) Data;
    set(data, reinterpret_cast<opSet*>(msg)->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

} // namespace

// Menustrip keeps no record of its own. Every method, OM_NEW and member handling included, goes to
// the superclass.
IPTR MenustripDispatcher(Class* cl, Object* obj, Msg msg)
{
    return DoSuperMethodA(cl, obj, msg);
}

IPTR MenuDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return NewWithRecord<MenuData>(cl, obj, msg, SetMenu);
    case OM_DISPOSE:
        // The destructor runs before the superclass frees the object. In the other order, the
        // strings would be destroyed in freed memory.
        InstData<MenuData>(cl, obj)->~MenuData();
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET:
        // The record is updated, and then the same tag list goes on to the superclass for the
        // attributes it handles.
        SetMenu(InstData<MenuData>(cl, obj), reinterpret_cast<opSet*>(msg)->ops_AttrList);
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET: {
        auto* get = reinterpret_cast<opGet*>(msg);
        auto* data = InstData<MenuData>(cl, obj);
        if (get->opg_AttrID == MUIA_Menu_Title) {
            *get->opg_Storage = reinterpret_cast<IPTR>(data->title.c_str());
            return TRUE;
        }
        if (get->opg_AttrID == MUIA_Menu_Enabled) {
            *get->opg_Storage = data->enabled;
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_GetText: {
        auto* text = reinterpret_cast<MUIP_GetText*>(msg);
        // CopyText answers TRUE only when the whole title and its zero fit in the caller's size.
        return CopyText(InstData<MenuData>(cl, obj)->title.c_str(), text->buffer, text->size);
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

IPTR MenuitemDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return NewWithRecord<MenuitemData>(cl, obj, msg, SetMenuitem);
    case OM_DISPOSE:
        InstData<MenuitemData>(cl, obj)->~MenuitemData();
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET:
        SetMenuitem(InstData<MenuitemData>(cl, obj), reinterpret_cast<opSet*>(msg)->ops_AttrList);
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET: {
        auto* get = reinterpret_cast<opGet*>(msg);
        auto* data = InstData<MenuitemData>(cl, obj);
        switch (get->opg_AttrID) {
        case MUIA_Menuitem_Title:
            *get->opg_Storage = data->bar ? reinterpret_cast<IPTR>(NM_BARLABEL)
                                          : reinterpret_cast<IPTR>(data->title.c_str());
            return TRUE;
        case MUIA_Menuitem_Enabled:
            *get->opg_Storage = data->enabled;
            return TRUE;
        case MUIA_Menuitem_Checked:
            *get->opg_Storage = data->checked;
            return TRUE;
        // Answers the item object itself; the record holds no value for this attribute.
        case MUIA_Menuitem_Trigger:
            *get->opg_Storage = reinterpret_cast<IPTR>(obj);
            return TRUE;
        default:
            return DoSuperMethodA(cl, obj, msg);
        }
    }
    case MUIM_GetText: {
        auto* text = reinterpret_cast<MUIP_GetText*>(msg);
        return CopyText(InstData<MenuitemData>(cl, obj)->title.c_str(), text->buffer, text->size);
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

// IsInstance also accepts subclasses of Menuitem.mui. The record is taken at the built-in class's
// level, so a subclass's own data does not get in the way.
MenuitemData* MenuitemOf(Object* obj)
{
    Class* item = Builtin().menuitem;
    return IsInstance(obj, item) ? InstData<MenuitemData>(item, obj) : nullptr;
}

MenuData* MenuOf(Object* obj)
{
    Class* menu = Builtin().menu;
    return IsInstance(obj, menu) ? InstData<MenuData>(menu, obj) : nullptr;
}

} // namespace mui
