// Window.mui's record.
#pragma once

#include "mui_private.h"

#include <intuition/intuition.h>

// intuition's window: what SetWindowPointerA is given.
struct Window {
    Object* windowObject = nullptr;
};

namespace mui {

struct WindowData {
    WindowWidget* widget = nullptr;
    std::string title;
    ULONG id = 0;
    // MUIA_Window_Width and _Height as given at creation (0: not given).
    LONG askedWidth = 0;
    LONG askedHeight = 0;
    bool open = false;
    bool closeRequest = false;
    Object* menustrip = nullptr;
    bool appWindow = false;
    bool sizeGadget = true;
    bool closeGadget = true;
    bool dragBar = true;
    bool depthGadget = true;
    Object* root = nullptr;
    Object* mouseObject = nullptr;
    std::shared_ptr<bool> mouseObjectAlive;
    bool sleep = false;
    bool busyPointer = false;
    std::vector<MUI_EventHandlerNode*> handlers;
    // The release-verify object that the left button went down on, while it is held.
    Object* activeButton = nullptr;
    std::shared_ptr<bool> activeButtonAlive;
    std::vector<std::pair<Object*, QAction*>> menuActions;
    Window intuitionWindow;
    MUI_RenderInfo renderInfo;
};

WindowData* WindowOf(Object* obj); // NULL for an object that is no window
// The window object of an intuition window, or NULL.
Object* WindowObjectOf(Window* window);
// Serves one intuition message of the window in the main task: the mouse object,
// the event handlers by priority, then the input modes of the areas.
void ServeWindowMessage(Object* window, IntuiMessage* message, Object* mouseObject);
// Drops the event handlers of an object that goes away.
void ForgetWindowObject(Object* window, Object* obj);
// Whether the window or its application is asleep now.
bool WindowTakesNoInput(Object* window);
// The busy look of a window follows its own pointer, its sleep and its application's.
void UpdateWindowCursor(Object* window);

// The widget side of a window (window_widget.cpp): shows it with its menu bar at its
// kept place or at the size of a first start, paints it at once, hides it keeping its
// place, and shows the busy pointer or not (TRUE when that changed).
void ShowWindowWidget(Object* obj, WindowData* data);
void PaintWindowWidget(WindowData* data);
void HideWindowWidget(Object* obj, WindowData* data);
bool ShowBusyPointer(WindowData* data, bool busy);

} // namespace mui
