// MP3 files through the loader, against what libmpg123 decodes from them on its own:
// the kinds of MP3 the framework must find (behind junk, behind a large tag, at the
// lowest rate), and damaged ones, which keep their end and give no noise.
#include "loader_fixture.h"

#include <algorithm>
#include <cstdio>
#include <mpg123.h>
#include <random>
#include <support/file_bytes.h>
#include <support/moving_tone.h>

namespace {

using namespace loadertest;

using Bytes = std::vector<UBYTE>;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

bool HaveLame()
{
    return std::system("command -v lame >/dev/null 2>&1") == 0;
}

Bytes Joined(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Bytes Random(std::size_t count, std::uint32_t seed, UBYTE below = 0xFF)
{
    Bytes bytes(count);
    std::mt19937 random(seed);
    for (UBYTE& b : bytes) {
        b = UBYTE(random() % (unsigned(below) + 1));
    }
    return bytes;
}

// An ID3v2.4 tag of `body` bytes (a picture, say), its size given as the tag gives it.
Bytes Id3Tag(std::size_t body)
{
    Bytes tag = {'I', 'D', '3', 4, 0, 0};
    for (int shift = 21; shift >= 0; shift -= 7) {
        tag.push_back(UBYTE((body >> shift) & 0x7F));
    }
    return Joined(tag, Random(body, 5));
}

// What libmpg123 decodes from the file with its own reader, as host-order samples.
std::vector<std::int16_t> Mpg123Decode(const std::string& path, long* rate, int* channels)
{
    mpg123_init();
    std::vector<std::int16_t> samples;
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    int encoding = 0;
    if (handle == nullptr || mpg123_open(handle, path.c_str()) != MPG123_OK ||
        mpg123_getformat(handle, rate, channels, &encoding) != MPG123_OK) {
        ADD_FAILURE() << "libmpg123 does not open " << path;
        mpg123_delete(handle);
        return samples;
    }
    mpg123_format_none(handle);
    mpg123_format(handle, *rate, *channels, MPG123_ENC_SIGNED_16);
    std::vector<std::int16_t> chunk(16384);
    for (;;) {
        std::size_t got = 0;
        const int result =
            mpg123_read(handle, chunk.data(), chunk.size() * sizeof(std::int16_t), &got);
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + long(got / 2));
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            break;
        }
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    return samples;
}

// Ten seconds of a moving tone and some hiss, loud to its end, as an MP3.
std::string MakeMp3(const std::string& folder, const char* name, int rate, const char* options)
{
    const std::vector<std::int16_t> samples = testsupport::MovingTone(rate, rate * 10, 12000.0);
    const std::string wav = folder + "/source.wav";
    const std::string mp3 = folder + "/" + name;
    if (!testsupport::WriteSoundFile(wav, samples, rate, 2)) {
        return "";
    }
    const std::string command =
        std::string("lame --quiet ") + options + " '" + wav + "' '" + mp3 + "'";
    return std::system(command.c_str()) == 0 ? mp3 : "";
}

class Mp3Files : public LoaderTest {};

// Each kind loads whole: the samples libmpg123 decodes from the plain MP3.
TEST_F(Mp3Files, EveryKindOfMp3Loads)
{
    if (!HaveLame()) {
        GTEST_SKIP() << "lame is not installed (scripts/install-deps.sh)";
    }
    const std::string cd = MakeMp3(folder_.Path(), "cd.mp3", 44100, "-b 128");
    const std::string low = MakeMp3(folder_.Path(), "low.mp3", 8000, "-b 16 --resample 8");
    ASSERT_FALSE(cd.empty() || low.empty());
    const Bytes mp3 = ReadFileBytes(cd);
    struct Case {
        const char* name;
        Bytes bytes;
        std::string plain; // the same sound without what comes before it
        long rate;
    };
    const Case cases[] = {
        {"plain.mp3", mp3, cd, 44100},
        {"mpeg25-8khz.mp3", ReadFileBytes(low), low, 8000},
        // Junk without a frame sync, as behind a header that names no length.
        {"junk-200k.mp3", Joined(Random(200 * 1024, 11, 0xFE), mp3), cd, 44100},
        // A tag larger than any junk searched through, of bytes that hold syncs.
        {"tag-1m.mp3", Joined(Id3Tag(std::size_t{1} << 20), mp3), cd, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_ / c.name;
        WriteFileBytes(path, c.bytes);
        long rate = 0;
        int channels = 0;
        const std::vector<std::int16_t> expected = Mpg123Decode(c.plain, &rate, &channels);
        ASSERT_EQ(rate, c.rate);
        LoadedSound sound{};
        ASSERT_EQ(LoadSoundFile(path.c_str(), SOUNDLOAD_DRUM, pool_, &sound), SOUNDLOAD_OK);
        EXPECT_STREQ(sound.formatName, "MP3");
        EXPECT_EQ(sound.rate, ULONG(rate));
        EXPECT_EQ(sound.channels, ULONG(channels));
        EXPECT_TRUE(Samples(sound, sound.length) == expected)
            << sound.length / 2 << " samples where libmpg123 decodes " << expected.size();
        FreeLoadedSound(&sound);
    }
    EXPECT_EQ(ExecPooledBlocksInUse(), 0U);
}

// Stretches of 4 KB of random bytes or of zeros over an MP3: the loaded sound ends as
// the whole file ends, and nothing in it is louder than the whole file. (Where frames
// are left out the sound before them stops without the frame that would cancel its
// last aliasing: a few per cent over the sound's own peak, where noise made of the
// damaged bytes goes to full scale.)
TEST_F(Mp3Files, DamagedStretchesKeepTheEndAndGiveNoNoise)
{
    if (!HaveLame()) {
        GTEST_SKIP() << "lame is not installed (scripts/install-deps.sh)";
    }
    constexpr std::size_t kStretch = 4096;
    const std::string clean = MakeMp3(folder_.Path(), "clean.mp3", 44100, "-b 128");
    ASSERT_FALSE(clean.empty());
    long rate = 0;
    int channels = 0;
    const std::vector<std::int16_t> whole = Mpg123Decode(clean, &rate, &channels);
    ASSERT_EQ(channels, 2);
    const std::size_t second = std::size_t(rate) * 2;
    ASSERT_GT(whole.size(), 5 * second);
    const std::vector<std::int16_t> lastSecond(whole.end() - long(second), whole.end());
    int loudest = 0;
    for (std::int16_t s : whole) {
        loudest = std::max(loudest, std::abs(int(s)));
    }
    const Bytes bytes = ReadFileBytes(clean);
    for (int stretches : {1, 3, 10}) {
        for (bool zeros : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << stretches << " stretches of " << (zeros ? "zeros" : "random bytes"));
            // Spread over the first eight tenths of the file.
            Bytes damaged = bytes;
            std::mt19937 bytesOf{std::uint32_t(stretches)};
            for (int k = 0; k < stretches; ++k) {
                const std::size_t at =
                    damaged.size() * 8 / 10 * std::size_t(k + 1) / std::size_t(stretches + 1);
                for (std::size_t i = at; i < at + kStretch; ++i) {
                    damaged[i] = zeros ? 0 : UBYTE(bytesOf());
                }
            }
            const std::string path = folder_ / "damaged.mp3";
            WriteFileBytes(path, damaged);
            LoadedSound sound{};
            ASSERT_EQ(LoadSoundFile(path.c_str(), SOUNDLOAD_DRUM, pool_, &sound), SOUNDLOAD_OK);
            const std::vector<std::int16_t> loaded = Samples(sound, sound.length);
            FreeLoadedSound(&sound);
            ASSERT_GT(loaded.size(), second);
            const std::vector<std::int16_t> end(loaded.end() - long(second), loaded.end());
            std::size_t differ = 0;
            for (std::size_t i = 0; i < second; ++i) {
                differ += std::abs(int(end[i]) - int(lastSecond[i])) > 1 ? 1 : 0;
            }
            EXPECT_EQ(differ, 0U) << "samples of the last second unlike the whole file's";
            int louder = 0;
            for (std::int16_t s : loaded) {
                louder = std::max(louder, std::abs(int(s)));
            }
            EXPECT_LE(louder, loudest + loudest / 20) << "noise made of the damaged bytes";
        }
    }
    EXPECT_EQ(ExecPooledBlocksInUse(), 0U);
}

} // namespace
