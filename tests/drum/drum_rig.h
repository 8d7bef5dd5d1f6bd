// What the drum pad tests share: stand-ins for the voices and the recorder that note
// what the pad sends them, an application whose open window holds pads, and sound
// files made on the spot.
#pragma once

#include <classes/drum/drum.h>
#include <filesystem>
#include <muimaster/mui.h>
#include <string>
#include <vector>

namespace drumtest {

// One method or attribute the pad sent a stand-in.
struct Sent {
    IPTR method = 0; // OM_SET for attributes
    IPTR tag = 0;    // OM_SET: the attribute
    std::vector<IPTR> args;
};

Object* NewStandIn();
std::vector<Sent>& SentTo(Object* standIn);
// Just the methods (no attributes) a stand-in received.
std::vector<IPTR> Methods(Object* standIn);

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

class Folder {
public:
    Folder();
    ~Folder();
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A WAV file of 16-bit frames whose every sample differs; answers its PCM as the
// pad holds it (big-endian).
std::vector<UBYTE> WriteWav(const std::string& path, ULONG frames, ULONG rate, ULONG channels);

IPTR Attr(Object* obj, Tag attr);
std::vector<UBYTE> Sample(Object* pad);

} // namespace drumtest
