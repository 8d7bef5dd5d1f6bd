// The MIDI receiver's reading of what a device sends: raw bytes through a sender link
// into a cluster (running status, system exclusive, real-time bytes anywhere), out of
// a node of the MIDI input's sizes, and what each mode makes of every message.
// Input: the mode in the first byte, then the bytes on the cable.
//
// Its line in tests/fuzz/CMakeLists.txt (cmake/Fuzz.cmake):
//   harmorel_fuzz_target(midi_receiver SOURCES midi_receiver.cpp
//                        ${PROJECT_SOURCE_DIR}/classes/midi/midiaction.cpp)
//   target_include_directories(fuzz_midi_receiver_replay PRIVATE ${PROJECT_SOURCE_DIR})
//   (and the same for fuzz_midi_receiver when HARMOREL_FUZZ builds it)
#include "fuzz.h"

#include <camd/camd.h>
#include <classes/midi/midiaction.h>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr ULONG kQueue = 2048;
constexpr ULONG kSysExSize = 10000;
constexpr std::size_t kLineSize = 256;
// A cluster name as long as its block allows.
const std::string kCluster = std::string(96, 'K') + ".in";

struct Seed {
    const char* name;
    std::vector<UBYTE> bytes; // the mode, then the cable's bytes
};

void MakeSeeds(const std::string& folder)
{
    const Seed seeds[] = {
        {"drum-notes", {0, 0x99, 36, 127, 38, 100, 42, 0, 0x89, 36, 64}},
        {"control-change", {0, 0xB0, 42, 127, 0xB2, 49, 127}},
        {"piano-keys", {1, 0x90, 60, 100, 21, 1, 108, 1, 121, 1, 60, 0}},
        {"debug", {2, 0x99, 0x24, 0x7F, 0xA0, 1, 2, 0xC5, 3, 0xEF, 0, 0x40}},
        {"unknown-mode", {3, 0x90, 60, 100}},
        {"realtime-inside", {0, 0x90, 0xF8, 60, 0xFE, 100, 0xFA}},
        {"sysex", {2, 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x90, 1, 2}},
        {"sysex-cut", {0, 0xF0, 1, 2, 0x80, 36, 0}},
        {"system-common", {2, 0x90, 1, 2, 0xF3, 7, 3, 4, 0xF2, 0x10, 0x20}},
        {"noise", {0, 1, 2, 3, 0xF7, 0xF4, 0xF5, 0xF9, 0xFD}},
    };
    for (const Seed& seed : seeds) {
        fuzz::WriteFile(folder + "/" + seed.name, seed.bytes.data(), seed.bytes.size());
    }
}

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

void Examine(LONG mode, MidiNode* node, const MidiMsg& msg)
{
    const MidiAction action = MidiActionFor(mode, msg);
    if (action.target == kMidiPianoTarget) {
        Check(action.value >= 0 && action.value < 100);
    } else if (action.target >= 0) {
        Check(action.target < kMidiDrumTargets && action.value >= 0 && action.value <= 127);
    } else {
        Check(action.target == -1);
    }
    char line[kLineSize];
    std::memset(line, 'x', sizeof line);
    if (MidiDebugLine(kCluster.c_str(), msg, line, sizeof line)) {
        Check(std::memchr(line, '\0', sizeof line) != nullptr);
    }
    MidiMsgType(&msg);
    if (msg.mm_Status == 0xF0) {
        static UBYTE bytes[kSysExSize];
        const ULONG length = GetSysEx(node, bytes, kSysExSize);
        Check(length >= 2 && bytes[0] == 0xF0 && bytes[length - 1] == 0xF7);
    }
}

} // namespace

HARMOREL_FUZZ_SEEDS(MakeSeeds);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    // One receiver for the whole run: its link would start the sequencer bridge.
    static MidiNode* receiver = [] {
        MidiNode* node = CreateMidi(MIDI_MsgQueue, kQueue, MIDI_SysExSize, kSysExSize, TAG_DONE);
        AddMidiLink(node, MLTYPE_Receiver, MLINK_Location, kCluster.c_str(), TAG_DONE);
        return node;
    }();
    const LONG mode = data[0] % 4;
    MidiNode* sender = CreateMidi(TAG_DONE);
    MidiLink* out = AddMidiLink(sender, MLTYPE_Sender, MLINK_Location, kCluster.c_str(), TAG_DONE);
    ParseMidi(out, data + 1, static_cast<ULONG>(size - 1));
    DeleteMidi(sender);
    MidiMsg msg;
    while (GetMidi(receiver, &msg)) {
        Examine(mode, receiver, msg);
    }
    return 0;
}
