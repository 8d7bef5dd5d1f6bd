// The MUI layer's test interface: synthesized input, answers for requesters, reading
// what objects show, and pictures of windows. Input goes through Qt as a user's
// would and is served by the next MUIM_Application_NewInput (MuiTestProcess runs it).
// Positions are window coordinates, the frame of _mleft/_mtop. Main task only.
#pragma once

#include <muimaster/mui.h>

// Runs Qt's pending events and NewInput until no input is left; answers the first
// non-zero result of NewInput (a ReturnID or a menu item's user data), else 0.
IPTR MuiTestProcess(Object* app);

// How many input handlers an application serves (MUIM_Application_AddInputHandler).
ULONG MuiTestInputHandlers(Object* app);

// The left button at the centre of an object: down, up, or a whole click.
BOOL MuiTestPress(Object* obj);
BOOL MuiTestRelease(Object* obj);
BOOL MuiTestClick(Object* obj);
// The right button on an object (pops up its context menu, if it has one).
BOOL MuiTestRightClick(Object* obj);
// Mouse input at a place of a window. `button` is SELECTDOWN, SELECTUP, MENUDOWN,
// MENUUP, MIDDLEDOWN or MIDDLEUP; while a button is held, moves and its release go to
// the widget it went down on, as Qt grabs the mouse.
BOOL MuiTestMouseButton(Object* window, LONG x, LONG y, UWORD button);
BOOL MuiTestMouseMove(Object* window, LONG x, LONG y);
// The pointer leaves the window (to the screen place just left of its top-left
// corner); the window's objects get a move outside them.
BOOL MuiTestMouseLeave(Object* window);
// A raw key (0x50 = F1; a code with 0x80 is a release) with qualifiers; the
// IEQUALIFIER_REPEAT bit makes it a key repeat. FALSE for a code Qt has no key for.
BOOL MuiTestRawKey(Object* window, UWORD code, UWORD qualifier);
// Types a text (UTF-8) into an object key by key, as a user who clicked into it: its
// window becomes the active one and the object's gadget takes the keyboard. FALSE for
// an object with no gadget in an open window.
BOOL MuiTestTypeText(Object* obj, CONST_STRPTR text);

// Chooses the item with `userData` of a window's menu bar, or of an object's
// context menu. FALSE when there is no such item.
BOOL MuiTestChooseMenu(Object* window, IPTR userData);
BOOL MuiTestChooseContextMenu(Object* obj, IPTR userData);
// Drops files (absolute paths) on an object, or on a window at its centre.
BOOL MuiTestDropFiles(Object* windowOrObject, const char* const* paths, ULONG count);
// A click on the window's close gadget.
BOOL MuiTestCloseGadget(Object* window);

// The text an object shows (a label, a string, a menu item, a window's title).
BOOL MuiTestGetText(Object* obj, STRPTR buffer, ULONG size);
// Whether the window shows the busy pointer (its own, or its application asleep).
BOOL MuiTestBusyPointer(Object* window);
// Renders an open window as a PNG file.
BOOL MuiTestSaveWindowPng(Object* window, CONST_STRPTR path);
// Windows open from now on as on a screen of this size at 0, 0, with nothing of it
// taken by panels; 0 x 0 gives the real screen back.
void MuiTestSetScreenSize(LONG width, LONG height);
// Renders the screen windows open on (the made-up one of the size above) with the
// application's open windows at their places, in the order of its window list, each
// outlined, as a PNG file.
BOOL MuiTestSaveScreenPng(Object* app, CONST_STRPTR path);
// Gives an open window a new size, as a user dragging its size gadget does.
BOOL MuiTestResizeWindow(Object* window, LONG width, LONG height);

// Answers for requesters. A program linked with the test interface answers every
// requester from the answers a test queues per kind ("request" for MUI_Request, "file"
// for the file requester), and records what each would have shown for the test to
// read. A requester with no answer queued ends the program at once, naming it on stderr:
// nobody would answer it, and the test would wait on it until its time limit. A test
// that plays the user itself queues MuiTestQueueUser for it.
struct MuiTestAnswer {
    LONG result = 0; // the button (MUI_Request) or 1 chosen / 0 cancelled (file)
    // The chosen path (file); for MUI_Request, when not empty, a PNG file that the
    // request is drawn into as the user would see it before it is answered.
    char text[1024] = {};
    bool inBox = false;  // MUI_Request: given in the open box (MuiTestQueueAnswerInBox)
    bool toUser = false; // shown to the user as usual (MuiTestQueueUser)
    int breakSignal = 0;
};
void MuiTestQueueAnswer(CONST_STRPTR kind, LONG result, CONST_STRPTR text);
// Queues, in the place of an answer, the next requester of `kind` shown to the user as
// usual, for a test that answers it as a user would.
void MuiTestQueueUser(CONST_STRPTR kind);
// Queues an answer for the next MUI_Request that is given in its box, as a user gives
// it: the box opens (and takes the keyboard), and once it is open its button `result`
// is pressed. With a `breakSignal` (SIGINT, SIGTERM) the process is sent that signal
// instead, as a shell sends it, and the program answers the box; should it still be
// open half a minute later, the button `result` answers it then.
void MuiTestQueueAnswerInBox(LONG result, int breakSignal);
// How many requesters of `kind` were shown, and the text of the last one (a file
// requester's as "name=value" lines: Title, Positive, Negative, Drawer, File, Pattern,
// Filter, SaveMode, DoPatterns). The kind "request buttons" holds, for each
// MUI_Request, the buttons it offered as the program gave them ("Ok", "*Yes|No").
ULONG MuiTestShownCount(CONST_STRPTR kind);
BOOL MuiTestLastShown(CONST_STRPTR kind, STRPTR buffer, ULONG size);
// Forgets queued answers and what was shown.
void MuiTestResetAnswers();
