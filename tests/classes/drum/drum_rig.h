// What the drum pad tests share: stand-ins for the voices and the recorder that note
// what the pad sends them, an application whose open window holds pads, and sound
// files made on the spot.
#pragma once

#include <classes/drum/drum.h>
#include <filesystem>
#include <muimaster/mui.h>
#include <string>
#include <support/stand_in.h>
#include <support/temp_folder.h>
#include <vector>

namespace drumtest {

// One method or attribute the pad sent a stand-in (OM_SET for an attribute).
using Sent = testsupport::Noted;

// A stand-in for a voice or the recorder: notes every attribute set and every method
// of the system's own, with the argument words of a load and a feed
// (testsupport::NotedBy, testsupport::MethodsOf read them).
Object* NewStandIn();

struct PadRig {
    Object* app = nullptr;
    Object* window = nullptr;
    std::vector<Object*> pads;
    std::vector<std::vector<Object*>> voices; // ten stand-ins a pad
    Object* recorder = nullptr;

    // Pads labelled as given, each `size` pixels wide, with voices and recorder set.
    explicit PadRig(const std::vector<std::string>& labels, LONG size = 100);
    ~PadRig();
    void Serve(int rounds = 3);
};

using Folder = testsupport::TempFolder;

// A WAV file of 16-bit frames whose every sample differs; answers its PCM as the
// pad holds it (big-endian).
std::vector<UBYTE> WriteWav(const std::string& path, ULONG frames, ULONG rate, ULONG channels);

IPTR Attr(Object* obj, Tag attr);
std::vector<UBYTE> Sample(Object* pad);

} // namespace drumtest
