// What the clip view tests share: clips made through MUI by class name, an owner
// that stands in for the track mixer, a window of lanes, and PCM fixtures.
#pragma once

#include <classes/sound/sound.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <muimaster/mui.h>
#include <muimaster/muitest.h>
#include <string>
#include <vector>

// What a clip sends its owner.
constexpr Tag kSelectedClip = 0xFFBC;
constexpr IPTR kRemoveClip = 0x10008;

// A stand-in for the track mixer: notes every selected index and every removal
// asked for, and does the removal as the mixer does (the clip leaves its lane and is
// disposed).
struct OwnerRecord {
    std::vector<LONG> selected;
    std::vector<std::pair<Object*, Object*>> removals; // clip, lane
    Task* removalTask = nullptr;
};
Object* NewOwner();
OwnerRecord& Record(Object* owner);
void DeleteOwnerClass();

// Interleaved 16-bit signed big-endian PCM of `samples`.
std::vector<UBYTE> BigEndian(const std::vector<std::int16_t>& samples);

struct ClipForm {
    const std::vector<UBYTE>* pcm = nullptr;
    ULONG channels = 2;
    ULONG rate = 44100;
    ULONG width = 100;
    ULONG height = 50;
    CONST_STRPTR name = "WAVE";
    Object* owner = nullptr;
    Object* lane = nullptr;
};
// A clip of sound.mcc; NULL when MUI made none.
Object* NewClip(const ClipForm& form);

// An application "Soundtest" with one window of `lanes` horizontal lanes, each in
// `clipsPerLane` clips of `pcm`, and empty room below them. The owner and the lanes
// are the test's; the window is open.
struct Stage {
    Object* app = nullptr;
    Object* window = nullptr;
    Object* owner = nullptr;
    std::vector<Object*> lanes;
    std::vector<std::vector<Object*>> clips;
    Object* room = nullptr; // empty space under the lanes
};
Stage OpenStage(const std::vector<UBYTE>& pcm, int lanes, int clipsPerLane, ULONG width = 100,
                ULONG channels = 2);
void CloseStage(Stage& stage);

// A saved picture of a window, read back; the file is named for the running test
// and `name`, so tests run side by side never share one.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB
    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};
bool SaveAndRead(Object* window, const std::string& name, Picture& picture);
int Red(std::uint32_t pixel);
int Green(std::uint32_t pixel);
int Blue(std::uint32_t pixel);

// Left button down and up at a window position, served.
void ClickAt(Object* app, Object* window, LONG x, LONG y);
