// The sound-file loader's Ogg route: vorbisfile.library, when the framework does not
// open the file.
#include "loader_fixture.h"

#include <fstream>
#include <vorbisfile/vorbisfile.h>

namespace {

using namespace loadertest;

constexpr int kRate = 44100;
// Two seconds at 44100 Hz: 88200 frames.
constexpr int kFrames = kRate * 2;

class OggRoute : public LoaderTest {
protected:
    // Writes Sine at kRate as Ogg Vorbis. It uses EXPECT_TRUE because gtest's ASSERT macros cannot
    // be used in a function that returns a value.
    std::string Ogg(const std::string& name, int channels, int frames = kFrames)
    {
        const std::string path = folder_ / name;
        EXPECT_TRUE(testsupport::WriteSoundFile(path, Sine(kRate, channels, frames), kRate,
                                                channels, SF_FORMAT_OGG | SF_FORMAT_VORBIS));
        return path;
    }

    // The whole file as a string, so files can be cut, overwritten and joined below.
    static std::string Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

// The peak of a decoded sine, to see that it came out as 16-bit big-endian samples.
int Peak(const std::vector<std::int16_t>& samples)
{
    // The largest absolute sample, taken as int, so -32768 has an absolute value that fits.
    int peak = 0;
    for (std::int16_t s : samples) {
        peak = std::max(peak, std::abs(int(s)));
    }
    return peak;
}

TEST_F(OggRoute, DecodesWholeAs16BitBigEndian)
{
    for (int channels : {1, 2, 6}) {
        SCOPED_TRACE(channels);
        const std::string path = Ogg("tone" + std::to_string(channels) + ".ogg", channels);
        LoadedSound sound{};
        ASSERT_EQ(LoadSoundFile(path.c_str(), SOUNDLOAD_DRUM, pool_, &sound), SOUNDLOAD_OK);
        EXPECT_TRUE(sound.ogg);
        EXPECT_STREQ(sound.formatName, "OGG");
        EXPECT_EQ(sound.channels, ULONG(channels));
        EXPECT_EQ(sound.rate, ULONG(kRate));
        EXPECT_EQ(sound.bits, 16U);
        EXPECT_EQ(sound.frames, ULONG(kFrames));
        // Two bytes per sample per channel: six channels give 88200 * 12 = 1058400 bytes.
        EXPECT_EQ(sound.length, ULONG(kFrames) * 2 * channels);
        // The first channel carries the sine, at its level: the samples are read as
        // 16-bit big-endian values.
        const auto samples = Samples(sound, sound.length);
        std::vector<std::int16_t> first;
        // Steps through the interleaved samples a frame at a time, keeping channel 0.
        for (std::size_t i = 0; i < samples.size(); i += channels) {
            first.push_back(samples[i]);
        }
        // 12000 is Sine's amplitude. A byte-swapped or wrongly sized read would miss it by far
        // more than the 1500 allowed for Vorbis's loss.
        EXPECT_NEAR(Peak(first), 12000, 1500);
        FreeLoadedSound(&sound);
    }
    EXPECT_EQ(ExecPooledBlocksInUse(), 0U);
}

TEST_F(OggRoute, EachCallerTakesItsChannelCounts)
{
    const std::string mono = Ogg("mono.ogg", 1);
    const std::string stereo = Ogg("stereo.ogg", 2);
    struct Case {
        const char* who;
        // The rules and paths are references, which stay valid because mono, stereo and the rules
        // outlive the loop.
        const SoundLoadRules& rules;
        const std::string& path;
        SoundLoadResult expected;
    };
    const Case cases[] = {
        {"track mixer, mono", SOUNDLOAD_TRACKMIXER, mono, SOUNDLOAD_OK},
        {"piano, mono", SOUNDLOAD_PIANO, mono, SOUNDLOAD_OGG_WRONG_CHANNELS},
        {"piano, stereo", SOUNDLOAD_PIANO, stereo, SOUNDLOAD_OK},
        {"program", SOUNDLOAD_PROGRAM, stereo, SOUNDLOAD_NOT_OPENED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        // On a refusal the loader must leave the record as it was, which the check below tests
        // through the data pointer.
        LoadedSound sound = Sentinel();
        // Into a framework buffer, as the track mixer loads.
        ASSERT_EQ(LoadSoundFile(c.path.c_str(), c.rules, nullptr, &sound), c.expected);
        if (c.expected == SOUNDLOAD_OK) {
            FreeLoadedSound(&sound);
        } else {
            EXPECT_EQ(sound.data, Sentinel().data);
        }
    }
}

TEST_F(OggRoute, MissingLibraryLoadsNothing)
{
    const std::string path = Ogg("tone.ogg", 2);
    // With vorbisfile.library set missing, the loader answers NOT_OPENED and takes nothing from
    // the pool.
    ExecSetLibraryVersion(VorbisfileName, -1);
    LoadedSound sound = Sentinel();
    EXPECT_EQ(LoadSoundFile(path.c_str(), SOUNDLOAD_DRUM, pool_, &sound), SOUNDLOAD_NOT_OPENED);
    EXPECT_EQ(sound.data, Sentinel().data);
    EXPECT_EQ(ExecPooledBlocksInUse(), 0U);
}

// Damaged files end: with what could be decoded, or with nothing, never in a loop
// that reads the same error again, and never beyond the buffer.
TEST_F(OggRoute, DamagedFilesEnd)
{
    // Twenty seconds, so that damage two thirds in lies well inside the stream and the half cut
    // keeps whole seconds of sound.
    const std::string good = Bytes(Ogg("good.ogg", 2, kRate * 20));
    std::string garbled = good;
    // Rewrites 300 bytes starting two thirds into the file.
    for (std::size_t i = garbled.size() * 2 / 3; i < garbled.size() * 2 / 3 + 300; ++i) {
        garbled[i] = static_cast<char>(garbled[i] * 7 + 13);
    }
    std::string headless = good;
    // Overwrites bytes 40 to 399, near the file's start, where the stream's headers are.
    for (std::size_t i = 40; i < 400; ++i) {
        headless[i] = 'x';
    }
    // Either: for the garbled file a load of what was decoded and a refusal both pass; only the
    // result-dependent checks below apply.
    enum Outcome { Loads, Refused, Either };
    struct Case {
        const char* name;
        std::string bytes;
        Outcome outcome;
    };
    const Case cases[] = {
        {"garbled.ogg", garbled, Either},
        {"cut.ogg", good.substr(0, good.size() / 2), Loads},
        {"headless.ogg", headless, Refused},
        {"capture.ogg", good.substr(0, 60), Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_ / c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        LoadedSound sound = Sentinel();
        const SoundLoadResult result = LoadSoundFile(path.c_str(), SOUNDLOAD_DRUM, pool_, &sound);
        if (c.outcome == Loads) {
            EXPECT_EQ(result, SOUNDLOAD_OK);
        } else if (c.outcome == Refused) {
            EXPECT_NE(result, SOUNDLOAD_OK);
        }
        if (result == SOUNDLOAD_OK) {
            EXPECT_GT(sound.length, 0U);
            EXPECT_LE(sound.length, sound.allocated);
            // A whole number of stereo 16-bit frames, 4 bytes each.
            EXPECT_EQ(sound.length % 4, 0U);
            FreeLoadedSound(&sound);
        } else {
            EXPECT_EQ(sound.data, Sentinel().data);
        }
        // Checked after each case: a freed load and a refusal must both leave the pool empty.
        EXPECT_EQ(ExecPooledBlocksInUse(), 0U);
    }
}

// A chained file whose links have different rates: every link is heard at its own
// speed, at the first link's rate, however short the first link is.
TEST_F(OggRoute, ChainedLinksKeepTheirSpeed)
{
    struct Link {
        int rate;
        int frames;
        double tone;
    };
    struct Case {
        const char* name;
        Link first;
        Link second;
    };
    const Case cases[] = {
        {"down.ogg", {44100, 44100, 660.0}, {22050, 11025, 440.0}},
        {"shortfirst.ogg", {44100, 2205, 660.0}, {11025, 22050, 440.0}},
        {"up.ogg", {22050, 11025, 660.0}, {44100, 22050, 440.0}},
        {"same.ogg", {22050, 11025, 660.0}, {22050, 11025, 440.0}},
    };
    constexpr double kLevel = 8000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string chained;
        // Each link is written as its own Ogg file; appending their bytes makes the chained file.
        for (const Link& link : {c.first, c.second}) {
            std::vector<std::int16_t> samples(std::size_t(link.frames) * 2);
            AddTone(samples, 2, 0, link.tone, link.rate, kLevel);
            AddTone(samples, 2, 1, link.tone, link.rate, kLevel);
            const std::string part = folder_ / "link.ogg";
            ASSERT_TRUE(testsupport::WriteSoundFile(part, samples, link.rate, 2,
                                                    SF_FORMAT_OGG | SF_FORMAT_VORBIS));
            chained += Bytes(part);
        }
        const std::string path = folder_ / c.name;
        std::ofstream(path, std::ios::binary) << chained;
        LoadedSound sound{};
        ASSERT_EQ(LoadSoundFile(path.c_str(), SOUNDLOAD_DRUM, pool_, &sound), SOUNDLOAD_OK);
        // The second link's frames at the first link's rate, computed in 64 bits. For
        // shortfirst.ogg this is 22050 * 44100 / 11025 = 88200, so 2205 + 88200 = 90405 frames, or
        // 361620 bytes.
        const int second =
            static_cast<int>(std::int64_t{c.second.frames} * c.first.rate / c.second.rate);
        EXPECT_EQ(sound.rate, ULONG(c.first.rate));
        EXPECT_EQ(sound.frames, ULONG(c.first.frames + second));
        EXPECT_EQ(sound.length, ULONG(c.first.frames + second) * 4);
        // The second link's tone where it lies, at its pitch: at the wrong speed it
        // would sound an octave or two away.
        const auto samples = Samples(sound, sound.length);
        // Measured from an eighth to seven eighths into the second link, clear of the join and the
        // file's end.
        const std::size_t begin = std::size_t(c.first.frames) + second / 8;
        const std::size_t end = std::size_t(c.first.frames) + second * 7 / 8;
        ASSERT_LE(end * 2, samples.size());
        // The second link's pitch is looked for at the first link's rate, the rate the whole sound
        // plays at.
        EXPECT_GT(ToneAmplitude(samples, 2, 0, c.second.tone, c.first.rate, begin, end),
                  kLevel * 0.7);
        FreeLoadedSound(&sound);
    }
    EXPECT_EQ(ExecPooledBlocksInUse(), 0U);
}

// The track mixer's gauge: the size first, then how far the decoding is, then 0.
TEST_F(OggRoute, ProgressGoesUpAndBackToZero)
{
    const std::string path = Ogg("tone.ogg", 2);
    struct Seen {
        ULONG size = 0;
        std::vector<ULONG> positions;
    } seen;
    // Calls, in order: the size, then positions, both with &seen as context.
    SoundLoadProgress progress{
        [](APTR context, ULONG size) { static_cast<Seen*>(context)->size = size; },
        [](APTR context, ULONG position) {
            static_cast<Seen*>(context)->positions.push_back(position);
        },
        &seen};
    LoadedSound sound{};
    ASSERT_EQ(LoadSoundFile(path.c_str(), SOUNDLOAD_TRACKMIXER, pool_, &sound, &progress),
              SOUNDLOAD_OK);
    // 88200 frames of 4 bytes each: 352800.
    EXPECT_EQ(seen.size, ULONG(kFrames) * 4);
    ASSERT_GE(seen.positions.size(), 3U);
    // Every position but the last rises or stays; the last is the return to 0 checked below.
    EXPECT_TRUE(std::is_sorted(seen.positions.begin(), seen.positions.end() - 1));
    // At most 110 updates, however many packets the file holds.
    EXPECT_LE(seen.positions.size(), 110U) << "the gauge is not set for every packet";
    EXPECT_EQ(seen.positions.back(), 0U);
    FreeLoadedSound(&sound);
}

// The drum pad and the piano tell the debug output about the Ogg route.
TEST_F(OggRoute, DrumLoadPrintsItsLines)
{
    const std::string path = Ogg("tone.ogg", 2);
    // Capture runs only around this load, so the lines found are the load's own.
    DebugCaptureStart();
    LoadedSound sound{};
    ASSERT_EQ(LoadSoundFile(path.c_str(), SOUNDLOAD_DRUM, pool_, &sound), SOUNDLOAD_OK);
    const std::string printed = DebugCaptureTake();
    DebugCaptureStop();
    for (const std::string& line :
         {"Ogg 00: " + path + "\n", std::string("Raw Size: 352800\n"),
          std::string(" OGG Framecount: 88200 Samplerate: 44100 Channels: 2 Bitpersample: 16\n"),
          std::string("Ogg size: 352800\n"), std::string("Stream fertig\n")}) {
        EXPECT_NE(printed.find(line), std::string::npos) << line << " in:\n" << printed;
    }
    FreeLoadedSound(&sound);
}

} // namespace
