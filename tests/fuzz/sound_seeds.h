// Seed sounds for the loader's fuzz targets, written by the real writers (libsndfile,
// and through it libvorbisenc and LAME): a short tone a file, at 22050 Hz unless the seed
// says another rate.
#pragma once

#include <cmath>
#include <sndfile.h>
#include <string>
#include <vector>

namespace fuzz {

struct SoundSeed {
    const char* name;
    int format; // libsndfile's
    int channels;
    int frames;
    int rate = 22050;
};

// Writes each seed into `folder`; one that libsndfile cannot write is left out.
inline void WriteSoundSeeds(const std::string& folder, const std::vector<SoundSeed>& seeds)
{
    for (const SoundSeed& seed : seeds) {
        const int rate = seed.rate;
        std::vector<short> samples(std::size_t(seed.frames) * seed.channels);
        for (int i = 0; i < seed.frames; ++i) {
            for (int c = 0; c < seed.channels; ++c) {
                samples[std::size_t(i) * seed.channels + c] =
                    short(12000 * std::sin(2 * M_PI * 441.0 * (c + 1) * i / rate));
            }
        }
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = seed.channels;
        info.format = seed.format;
        const std::string path = folder + "/" + seed.name;
        if (SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info)) {
            sf_writef_short(file, samples.data(), seed.frames);
            sf_close(file);
        }
    }
}

constexpr int kOggVorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;

} // namespace fuzz
