// The sound-file loader's media-framework route: the formats and layouts it takes,
// what each caller accepts, and files that give no sound.
#include "loader_fixture.h"

#include <common/boundedtext.h>
#include <common/loadfailure.h>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace loadertest;

struct FormatCase {
    const char* name;
    int format;
    int rate;
    int channels;
    CONST_STRPTR formatName;
    int keptBits; // of each 16-bit sample the file keeps
};

const FormatCase kFormats[] = {
    {"wav8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 44100, 2, "WAVE", 8},
    {"wav16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, "WAVE", 16},
    {"wav24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2, "WAVE", 16},
    {"wav32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 44100, 2, "WAVE", 16},
    {"wavfloat.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, "WAVE", 16},
    {"wavdouble.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 48000, 2, "WAVE", 16},
    {"aiff8.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 44100, 2, "AIFF", 8},
    {"aiff24.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 44100, 2, "AIFF", 16},
    {"aiff32.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 44100, 2, "AIFF", 16},
    {"aifffloat.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 44100, 2, "AIFF", 16},
    {"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, "WAVE", 16},
    {"six.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 6, "WAVE", 16},
    {"six.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 48000, 6, "AIFF", 16},
    {"low.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 2, "WAVE", 16},
    {"high.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 96000, 2, "AIFF", 16},
};

class FrameworkRoute : public LoaderTest {};

// Every format comes back whole as 16-bit big-endian PCM with its own rate and
// channels, into the pool or into a framework buffer.
TEST_F(FrameworkRoute, EveryFormatDecodesWhole)
{
    constexpr int kFrames = 10007; // not a round number: nothing may rely on one
    bool fromPool = false;
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_ / c.name;
        const auto written = Signal(c.channels, kFrames);
        ASSERT_TRUE(testsupport::WriteSoundFile(path, written, c.rate, c.channels, c.format));
        fromPool = !fromPool;
        LoadedSound sound{};
        ASSERT_EQ(LoadSoundFile(path.c_str(), SOUNDLOAD_DRUM, fromPool ? pool_ : nullptr, &sound),
                  SOUNDLOAD_OK);
        const ULONG bytes = ULONG(kFrames) * 2 * c.channels;
        EXPECT_EQ(sound.length, bytes);
        EXPECT_EQ(sound.delivered, bytes);
        EXPECT_EQ(sound.frames, ULONG(kFrames));
        EXPECT_EQ(sound.rate, ULONG(c.rate));
        EXPECT_EQ(sound.channels, ULONG(c.channels));
        EXPECT_EQ(sound.bits, 16U);
        EXPECT_STREQ(sound.formatName, c.formatName);
        EXPECT_FALSE(sound.ogg);
        const auto read = Samples(sound, sound.length);
        const int drop = 16 - c.keptBits;
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < read.size(); ++i) {
            wrong += (read[i] >> drop) != (written[i] >> drop);
        }
        EXPECT_EQ(wrong, 0U);
        FreeLoadedSound(&sound);
        EXPECT_EQ(sound.data, nullptr);
    }
    EXPECT_EQ(ExecPooledBlocksInUse(), 0U);
}

// What each caller takes through the framework. A refused file leaves the caller's
// record alone and keeps no memory.
TEST_F(FrameworkRoute, EachCallerTakesItsChannelCounts)
{
    struct Case {
        const char* who;
        const SoundLoadRules& rules;
        int channels;
        SoundLoadResult expected;
    };
    const Case cases[] = {
        {"track mixer", SOUNDLOAD_TRACKMIXER, 2, SOUNDLOAD_OK},
        {"track mixer", SOUNDLOAD_TRACKMIXER, 1, SOUNDLOAD_WRONG_CHANNELS},
        {"track mixer", SOUNDLOAD_TRACKMIXER, 6, SOUNDLOAD_WRONG_CHANNELS},
        {"drum", SOUNDLOAD_DRUM, 1, SOUNDLOAD_OK},
        {"drum", SOUNDLOAD_DRUM, 6, SOUNDLOAD_OK},
        {"piano", SOUNDLOAD_PIANO, 2, SOUNDLOAD_OK},
        {"piano", SOUNDLOAD_PIANO, 1, SOUNDLOAD_WRONG_CHANNELS},
        {"program", SOUNDLOAD_PROGRAM, 1, SOUNDLOAD_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.who) + " " + std::to_string(c.channels));
        const std::string path = folder_ / ("c" + std::to_string(c.channels) + ".wav");
        ASSERT_TRUE(testsupport::WriteSoundFile(path, Signal(c.channels, 4410), 44100, c.channels,
                                                SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        LoadedSound sound = Sentinel();
        ASSERT_EQ(LoadSoundFile(path.c_str(), c.rules, pool_, &sound), c.expected);
        if (c.expected == SOUNDLOAD_OK) {
            EXPECT_EQ(sound.channels, ULONG(c.channels));
            FreeLoadedSound(&sound);
        } else {
            EXPECT_EQ(sound.data, Sentinel().data);
            EXPECT_EQ(sound.length, Sentinel().length);
        }
        EXPECT_EQ(ExecPooledBlocksInUse(), 0U);
    }
}

// Files that hold no sound the loader can read: a result that tells why, the record
// left alone, nothing kept, and never a wait on a FIFO that nobody writes. The text a
// user is told names the file and the reason.
TEST_F(FrameworkRoute, FilesWithoutSoundAreNotOpened)
{
    const std::string wav = folder_ / "good.wav";
    ASSERT_TRUE(testsupport::WriteSoundFile(wav, Signal(2, 44100), 44100, 2,
                                            SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    std::ifstream in(wav, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), {});

    const std::string empty = folder_ / "empty.wav";
    std::ofstream(empty).close();
    const std::string headerOnly = folder_ / "header.wav";
    std::ofstream(headerOnly, std::ios::binary) << whole.substr(0, 20);
    const std::string noFrames = folder_ / "noframes.wav";
    std::ofstream(noFrames, std::ios::binary) << whole.substr(0, 44);
    const std::string text = folder_ / "notes.wav";
    std::ofstream(text) << "This is not a sound file at all, only some words.\n";
    const std::string folder = folder_ / "drawer.wav";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string fifo = folder_ / "pipe.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string longName = folder_ / (std::string(300, 'n') + ".wav");

    struct Case {
        std::string path;
        SoundLoadResult result;
        const char* told; // in the text a user is told
    };
    const Case cases[] = {
        {empty, SOUNDLOAD_EMPTY, "is empty !"},
        {noFrames, SOUNDLOAD_EMPTY, "is empty !"},
        {headerOnly, SOUNDLOAD_NOT_OPENED, "is not a sound file that can be read !"},
        {text, SOUNDLOAD_NOT_OPENED, "is not a sound file that can be read !"},
        {folder, SOUNDLOAD_CANNOT_READ, "cannot be read: it is a folder !"},
        {fifo, SOUNDLOAD_CANNOT_READ, "cannot be read: it is not a plain file !"},
        {folder_ / "missing.wav", SOUNDLOAD_CANNOT_READ,
         "cannot be read: there is no such file or folder !"},
        {longName, SOUNDLOAD_CANNOT_READ, "cannot be read: the name is too long !"},
        {"http://example.org/song.mp3", SOUNDLOAD_CANNOT_READ, "cannot be read: "},
    };
    for (const Case& c : cases) {
        for (const SoundLoadRules* rules : {&SOUNDLOAD_TRACKMIXER, &SOUNDLOAD_PROGRAM}) {
            SCOPED_TRACE(c.path);
            LoadedSound sound = Sentinel();
            const SoundLoadResult result = LoadSoundFile(c.path.c_str(), *rules, pool_, &sound);
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(sound.data, Sentinel().data);
            EXPECT_EQ(ExecPooledBlocksInUse(), 0U);
            char told[400] = {};
            LoadFailureText(c.path.c_str(), result, told, sizeof told);
            const std::string shown = told;
            EXPECT_NE(shown.find(c.told), std::string::npos) << shown;
            EXPECT_NE(
                shown.find(c.path.substr(c.path.size() - std::min<std::size_t>(c.path.size(), 40))),
                std::string::npos)
                << "the file is named: " << shown;
            EXPECT_LT(shown.find('\n'), 125U) << "a long path is shown shortened";
        }
    }
}

// A path too long to be shown whole keeps its start and the file's name, fits its
// block, and is never cut inside a character.
TEST(ShortenedText, KeepsStartAndEndWithinTheBlock)
{
    const std::string deep = "/home/user/" + std::string(200, 'd') + "/song.wav";
    std::string umlauts;
    for (int i = 0; i < 100; ++i) {
        umlauts += "\xc3\xa4"; // a two-byte character
    }
    struct Case {
        std::string text;
        ULONG size;
        std::string shown; // "" when only checked for its parts
    };
    const Case cases[] = {
        {"short.wav", 10, "short.wav"},
        {"/a/b/c.wav", 11, "/a/b/c.wav"},
        {deep, 41, ""},
        {umlauts, 21, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char block[256];
        std::memset(block, 'x', sizeof block);
        CopyShortened(block, c.text.c_str(), c.size);
        const std::string shown = block;
        EXPECT_LT(shown.size(), c.size);
        if (!c.shown.empty()) {
            EXPECT_EQ(shown, c.shown);
            continue;
        }
        EXPECT_EQ(shown.size(), c.size - 1 - (c.text == umlauts ? 1 : 0));
        EXPECT_EQ(shown.substr(0, 4), c.text.substr(0, 4));
        EXPECT_NE(shown.find("..."), std::string::npos);
        const std::size_t end = shown.size() - shown.find("...") - 3;
        EXPECT_EQ(shown.substr(shown.size() - end), c.text.substr(c.text.size() - end));
        EXPECT_EQ(end % 2 == 0 || c.text != umlauts, true) << "whole characters only";
    }
}

// A WAV file of `dataBytes` bytes of 8-bit mono sound that takes no room on disk.
bool WriteSparseWav(const std::string& path, std::uint32_t dataBytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        return false;
    }
    auto le32 = [](std::uint32_t v, unsigned char* p) {
        for (int i = 0; i < 4; ++i) {
            p[i] = static_cast<unsigned char>(v >> (8 * i));
        }
    };
    unsigned char head[44] = {'R', 'I', 'F',  'F',  0,   0,   0,    0,    'W', 'A', 'V',
                              'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                              1,   0,   0x44, 0xAC, 0,   0,   0x44, 0xAC, 0,   0,   1,
                              0,   8,   0,    'd',  'a', 't', 'a',  0,    0,   0,   0};
    le32(36 + dataBytes, head + 4);
    le32(dataBytes, head + 40);
    const bool ok = write(fd, head, sizeof head) == sizeof head &&
                    ftruncate(fd, off_t(sizeof head) + off_t(dataBytes)) == 0;
    close(fd);
    return ok;
}

// A sound whose decoded bytes do not fit the 32-bit lengths is refused before
// anything is allocated, never wrapped into a short buffer.
TEST_F(FrameworkRoute, OverLongSoundsAreRefusedBeforeAllocating)
{
    // 16-bit output doubles the 8-bit data: 2.4 GB and 4.5 GB decoded.
    for (std::uint32_t dataBytes : {0x48000000u, 0x90000000u}) {
        SCOPED_TRACE(dataBytes);
        const std::string path = folder_ / "long.wav";
        ASSERT_TRUE(WriteSparseWav(path, dataBytes));
        LoadedSound sound = Sentinel();
        EXPECT_EQ(LoadSoundFile(path.c_str(), SOUNDLOAD_DRUM, pool_, &sound), SOUNDLOAD_TOO_LARGE);
        EXPECT_EQ(sound.data, Sentinel().data);
        EXPECT_EQ(ExecPooledBlocksInUse(), 0U);
    }
}

// The program's loader tells the debug output what it decoded, with the texts the
// pitch chain's users know.
TEST_F(FrameworkRoute, ProgramLoadPrintsWhatItDecoded)
{
    const std::string path = folder_ / "t2.aiff";
    ASSERT_TRUE(testsupport::WriteSoundFile(path, Signal(2, 1000), 44100, 2,
                                            SF_FORMAT_AIFF | SF_FORMAT_PCM_16));
    DebugCaptureStart();
    LoadedSound sound{};
    ASSERT_EQ(LoadSoundFile(path.c_str(), SOUNDLOAD_PROGRAM, pool_, &sound), SOUNDLOAD_OK);
    const std::string printed = DebugCaptureTake();
    DebugCaptureStop();
    for (const char* line : {"Format: AIFF\n", "Framecount: 1000 Samplerate: 44100 Channels: 2",
                             "Gesammt: 4000\n", "Daten übertragen: 4000 byts \n"}) {
        EXPECT_NE(printed.find(line), std::string::npos) << line << " in:\n" << printed;
    }
    FreeLoadedSound(&sound);

    DebugCaptureStart();
    LoadedSound missing = Sentinel();
    EXPECT_EQ(LoadSoundFile("nowhere.aiff", SOUNDLOAD_PROGRAM, pool_, &missing),
              SOUNDLOAD_CANNOT_READ);
    EXPECT_NE(DebugCaptureTake().find("Fehler: "), std::string::npos);
    DebugCaptureStop();
}

} // namespace
