// The default sounds synthesized at build time: the format the loaders and the piano
// expect, a usable level without clipping, click-free ends, and a clear pitch for the
// piano's source.
#include "drawer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sndfile.h>
#include <string>
#include <support/temp_folder.h>
#include <unistd.h>
#include <vector>

namespace {

// The expected rate of every default sound and the basis of the pitch lags below.
constexpr int kRate = 44100;

// When opened is false, info and samples keep their empty defaults.
struct Sound {
    SF_INFO info{};
    std::vector<std::int16_t> samples; // interleaved
    bool opened = false;
};

Sound ReadSound(const std::filesystem::path& path)
{
    Sound sound;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sound.info);
    if (!file)
        return sound;
    sound.opened = true;
    // The buffer is sized from the header's frame count, then cut to what was actually read, so a
    // short read leaves no zero padding to skew the levels.
    sound.samples.resize(std::size_t(sound.info.frames) * std::size_t(sound.info.channels));
    const sf_count_t read = sf_readf_short(file, sound.samples.data(), sound.info.frames);
    sound.samples.resize(std::size_t(read) * std::size_t(sound.info.channels));
    sf_close(file);
    return sound;
}

std::filesystem::path DefaultSoundsFolder()
{
    return harmorel::test::Drawer() / "Sounds" / "Default";
}

class DefaultSounds : public testing::TestWithParam<const char*> {};

TEST_P(DefaultSounds, AreShortCleanStereoWaves)
{
    ASSERT_FALSE(harmorel::test::Drawer().empty()) << "HARMOREL_DRAWER is not set";
    const char* name = GetParam();
    const Sound sound = ReadSound(DefaultSoundsFolder() / name);
    // With a null file, sf_strerror gives the error of the failed open.
    ASSERT_TRUE(sound.opened) << name << ": " << sf_strerror(nullptr);
    EXPECT_EQ(sound.info.samplerate, kRate) << name;
    EXPECT_EQ(sound.info.channels, 2) << name;
    EXPECT_EQ(sound.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << name;
    // Between 4410 frames (0.1 s) and 88200 frames (2 s), both excluded.
    EXPECT_GT(sound.info.frames, kRate / 10) << name << ": too short to hear";
    EXPECT_LT(sound.info.frames, 2 * kRate) << name << ": two seconds or longer";
    ASSERT_FALSE(sound.samples.empty()) << name;

    int peak = 0, fullScale = 0;
    double energy = 0;
    for (const std::int16_t s : sound.samples) {
        // Widened to int, because the magnitude of -32768 does not fit in int16.
        peak = std::max(peak, std::abs(int(s)));
        fullScale += s == 32767 || s == -32768;
        energy += double(s) * s;
    }
    // Taken over both channels together, as a fraction of full scale.
    const double rms = std::sqrt(energy / double(sound.samples.size())) / 32768.0;
    EXPECT_GT(peak, 32768 / 4) << name << ": peak below -12 dBFS";
    // Peaks must lie between 8192 and 29491 (integer arithmetic).
    EXPECT_LT(peak, 32768 * 9 / 10) << name << ": peak too close to full scale";
    EXPECT_EQ(fullScale, 0) << name << ": clipped samples";
    EXPECT_GT(rms, 0.005) << name << ": nearly silent";

    // A sound that stops at a high level clicks when the pad or key ends.
    const std::size_t tail = std::min<std::size_t>(sound.samples.size(), 2 * 16);
    int tailPeak = 0;
    for (std::size_t i = sound.samples.size() - tail; i < sound.samples.size(); ++i)
        tailPeak = std::max(tailPeak, std::abs(int(sound.samples[i])));
    // Below 327, which is about 1% of full scale.
    EXPECT_LT(tailPeak, 32768 / 100) << name << ": ends abruptly";
}

INSTANTIATE_TEST_SUITE_P(Drawer, DefaultSounds,
                         testing::Values("Akkord 09.wav", "Dose 1.wav", "Elektro 09.wav",
                                         "Flanged 5.wav", "Fx 03.wav", "Fx 09.wav", "Hit 09.wav",
                                         "Kupfer 1.wav"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // "Akkord 09.wav" gives Akkord_09.
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// Normalized square difference of a signal with itself, lag by lag; its first strong peak
// is the period. Returns the frequency and the peak's height (1 = perfectly periodic).
double EstimatePitch(const std::vector<double>& x, double& clarity)
{
    // Lags run from 22 samples (about 2005 Hz) to 1102 samples (about 40 Hz); the table has one
    // more entry, so the peak test at maxLag has a right neighbour.
    const std::size_t minLag = kRate / 2000, maxLag = kRate / 40;
    std::vector<double> nsdf(maxLag + 2, 0.0);
    for (std::size_t lag = minLag; lag <= maxLag + 1; ++lag) {
        double product = 0, power = 0;
        for (std::size_t i = 0; i + lag < x.size(); ++i) {
            product += x[i] * x[i + lag];
            power += x[i] * x[i] + x[i + lag] * x[i + lag];
        }
        // The values lie within [-1, 1], and a value of 1 means the signal repeats exactly at that
        // lag.
        nsdf[lag] = power > 0 ? 2 * product / power : 0;
    }
    const double best = *std::max_element(nsdf.begin() + minLag, nsdf.end());
    // The first local maximum that reaches 90% of the best is taken, not the highest one, so twice
    // the period does not win over the period itself.
    for (std::size_t lag = minLag + 1; lag <= maxLag; ++lag) {
        if (nsdf[lag] >= 0.9 * best && nsdf[lag] >= nsdf[lag - 1] && nsdf[lag] >= nsdf[lag + 1]) {
            const double a = nsdf[lag - 1], b = nsdf[lag], c = nsdf[lag + 1];
            // A parabola through the three points refines the lag; for example, a = 0.8, b = 1 and
            // c = 0.9 give denominator -0.3 and shift 0.167. A 220 Hz tone has a period of about
            // 200.45 samples.
            const double denominator = a - 2 * b + c;
            const double shift = denominator != 0 ? 0.5 * (a - c) / denominator : 0;
            clarity = b;
            return kRate / (double(lag) + shift);
        }
    }
    // No peak was found, so both the frequency and the clarity are 0.
    clarity = 0;
    return 0;
}

TEST(PianoSource, HasOneClearPitchAtA3)
{
    ASSERT_FALSE(harmorel::test::Drawer().empty()) << "HARMOREL_DRAWER is not set";
    const Sound sound = ReadSound(DefaultSoundsFolder() / "Fx 03.wav");
    ASSERT_TRUE(sound.opened);
    ASSERT_EQ(sound.info.channels, 2);
    // After the attack, for a quarter of a second.
    const std::size_t first = kRate / 20, count = kRate / 4;
    ASSERT_GE(sound.samples.size() / 2, first + count);
    std::vector<double> mono(count);
    for (std::size_t i = 0; i < count; ++i)
        mono[i] = sound.samples[2 * (first + i)] + double(sound.samples[2 * (first + i) + 1]);
    double clarity = 0;
    const double hz = EstimatePitch(mono, clarity);
    EXPECT_GT(clarity, 0.9) << "no dominant pitch, estimate " << hz << " Hz";
    // MIDI note 57 plays the source unshifted; at A3 the piano is in tune.
    EXPECT_NEAR(hz, 220.0, 220.0 * 0.01);
}

std::vector<char> Contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The whole file as bytes; a missing file gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SoundTool, WritesTheSameFilesEveryTime)
{
    ASSERT_FALSE(harmorel::test::Drawer().empty()) << "HARMOREL_DRAWER is not set";
    const testsupport::TempFolder temp;
    const std::filesystem::path folder = temp / "sounds";
    // The paths are single-quoted for the shell.
    const std::string command =
        std::string("'") + HARMOREL_SOUNDS_TOOL + "' '" + folder.string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << command;
    // Every file in the drawer's folder must have a byte-identical twin in the fresh output, and a
    // missing twin reads as empty. If the tool failed, the loop stops at once, so only the status
    // failure shows.
    for (const auto& entry : std::filesystem::directory_iterator(DefaultSoundsFolder())) {
        if (status != 0)
            break;
        const auto again = folder / entry.path().filename();
        EXPECT_TRUE(Contents(entry.path()) == Contents(again)) << entry.path().filename();
    }
}

} // namespace
