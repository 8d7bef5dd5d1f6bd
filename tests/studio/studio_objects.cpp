/*
 * Finds program objects by walking MUI object trees. Collect gathers an object depth first,
 * following a window's root object, a pop-up's string and a group's members. Tree, FindExported,
 * FindPicture and FindByText return the first match in that order, or NULL. FindMainWindowParts
 * and DrumPads build on these searches to pick fixed positions in the main and drum pad windows.
 */
#include "studio_objects.h"

#include <classes/drum/drum.h>
#include <classes/fxforge/fxforge.h>
#include <cstring>
#include <gtest/gtest.h>
#include <muimaster/muitest.h>

namespace studiotest {

namespace {

std::vector<Object*> ListMembers(MinList* list)
{
    std::vector<Object*> members;
    ForEachMember(list, [&](Object* member) { members.push_back(member); });
    return members;
}

void Collect(Object* obj, std::vector<Object*>& out)
{
    if (obj == nullptr) {
        return;
    }
    out.push_back(obj);
    if (Object* root = reinterpret_cast<Object*>(Attr(obj, MUIA_Window_RootObject))) {
        Collect(root, out);
    }
    if (Object* string = reinterpret_cast<Object*>(Attr(obj, MUIA_Popstring_String))) {
        Collect(string, out);
    }
    for (Object* member : Members(obj)) {
        Collect(member, out);
    }
}

} // namespace

IPTR Attr(Object* obj, Tag attr)
{
    // Starts at 0, so an attribute the object does not fill reads as 0, which the searches take as
    // absent.
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

std::vector<Object*> Windows(Object* app)
{
    return ListMembers(reinterpret_cast<MinList*>(Attr(app, MUIA_Application_WindowList)));
}

Object* FindWindow(Object* app, ULONG id)
{
    for (Object* window : Windows(app)) {
        if (Attr(window, MUIA_Window_ID) == id) {
            return window;
        }
    }
    return nullptr;
}

std::string WindowIdText(Object* window)
{
    const auto id = static_cast<ULONG>(Attr(window, MUIA_Window_ID));
    // MAKE_ID puts the first character in the high byte, so MAKE_ID('H', 'R', 'L', '1') reads back
    // as "HRL1", the text RecordWindow compares.
    return {char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
}

bool IsOpen(Object* window)
{
    return Attr(window, MUIA_Window_Open) != 0;
}

std::vector<Object*> Members(Object* group)
{
    return ListMembers(reinterpret_cast<MinList*>(Attr(group, MUIA_Group_ChildList)));
}

std::vector<Object*> Tree(Object* obj)
{
    std::vector<Object*> out;
    Collect(obj, out);
    return out;
}

Object* FindExported(Object* window, ULONG exportID)
{
    // With two controls of one export identifier, the one met first in tree order is returned.
    for (Object* obj : Tree(window)) {
        if (Attr(obj, MUIA_ExportID) == exportID) {
            return obj;
        }
    }
    return nullptr;
}

Object* FindPicture(Object* window, const char* file)
{
    for (Object* obj : Tree(window)) {
        const auto* name = reinterpret_cast<const char*>(Attr(obj, MUIA_Dtpic_Name));
        if (name != nullptr && std::strcmp(name, file) == 0) {
            return obj;
        }
    }
    return nullptr;
}

Object* FindByText(Object* window, const char* text)
{
    for (Object* obj : Tree(window)) {
        if (obj != window && TextOf(obj) == text) {
            return obj;
        }
    }
    return nullptr;
}

std::string TextOf(Object* obj)
{
    char buffer[1024] = {};
    // A failed read gives an empty string, never leftover buffer content.
    if (!MuiTestGetText(obj, buffer, sizeof(buffer))) {
        return std::string();
    }
    return buffer;
}

Object* TrackMixer(Object* app)
{
    Object* main = FindWindow(app, kMainWindowID);
    // Only the direct members of the main window's root are tried, not the whole tree.
    for (Object* obj : Members(reinterpret_cast<Object*>(Attr(main, MUIA_Window_RootObject)))) {
        if (Attr(obj, MUIA_Fxforge_TrackLanes) != 0) {
            return obj;
        }
    }
    return nullptr;
}

// A track row holds [toggle, volume], the channel labels and the lane's frame.
MainWindowParts FindMainWindowParts(Object* app)
{
    MainWindowParts parts;
    parts.app = app;
    parts.main = FindWindow(app, kMainWindowID);
    parts.mixer = TrackMixer(app);
    if (parts.mixer == nullptr) {
        ADD_FAILURE() << "no track mixer among the main window's members";
        return parts;
    }
    const auto* lanes = reinterpret_cast<Object**>(Attr(parts.mixer, MUIA_Fxforge_TrackLanes));
    for (ULONG i = 0; i < FXFORGE_TRACKS; ++i) {
        parts.lanes[i] = lanes[i];
        // A lane's parent's parent is its track row, and that row's first member is the controls
        // group.
        Object* controls = Members(_parent(_parent(lanes[i])))[0];
        parts.toggles[i] = Members(controls)[0];
        parts.volumes[i] = Members(controls)[1];
    }
    // The Play lamp is the first member of the group holding the play button's picture.
    parts.playLamp =
        Members(_parent(FindPicture(parts.main, "toolbar/media-playback-start-7.png")))[0];
    return parts;
}

std::vector<Object*> DrumPads(Object* app)
{
    constexpr std::size_t kPads = 9;
    // The F-number of each pad in the window's tree order (row 1, then row 2).
    constexpr int kTreeOrder[kPads] = {1, 2, 3, 4, 5, 8, 6, 7, 9};
    std::vector<Object*> found;
    Object* window = FindWindow(app, kDrumpadWindowID);
    for (Object* obj : Tree(reinterpret_cast<Object*>(Attr(window, MUIA_Window_RootObject)))) {
        // A pad is an object reporting MUIA_Version 1 and a nonzero MUIA_Drum_Rate.
        if (Attr(obj, MUIA_Version) == 1 && Attr(obj, MUIA_Drum_Rate) != 0) {
            found.push_back(obj);
        }
    }
    std::vector<Object*> pads(kPads, nullptr);
    // Unless exactly nine match, every entry stays NULL. Otherwise kTreeOrder maps tree position
    // to F-number: the sixth pad found (i = 5) is F8 and goes to pads[7].
    if (found.size() == kPads) {
        for (std::size_t i = 0; i < kPads; ++i) {
            pads[kTreeOrder[i] - 1] = found[i];
        }
    }
    return pads;
}

std::vector<UBYTE> PadSample(Object* pad)
{
    const auto* bytes = reinterpret_cast<const UBYTE*>(Attr(pad, MUIA_Drum_Data));
    const IPTR length = Attr(pad, MUIA_Drum_Length);
    // MUIA_Drum_Length gives the number of bytes copied; a pad without data gives an empty vector.
    return bytes != nullptr ? std::vector<UBYTE>(bytes, bytes + length) : std::vector<UBYTE>{};
}

} // namespace studiotest
