// Chained Ogg Vorbis streams whose links have two rates, for the loader's fuzz targets:
// the seeds, and the check that a loaded sound plays every link at its own speed.
#pragma once

#include "fuzz.h"
#include "sound_seeds.h"

#include <algorithm>
#include <common/soundloader.h>
#include <cstdio>
#include <cstdlib>
#include <vorbis/vorbisfile.h>

namespace fuzz {

// Chains of a 44100 Hz and an 11025 Hz link: falling with a long first link and with
// a first link of a few frames, and rising. Each link's rate is read back: a seed that
// does not hold both rates would not cover what it is for, and the build stops on it.
inline void WriteTwoRateChains(const std::string& folder)
{
    WriteSoundSeeds(folder, {
                                {"link-44100.ogg", kOggVorbis, 2, 3000, 44100},
                                {"link-11025.ogg", kOggVorbis, 2, 1500, 11025},
                                {"link-short.ogg", kOggVorbis, 2, 40, 44100},
                            });
    const struct {
        const char* name;
        const char* first;
        const char* second;
        long firstRate;
        long secondRate;
    } chains[] = {
        {"two-rates.ogg", "link-44100.ogg", "link-11025.ogg", 44100, 11025},
        {"two-rates-short-first.ogg", "link-short.ogg", "link-11025.ogg", 44100, 11025},
        {"two-rates-rising.ogg", "link-11025.ogg", "link-44100.ogg", 11025, 44100},
    };
    for (const auto& chain : chains) {
        const std::string path = folder + "/" + chain.name;
        WriteFile(path,
                  ReadFile(folder + "/" + chain.first) + ReadFile(folder + "/" + chain.second));
        OggVorbis_File file;
        bool rates = false;
        if (ov_fopen(path.c_str(), &file) == 0) {
            const vorbis_info* first = ov_info(&file, 0);
            const vorbis_info* second = ov_info(&file, 1);
            rates = ov_streams(&file) == 2 && first != nullptr && first->rate == chain.firstRate &&
                    second != nullptr && second->rate == chain.secondRate;
            ov_clear(&file);
        }
        if (!rates) {
            std::fprintf(stderr, "fuzz: the links of %s are not of %ld and %ld Hz\n", path.c_str(),
                         chain.firstRate, chain.secondRate);
            std::abort();
        }
    }
}

// A sound loaded from the Ogg file at `path` is at its first link's rate and lasts as
// long as what libvorbisfile decodes of the file up to where the loader stops (the end,
// a read error, a link of other channels), each link at its own rate: within a frame a
// link, for the conversion's rounding, and no more than the loader's buffer holds. A
// link taken at another link's rate would last longer or shorter.
inline bool OggSpeedHolds(const std::string& path, const LoadedSound& sound)
{
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        return false; // the loader read it: so does libvorbisfile
    }
    const vorbis_info* first = ov_info(&file, 0);
    if (first == nullptr || sound.rate != ULONG(first->rate) ||
        sound.channels != ULONG(first->channels)) {
        ov_clear(&file);
        return false;
    }
    const double frameBytes = 2.0 * sound.channels;
    double seconds = 0.0;
    char chunk[4096];
    int section = 0;
    ov_raw_seek(&file, 0); // from the first link, as the loader reads
    for (;;) {
        const long got = ov_read(&file, chunk, sizeof chunk, 1, 2, 1, &section);
        if (got == OV_HOLE) {
            continue;
        }
        const vorbis_info* info = got > 0 ? ov_info(&file, section) : nullptr;
        if (info == nullptr || info->channels != first->channels || info->rate < 1) {
            break;
        }
        seconds += double(got) / frameBytes / double(info->rate);
    }
    const double links = double(ov_streams(&file));
    ov_clear(&file);
    const double expected = std::min(seconds * sound.rate, double(sound.allocated) / frameBytes);
    const double frames = double(sound.length) / frameBytes;
    return frames <= expected + links + 1.0 && frames >= expected - links - 1.0;
}

} // namespace fuzz
