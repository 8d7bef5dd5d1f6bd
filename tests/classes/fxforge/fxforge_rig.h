// What the track mixer tests share: an application whose open window holds a track
// mixer wired as the program wires it (20 lanes, 20 players, the two lamps and the
// gauge), sound files made on the spot, and the clips read back.
#pragma once

#include <classes/fxforge/fxforge.h>
#include <exec/exec.h>
#include <filesystem>
#include <muimaster/mui.h>
#include <string>
#include <support/temp_folder.h>
#include <vector>

namespace fxtest {

struct MixerRig {
    Object* app = nullptr;
    Object* window = nullptr;
    Object* mixer = nullptr;
    Object* lanes[FXFORGE_TRACKS] = {};
    Object* players[FXFORGE_TRACKS] = {};
    Object* playLamp = nullptr;
    Object* recordLamp = nullptr;
    Object* gauge = nullptr;

    // `scrolled`: the lanes lie in a scrolling virtual group, as in the main window,
    // so that a window of long clips stays of the screen's size (the benchmarks);
    // otherwise the window is as large as its lanes.
    explicit MixerRig(bool scrolled = false);
    ~MixerRig();
    void TrackOn(ULONG track, bool on = true);
    // Serves input and pushed methods for a while.
    void Serve(int rounds = 5);
};

// A folder of this test, removed with it.
using Folder = testsupport::TempFolder;

// Writes a sound file with libsndfile (`format` SF_FORMAT_*) holding a pattern that is
// different in every frame and channel; answers the 16-bit big-endian PCM that a
// decoder of it must deliver.
std::vector<UBYTE> WriteSound(const std::filesystem::path& path, ULONG frames, ULONG rate,
                              ULONG channels, int format);
// 16-bit big-endian PCM of a pattern, as WriteSound would give it.
std::vector<UBYTE> PatternPcm(ULONG frames, ULONG channels, int seed = 0);

std::vector<Object*> Clips(Object* lane);
std::vector<UBYTE> ClipData(Object* clip);
std::vector<UBYTE> Joined(Object* lane);
IPTR Attr(Object* obj, Tag attr);

// A clip made as the mixer makes them, from PCM of any form.
Object* NewClip(Object* mixer, Object* lane, const std::vector<UBYTE>& pcm, ULONG rate,
                ULONG channels, ULONG width = 20);
void AddClip(Object* lane, Object* clip);

// Requests: answers queued for whatever the mixer may show, and what it showed.
void ExpectRequests();
ULONG RequestsShown();
std::string LastRequest();

} // namespace fxtest
