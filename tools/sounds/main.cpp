// harmorel_sounds DRAWER/Sounds/Default: synthesizes the default drum and piano sounds.
#include "recipes.h"
#include "wavwriter.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Pairs an output file name with the recipe that synthesizes its signal.
struct DefaultSound {
    const char* file;
    harmorel::sounds::Stereo (*make)();
};

constexpr DefaultSound kSounds[] = {
    {"Akkord 09.wav", harmorel::sounds::ChordStab},
    {"Dose 1.wav", harmorel::sounds::CanHit},
    {"Elektro 09.wav", harmorel::sounds::ElectroHit},
    {"Flanged 5.wav", harmorel::sounds::FlangedNoise},
    {"Fx 03.wav", harmorel::sounds::ElectricPiano},
    {"Fx 09.wav", harmorel::sounds::LaserSweep},
    {"Hit 09.wav", harmorel::sounds::SnareHit},
    {"Kupfer 1.wav", harmorel::sounds::CopperCymbal},
};

} // namespace

int main(int argc, char** argv)
{
    // Exit codes: 2 for wrong usage, 1 for a folder or write failure, 0 when all files are
    // written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code made;
    // The error_code overload reports instead of throwing, and it succeeds when the folder already
    // exists.
    std::filesystem::create_directories(folder, made);
    if (made) {
        std::fprintf(stderr, "%s: %s\n", folder.c_str(), made.message().c_str());
        return 1;
    }
    // Each sound is made, finished and written in table order. The first failed write stops the
    // loop and leaves the earlier files in place.
    for (const DefaultSound& sound : kSounds) {
        harmorel::sounds::Stereo signal = sound.make();
        harmorel::sounds::Finish(signal);
        std::string error;
        const std::string path = (folder / sound.file).string();
        if (!harmorel::sounds::WriteWav(path, signal, error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
