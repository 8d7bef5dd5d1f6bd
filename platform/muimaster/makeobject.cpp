// MUI_MakeObject: ready-made objects. The menu strip from a NewMenu table is made
// here; the gadget types (labels, buttons, ...) are made by the gadget classes' code.
#include "gadgets/gadgets_private.h"
#include "mui_private.h"

namespace mui {

namespace {

// A table without its NM_END stops here all the same.
constexpr int kMaxMenuEntries = 4096;

Object* MakeMenuitem(const NewMenu& entry)
{
    const bool bar = entry.nm_Label == NM_BARLABEL;
    char shortcut[2] = {};
    if (!bar && entry.nm_CommKey != nullptr && (entry.nm_Flags & NM_COMMANDSTRING) == 0) {
        shortcut[0] = entry.nm_CommKey[0];
    }
    return MUI_NewObject(
        MUIC_Menuitem, MUIA_Menuitem_Title, bar ? NM_BARLABEL : const_cast<STRPTR>(entry.nm_Label),
        MUIA_Menuitem_Shortcut, shortcut[0] != 0 ? shortcut : nullptr, MUIA_Menuitem_Enabled,
        (entry.nm_Flags & NM_ITEMDISABLED) == 0, MUIA_Menuitem_Checkit,
        (entry.nm_Flags & CHECKIT) != 0, MUIA_Menuitem_Checked, (entry.nm_Flags & CHECKED) != 0,
        MUIA_Menuitem_Toggle, (entry.nm_Flags & MENUTOGGLE) != 0, MUIA_UserData, entry.nm_UserData,
        TAG_DONE);
}

// Items before the first title, and sub-items before any item, have no place and
// are left out.
Object* MakeMenustrip(const NewMenu* table)
{
    if (table == nullptr) {
        return nullptr;
    }
    Object* strip = MUI_NewObject(MUIC_Menustrip, TAG_DONE);
    Object* menu = nullptr;
    Object* item = nullptr;
    for (int i = 0; strip != nullptr && i < kMaxMenuEntries && table[i].nm_Type != NM_END; ++i) {
        const NewMenu& entry = table[i];
        Object* made = nullptr;
        bool attempted = true;
        switch (entry.nm_Type) {
        case NM_TITLE:
            made = menu = MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, entry.nm_Label,
                                        MUIA_Menu_Enabled, (entry.nm_Flags & NM_MENUDISABLED) == 0,
                                        MUIA_UserData, entry.nm_UserData, TAG_DONE);
            item = nullptr;
            if (menu != nullptr) {
                DoMethod(strip, OM_ADDMEMBER, menu);
            }
            break;
        case NM_ITEM:
            attempted = menu != nullptr;
            if (attempted) {
                made = item = MakeMenuitem(entry);
                DoMethod(menu, OM_ADDMEMBER, item);
            }
            break;
        case NM_SUB:
            attempted = item != nullptr;
            if (attempted) {
                made = MakeMenuitem(entry);
                DoMethod(item, OM_ADDMEMBER, made);
            }
            break;
        default:
            continue;
        }
        if (attempted && made == nullptr) {
            MUI_DisposeObject(strip);
            return nullptr;
        }
    }
    return strip;
}

} // namespace

} // namespace mui

using namespace mui;

Object* MUI_MakeObjectA(IPTR type, IPTR* params)
{
    if (params == nullptr) {
        return nullptr;
    }
    switch (type) {
    case MUIO_MenustripNM:
        return MakeMenustrip(reinterpret_cast<const NewMenu*>(params[0]));
    default:
        return MakeGadgetObject(type, params);
    }
}
