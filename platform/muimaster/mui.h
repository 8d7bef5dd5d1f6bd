// MUI: the object-oriented user interface of the system, drawn with the host's
// toolkit. Every MUI object is an intuition object; built-in classes are public
// classes ("Area.mui", ...) that custom classes subclass by name.
#pragma once

#include <muimaster/application.h>
#include <muimaster/appmessage.h>
#include <muimaster/area.h>
#include <muimaster/customclass.h>
#include <muimaster/gadgets.h>
#include <muimaster/group.h>
#include <muimaster/input.h>
#include <muimaster/menu.h>
#include <muimaster/notify.h>
#include <muimaster/process.h>
#include <muimaster/window.h>

constexpr CONST_STRPTR MUIMASTER_NAME = "muimaster.library";
constexpr ULONG MUIMASTER_VMIN = 19;

// Names the tag lists read well with.
constexpr Tag SubWindow = MUIA_Application_Window;
constexpr Tag WindowContents = MUIA_Window_RootObject;
constexpr Tag Child = MUIA_Group_Child;
constexpr Tag MenuChild = MUIA_Family_Child;

// An object of a built-in class, else of the class library "name" (such as
// "player.mcc"). NULL when neither exists or the class refuses the tags. Must be
// called in the main task, as every MUI call but MUIM_Application_PushMethod.
Object* MUI_NewObjectA(CONST_STRPTR className, TagItem* tags);

template <typename... Args> Object* MUI_NewObject(CONST_STRPTR className, Args... tags)
{
    IPTR list[] = {ToIPTR(tags)..., TAG_DONE, 0};
    return MUI_NewObjectA(className, reinterpret_cast<TagItem*>(list));
}

// A ready-made object of a MUIO_* type; the parameters are the type's (gadgets.h).
Object* MUI_MakeObjectA(IPTR type, IPTR* params);

template <typename... Args> Object* MUI_MakeObject(IPTR type, Args... params)
{
    IPTR list[] = {ToIPTR(params)..., 0};
    return MUI_MakeObjectA(type, list);
}

// Disposes an object with its members; NULL does nothing.
void MUI_DisposeObject(Object* obj);

// Draws the object at once (MUIM_Draw with `flags`) when its window is open.
void MUI_Redraw(Object* obj, ULONG flags);

// A modal message box over `window` (or none) of `app`; `gadgets` holds the button
// texts separated by "|". Answers the chosen button: 1, 2, ... from the left, and 0
// for the last one. The text is printf-formatted.
LONG MUI_Request(Object* app, Object* window, LONG flags, CONST_STRPTR title, CONST_STRPTR gadgets,
                 CONST_STRPTR format, ...) __attribute__((format(printf, 6, 7)));

// Accessors of an area's place and context. The boxes are in window coordinates
// and valid while the object's window is open; the rastport only during MUIM_Draw.
Object* _app(Object* obj);
Object* _win(Object* obj);
Object* _parent(Object* obj);
RastPort* _rp(Object* obj);
Window* _window(Object* obj);
MUI_RenderInfo* muiRenderInfo(Object* obj);
LONG _left(Object* obj);
LONG _top(Object* obj);
LONG _width(Object* obj);
LONG _height(Object* obj);
LONG _right(Object* obj);  // _left + _width - 1
LONG _bottom(Object* obj); // _top + _height - 1
LONG _mleft(Object* obj);
LONG _mtop(Object* obj);
LONG _mwidth(Object* obj);
LONG _mheight(Object* obj);
LONG _mright(Object* obj);
LONG _mbottom(Object* obj);
