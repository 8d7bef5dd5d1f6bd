// Loads one sound file through the loader, as the track mixer does, and prints what
// came out: the whole-process figure of the benchmark table (scripts/bench.sh).
#include <common/soundloader.h>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    LoadedSound sound{};
    const SoundLoadResult result = LoadSoundFile(argv[1], SOUNDLOAD_TRACKMIXER, nullptr, &sound);
    if (result != SOUNDLOAD_OK) {
        std::fprintf(stderr, "not loaded: %d\n", static_cast<int>(result));
        return 1;
    }
    std::printf("%s %lu frames, %lu Hz, %lu channels, %lu bytes\n", sound.formatName,
                static_cast<unsigned long>(sound.frames), static_cast<unsigned long>(sound.rate),
                static_cast<unsigned long>(sound.channels),
                static_cast<unsigned long>(sound.delivered));
    FreeLoadedSound(&sound);
    return 0;
}
