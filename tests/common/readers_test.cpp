// Files that other programs read are read whole: the loader gives as many frames as
// sox decodes from the same file (and, for the lossless formats and Ogg Vorbis, the
// same samples). Every file is made here, from one tone.
#include "loader_fixture.h"

#include <cstdio>
#include <functional>
#include <random>
#include <support/file_bytes.h>

namespace {

using namespace loadertest;

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kFrames = kRate * 5;
// libmpg123 leaves out the encoder's delay and padding that the Info header names;
// sox's MP3 decoder keeps them: up to two MPEG frames apart.
constexpr long kMp3Slack = 2 * 1152;

using Bytes = std::vector<UBYTE>;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

bool Have(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

void PutLE32(Bytes& bytes, std::size_t at, ULONG value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = UBYTE(value >> (8 * i));
    }
}

void PutBE32(Bytes& bytes, std::size_t at, ULONG value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = UBYTE(value >> (24 - 8 * i));
    }
}

std::size_t ChunkAt(const Bytes& bytes, const char* id)
{
    for (std::size_t at = 12; at + 8 <= bytes.size(); ++at) {
        if (std::equal(id, id + 4, bytes.begin() + long(at))) {
            return at;
        }
    }
    return 0;
}

// The outer chunk claims `size` bytes and the sound chunk as many as that leaves, as
// a writer that could not seek back to the header leaves them.
Bytes WithRiffSize(Bytes wav, ULONG size)
{
    PutLE32(wav, 4, size);
    const std::size_t data = ChunkAt(wav, "data");
    PutLE32(wav, data + 4, size - ULONG(data));
    return wav;
}

Bytes WithFormSize(Bytes aiff, ULONG size)
{
    PutBE32(aiff, 4, size);
    const std::size_t sound = ChunkAt(aiff, "SSND");
    PutBE32(aiff, sound + 4, size - ULONG(sound));
    return aiff;
}

// Bytes with no 0xFF among them hold no MPEG frame sync: whatever reads past them
// meets the first real frame, as after a tag that names no length.
Bytes Junk(std::size_t bytes)
{
    Bytes junk(bytes);
    std::mt19937 random(11);
    for (UBYTE& b : junk) {
        b = UBYTE(random() % 0xFF);
    }
    return junk;
}

Bytes Joined(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// 1 KB of zeros over the middle of the file.
Bytes Damaged(Bytes bytes)
{
    std::fill_n(bytes.begin() + long(bytes.size() / 2), 1024, UBYTE{0});
    return bytes;
}

Bytes Cut(Bytes bytes)
{
    bytes.resize(bytes.size() * 2 / 3);
    return bytes;
}

// What sox decodes from the file: 16-bit big-endian samples.
bool SoxDecode(const std::string& path, const std::string& raw, Bytes* pcm)
{
    const std::string command =
        "sox -V1 '" + path + "' -t raw -e signed-integer -b 16 -B '" + raw + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        return false;
    }
    *pcm = ReadFileBytes(raw);
    return true;
}

class Readers : public LoaderTest {};

TEST_F(Readers, EveryFileGivesWhatSoxDecodes)
{
    if (!Have("sox") || !Have("lame")) {
        GTEST_SKIP() << "sox and lame are not installed (scripts/install-deps.sh)";
    }
    const std::string wavPath = folder_ / "tone.wav";
    const std::string aiffPath = folder_ / "tone.aiff";
    const std::string oggPath = folder_ / "tone.ogg";
    const std::string mp3Path = folder_ / "tone.mp3";
    const auto tone = Sine(kRate, kChannels, kFrames);
    ASSERT_TRUE(testsupport::WriteSoundFile(wavPath, tone, kRate, kChannels,
                                            SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ASSERT_TRUE(testsupport::WriteSoundFile(aiffPath, tone, kRate, kChannels,
                                            SF_FORMAT_AIFF | SF_FORMAT_PCM_16));
    ASSERT_TRUE(testsupport::WriteSoundFile(oggPath, tone, kRate, kChannels,
                                            SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    ASSERT_EQ(std::system(("lame --quiet -b 128 '" + wavPath + "' '" + mp3Path + "'").c_str()), 0);
    const Bytes wav = ReadFileBytes(wavPath);
    const Bytes aiff = ReadFileBytes(aiffPath);
    const Bytes ogg = ReadFileBytes(oggPath);
    const Bytes mp3 = ReadFileBytes(mp3Path);

    struct Case {
        const char* name;
        Bytes bytes;
        bool lossy; // MP3: frames within kMp3Slack, the samples not compared
    };
    const Case cases[] = {
        {"tone.mp3", mp3, true},
        {"damaged.mp3", Damaged(mp3), true},
        {"junk-4k.mp3", Joined(Junk(4096), mp3), true},
        {"junk-200k.mp3", Joined(Junk(200 * 1024), mp3), true},
        {"riff-7ffff024.wav", WithRiffSize(wav, 0x7FFFF024), false},
        {"riff-80000024.wav", WithRiffSize(wav, 0x80000024), false},
        {"riff-ffffffff.wav", WithRiffSize(wav, 0xFFFFFFFF), false},
        {"cut.wav", Cut(wav), false},
        {"form-7ffff024.aiff", WithFormSize(aiff, 0x7FFFF024), false},
        {"form-80000024.aiff", WithFormSize(aiff, 0x80000024), false},
        {"form-ffffffff.aiff", WithFormSize(aiff, 0xFFFFFFFF), false},
        {"cut.aiff", Cut(aiff), false},
        // The Ogg route is taken from the file's signature, whatever its name.
        {"tone.ogg", ogg, false},
        {"ogg-named.wav", ogg, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_ / c.name;
        WriteFileBytes(path, c.bytes);
        Bytes expected;
        ASSERT_TRUE(SoxDecode(path, folder_ / "sox.raw", &expected));
        ASSERT_GT(expected.size(), 0U);
        const long soxFrames = long(expected.size() / (2 * kChannels));
        LoadedSound sound = Sentinel();
        const SoundLoadResult result = LoadSoundFile(path.c_str(), SOUNDLOAD_DRUM, pool_, &sound);
        if (result != SOUNDLOAD_OK) {
            ADD_FAILURE() << "not loaded (" << result << "); sox decodes " << soxFrames
                          << " frames";
            continue;
        }
        EXPECT_EQ(sound.channels, ULONG(kChannels));
        EXPECT_EQ(sound.rate, ULONG(kRate));
        const long frames = long(sound.length / (2 * kChannels));
        if (c.lossy) {
            EXPECT_NEAR(frames, soxFrames, kMp3Slack);
        } else if (frames != soxFrames) {
            ADD_FAILURE() << frames << " frames where sox decodes " << soxFrames;
        } else {
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), sound.data))
                << "the samples differ from sox's";
        }
        FreeLoadedSound(&sound);
    }
    EXPECT_EQ(ExecPooledBlocksInUse(), 0U);
}

} // namespace
