// Finding the program's objects the way a user sees them: windows by their
// identifiers, controls by their texts or stored-value identifiers. Main task only.
#pragma once

#include <classes/fxforge/fxforge.h>
#include <muimaster/mui.h>
#include <string>
#include <vector>

namespace studiotest {

constexpr ULONG kMainWindowID = MAKE_ID('H', 'R', 'L', '1');
constexpr ULONG kAboutWindowID = MAKE_ID('H', 'R', 'L', '2');
constexpr ULONG kDrumpadWindowID = MAKE_ID('H', 'R', 'L', '3');
constexpr ULONG kPianoWindowID = MAKE_ID('H', 'R', 'L', '4');
constexpr ULONG kExportWindowID = MAKE_ID('H', 'R', 'L', '5');
constexpr ULONG kMidiInfoWindowID = MAKE_ID('H', 'R', 'L', '6');
constexpr ULONG kSettingsWindowID = MAKE_ID('H', 'R', 'L', '7');
constexpr ULONG kInfoWindowID = MAKE_ID('H', 'R', 'L', '8');

std::vector<Object*> Windows(Object* app);
Object* FindWindow(Object* app, ULONG id);
std::string WindowIdText(Object* window); // "HRL1"
bool IsOpen(Object* window);

// The members of a group, in order.
std::vector<Object*> Members(Object* group);
// The object and everything in it: a window's root, group members, a pop-up's string.
std::vector<Object*> Tree(Object* obj);
Object* FindExported(Object* window, ULONG exportID);
// The picture (Dtpic) in the window that shows the image file `file`.
Object* FindPicture(Object* window, const char* file);
// The first object in the window, in tree order, that shows `text`.
Object* FindByText(Object* window, const char* text);
std::string TextOf(Object* obj);
IPTR Attr(Object* obj, Tag attr);

// The track mixer among the main window's members.
Object* TrackMixer(Object* app);

// The main window's parts a user works with: the track mixer; for each track its lane,
// its on/off toggle and its volume slider; the Play lamp.
struct MainWindowParts {
    Object* app = nullptr;
    Object* main = nullptr;
    Object* mixer = nullptr;
    Object* lanes[FXFORGE_TRACKS] = {};
    Object* toggles[FXFORGE_TRACKS] = {};
    Object* volumes[FXFORGE_TRACKS] = {};
    Object* playLamp = nullptr;
};
// The test fails when the main window holds no track mixer.
MainWindowParts FindMainWindowParts(Object* app);
// The nine drum pads by F-number - 1; NULL entries unless all nine are found.
std::vector<Object*> DrumPads(Object* app);
// The sample a pad holds, as it holds it (16-bit big-endian).
std::vector<UBYTE> PadSample(Object* pad);

} // namespace studiotest
