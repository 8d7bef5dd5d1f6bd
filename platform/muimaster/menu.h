// Menustrip.mui, Menu.mui and Menuitem.mui, and menus made from NewMenu tables. A
// window's strip is its menu bar; an area's MUIA_ContextMenu strip is its pop-up menu.
#pragma once

#include <muimaster/notify.h>

constexpr CONST_STRPTR MUIC_Menustrip = "Menustrip.mui";
constexpr CONST_STRPTR MUIC_Menu = "Menu.mui";
constexpr CONST_STRPTR MUIC_Menuitem = "Menuitem.mui";

constexpr Tag MUIA_Menustrip_Enabled = 0x80420301; // ISG BOOL

constexpr Tag MUIA_Menu_Title = 0x80420310;   // ISG STRPTR (copied)
constexpr Tag MUIA_Menu_Enabled = 0x80420311; // ISG BOOL

constexpr Tag MUIA_Menuitem_Title = 0x80420320;    // ISG STRPTR (copied); NM_BARLABEL: a bar
constexpr Tag MUIA_Menuitem_Shortcut = 0x80420321; // ISG STRPTR: one character
constexpr Tag MUIA_Menuitem_Trigger = 0x80420322;  // ..G Object*: set to the item when chosen
constexpr Tag MUIA_Menuitem_Enabled = 0x80420323;  // ISG BOOL
constexpr Tag MUIA_Menuitem_Checkit = 0x80420324;  // ISG BOOL
constexpr Tag MUIA_Menuitem_Checked = 0x80420325;  // ISG BOOL
constexpr Tag MUIA_Menuitem_Toggle = 0x80420326;   // ISG BOOL
constexpr Tag MUIA_Menuitem_Exclude = 0x80420327;  // ISG LONG

// NewMenu tables.
constexpr UBYTE NM_END = 0;
constexpr UBYTE NM_TITLE = 1;
constexpr UBYTE NM_ITEM = 2;
constexpr UBYTE NM_SUB = 3;
constexpr UBYTE NM_IGNORE = 64;
inline const STRPTR NM_BARLABEL = reinterpret_cast<STRPTR>(static_cast<IPTR>(-1));

constexpr UWORD NM_MENUDISABLED = 0x0001;
constexpr UWORD NM_ITEMDISABLED = 0x0010;
constexpr UWORD CHECKIT = 0x0001;
constexpr UWORD MENUTOGGLE = 0x0008;
constexpr UWORD CHECKED = 0x0100;
constexpr UWORD NM_COMMANDSTRING = 0x0004;

struct NewMenu {
    UBYTE nm_Type;
    CONST_STRPTR nm_Label;
    CONST_STRPTR nm_CommKey;
    UWORD nm_Flags;
    LONG nm_MutualExclude;
    APTR nm_UserData;
};
