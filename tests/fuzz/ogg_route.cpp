// The loader's Ogg route on its own: vorbisfile.library's entry and libvorbisfile's
// reads, for a drum pad (any channel count) and the piano (stereo only). The input is an
// Ogg file; the seeds are Ogg Vorbis streams of libvorbisenc's making, one of them
// chained from two streams of different channel counts, three from two of different
// rates. Every link of a loaded sound plays at its own speed.
#include "fuzz.h"
#include "ogg_links.h"
#include "sound_seeds.h"

#include <common/soundloader_private.h>
#include <cstring>
#include <exec/exec.h>

namespace {

void MakeSeeds(const std::string& folder)
{
    fuzz::WriteSoundSeeds(folder, {
                                      {"stereo.ogg", fuzz::kOggVorbis, 2, 2000},
                                      {"mono.ogg", fuzz::kOggVorbis, 1, 2000},
                                      {"six.ogg", fuzz::kOggVorbis, 6, 600},
                                      {"tiny.ogg", fuzz::kOggVorbis, 2, 3},
                                  });
    // A chained stream: a stereo link, then a mono one.
    const std::string chained =
        fuzz::ReadFile(folder + "/stereo.ogg") + fuzz::ReadFile(folder + "/mono.ogg");
    fuzz::WriteFile(folder + "/chained.ogg", chained);
    fuzz::WriteTwoRateChains(folder);
}

void Check(const std::string& path, const LoadedSound& sound, ULONG wantedChannels)
{
    const bool channelsTaken =
        sound.channels >= 1 && (wantedChannels == 0 || sound.channels == wantedChannels);
    if (sound.data == nullptr || !sound.ogg || sound.bits != 16 || !channelsTaken ||
        sound.length == 0 || sound.length > sound.allocated ||
        sound.length % (sound.channels * 2) != 0 || sound.delivered != sound.length ||
        std::strcmp(sound.formatName, "OGG") != 0 || !fuzz::OggSpeedHolds(path, sound)) {
        __builtin_trap();
    }
    volatile UBYTE sink = 0;
    for (ULONG i = 0; i < sound.length; i += 4096) {
        sink = sink + sound.data[i];
    }
    sink = sink + sound.data[sound.length - 1];
}

} // namespace

HARMOREL_FUZZ_SEEDS(MakeSeeds);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = fuzz::ScratchFolder() + "/input.ogg";
    if (!fuzz::WriteFile(path, data, size)) {
        return 0;
    }
    for (const SoundLoadRules* rules : {&SOUNDLOAD_DRUM, &SOUNDLOAD_PIANO}) {
        LoadedSound sound{};
        if (soundloader::LoadOgg(path.c_str(), *rules, nullptr, &sound, nullptr) == SOUNDLOAD_OK) {
            Check(path, sound, rules->oggChannels);
            FreeLoadedSound(&sound);
        }
    }
    return 0;
}
